// The end of the program at once: its connections cut, its files left to the kernel.
#include "Sofortende.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Cuts `fd` if it is a connection: a socket is shut down in both directions, so that its peer
// (the display server, a bus) sees the program gone even while another thread of it still
// waits on it, and closed; a pipe is closed. Neither question reaches a file system: a
// descriptor of a file on a drive that does not answer is not touched.
void TrenneVerbindung(int fd) {
    int art = 0;
    socklen_t laenge = sizeof art;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &art, &laenge) == 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    } else if (::fcntl(fd, F_GETPIPE_SZ) >= 0) {
        ::close(fd);
    }
}

} // namespace

void BeendeSofort(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Listing the descriptors in procfs asks no other file system.
    if (DIR* liste = ::opendir("/proc/self/fd"); liste != nullptr) {
        const int eigener = ::dirfd(liste);
        while (const dirent* eintrag = ::readdir(liste)) {
            char* ende = nullptr;
            const long fd = std::strtol(eintrag->d_name, &ende, 10);
            if (ende != eintrag->d_name && *ende == '\0' && fd > 2 && fd != eigener)
                TrenneVerbindung(static_cast<int>(fd));
        }
        ::closedir(liste);
    } else {
        const long hoechster = ::sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < hoechster && fd < (1L << 20); ++fd)
            TrenneVerbindung(static_cast<int>(fd));
    }
    std::_Exit(status);
}
