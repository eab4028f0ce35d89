// Names of temporary files, and the removal of leftovers of killed runs.
#include "Temporaerdateien.h"

#include "Deskriptor.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>

namespace {
// The program's temporary files: "." + the target's name (shortened) + this + 6 characters.
constexpr std::string_view Kennzeichen = ".konvertierung-";
constexpr int Zufallszeichen = 6;
// A leftover younger than this may belong to a writer that has not taken its lock yet.
constexpr time_t Schonfrist = 2;

QByteArray Zufall() {
    static const char zeichen[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char roh[Zufallszeichen] = {};
    if (::getrandom(roh, sizeof roh, 0) != static_cast<ssize_t>(sizeof roh)) {
        static unsigned zaehler = 0;
        const unsigned mix = static_cast<unsigned>(::getpid()) * 2654435761u ^
                             static_cast<unsigned>(std::time(nullptr)) ^ (++zaehler * 40503u);
        for (int i = 0; i < Zufallszeichen; ++i)
            roh[i] = static_cast<unsigned char>(mix >> (4 * i));
    }
    QByteArray text;
    for (unsigned char c : roh)
        text += zeichen[c % (sizeof zeichen - 1)];
    return text;
}

} // namespace

QByteArray Temporaername(const QByteArray& name) {
    // The hidden name stays within the length limit of a name.
    return '.' + name.left(200) + QByteArray(Kennzeichen.data(), Kennzeichen.size()) + Zufall();
}

bool IstTemporaername(std::string_view name) {
    if (name.size() < 1 + Kennzeichen.size() + Zufallszeichen || name.front() != '.')
        return false;
    const std::string_view ende = name.substr(name.size() - Zufallszeichen);
    const std::string_view kennzeichen =
        name.substr(name.size() - Zufallszeichen - Kennzeichen.size(), Kennzeichen.size());
    return kennzeichen == Kennzeichen &&
           std::all_of(ende.begin(), ende.end(), [](char c) { return std::isalnum(c) != 0; });
}

// Removes the temporary files that runs of this program left in the directory `verzeichnis`
// when they were killed: those that no live run holds locked. Nothing else is touched.
void RaeumeAuf(int verzeichnis) {
    const int kopie = ::dup(verzeichnis);
    if (kopie < 0)
        return;
    DIR* liste = ::fdopendir(kopie);
    if (liste == nullptr) {
        Schliesse(kopie);
        return;
    }
    ::rewinddir(liste);
    const time_t jetzt = std::time(nullptr);
    while (const dirent* eintrag = ::readdir(liste)) {
        if (!IstTemporaername(eintrag->d_name))
            continue;
        const int fd = ::openat(verzeichnis, eintrag->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime + Schonfrist < jetzt &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(verzeichnis, eintrag->d_name, 0);
        Schliesse(fd);
    }
    ::closedir(liste);
}
