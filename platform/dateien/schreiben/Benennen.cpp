// Naming a finished file without replacing: linkat, renameat2 and their fallbacks.
#include "Benennen.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int Benenne(int fd, int verzeichnis, const QByteArray& name) {
    if (::linkat(fd, "", verzeichnis, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // Without the right to link by descriptor, link through the descriptor's path.
    const QByteArray ueberProc = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, ueberProc.constData(), verzeichnis, name.constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

int BenenneUm(int verzeichnis, const QByteArray& von, const QByteArray& nach) {
    if (::renameat2(verzeichnis, von.constData(), verzeichnis, nach.constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system without that rename: a hard link cannot replace either. The rename is
    // done only when the old name is gone; else the new one goes again, so that the file does
    // not stay under two names.
    if (::linkat(verzeichnis, von.constData(), verzeichnis, nach.constData(), 0) == 0) {
        if (::unlinkat(verzeichnis, von.constData(), 0) == 0)
            return 0;
        const int fehler = errno;
        ::unlinkat(verzeichnis, nach.constData(), 0);
        return fehler;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return errno;
    // No hard links either (FAT): look, then rename.
    struct stat st {};
    if (::fstatat(verzeichnis, nach.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (::renameat(verzeichnis, von.constData(), verzeichnis, nach.constData()) != 0)
        return errno;
    return 0;
}
