// The file layer's system calls that open descriptors or can be interrupted: every descriptor
// is opened with O_CLOEXEC and every interrupted call retried, here and nowhere else.
#pragma once

#include "Dateifehler.h"
#include "Deskriptor.h"

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <functional>
#include <memory>
#include <sys/types.h>

// How often an interrupted call is made again. A signal interrupts a call now and then; a file
// system that answers every call with EINTR (a FUSE daemon can) would otherwise keep the call
// going for ever, though its drive answers.
inline constexpr int Unterbrechungen = 100;

// Calls `aufruf` again as long as it fails with EINTR, up to Unterbrechungen times; returns its
// last result (-1 with errno EINTR when the tries ran out).
template <class Aufruf> auto Unterbrechungsfrei(Aufruf aufruf) {
    auto ergebnis = aufruf();
    for (int versuch = 0; versuch < Unterbrechungen && ergebnis == -1 && errno == EINTR; ++versuch)
        ergebnis = aufruf();
    return ergebnis;
}

// Calls `aufruf` again while it fails with EBUSY, for about a second at most; returns its last
// result. An SMB server renames and removes no file that is
// open, and a FUSE client (smbnetfs) lets go of a file only a moment after close() returned.
Ursache NachDemSchliessen(const std::function<Ursache()>& aufruf);

// Opens `name` relative to the directory `verzeichnis` (AT_FDCWD: the working directory),
// with O_CLOEXEC added to `flags`. An empty descriptor on failure, with errno set.
Deskriptor Oeffne(int verzeichnis, const char* name, int flags, mode_t modus = 0);

// A second descriptor of the same open file, closed on exec. Empty on failure, errno set.
Deskriptor Dupliziere(Geliehen fd);

// Reads up to `max` bytes. Returns the number read, 0 at the end, or -1 with errno set.
ssize_t LiesTeil(Geliehen fd, char* ziel, std::size_t max);

// Writes all `laenge` bytes at the file position (`ab` < 0) or from offset `ab` on; what
// failed, if anything. `geschrieben`, if given, counts the bytes that reached the file.
Ursache SchreibeAlles(Geliehen fd, const char* daten, std::size_t laenge, off_t ab = -1,
                      std::size_t* geschrieben = nullptr);

// A directory stream, closed when its owner goes.
struct VerzeichnisSchliesser {
    void operator()(DIR* strom) const { ::closedir(strom); }
};
using Verzeichnisstrom = std::unique_ptr<DIR, VerzeichnisSchliesser>;

// Opens the directory `fd` refers to as a stream that owns `fd`; null on failure, errno set.
Verzeichnisstrom AlsVerzeichnisstrom(Deskriptor fd);
