// Rewriting a file in place from a complete copy of its new content.
#include "AnOrt.h"
#include "Dateivergleich.h"

#include "Systemaufrufe.h"

#include <climits>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
constexpr std::size_t Stueck = std::size_t{1} << 20;

// Makes sure that `ziel` can take `laenge` bytes from its start without running out of room.
// Fails with ENOSPC or EDQUOT where it cannot; `ziel` is not changed.
Ursache Reserviere(Geliehen datei, const struct stat& alt, off_t laenge) {
    const int ziel = datei.Nummer();
    if (laenge == 0)
        return {};
    const Ursache fehler =
        Unterbrechungsfrei([&] { return ::fallocate(ziel, FALLOC_FL_KEEP_SIZE, 0, laenge); }) == 0
            ? Ursache()
            : Ursache::Errno();
    if (!fehler.Ist(EOPNOTSUPP) && !fehler.Ist(ENOSYS))
        return fehler;
    // A file system that cannot reserve: at least enough room must be free now. One that gives
    // no size at all (smbnetfs: no blocks, none free) says nothing about its room.
    struct statvfs fs {};
    if (::fstatvfs(ziel, &fs) != 0)
        return Ursache::Errno();
    if (fs.f_blocks == 0)
        return {};
    const auto belegt = static_cast<unsigned long long>(alt.st_blocks) * 512;
    const auto noetig = static_cast<unsigned long long>(laenge);
    const unsigned long long frei =
        static_cast<unsigned long long>(fs.f_bavail) * static_cast<unsigned long long>(fs.f_frsize);
    return noetig > belegt && noetig - belegt > frei ? Ursache::System(ENOSPC) : Ursache();
}
} // namespace

QByteArray Kopiename(const QByteArray& name, int nummer) {
    const QByteArray endung = ".neu" + (nummer > 1 ? QByteArray::number(nummer) : QByteArray());
    qsizetype laenge = name.size();
    if (laenge + endung.size() > NAME_MAX) {
        laenge = NAME_MAX - endung.size();
        // Not within a character of UTF-8: back to the first byte of the one cut, at most three
        // bytes (a name that is no UTF-8 is cut where it must).
        for (int schritt = 0;
             schritt < 3 && laenge > 0 && (static_cast<unsigned char>(name[laenge]) & 0xC0) == 0x80;
             ++schritt)
            --laenge;
    }
    return name.left(laenge) + endung;
}

Ursache KopiereInhalt(Geliehen quelle, Geliehen ziel, bool* beruehrt) {
    const int von = quelle.Nummer();
    const int nach = ziel.Nummer();
    loff_t lesen = 0;
    loff_t schreiben = 0;
    for (;;) {
        if (beruehrt != nullptr)
            *beruehrt = true;
        const ssize_t n = Unterbrechungsfrei(
            [&] { return ::copy_file_range(von, &lesen, nach, &schreiben, Stueck, 0); });
        if (n == 0)
            return {};
        if (n > 0)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return Ursache::Errno();
        break;
    }
    // Without a copy inside the kernel: through a buffer.
    std::unique_ptr<char[]> puffer(new (std::nothrow) char[Stueck]);
    if (!puffer)
        return Ursache::System(ENOMEM);
    for (;;) {
        const ssize_t n =
            Unterbrechungsfrei([&] { return ::pread(von, puffer.get(), Stueck, lesen); });
        if (n < 0)
            return Ursache::Errno();
        if (n == 0)
            return {};
        if (const Ursache fehler =
                SchreibeAlles(ziel, puffer.get(), static_cast<std::size_t>(n), schreiben))
            return fehler;
        schreiben += n;
        lesen += n;
    }
}

Ursache UeberschreibeAmOrt(Geliehen verzeichnis, const QByteArray& name, const struct stat& alt,
                           Geliehen quelle, Ausgabe::Zielstand& stand, const Eingabe* bewahrt) {
    stand = Ausgabe::Zielstand::Unveraendert;
    struct stat neu {};
    if (::fstat(quelle.Nummer(), &neu) != 0)
        return Ursache::Errno();
    // For reading too where this process may: smbnetfs cuts a file opened for writing alone to
    // its new length, but reports EIO.
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    Deskriptor ziel = Oeffne(verzeichnis.Nummer(), name.constData(), O_RDWR | Flags);
    if (!ziel.Offen() && errno == EACCES)
        ziel = Oeffne(verzeichnis.Nummer(), name.constData(), O_WRONLY | Flags);
    if (!ziel.Offen())
        return Ursache::Errno();
    struct stat jetzt {};
    Ursache fehler = ::fstat(ziel.Nummer(), &jetzt) != 0 ? Ursache::Errno() : Ursache();
    // Another file put at the name meanwhile is not the one the user agreed to replace; nor is
    // the input, asked on the very descriptor that is written.
    if (!fehler && (!GleicheDatei(jetzt, alt) || (bewahrt && bewahrt->Ist(ziel.Nummer()))))
        fehler = Ursache::System(EEXIST);
    if (!fehler)
        fehler = Reserviere(ziel, jetzt, neu.st_size);
    bool beruehrt = false;
    if (!fehler)
        fehler = KopiereInhalt(quelle, ziel, &beruehrt);
    if (beruehrt)
        stand = Ausgabe::Zielstand::Unvollstaendig;
    if (!fehler && Unterbrechungsfrei([&] { return ::ftruncate(ziel.Nummer(), neu.st_size); }) != 0)
        fehler = Ursache::Errno();
    if (!fehler) {
        stand = Ausgabe::Zielstand::Ungesichert;
        if (Unterbrechungsfrei([&] { return ::fdatasync(ziel.Nummer()); }) != 0)
            fehler = Ursache::Errno();
    }
    if (const int f = ziel.Schliesse(); !fehler)
        fehler = Ursache::System(f);
    if (!fehler)
        stand = Ausgabe::Zielstand::Unveraendert;
    return fehler;
}
