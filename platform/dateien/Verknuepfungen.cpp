// Following the links at the output path that their owners make trustworthy.
#include "Verknuepfungen.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
QByteArray Verzeichnis(const QByteArray& pfad) {
    const qsizetype schnitt = pfad.lastIndexOf('/');
    return schnitt < 0 ? QByteArray(".") : schnitt == 0 ? QByteArray("/") : pfad.left(schnitt);
}

// The rule the kernel applies to links in sticky directories that everyone may write, here
// applied everywhere: a link is followed if it belongs to this user or to the directory's
// owner, who could have put anything there anyway.
bool Vertrauenswuerdig(const QByteArray& link, const struct stat& stand) {
    if (stand.st_uid == ::geteuid())
        return true;
    struct stat verzeichnis {};
    return ::stat(Verzeichnis(link).constData(), &verzeichnis) == 0 &&
           verzeichnis.st_uid == stand.st_uid;
}
} // namespace

Ursache FolgeVerknuepfungen(const QByteArray& pfad, QByteArray& ziel) {
    ziel = pfad;
    // Owners of links followed only because the directory is theirs: such a link may lead to
    // their own files only, or the owner of a directory could make root write anywhere.
    std::vector<uid_t> fremde;
    for (int schritt = 0;; ++schritt) {
        struct stat stand {};
        if (::lstat(ziel.constData(), &stand) != 0) {
            if (errno == ENOENT && schritt > 0)
                return KeineGewoehnlicheDatei;
            return errno == ENOENT ? Ursache() : Ursache::Errno();
        }
        if (!S_ISLNK(stand.st_mode)) {
            for (const uid_t besitzer : fremde) {
                if (stand.st_uid != besitzer)
                    return FremdeVerknuepfung;
            }
            return {};
        }
        if (schritt == 40) // as many as the kernel follows
            return Ursache::System(ELOOP);
        if (!Vertrauenswuerdig(ziel, stand))
            return FremdeVerknuepfung;
        if (stand.st_uid != ::geteuid())
            fremde.push_back(stand.st_uid);
        QByteArray inhalt(PATH_MAX, '\0');
        const ssize_t n = ::readlink(ziel.constData(), inhalt.data(), PATH_MAX);
        if (n < 0)
            return Ursache::Errno();
        if (n >= PATH_MAX)
            return Ursache::System(ENAMETOOLONG);
        inhalt.truncate(n);
        ziel = inhalt.startsWith('/') ? inhalt : Verzeichnis(ziel) + '/' + inhalt;
    }
}
