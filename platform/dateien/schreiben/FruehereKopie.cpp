// The copy an earlier rewrite in place left beside its file, and whether it is of that kind.
#include "FruehereKopie.h"

#include "AnOrt.h"
#include "Systemaufrufe.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// How every converted record begins and ends: the shortest has no bytes of its own fields.
constexpr char Satzanfang[] = "[|][0][10]|||";
constexpr char Satzende[] = "[0]||\r\n";
constexpr std::size_t Anfangslaenge = sizeof(Satzanfang) - 1;
constexpr std::size_t Endlaenge = sizeof(Satzende) - 1;
constexpr off_t Kuerzester = static_cast<off_t>(Anfangslaenge + 1 + Endlaenge);

// True if the `laenge` bytes at `ab` in `fd` are exactly `erwartet`.
bool Steht(int fd, off_t ab, const char* erwartet, std::size_t laenge) {
    char gelesen[16];
    std::size_t da = 0;
    while (da < laenge) {
        const ssize_t n = Unterbrechungsfrei(
            [&] { return ::pread(fd, gelesen + da, laenge - da, ab + static_cast<off_t>(da)); });
        if (n <= 0)
            return false;
        da += static_cast<std::size_t>(n);
    }
    return std::memcmp(gelesen, erwartet, laenge) == 0;
}
} // namespace

bool IstVonEigenerArt(Geliehen kopie, uid_t besitzer) {
    struct stat st {};
    if (::fstat(kopie.Nummer(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        (st.st_uid != besitzer && st.st_uid != ::geteuid()))
        return false;
    if (st.st_size == 0)
        return true;
    return st.st_size >= Kuerzester && Steht(kopie.Nummer(), 0, Satzanfang, Anfangslaenge) &&
           Steht(kopie.Nummer(), st.st_size - static_cast<off_t>(Endlaenge), Satzende, Endlaenge);
}

Kopiestelle SucheFruehereKopie(Geliehen verzeichnis, const QByteArray& name) {
    // Where no file stands at the target, only a copy of this user's can be the program's.
    struct stat ziel {};
    const uid_t besitzer =
        ::fstatat(verzeichnis.Nummer(), name.constData(), &ziel, AT_SYMLINK_NOFOLLOW) == 0
            ? ziel.st_uid
            : ::geteuid();
    Kopiestelle erste;
    for (int nummer = 1; nummer < 100; ++nummer) {
        const QByteArray kopie = Kopiename(name, nummer);
        struct stat st {};
        if (::fstatat(verzeichnis.Nummer(), kopie.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        // Judged by the descriptor opened, not the name: no link is followed, and a FIFO put
        // there meanwhile does not wait for a writer (O_NONBLOCK).
        const Deskriptor fd = Oeffne(verzeichnis.Nummer(), kopie.constData(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd.Offen() && IstVonEigenerArt(fd, besitzer))
            return {kopie, true};
        if (erste.name.isEmpty())
            erste.name = kopie;
    }
    return erste;
}
