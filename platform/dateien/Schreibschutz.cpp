// The write protection of a file to replace, for root too.
#include "Schreibschutz.h"

#include "Dateitexte.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int DarfErsetzen(int verzeichnis, const char* name, const struct stat& stand) {
    if ((stand.st_mode & 0222) == 0)
        return Schreibgeschuetzt;
    if (::faccessat(verzeichnis, name, W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}
