// Rewriting an existing file in place, for files that must keep their inode: several hard
// links, or an owner this process cannot give a new file.
#pragma once

#include <QByteArray>

// Copies all of `von` into `nach` from the start. Returns 0 or an errno value.
int KopiereInhalt(int von, int nach);

// Makes the file `name` in `verzeichnis` hold exactly the content of `quelle`, and flushes it.
// Returns 0 or an errno value.
int UeberschreibeAmOrt(int verzeichnis, const QByteArray& name, int quelle);
