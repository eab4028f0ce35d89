// Making one system call of the file layer fail on purpose, for the one test program that
// includes this header: its own definitions of these calls take the place of the C library's
// and pass every call on to the kernel, except those chosen to fail.
#pragma once

#include <cerrno>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace eingriff {
inline std::string aufruf; // the call that fails; empty: none
inline int fehler = 0;     // with this errno value
inline int ab = 1;         // from its ab-th call on, counted from Setze
inline int aufrufe = 0;

// From now on the ab-th and every later call of `name` fails with `f`.
inline void Setze(const char* name, int f, int n = 1) {
    aufruf = name;
    fehler = f;
    ab = n;
    aufrufe = 0;
}

inline void Aus() {
    aufruf.clear();
}

// True, with errno set, if this call of `name` is to fail.
inline bool Trifft(const char* name) {
    if (aufruf != name || ++aufrufe < ab)
        return false;
    errno = fehler;
    return true;
}

// Ends a case's injection also when an assertion leaves it early.
struct Ende {
    ~Ende() { Aus(); }
};
} // namespace eingriff

extern "C" {
int fchmod(int fd, mode_t modus) noexcept {
    return eingriff::Trifft("fchmod") ? -1 : static_cast<int>(::syscall(SYS_fchmod, fd, modus));
}
int fchown(int fd, uid_t uid, gid_t gid) noexcept {
    return eingriff::Trifft("fchown") ? -1 : static_cast<int>(::syscall(SYS_fchown, fd, uid, gid));
}
int fsetxattr(int fd, const char* name, const void* wert, size_t laenge, int flags) noexcept {
    return eingriff::Trifft("fsetxattr")
               ? -1
               : static_cast<int>(::syscall(SYS_fsetxattr, fd, name, wert, laenge, flags));
}
int fallocate(int fd, int art, off_t von, off_t laenge) {
    return eingriff::Trifft("fallocate")
               ? -1
               : static_cast<int>(::syscall(SYS_fallocate, fd, art, von, laenge));
}
int fdatasync(int fd) {
    return eingriff::Trifft("fdatasync") ? -1 : static_cast<int>(::syscall(SYS_fdatasync, fd));
}
ssize_t copy_file_range(int von, loff_t* vonPos, int nach, loff_t* nachPos, size_t laenge,
                        unsigned int flags) {
    return eingriff::Trifft("copy_file_range")
               ? -1
               : ::syscall(SYS_copy_file_range, von, vonPos, nach, nachPos, laenge, flags);
}
}
