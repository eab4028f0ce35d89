// Reading a directory for the lists: its files or its subdirectories, filtered and sorted.
#pragma once

#include "Namensliste.h"

#include <QString>

#include <ctime>

enum class Eintragsart { Datei, Verzeichnis };

// The not hidden entries of `pfad` of the kind `art` (regular files, or directories, each
// also through a symbolic link) whose names match `muster`, in German order. Lists that show
// one directory read it once: a reading is used again while the directory is unchanged (the
// same directory, with the same modification and status change times), has no symbolic
// links, and had been quiet for a second when it was read. Returns 0 or an errno value.
int LiesSortiert(const QString& pfad, const QString& muster, Eintragsart art, Namen& namen);

// The clock that tells when a directory was read (tests set a later one, so that a directory
// they just made counts as quiet); null for the system's.
using Uhr = timespec (*)();
void SetzeLeseuhr(Uhr uhr);
