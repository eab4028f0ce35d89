// Finding the copy that an earlier run, ended while it rewrote a file in place, left beside it.
#pragma once

#include "Deskriptor.h"

#include <QByteArray>

#include <sys/types.h>

// A file found at a name that a rewrite in place gives its copy.
struct Kopiestelle {
    QByteArray name; // empty: none
    // The file is of the kind such a copy is: a regular file of one name, of the target's owner
    // or of the user running the program, holding a conversion or nothing (the conversion of an
    // empty input). A file that only has such a name is not.
    bool eigeneArt = false;
};

// Looks at NAME.neu, NAME.neu2, ... (Kopiename) beside `name` in `verzeichnis`: the first of
// them that is of the copy's kind, or else the first that is a regular file, or none.
Kopiestelle SucheFruehereKopie(Geliehen verzeichnis, const QByteArray& name);

// True if the open file `kopie` is of the kind a rewrite in place leaves beside the file of
// `besitzer` (Kopiestelle::eigeneArt). Reads at most its first and last bytes.
bool IstVonEigenerArt(Geliehen kopie, uid_t besitzer);
