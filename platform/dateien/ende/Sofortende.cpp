// The end of the program at once: its connections cut, its files left to the kernel.
#include "Sofortende.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Takes the connection at `fd` (a socket or a pipe) out of the process: `ersatz`, a socket of
// the process' own that nobody writes to, takes its number in one step. Another thread that
// still waits on the connection (the display's event reader) holds it until the process ends,
// a moment later, and meets no closed number meanwhile: it sees no error to act on. Neither
// question reaches a file system: a descriptor of a file on a drive that does not answer is
// not touched.
void TrenneVerbindung(int fd, int ersatz) {
    int art = 0;
    socklen_t laenge = sizeof art;
    if (fd == ersatz)
        return;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &art, &laenge) == 0 || ::fcntl(fd, F_GETPIPE_SZ) >= 0)
        ::dup2(ersatz, fd);
}

} // namespace

void BeendeSofort(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    int ersatz[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ersatz) == 0) {
        // Listing the descriptors in procfs asks no other file system.
        if (DIR* liste = ::opendir("/proc/self/fd"); liste != nullptr) {
            const int eigener = ::dirfd(liste);
            while (const dirent* eintrag = ::readdir(liste)) {
                char* ende = nullptr;
                const long fd = std::strtol(eintrag->d_name, &ende, 10);
                if (ende != eintrag->d_name && *ende == '\0' && fd > 2 && fd != eigener &&
                    fd != ersatz[1])
                    TrenneVerbindung(static_cast<int>(fd), ersatz[0]);
            }
            ::closedir(liste);
        } else {
            const long hoechster = ::sysconf(_SC_OPEN_MAX);
            for (long fd = 3; fd < hoechster && fd < (1L << 20); ++fd) {
                if (fd != ersatz[1])
                    TrenneVerbindung(static_cast<int>(fd), ersatz[0]);
            }
        }
    }
    // The last reference to each connection goes with the threads that wait on them, as the
    // process ends; a thread that hangs in a call on a drive keeps the descriptor table, which
    // holds none of them any more.
    std::_Exit(status);
}
