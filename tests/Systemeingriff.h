// Making system calls of the file layer fail, or stop a run, on purpose, for the one test
// program that includes this header: its own definitions of these calls take the place of the
// C library's and pass every call on to the kernel, except those chosen to fail.
#pragma once

#include "Dateihilfen.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace eingriff {
inline std::string aufruf; // the call that fails; empty: none
inline int fehler = 0;     // with this errno value
inline int ab = 1;         // from its ab-th call on, counted from Setze
inline int bis = 0;        // up to its bis-th call (0: every later one)
inline int aufrufe = 0;
inline std::string auch; // a second call that fails every time; empty: none
inline int auchFehler = 0;

// From now on the ab-th and every later call of `name` fails with `f` (with `nur`, only the
// ab-th).
inline void Setze(const char* name, int f, int n = 1, bool nur = false) {
    aufruf = name;
    fehler = f;
    ab = n;
    bis = nur ? n : 0;
    aufrufe = 0;
}

// Besides the call that Setze chose, every call of `name` fails with `f`.
inline void Auch(const char* name, int f) {
    auch = name;
    auchFehler = f;
}

inline void Aus() {
    aufruf.clear();
    auch.clear();
}

// True, with errno set, if this call of `name` is to fail.
inline bool Trifft(const char* name) {
    if (!auch.empty() && auch == name) {
        errno = auchFehler;
        return true;
    }
    if (aufruf != name || ++aufrufe < ab || (bis != 0 && aufrufe > bis))
        return false;
    errno = fehler;
    return true;
}

// Ends a case's injection also when an assertion leaves it early.
struct Ende {
    ~Ende() { Aus(); }
};

// Calls `lauf` while the n-th and every later call of `name` fails with `f`.
inline void MitFehler(const char* name, int f, int n, const std::function<void()>& lauf) {
    const Ende ende;
    Setze(name, f, n);
    lauf();
}

inline void MitFehler(const char* name, int f, const std::function<void()>& lauf) {
    MitFehler(name, f, 1, lauf);
}

inline std::string haltAufruf; // the call before which `halt` is called; empty: none
inline int haltBei = 1;        // at its haltBei-th call, counted from Halte
inline int haltAufrufe = 0;
inline std::function<void()> halt;

// From now on `wobei` is called before the n-th call of `name` goes to the kernel.
inline void Halte(const char* name, int n, std::function<void()> wobei) {
    haltAufruf = name;
    haltBei = n;
    haltAufrufe = 0;
    halt = std::move(wobei);
}

// Called by every call here before it fails or goes on.
inline void Vorher(const char* name) {
    if (halt && haltAufruf == name && ++haltAufrufe == haltBei)
        halt();
}

// True, with errno set, if this call of `name` is to fail.
inline bool Scheitert(const char* name) {
    Vorher(name);
    return Trifft(name);
}

inline std::string danachAufruf; // the call after which `danach` is called; empty: none
inline int danachBei = 1;        // after its danachBei-th call, counted from Danach
inline int danachAufrufe = 0;
inline std::function<void()> danach;

// From now on `wobei` is called once the n-th call of `name` has returned, failed or not.
inline void Danach(const char* name, int n, std::function<void()> wobei) {
    danachAufruf = name;
    danachBei = n;
    danachAufrufe = 0;
    danach = std::move(wobei);
}

// Called by the calls here that Danach can follow, after they returned; keeps errno.
inline void Nachher(const char* name) {
    if (!danach || danachAufruf != name || ++danachAufrufe != danachBei)
        return;
    const int gesichert = errno;
    danach();
    errno = gesichert;
}

// Ends a case's Halte and Danach also when an assertion leaves it early.
struct OhneHalt {
    ~OhneHalt() {
        haltAufruf.clear();
        halt = {};
        danachAufruf.clear();
        danach = {};
    }
};
} // namespace eingriff

extern "C" {
int fchmod(int fd, mode_t modus) noexcept {
    return eingriff::Scheitert("fchmod") ? -1 : static_cast<int>(::syscall(SYS_fchmod, fd, modus));
}
int fchown(int fd, uid_t uid, gid_t gid) noexcept {
    return eingriff::Scheitert("fchown") ? -1
                                         : static_cast<int>(::syscall(SYS_fchown, fd, uid, gid));
}
int fsetxattr(int fd, const char* name, const void* wert, size_t laenge, int flags) noexcept {
    return eingriff::Scheitert("fsetxattr")
               ? -1
               : static_cast<int>(::syscall(SYS_fsetxattr, fd, name, wert, laenge, flags));
}
int fallocate(int fd, int art, off_t von, off_t laenge) {
    return eingriff::Scheitert("fallocate")
               ? -1
               : static_cast<int>(::syscall(SYS_fallocate, fd, art, von, laenge));
}
int fdatasync(int fd) {
    return eingriff::Scheitert("fdatasync") ? -1 : static_cast<int>(::syscall(SYS_fdatasync, fd));
}
int renameat2(int vonVerzeichnis, const char* von, int nachVerzeichnis, const char* nach,
              unsigned int flags) noexcept {
    const int ergebnis = eingriff::Scheitert("renameat2")
                             ? -1
                             : static_cast<int>(::syscall(SYS_renameat2, vonVerzeichnis, von,
                                                          nachVerzeichnis, nach, flags));
    eingriff::Nachher("renameat2");
    return ergebnis;
}
int renameat(int vonVerzeichnis, const char* von, int nachVerzeichnis, const char* nach) noexcept {
    const int ergebnis =
        eingriff::Scheitert("renameat")
            ? -1
            : static_cast<int>(::syscall(SYS_renameat, vonVerzeichnis, von, nachVerzeichnis, nach));
    eingriff::Nachher("renameat");
    return ergebnis;
}
// Only the opening of a file without a name (O_TMPFILE) can be made to fail, as "O_TMPFILE".
int openat(int verzeichnis, const char* name, int flags, ...) {
    mode_t modus = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list argumente;
        va_start(argumente, flags);
        modus = static_cast<mode_t>(va_arg(argumente, unsigned int));
        va_end(argumente);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && eingriff::Scheitert("O_TMPFILE"))
        return -1;
    return static_cast<int>(::syscall(SYS_openat, verzeichnis, name, flags, modus));
}
int linkat(int vonVerzeichnis, const char* von, int nachVerzeichnis, const char* nach,
           int flags) noexcept {
    return eingriff::Scheitert("linkat")
               ? -1
               : static_cast<int>(
                     ::syscall(SYS_linkat, vonVerzeichnis, von, nachVerzeichnis, nach, flags));
}
int mkdirat(int verzeichnis, const char* name, mode_t modus) noexcept {
    return eingriff::Scheitert("mkdirat")
               ? -1
               : static_cast<int>(::syscall(SYS_mkdirat, verzeichnis, name, modus));
}
int fsync(int fd) {
    return eingriff::Scheitert("fsync") ? -1 : static_cast<int>(::syscall(SYS_fsync, fd));
}
int unlinkat(int verzeichnis, const char* name, int flags) noexcept {
    const int ergebnis = eingriff::Scheitert("unlinkat")
                             ? -1
                             : static_cast<int>(::syscall(SYS_unlinkat, verzeichnis, name, flags));
    eingriff::Nachher("unlinkat");
    return ergebnis;
}
ssize_t copy_file_range(int von, loff_t* vonPos, int nach, loff_t* nachPos, size_t laenge,
                        unsigned int flags) {
    return eingriff::Scheitert("copy_file_range")
               ? -1
               : ::syscall(SYS_copy_file_range, von, vonPos, nach, nachPos, laenge, flags);
}
}

// Runs a conversion into `aus`, which must be rewritten in place, in a child; when the copy
// back into `aus` has begun (its second copy_file_range, after those that copied the old
// content into the trash, 1 MiB each and one more at the end), calls `dort` in the child, sends it
// `signal` (none if 0) and lets it go on. With `andererFaden`, the signal is taken by another
// thread of the child, as in a program with threads. Returns how the child ended: killed, or
// its exit code 0 for a complete conversion.
inline int StoereBeimZurueckkopieren(const QString& ein, const QString& aus, int signal,
                                     const std::function<void()>& dort = {},
                                     bool andererFaden = false) {
    return StoereKind(
        [&](const std::function<void()>& halt) {
            if (andererFaden) {
                // A thread that waits for good and takes the signals the converting one blocks.
                int nie[2];
                if (::pipe(nie) != 0)
                    return 3;
                std::thread([lesen = nie[0]] {
                    char c = 0;
                    for (;;)
                        [[maybe_unused]] auto n = ::read(lesen, &c, 1);
                }).detach();
                sigset_t signale;
                ::sigemptyset(&signale);
                for (const int s : {SIGTERM, SIGINT, SIGHUP})
                    ::sigaddset(&signale, s);
                ::pthread_sigmask(SIG_BLOCK, &signale, nullptr);
            }
            const auto alt = static_cast<int>((Stand(aus).st_size + (1 << 20) - 1) >> 20);
            eingriff::Halte("copy_file_range", alt + 1 + 2, [&] {
                if (dort)
                    dort();
                halt();
            });
            PosixDateisystem echt;
            const Konvertierungsergebnis e =
                KonvertiereDatei(echt, ein, aus, nullptr, [](const Frage&) { return true; });
            return e.art == Konvertierungsergebnis::Art::Fertig ? 0 : 1;
        },
        signal);
}
