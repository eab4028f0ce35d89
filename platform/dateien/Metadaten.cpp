// Copying extended attributes and ACLs from a replaced file to its successor.
#include "Metadaten.h"

#include "Deskriptor.h"

#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>

int KopiereAttribute(int verzeichnis, const QByteArray& quelle, int fd) {
    // Opening with O_PATH and O_NOFOLLOW pins the source itself, not a link target; the attribute
    // calls then reach it through its /proc/self/fd path.
    const int o = ::openat(verzeichnis, quelle.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (o < 0)
        return errno;
    const QByteArray pfad = "/proc/self/fd/" + QByteArray::number(o);
    int fehler = 0;
    QByteArray namen;
    // The list can grow between the size query and the read; ERANGE then repeats both calls with
    // the new size.
    for (;;) {
        const ssize_t n = ::listxattr(pfad.constData(), nullptr, 0);
        if (n < 0) {
            // A file system without extended attributes leaves nothing to copy, so that counts as
            // success.
            fehler = (errno == ENOTSUP || errno == ENODATA) ? 0 : errno;
            break;
        }
        namen.resize(n);
        const ssize_t m =
            ::listxattr(pfad.constData(), namen.data(), static_cast<std::size_t>(namen.size()));
        if (m >= 0) {
            namen.resize(m);
            break;
        }
        if (errno != ERANGE) {
            fehler = errno;
            break;
        }
    }
    QByteArray wert;
    // Names are packed as NUL-terminated strings; "user.a\0user.b\0" gives names at 0 and 7.
    for (qsizetype i = 0; fehler == 0 && i < namen.size();) {
        const char* name = namen.constData() + i;
        i += static_cast<qsizetype>(std::strlen(name)) + 1;
        for (;;) {
            const ssize_t n = ::getxattr(pfad.constData(), name, nullptr, 0);
            if (n < 0) {
                // An attribute removed since the list was read is skipped.
                fehler = errno == ENODATA ? 0 : errno;
                break;
            }
            wert.resize(n);
            const ssize_t m = ::getxattr(pfad.constData(), name, wert.data(),
                                         static_cast<std::size_t>(wert.size()));
            if (m >= 0) {
                // Only m bytes are valid, since the value may shrink between the two calls.
                if (::fsetxattr(fd, name, wert.constData(), static_cast<std::size_t>(m), 0) != 0)
                    fehler = errno;
                break;
            }
            if (errno != ERANGE) {
                fehler = errno;
                break;
            }
        }
    }
    Schliesse(o);
    return fehler;
}
