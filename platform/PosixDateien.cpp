#include "Dateien.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& pfad) {
    return QFile::encodeName(pfad);
}

int Schliesse(int fd) {
    // close() must not be retried on EINTR on Linux: the descriptor is gone either way.
    return ::close(fd) == 0 ? 0 : errno;
}

mode_t Umask() {
    const mode_t maske = ::umask(0);
    ::umask(maske);
    return maske;
}

class PosixEingabe final : public Eingabe {
public:
    PosixEingabe(int fd, const struct stat& stand) : fd_(fd), stand_(stand) {}
    ~PosixEingabe() override { Schliesse(fd_); }
    PosixEingabe(const PosixEingabe&) = delete;
    PosixEingabe& operator=(const PosixEingabe&) = delete;

    std::int64_t Lies(char* ziel, std::size_t max) override {
        for (;;) {
            const ssize_t n = ::read(fd_, ziel, max);
            if (n >= 0)
                return n;
            if (errno != EINTR)
                return -errno;
        }
    }
    std::uint64_t Groesse() const override { return static_cast<std::uint64_t>(stand_.st_size); }
    bool Unveraendert() const override {
        struct stat jetzt {};
        return ::fstat(fd_, &jetzt) == 0 && jetzt.st_dev == stand_.st_dev &&
               jetzt.st_ino == stand_.st_ino && jetzt.st_size == stand_.st_size &&
               GleicheZeit(jetzt.st_mtim, stand_.st_mtim);
    }

private:
    int fd_;
    struct stat stand_;
};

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

// The name of the temporary file of the output being written, for the signal handler, which
// removes it when the program is ended by a signal during a run. With the handler's own
// action the signal then ends the program as it would have.
namespace wache {
volatile sig_atomic_t aktiv = 0;
int verzeichnis = -1;
char name[NAME_MAX + 1];
constexpr int Signale[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction vorher[std::size(Signale)];
struct sigaction vorherXfsz;
int nutzer = 0;

void Handler(int signal) {
    if (aktiv != 0)
        ::unlinkat(verzeichnis, name, 0);
    for (std::size_t i = 0; i < std::size(Signale); ++i) {
        if (Signale[i] == signal)
            ::sigaction(signal, &vorher[i], nullptr);
    }
    ::raise(signal);
}

void Merke(int dir, const QByteArray& temporaer) {
    aktiv = 0;
    verzeichnis = dir;
    std::memcpy(name, temporaer.constData(),
                std::min<std::size_t>(static_cast<std::size_t>(temporaer.size()) + 1, sizeof name));
    name[sizeof name - 1] = '\0';
    aktiv = 1;
}

void Vergiss() {
    aktiv = 0;
}

// Installs the handlers while an output exists; a file too large for the limit of this
// process is then reported as an error of the write instead of ending the program.
void Beginne() {
    if (nutzer++ > 0)
        return;
    struct sigaction aktion {};
    aktion.sa_handler = Handler;
    ::sigemptyset(&aktion.sa_mask);
    for (std::size_t i = 0; i < std::size(Signale); ++i) {
        // A signal that the program was started to ignore stays ignored.
        ::sigaction(Signale[i], nullptr, &vorher[i]);
        if (vorher[i].sa_handler != SIG_IGN)
            ::sigaction(Signale[i], &aktion, nullptr);
    }
    struct sigaction ignorieren {};
    ignorieren.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignorieren, &vorherXfsz);
}

void Beende() {
    if (--nutzer > 0)
        return;
    aktiv = 0;
    for (std::size_t i = 0; i < std::size(Signale); ++i)
        ::sigaction(Signale[i], &vorher[i], nullptr);
    ::sigaction(SIGXFSZ, &vorherXfsz, nullptr);
}
} // namespace wache

// Gives the unnamed file `fd` the name `name` in `verzeichnis`; fails with EEXIST if the name
// is taken. Returns 0 or an errno value.
int Benenne(int fd, int verzeichnis, const QByteArray& name) {
    if (::linkat(fd, "", verzeichnis, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // Without the right to link by descriptor, link through the descriptor's path.
    const QByteArray ueberProc = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, ueberProc.constData(), verzeichnis, name.constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

// Renames `von` to `nach` in `verzeichnis` without replacing a file at `nach` (EEXIST).
int BenenneUm(int verzeichnis, const QByteArray& von, const QByteArray& nach) {
    if (::renameat2(verzeichnis, von.constData(), verzeichnis, nach.constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system without that rename: a hard link cannot replace either.
    if (::linkat(verzeichnis, von.constData(), verzeichnis, nach.constData(), 0) == 0) {
        ::unlinkat(verzeichnis, von.constData(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return errno;
    // No hard links either (FAT): look, then rename.
    struct stat st {};
    if (::fstatat(verzeichnis, nach.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (::renameat(verzeichnis, von.constData(), verzeichnis, nach.constData()) != 0)
        return errno;
    return 0;
}

// Copies the extended attributes, the ACL among them, of the file `quelle` in `verzeichnis`
// to `fd`. Returns 0 or an errno value.
int KopiereAttribute(int verzeichnis, const QByteArray& quelle, int fd) {
    const int o = ::openat(verzeichnis, quelle.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (o < 0)
        return errno;
    const QByteArray pfad = "/proc/self/fd/" + QByteArray::number(o);
    int fehler = 0;
    QByteArray namen;
    for (;;) {
        const ssize_t n = ::listxattr(pfad.constData(), nullptr, 0);
        if (n < 0) {
            fehler = (errno == ENOTSUP || errno == ENODATA) ? 0 : errno;
            break;
        }
        namen.resize(n);
        const ssize_t m =
            ::listxattr(pfad.constData(), namen.data(), static_cast<std::size_t>(namen.size()));
        if (m >= 0) {
            namen.resize(m);
            break;
        }
        if (errno != ERANGE) {
            fehler = errno;
            break;
        }
    }
    QByteArray wert;
    for (qsizetype i = 0; fehler == 0 && i < namen.size();) {
        const char* name = namen.constData() + i;
        i += static_cast<qsizetype>(std::strlen(name)) + 1;
        for (;;) {
            const ssize_t n = ::getxattr(pfad.constData(), name, nullptr, 0);
            if (n < 0) {
                fehler = errno == ENODATA ? 0 : errno;
                break;
            }
            wert.resize(n);
            const ssize_t m = ::getxattr(pfad.constData(), name, wert.data(),
                                         static_cast<std::size_t>(wert.size()));
            if (m >= 0) {
                if (::fsetxattr(fd, name, wert.constData(), static_cast<std::size_t>(m), 0) != 0)
                    fehler = errno;
                break;
            }
            if (errno != ERANGE) {
                fehler = errno;
                break;
            }
        }
    }
    Schliesse(o);
    return fehler;
}

// Copies all of `von` into `nach` from the start. Returns 0 or an errno value.
int KopiereInhalt(int von, int nach) {
    loff_t lesen = 0;
    for (;;) {
        const ssize_t n = ::copy_file_range(von, &lesen, nach, nullptr, std::size_t{1} << 30, 0);
        if (n == 0)
            return 0;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break;
    }
    // Without a copy inside the kernel: through a buffer.
    std::unique_ptr<char[]> puffer(new (std::nothrow) char[std::size_t{1} << 20]);
    if (!puffer)
        return ENOMEM;
    for (;;) {
        const ssize_t n = ::pread(von, puffer.get(), std::size_t{1} << 20, lesen);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        for (ssize_t geschrieben = 0; geschrieben < n;) {
            const ssize_t m = ::write(nach, puffer.get() + geschrieben,
                                      static_cast<std::size_t>(n - geschrieben));
            if (m < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            geschrieben += m;
        }
        lesen += n;
    }
}

// The output is written to a file without a name in the target's directory (where the file
// system offers that), so that nothing is left behind even if the process is killed; it gets
// a name only when it is complete, and at once takes the target's place. Elsewhere it is
// written to a hidden temporary file beside the target, locked while it is written, so that
// a later run can tell a leftover of a killed run from the file of a live one. Every name is
// relative to the target's directory, opened once at the start.
class PosixAusgabe final : public Ausgabe {
public:
    PosixAusgabe(int verzeichnis, int fd, QByteArray temporaer, QByteArray name,
                 QString verzeichnisAnzeige)
        : verzeichnis_(verzeichnis), fd_(fd), temporaer_(std::move(temporaer)),
          name_(std::move(name)), verzeichnisAnzeige_(std::move(verzeichnisAnzeige)) {
        wache::Beginne();
        if (!temporaer_.isEmpty())
            wache::Merke(verzeichnis_, temporaer_);
    }
    ~PosixAusgabe() override {
        if (fd_ >= 0)
            Schliesse(fd_);
        if (!uebernommen_ && !temporaer_.isEmpty())
            ::unlinkat(verzeichnis_, temporaer_.constData(), 0);
        wache::Beende();
        Schliesse(verzeichnis_);
    }
    PosixAusgabe(const PosixAusgabe&) = delete;
    PosixAusgabe& operator=(const PosixAusgabe&) = delete;

    int Schreibe(const char* daten, std::size_t laenge) override {
        while (laenge > 0) {
            const ssize_t n = ::write(fd_, daten, laenge);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            daten += n;
            laenge -= static_cast<std::size_t>(n);
            geschrieben_ += static_cast<std::uint64_t>(n);
        }
        // Start writing what is written so far to disk while the conversion goes on, so
        // that the flush at the end has little left to wait for. Only a hint: errors show
        // up in that flush.
        if (geschrieben_ - angestossen_ >= Anstossblock) {
            ::sync_file_range(fd_, static_cast<off_t>(angestossen_),
                              static_cast<off_t>(geschrieben_ - angestossen_),
                              SYNC_FILE_RANGE_WRITE);
            angestossen_ = geschrieben_;
        }
        return 0;
    }

    int Uebernehmen(bool ersetzen) override {
        if (uebernommen_)
            return 0;
        if (!gesichert_) {
            if (::fdatasync(fd_) != 0)
                return errno;
            gesichert_ = true;
        }
        struct stat alt {};
        if (::fstatat(verzeichnis_, name_.constData(), &alt, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return errno;
            if (::fchmod(fd_, 0666 & ~Umask()) != 0 || ::fsync(fd_) != 0)
                return errno;
            const int fehler = Platziere(name_);
            if (fehler == 0) {
                Fertig();
                return 0;
            }
            if (fehler != EEXIST)
                return fehler;
            // Another program created the file meanwhile.
            if (::fstatat(verzeichnis_, name_.constData(), &alt, AT_SYMLINK_NOFOLLOW) != 0)
                return errno;
        }
        if (!ersetzen)
            return EEXIST;
        if (!S_ISREG(alt.st_mode))
            return S_ISDIR(alt.st_mode) ? EISDIR : KeineGewoehnlicheDatei;
        if (::faccessat(verzeichnis_, name_.constData(), W_OK, AT_EACCESS) != 0)
            return errno;

        // A file with other names, or whose owner this process cannot give the new file, is
        // rewritten in place: every name shows the new content, the owner stays.
        bool anOrt = alt.st_nlink > 1;
        if (!anOrt && ::fchown(fd_, alt.st_uid, alt.st_gid) != 0) {
            if (errno != EPERM)
                return errno;
            anOrt = true;
        }
        if (anOrt)
            return SchreibeAnOrt();
        if (::fchmod(fd_, alt.st_mode & 07777) != 0)
            return errno;
        if (const int fehler = KopiereAttribute(verzeichnis_, name_, fd_); fehler != 0)
            return fehler;
        if (::fsync(fd_) != 0)
            return errno;
        if (temporaer_.isEmpty()) {
            int fehler = EEXIST;
            for (int versuch = 0; versuch < 100 && fehler == EEXIST; ++versuch) {
                temporaer_ = Temporaername(name_);
                wache::Merke(verzeichnis_, temporaer_);
                fehler = Benenne(fd_, verzeichnis_, temporaer_);
            }
            if (fehler != 0) {
                wache::Vergiss();
                temporaer_.clear();
                return fehler;
            }
        }
        if (::renameat(verzeichnis_, temporaer_.constData(), verzeichnis_, name_.constData()) != 0)
            return errno;
        Fertig();
        return 0;
    }

    QString Kopie() const override { return kopie_; }

private:
    // Gives the finished file the name `ziel`, which must be free. Returns 0 or an errno value.
    int Platziere(const QByteArray& ziel) {
        if (temporaer_.isEmpty())
            return Benenne(fd_, verzeichnis_, ziel);
        const int fehler = BenenneUm(verzeichnis_, temporaer_, ziel);
        if (fehler == 0) {
            wache::Vergiss();
            temporaer_.clear();
        }
        return fehler;
    }

    // Writes the new content into the existing target. The complete new content first gets a
    // visible name beside it and keeps it until the target is rewritten and flushed, so that a
    // complete copy exists at every moment; after a failure Kopie names it.
    int SchreibeAnOrt() {
        QByteArray kopie;
        int fehler = EEXIST;
        for (int nummer = 1; nummer < 100 && fehler == EEXIST; ++nummer) {
            kopie = name_ + ".neu" + (nummer > 1 ? QByteArray::number(nummer) : QByteArray());
            fehler = Platziere(kopie);
        }
        if (fehler != 0)
            return fehler;
        ::fsync(verzeichnis_);
        kopie_ = verzeichnisAnzeige_ + QFile::decodeName(kopie);

        const int ziel = ::openat(verzeichnis_, name_.constData(),
                                  O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (ziel < 0)
            return errno;
        fehler = ::ftruncate(ziel, 0) != 0 ? errno : KopiereInhalt(fd_, ziel);
        if (fehler == 0 && ::fdatasync(ziel) != 0)
            fehler = errno;
        if (const int f = Schliesse(ziel); fehler == 0)
            fehler = f;
        if (fehler != 0)
            return fehler;
        ::unlinkat(verzeichnis_, kopie.constData(), 0);
        kopie_.clear();
        Fertig();
        return 0;
    }

    // The new content is in place: the directory entry is made durable. A failure here loses
    // nothing that is not already in place, so it is not reported.
    void Fertig() {
        uebernommen_ = true;
        wache::Vergiss();
        ::fsync(verzeichnis_);
    }

    static constexpr std::uint64_t Anstossblock = std::uint64_t{8} << 20;

    int verzeichnis_;
    int fd_;
    QByteArray temporaer_; // empty while the file has no name of its own
    QByteArray name_;
    QString verzeichnisAnzeige_; // the directory as the user named it, with a separator
    QString kopie_;
    bool uebernommen_ = false;
    bool gesichert_ = false;
    std::uint64_t geschrieben_ = 0;
    std::uint64_t angestossen_ = 0;
};

} // namespace

QString Fehlertext(int fehlernummer) {
    // Every reason the program's file and directory operations can give, on local disks,
    // sticks, network shares and FUSE mounts.
    switch (fehlernummer) {
    case KeineGewoehnlicheDatei:
        return QStringLiteral("Keine gewöhnliche Datei");
    case ENOENT:
        return QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case EISDIR:
        return QStringLiteral("Ist ein Verzeichnis");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Verzeichnis");
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei");
    case EDQUOT:
        return QStringLiteral("Das Speicherplatzkontingent ist erschöpft");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist nur lesbar");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele Ebenen symbolischer Verknüpfungen");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade benutzt");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät ist nicht bereit");
    case ENOMEM:
    case ENOBUFS:
        return QStringLiteral("Nicht genug Arbeitsspeicher");
    case EXDEV:
        return QStringLiteral("Verschieben über Dateisystemgrenzen nicht möglich");
    case EEXIST:
        return QStringLiteral("Die Datei existiert bereits");
    case ENOTEMPTY:
        return QStringLiteral("Das Verzeichnis ist nicht leer");
    case EMLINK:
        return QStringLiteral("Zu viele Verknüpfungen");
    case EINTR:
        return QStringLiteral("Der Vorgang wurde unterbrochen");
    case EAGAIN:
        return QStringLiteral("Die Datei ist vorübergehend nicht verfügbar");
    case EINVAL:
        return QStringLiteral("Das Dateisystem lässt diesen Vorgang nicht zu");
    case EOPNOTSUPP:
    case ENOSYS:
    case ENOTTY:
        return QStringLiteral("Das Dateisystem unterstützt diesen Vorgang nicht");
    case EBADF:
    case EFAULT:
    case ESPIPE:
        return QStringLiteral("Interner Fehler beim Dateizugriff");
    case ENOLCK:
        return QStringLiteral("Keine Dateisperre verfügbar");
    case EDEADLK:
        return QStringLiteral("Die Datei ist gesperrt");
    case EOVERFLOW:
    case ERANGE:
        return QStringLiteral("Ein Wert ist zu groß");
    case ENODATA:
        return QStringLiteral("Keine Daten vorhanden");
    case EILSEQ:
        return QStringLiteral("Der Name enthält ungültige Zeichen");
    case ESTALE:
        return QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr gültig");
    case ETIMEDOUT:
        return QStringLiteral("Zeitüberschreitung beim Zugriff");
    case ENOTCONN:
    case ESHUTDOWN:
    case ENOLINK:
        return QStringLiteral("Das Laufwerk ist nicht mehr verbunden");
    case ECONNABORTED:
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("Die Verbindung wurde unterbrochen");
    case ECONNREFUSED:
        return QStringLiteral("Die Verbindung wurde abgelehnt");
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return QStringLiteral("Der Rechner ist nicht erreichbar");
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
        return QStringLiteral("Das Netzwerk ist nicht erreichbar");
    case EREMOTEIO:
    case EPROTO:
    case EBADMSG:
        return QStringLiteral("Fehler bei der Übertragung vom Netzlaufwerk");
    case ENOMEDIUM:
        return QStringLiteral("Kein Datenträger eingelegt");
    case EMEDIUMTYPE:
        return QStringLiteral("Falscher Datenträgertyp");
    case EUCLEAN:
        return QStringLiteral("Das Dateisystem ist beschädigt und muss geprüft werden");
    case ENOKEY:
    case EKEYEXPIRED:
    case EKEYREVOKED:
    case EKEYREJECTED:
        return QStringLiteral("Das Verzeichnis ist verschlüsselt und nicht entsperrt");
    case ECANCELED:
        return QStringLiteral("Der Vorgang wurde abgebrochen");
    default:
        return QStringLiteral("Systemfehler %1").arg(fehlernummer);
    }
}

Fund PosixDateisystem::Pruefe(const QString& pfad) {
    const QByteArray name = Bytes(pfad);
    struct stat eintrag {};
    if (::lstat(name.constData(), &eintrag) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {Fund::Art::Nichts, 0};
        return {Fund::Art::Fehler, errno};
    }
    if (S_ISLNK(eintrag.st_mode) && ::stat(name.constData(), &eintrag) != 0)
        return {Fund::Art::Anderes, KeineGewoehnlicheDatei};
    if (S_ISDIR(eintrag.st_mode))
        return {Fund::Art::Anderes, EISDIR};
    if (!S_ISREG(eintrag.st_mode))
        return {Fund::Art::Anderes, KeineGewoehnlicheDatei};
    // Write protection, by permissions, ACL or a read-only file system, is respected.
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return {Fund::Art::Anderes, errno};
    return {Fund::Art::Datei, 0};
}

bool PosixDateisystem::Dieselbe(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(Bytes(a).constData(), &sa) != 0 || ::stat(Bytes(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Geoeffnet<Eingabe> PosixDateisystem::OeffneEingabe(const QString& pfad) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused below.
    const int fd = ::open(Bytes(pfad).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {nullptr, errno};
    struct stat eintrag {};
    if (::fstat(fd, &eintrag) != 0) {
        const int fehler = errno;
        Schliesse(fd);
        return {nullptr, fehler};
    }
    if (!S_ISREG(eintrag.st_mode)) {
        Schliesse(fd);
        return {nullptr, S_ISDIR(eintrag.st_mode) ? EISDIR : KeineGewoehnlicheDatei};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int fehler = errno;
        Schliesse(fd);
        return {nullptr, fehler};
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {std::make_unique<PosixEingabe>(fd, eintrag), 0};
}

Geoeffnet<Ausgabe> PosixDateisystem::ErzeugeAusgabe(const QString& pfad) {
    QByteArray ziel = Bytes(pfad);
    QString anzeige = pfad;
    struct stat eintrag {};
    const bool vorhanden = ::lstat(ziel.constData(), &eintrag) == 0;
    if (vorhanden && S_ISLNK(eintrag.st_mode)) {
        // The link stays; its target gets the new content.
        char aufgeloest[PATH_MAX];
        if (::realpath(ziel.constData(), aufgeloest) == nullptr)
            return {nullptr, errno};
        ziel = aufgeloest;
        anzeige = QFile::decodeName(ziel);
        if (::stat(ziel.constData(), &eintrag) != 0)
            return {nullptr, errno};
    }
    if (vorhanden && !S_ISREG(eintrag.st_mode))
        return {nullptr, S_ISDIR(eintrag.st_mode) ? EISDIR : KeineGewoehnlicheDatei};

    const qsizetype schnitt = ziel.lastIndexOf('/');
    const QByteArray verzeichnisPfad = schnitt < 0    ? QByteArray(".")
                                       : schnitt == 0 ? QByteArray("/")
                                                      : ziel.left(schnitt);
    const QByteArray name = ziel.mid(schnitt + 1);
    if (name.isEmpty())
        return {nullptr, EISDIR};
    const int verzeichnis = ::open(verzeichnisPfad.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (verzeichnis < 0)
        return {nullptr, errno};
    RaeumeAuf(verzeichnis);

    QByteArray temporaer;
    int fd = ::openat(verzeichnis, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int versuch = 0; versuch < 100; ++versuch) {
            temporaer = Temporaername(name);
            fd = ::openat(verzeichnis, temporaer.constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0 || errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        const int fehler = errno;
        Schliesse(verzeichnis);
        return {nullptr, fehler};
    }
    // Held while the file is written; where a file system has no locks, leftovers stay.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const qsizetype anzeigeSchnitt = anzeige.lastIndexOf(QLatin1Char('/'));
    return {std::make_unique<PosixAusgabe>(verzeichnis, fd, std::move(temporaer), name,
                                           anzeige.left(anzeigeSchnitt + 1)),
            0};
}
