// How a finished output takes the place of an existing file, by a rename or by rewriting the
// old file in place, chosen from what was found: a rule without system calls.
#pragma once

#include "Dateifehler.h"

#include <sys/types.h>

// What was found about the file to replace and about giving its properties to the new file.
// A later fact is gathered only while the earlier ones still allow a rename.
struct Ersetzungsbefund {
    nlink_t namen = 1; // the old file's names (hard links)
    int besitzer = 0;  // giving the new file the old one's owner and group: 0 or an errno value
    Ursache attribute; // giving it the old one's extended attributes, the ACL among them
    // The file lies on a share whose server keeps its permissions, owner and ACL, which the
    // client neither shows nor can give a new file (RechteBeimServer).
    bool rechteBeimServer = false;
};

enum class Ersetzungsweg {
    Umbenennen, // the new file, with all the old one had, is renamed over it
    AnOrt,      // the old file is rewritten in place and keeps its names, owner and attributes
    Scheitern,  // a property could not be given for another reason: nothing is replaced
};

struct Ersetzungswahl {
    Ersetzungsweg weg = Ersetzungsweg::Umbenennen;
    Ursache grund; // with Scheitern: why
};

// A file with other names, one on a share whose server keeps what its client cannot give, one
// whose owner this process cannot give a new file (EPERM), or one with a security attribute it
// may not give is rewritten in place; what a file system cannot hold at all has already been
// left out by the functions that gather the facts.
Ersetzungswahl WaehleErsetzungsweg(const Ersetzungsbefund& befund);
