// Whether this process may replace a file: write protection, permissions, ACL.
#pragma once

#include "Dateifehler.h"
#include "Deskriptor.h"

#include <sys/stat.h>

// No Ursache if the file `name` in `verzeichnis`, of which `stand` is the lstat, may be
// replaced by this process; Schreibgeschuetzt if its mode grants writing to no one (for every
// user, root too); else the reason why this user may not write it (permissions, ACL, a
// read-only file system).
Ursache DarfErsetzen(Geliehen verzeichnis, const char* name, const struct stat& stand);
