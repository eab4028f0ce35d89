// Giving a finished file its name without replacing what stands there, on every file system.
#pragma once

#include "Dateifehler.h"
#include "Deskriptor.h"

#include <QByteArray>

// Gives the unnamed file `fd` the name `name` in `verzeichnis`; fails with EEXIST if the name
// is taken.
Ursache Benenne(Geliehen fd, Geliehen verzeichnis, const QByteArray& name);

// Renames `von` to `nach` in `verzeichnis` without replacing a file at `nach` (EEXIST).
// After a failure the file has its old name only.
Ursache BenenneUm(Geliehen verzeichnis, const QByteArray& von, const QByteArray& nach);
