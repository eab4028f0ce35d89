// Reading a directory for the lists: its files or its subdirectories, filtered and sorted.
#pragma once

#include "Namensliste.h"

#include <QString>

enum class Eintragsart { Datei, Verzeichnis };

// The not hidden entries of `pfad` of the kind `art` (regular files, or directories, each
// also through a symbolic link; a link that leads nowhere or in a loop is neither) whose
// names match `muster`, in German order. Every call reads the directory, except within a
// Lesegang: there all calls for one directory share the first reading. Sorting is what
// costs: a reading whose names are byte for byte those of the previous reading of that
// directory gives the answers sorted then. Returns 0 or an errno value.
int LiesSortiert(const QString& pfad, const QString& muster, Eintragsart art, Namen& namen);

// One action of the window (a handler with all it sets off): while one Lesegang exists, the
// lists that show the same directory share one reading of it. Lesegaenge nest; the reading
// goes when the outermost one ends, so that the next action reads what is on disk then.
// The window's thread only.
class Lesegang {
public:
    Lesegang();
    ~Lesegang();
    Lesegang(const Lesegang&) = delete;
    Lesegang& operator=(const Lesegang&) = delete;
};
