// Giving a finished file its name without replacing what stands there, on every file system.
#pragma once

#include <QByteArray>

// Gives the unnamed file `fd` the name `name` in `verzeichnis`; fails with EEXIST if the name
// is taken. Returns 0 or an errno value.
int Benenne(int fd, int verzeichnis, const QByteArray& name);

// Renames `von` to `nach` in `verzeichnis` without replacing a file at `nach` (EEXIST).
// Returns 0 or an errno value; after a failure the file has its old name only.
int BenenneUm(int verzeichnis, const QByteArray& von, const QByteArray& nach);
