// Where the lists start, and the nearest readable directory when one cannot be read.
#pragma once

#include <QString>

// 0 if the directory `pfad` can be read, else the reason.
int Lesbar(const QString& pfad);

// `pfad` if it can be read, else the nearest directory above it that can ("/" at last).
QString NaechstesLesbares(const QString& pfad);

// Where the lists start: the working directory, or, if that cannot be read (deleted, or
// closed to this user), the nearest directory above it that can, else the home directory.
struct Startort {
    QString verzeichnis;  // where the lists start
    QString arbeit;       // the working directory as far as known (empty if not)
    int fehlernummer = 0; // why it could not be read; 0 if the lists start there
};
Startort FindeStartort();

// The message for a start away from the working directory; empty if the lists start there.
QString Startmeldung(const Startort& ort);
