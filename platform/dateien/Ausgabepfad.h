// Where an output may go: symbolic links at the output path that may be followed, and files
// that are write-protected.
#pragma once

#include <QByteArray>

#include <sys/stat.h>

// Follows the symbolic links at `pfad` (its last part, link after link) as long as each one
// belongs to the user running the program or to the owner of the directory it stands in,
// and in the second case leads to a file of that owner; a link that someone else put into a
// directory they may write is not followed. Returns 0 with
// the path the links lead to in `ziel` (`pfad` itself if it is no link), FremdeVerknuepfung,
// KeineGewoehnlicheDatei for a link that leads nowhere, or an errno value.
int FolgeVerknuepfungen(const QByteArray& pfad, QByteArray& ziel);

// 0 if the file `name` in `verzeichnis`, of which `stand` is the lstat, may be replaced by
// this process: Schreibgeschuetzt if its mode grants writing to no one (for every user, root
// too), else the reason why this user may not write it (permissions, ACL, a read-only file
// system).
int DarfErsetzen(int verzeichnis, const char* name, const struct stat& stand);
