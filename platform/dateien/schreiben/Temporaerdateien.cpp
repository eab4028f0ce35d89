// Names of temporary files, and the removal of leftovers of killed runs.
#include "Temporaerdateien.h"
#include "Dateivergleich.h"

#include "Dateien.h"
#include "Systemaufrufe.h"

#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>

namespace {
constexpr std::string_view Kennzeichen = ".konvertierung-";
constexpr std::string_view Endung = ".tmp";
constexpr std::size_t Zufallszeichen = 16;
constexpr std::size_t Pruefzeichen = 4;
// The longest name the usual file systems take, in bytes (ext4, tmpfs, btrfs, XFS); FAT and
// exFAT count UTF-16 units, of which a name has never more than it has bytes.
constexpr std::size_t LaengsterName = 255;
constexpr std::size_t Zusatz =
    1 + Kennzeichen.size() + Zufallszeichen + Pruefzeichen + Endung.size();

constexpr std::string_view Zeichen =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IstZeichen(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The check characters of the random part: FNV-1a of its bytes, in base 62.
std::string Pruefung(std::string_view zufall) {
    std::uint32_t h = 2166136261u;
    for (char c : zufall) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    std::string text(Pruefzeichen, ' ');
    for (char& c : text) {
        c = Zeichen[h % Zeichen.size()];
        h /= static_cast<std::uint32_t>(Zeichen.size());
    }
    return text;
}

std::string Zufall() {
    unsigned char roh[Zufallszeichen] = {};
    if (::getrandom(roh, sizeof roh, 0) != static_cast<ssize_t>(sizeof roh)) {
        // Without the kernel's random numbers: the time, the process and a counter, mixed.
        static std::uint64_t zaehler = 0;
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        std::uint64_t x = static_cast<std::uint64_t>(t.tv_nsec) ^
                          (static_cast<std::uint64_t>(t.tv_sec) << 30) ^
                          (static_cast<std::uint64_t>(::getpid()) << 48) ^ ++zaehler;
        for (unsigned char& b : roh) {
            x += 0x9E3779B97F4A7C15u;
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            b = static_cast<unsigned char>(z ^ (z >> 31));
        }
    }
    std::string text;
    for (unsigned char b : roh)
        text += Zeichen[b % Zeichen.size()];
    return text;
}

// The first bytes of `name`, at most `hoechstens`, ending between two UTF-8 characters.
QByteArray Anfang(const QByteArray& name, std::size_t hoechstens) {
    if (static_cast<std::size_t>(name.size()) <= hoechstens)
        return name;
    auto schnitt = static_cast<qsizetype>(hoechstens);
    // Back over the continuation bytes (10xxxxxx) of a character cut in two, at most three of
    // them: bytes that are no UTF-8 are cut anywhere.
    for (int i = 0;
         i < 3 && schnitt > 0 && (static_cast<unsigned char>(name[schnitt]) & 0xC0) == 0x80; ++i)
        --schnitt;
    return name.left(schnitt);
}

// True if `st` is what a killed run of this user leaves: a regular file of one name, its own,
// not changed since `grenze`.
bool Verwaist(const struct stat& st, uid_t nutzer, std::time_t grenze) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == nutzer && st.st_mtime < grenze;
}

// Removes the entry `name` of `verzeichnis` if it is a leftover. The name is looked at first
// without opening anything; the file opened is the one looked at; it is locked, so that no
// live run holds it; and just before it goes its name still names that very file.
void EntferneWennRest(int verzeichnis, const char* name, uid_t nutzer, std::time_t grenze) {
    struct stat eintrag {};
    if (::fstatat(verzeichnis, name, &eintrag, AT_SYMLINK_NOFOLLOW) != 0 ||
        !Verwaist(eintrag, nutzer, grenze))
        return;
    Deskriptor fd = Oeffne(verzeichnis, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (!fd.Offen())
        return;
    struct stat offen {};
    if (::fstat(fd.Nummer(), &offen) != 0 || !GleicheDatei(offen, eintrag) ||
        !Verwaist(offen, nutzer, grenze) || ::flock(fd.Nummer(), LOCK_EX | LOCK_NB) != 0)
        return;
    const auto nochDort = [&] {
        struct stat zuletzt {};
        return ::fstatat(verzeichnis, name, &zuletzt, AT_SYMLINK_NOFOLLOW) == 0 &&
               GleicheDatei(zuletzt, offen) && Verwaist(zuletzt, nutzer, grenze);
    };
    if (!nochDort() || ::unlinkat(verzeichnis, name, 0) == 0 || errno != EBUSY)
        return;
    // An SMB server (through smbnetfs) removes no file that is open: it is closed, which gives
    // up the lock that no live run held, and goes if its name still names it.
    fd.Schliesse();
    NachDemSchliessen([&] {
        if (!nochDort())
            return Ursache();
        return ::unlinkat(verzeichnis, name, 0) == 0 ? Ursache() : Ursache::Errno();
    });
}

} // namespace

QByteArray Temporaername(const QByteArray& name) {
    const std::string zufall = Zufall();
    return '.' + Anfang(name, LaengsterName - Zusatz) +
           QByteArray(Kennzeichen.data(), static_cast<qsizetype>(Kennzeichen.size())) +
           QByteArray::fromStdString(zufall + Pruefung(zufall)) +
           QByteArray(Endung.data(), static_cast<qsizetype>(Endung.size()));
}

bool IstTemporaername(std::string_view name) {
    // At least one byte of the target's name.
    if (name.size() < Zusatz + 1 || name.size() > LaengsterName || name.front() != '.' ||
        !name.ends_with(Endung))
        return false;
    name.remove_suffix(Endung.size());
    const std::string_view pruefung = name.substr(name.size() - Pruefzeichen);
    name.remove_suffix(Pruefzeichen);
    const std::string_view zufall = name.substr(name.size() - Zufallszeichen);
    name.remove_suffix(Zufallszeichen);
    if (!name.ends_with(Kennzeichen))
        return false;
    for (char c : zufall) {
        if (!IstZeichen(c))
            return false;
    }
    return Pruefung(zufall) == pruefung;
}

void RaeumeAuf(Geliehen ort) {
    const int verzeichnis = ort.Nummer();
    const Verzeichnisstrom liste = AlsVerzeichnisstrom(Dupliziere(ort));
    if (!liste)
        return;
    ::rewinddir(liste.get());
    const uid_t nutzer = ::geteuid();
    const std::time_t grenze = std::time(nullptr) - Schonfrist;
    while (const dirent* eintrag = ::readdir(liste.get())) {
        if (IstTemporaername(eintrag->d_name))
            EntferneWennRest(verzeichnis, eintrag->d_name, nutzer, grenze);
    }
}
