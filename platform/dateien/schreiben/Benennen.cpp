// Naming a finished file without replacing: linkat, renameat2 and their fallbacks.
#include "Benennen.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

Ursache Benenne(Geliehen datei, Geliehen ort, const QByteArray& name) {
    const int fd = datei.Nummer();
    const int verzeichnis = ort.Nummer();
    if (::linkat(fd, "", verzeichnis, name.constData(), AT_EMPTY_PATH) == 0)
        return {};
    if (errno == EEXIST)
        return Ursache::System(EEXIST);
    // Without the right to link by descriptor, link through the descriptor's path.
    const QByteArray ueberProc = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, ueberProc.constData(), verzeichnis, name.constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return {};
    return Ursache::Errno();
}

Ursache BenenneUm(Geliehen ort, const QByteArray& von, const QByteArray& nach) {
    const int verzeichnis = ort.Nummer();
    if (::renameat2(verzeichnis, von.constData(), verzeichnis, nach.constData(),
                    RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Ursache::Errno();
    // A file system without that rename: a hard link cannot replace either. The rename is
    // done only when the old name is gone; else the new one goes again, so that the file does
    // not stay under two names.
    if (::linkat(verzeichnis, von.constData(), verzeichnis, nach.constData(), 0) == 0) {
        if (::unlinkat(verzeichnis, von.constData(), 0) == 0)
            return {};
        const Ursache fehler = Ursache::Errno();
        ::unlinkat(verzeichnis, nach.constData(), 0);
        return fehler;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return Ursache::Errno();
    // No hard links either (FAT): look, then rename.
    struct stat st {};
    if (::fstatat(verzeichnis, nach.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return Ursache::System(EEXIST);
    if (::renameat(verzeichnis, von.constData(), verzeichnis, nach.constData()) != 0)
        return Ursache::Errno();
    return {};
}
