// Rewriting an existing file in place, for files that must keep their inode: several hard
// links, or an owner this process cannot give a new file.
#pragma once

#include "Dateien.h"
#include "Deskriptor.h"

#include <QByteArray>

#include <sys/stat.h>

// The name under which the complete new content of `name` waits beside it while `name` is
// rewritten in place: "NAME.neu", from the second on "NAME.neu2" and so on; NAME shortened
// between two characters where the whole would pass the limit of a name.
QByteArray Kopiename(const QByteArray& name, int nummer = 1);

// Copies all of `von` into `nach`, both from the start; `beruehrt` is set before the first
// byte is written.
Ursache KopiereInhalt(Geliehen von, Geliehen nach, bool* beruehrt = nullptr);

// Makes the file `name` in `verzeichnis`, which must still be the file `alt`, hold exactly the
// content of `quelle`, and flushes it. The room for the new content is reserved before the
// first byte of the old one is touched, so that a full disk or quota leaves it as it was; the
// new content is written over the old from the start, and the file cut to its length at the
// end. `stand` tells what became of the file. The file opened
// for the rewrite must not be `bewahrt` (if given), the input: EEXIST, as for another file put
// at the name meanwhile, which a FUSE file system may show under the old number.
Ursache UeberschreibeAmOrt(Geliehen verzeichnis, const QByteArray& name, const struct stat& alt,
                           Geliehen quelle, Ausgabe::Zielstand& stand,
                           const Eingabe* bewahrt = nullptr);
