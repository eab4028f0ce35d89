// The drives of this machine: "/" and every mounted volume a user keeps files on, read from
// the kernel's mount table without touching any of the volumes.
#pragma once

#include "Einhaengeorte.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <sys/types.h>
#include <vector>

struct Laufwerk {
    QString wurzel; // the mount point; a directory list accepts it as a path
    QString name;   // the volume's name, empty if it has none
};
using Laufwerksquelle = std::function<QList<Laufwerk>()>;

// The drives among the mounts `orte`: "/" first, then every mount of user data sorted by its
// mount point, without the system's own file systems and places. `namen` gives volume names
// by device number (from /dev/disk/by-label).
QList<Laufwerk> LaufwerkeAus(const std::vector<Einhaengeort>& orte,
                             const QHash<dev_t, QString>& namen = {});

// "/" and every mounted volume a user keeps files on. Reads only the mount table and the
// names of the volumes' devices: a volume that does not answer (a network share whose server
// sleeps, a FUSE mount whose daemon hangs) is listed too, and fails only when it is opened.
QList<Laufwerk> SystemLaufwerke();
