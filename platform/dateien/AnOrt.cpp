// Rewriting a file in place from a complete copy of its new content.
#include "AnOrt.h"

#include "Deskriptor.h"

#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

// Copies from offset 0 of `von` through its own offset `lesen`, so the file position of `von` is
// left unchanged. It writes at the current position of `nach`. The kernel copy runs first, in
// chunks of up to 1 GiB.
int KopiereInhalt(int von, int nach) {
    loff_t lesen = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(von, &lesen, nach, nullptr, std::size_t{1} << 30, 0);
        if (n == 0)
            return 0;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These errors mean the kernel cannot copy between these two descriptors. The code then
        // switches to the buffer loop, which resumes at `lesen`, so bytes already copied are not
        // copied again. Any other error is returned.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break;
    }
    // Without a copy inside the kernel: through a buffer.
    std::unique_ptr<char[]> puffer(new (std::nothrow) char[std::size_t{1} << 20]);
    if (!puffer)
        return ENOMEM;
    for (;;) {
        // Reads 1 MiB chunks at `lesen`, continuing where the kernel copy stopped.
        const ssize_t n = ::pread(von, puffer.get(), std::size_t{1} << 20, lesen);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        // write may write only part of a chunk, so it repeats until the whole chunk is written.
        for (ssize_t geschrieben = 0; geschrieben < n;) {
            const ssize_t m = ::write(nach, puffer.get() + geschrieben,
                                      static_cast<std::size_t>(n - geschrieben));
            if (m < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            geschrieben += m;
        }
        lesen += n;
    }
}

int UeberschreibeAmOrt(int verzeichnis, const QByteArray& name, int quelle) {
    // There is no O_CREAT, so the file must already exist. O_NOFOLLOW makes a symbolic link at
    // `name` fail. O_NONBLOCK keeps a FIFO without a reader from blocking the open.
    const int ziel = ::openat(verzeichnis, name.constData(),
                              O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (ziel < 0)
        return errno;
    int fehler = ::ftruncate(ziel, 0) != 0 ? errno : KopiereInhalt(quelle, ziel);
    if (fehler == 0 && ::fdatasync(ziel) != 0)
        fehler = errno;
    // An error from closing the file is returned only if no earlier step failed.
    if (const int f = Schliesse(ziel); fehler == 0)
        fehler = f;
    return fehler;
}
