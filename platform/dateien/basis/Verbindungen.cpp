// The process' connections taken out of its descriptor table, safe in a signal handler.
#include "Verbindungen.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Beyond the usual limits; a descriptor table larger than this is not walked to its end.
constexpr long HoechsteNummer = 1L << 16;
} // namespace

void TrenneVerbindungen() {
    int ersatz[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ersatz) != 0)
        return;
    rlimit grenze{};
    long hoechster = HoechsteNummer;
    if (::getrlimit(RLIMIT_NOFILE, &grenze) == 0 && grenze.rlim_cur != RLIM_INFINITY &&
        static_cast<long>(grenze.rlim_cur) < hoechster)
        hoechster = static_cast<long>(grenze.rlim_cur);
    for (long nummer = 0; nummer < hoechster; ++nummer) {
        const int fd = static_cast<int>(nummer);
        if (fd == ersatz[0] || fd == ersatz[1])
            continue;
        int art = 0;
        socklen_t laenge = sizeof art;
        // Neither question reaches a file system.
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &art, &laenge) == 0 ||
            ::fcntl(fd, F_GETPIPE_SZ) >= 0)
            ::dup2(ersatz[0], fd);
    }
}
