// Opening with O_CLOEXEC, reading and writing that go on after an interruption, and calls
// that wait for a file system to let go of a file.
#include "Systemaufrufe.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

Ursache NachDemSchliessen(const std::function<Ursache()>& aufruf) {
    Ursache fehler = aufruf();
    for (int versuch = 0; fehler.Ist(EBUSY) && versuch < 50; ++versuch) {
        const timespec pause{0, 20'000'000};
        ::nanosleep(&pause, nullptr);
        fehler = aufruf();
    }
    return fehler;
}

Deskriptor Oeffne(int verzeichnis, const char* name, int flags, mode_t modus) {
    return Deskriptor(
        Unterbrechungsfrei([&] { return ::openat(verzeichnis, name, flags | O_CLOEXEC, modus); }));
}

Deskriptor Dupliziere(Geliehen fd) {
    return Deskriptor(::fcntl(fd.Nummer(), F_DUPFD_CLOEXEC, 0));
}

ssize_t LiesTeil(Geliehen fd, char* ziel, std::size_t max) {
    return Unterbrechungsfrei([&] { return ::read(fd.Nummer(), ziel, max); });
}

Ursache SchreibeAlles(Geliehen fd, const char* daten, std::size_t laenge, off_t ab,
                      std::size_t* geschrieben) {
    while (laenge > 0) {
        const ssize_t n = Unterbrechungsfrei([&] {
            return ab < 0 ? ::write(fd.Nummer(), daten, laenge)
                          : ::pwrite(fd.Nummer(), daten, laenge, ab);
        });
        if (n < 0)
            return Ursache::Errno();
        if (n == 0)
            return Ursache::System(EIO); // nothing written of a piece that is not empty
        const auto stueck = static_cast<std::size_t>(n);
        daten += stueck;
        laenge -= stueck;
        if (ab >= 0)
            ab += n;
        if (geschrieben != nullptr)
            *geschrieben += stueck;
    }
    return {};
}

Verzeichnisstrom AlsVerzeichnisstrom(Deskriptor fd) {
    if (!fd.Offen())
        return nullptr;
    DIR* strom = ::fdopendir(fd.Nummer());
    if (strom != nullptr)
        (void)fd.Gib();
    return Verzeichnisstrom(strom);
}
