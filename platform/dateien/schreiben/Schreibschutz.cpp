// The write protection of a file to replace, for root too.
#include "Schreibschutz.h"

#include <fcntl.h>
#include <unistd.h>

Ursache DarfErsetzen(Geliehen ort, const char* name, const struct stat& stand) {
    const int verzeichnis = ort.Nummer();
    if ((stand.st_mode & 0222) == 0)
        return Schreibgeschuetzt;
    if (::faccessat(verzeichnis, name, W_OK, AT_EACCESS) != 0)
        return Ursache::Errno();
    return {};
}
