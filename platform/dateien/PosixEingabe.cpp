// Reading the input file, and telling whether it changed while it was read.
#include "PosixEingabe.h"

#include "Deskriptor.h"

PosixEingabe::~PosixEingabe() {
    Schliesse(fd_);
}

std::int64_t PosixEingabe::Lies(char* ziel, std::size_t max) {
    for (;;) {
        const ssize_t n = ::read(fd_, ziel, max);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -errno;
    }
}

bool PosixEingabe::Unveraendert() const {
    struct stat jetzt {};
    return ::fstat(fd_, &jetzt) == 0 && GleicheDatei(jetzt, stand_) &&
           jetzt.st_size == stand_.st_size && GleicheZeit(jetzt.st_mtim, stand_.st_mtim) &&
           // A modification time can be set back; the status change time cannot.
           GleicheZeit(jetzt.st_ctim, stand_.st_ctim);
}
