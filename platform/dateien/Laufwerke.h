// The drives of this machine: "/" and every mounted volume a user keeps files on.
#pragma once

#include <QList>
#include <QString>

#include <functional>

struct Laufwerk {
    QString wurzel; // the mount point; a directory list accepts it as a path
    QString name;   // the volume's name, empty if it has none
};
using Laufwerksquelle = std::function<QList<Laufwerk>()>;

// "/" and every mounted volume a user keeps files on.
QList<Laufwerk> SystemLaufwerke();
