// Where the lists start: the working directory, or the nearest readable directory.
#pragma once

#include "Dateifehler.h"

#include <QString>

// Where the lists start: the working directory, or, if that cannot be read (deleted, or
// closed to this user), the nearest directory above it that can, else the home directory.
struct Startort {
    QString verzeichnis; // where the lists start
    QString arbeit;      // the working directory as far as known (empty if not)
    Ursache ursache;     // why it could not be read; none if the lists start there
    // Only with FindeStartortSofort: the working directory did not answer at once; the lists
    // start in the root directory until FindeStartort() has found where they belong.
    bool ausstehend = false;
};
// `bekannt`: the working directory as FindeStartortSofort knew it, for one deleted since.
Startort FindeStartort(const QString& bekannt = {});
// FindeStartort as far as the working directory answers at once (a glance, without waiting for
// its drive); else `ausstehend`.
Startort FindeStartortSofort();
