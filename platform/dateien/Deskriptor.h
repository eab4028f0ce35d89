// Closing file descriptors, and the text of a path as the system calls take it.
#pragma once

#include "Pfadtext.h"

#include <cerrno>
#include <unistd.h>

// Closes `fd`. Returns 0 or an errno value. close() is not retried on EINTR: on Linux the
// descriptor is gone either way.
inline int Schliesse(int fd) {
    return ::close(fd) == 0 ? 0 : errno;
}

// The bytes of a path for a system call.
inline QByteArray Bytes(const QString& pfad) {
    return PfadBytes(pfad);
}
