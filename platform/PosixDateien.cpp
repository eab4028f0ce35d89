#include "Dateien.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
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
    PosixEingabe(int fd, std::uint64_t groesse) : fd_(fd), groesse_(groesse) {}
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
    std::uint64_t Groesse() const override { return groesse_; }

private:
    int fd_;
    std::uint64_t groesse_;
};

// Gives the unnamed file `fd` the name `name`. Returns 0 or an errno value.
int Benenne(int fd, const QByteArray& name) {
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    // Without the right to link by descriptor, link through the descriptor's path.
    const QByteArray ueberProc = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, ueberProc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
        0)
        return 0;
    return errno;
}

// A hidden name beside the target for the finished file, before it takes the target's place.
QByteArray Zwischenname(const QByteArray& verzeichnis, const QByteArray& name) {
    static unsigned zaehler = 0;
    const unsigned zufall = static_cast<unsigned>(::getpid()) * 2654435761u ^
                            static_cast<unsigned>(std::time(nullptr)) ^ (++zaehler * 40503u);
    return verzeichnis + '.' + name + '.' + QByteArray::number(zufall & 0xFFFFFFu, 36);
}

// The output is written to a file without a name in the target's directory (where the file
// system offers that), so that nothing is left behind even if the process is killed; it gets
// a name only when it is complete, and at once takes the target's place. Elsewhere it is
// written to a hidden temporary file beside the target.
class PosixAusgabe final : public Ausgabe {
public:
    PosixAusgabe(int fd, QByteArray temporaer, QByteArray verzeichnis, QByteArray name,
                 QByteArray ziel)
        : fd_(fd), temporaer_(std::move(temporaer)), verzeichnis_(std::move(verzeichnis)),
          name_(std::move(name)), ziel_(std::move(ziel)) {}
    ~PosixAusgabe() override {
        if (fd_ >= 0)
            Schliesse(fd_);
        if (!uebernommen_ && !temporaer_.isEmpty())
            ::unlink(temporaer_.constData());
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

    int Uebernehmen() override {
        if (::fdatasync(fd_) != 0)
            return errno;
        if (temporaer_.isEmpty()) {
            int fehler = EEXIST;
            for (int versuch = 0; versuch < 100 && fehler == EEXIST; ++versuch) {
                temporaer_ = Zwischenname(verzeichnis_, name_);
                fehler = Benenne(fd_, temporaer_);
            }
            if (fehler != 0) {
                temporaer_.clear();
                return fehler;
            }
        }
        const int fehler = Schliesse(fd_);
        fd_ = -1;
        if (fehler != 0)
            return fehler;
        if (::rename(temporaer_.constData(), ziel_.constData()) != 0)
            return errno;
        uebernommen_ = true;
        SynchronisiereVerzeichnis();
        return 0;
    }

private:
    // Makes the new directory entry durable; a failure here loses nothing that is
    // not already in place, so it is not reported.
    void SynchronisiereVerzeichnis() const {
        const qsizetype schnitt = ziel_.lastIndexOf('/');
        const QByteArray verzeichnis = schnitt < 0    ? QByteArray(".")
                                       : schnitt == 0 ? QByteArray("/")
                                                      : ziel_.left(schnitt);
        const int fd = ::open(verzeichnis.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            Schliesse(fd);
        }
    }

    static constexpr std::uint64_t Anstossblock = std::uint64_t{8} << 20;

    int fd_;
    QByteArray temporaer_; // empty while the file has no name
    QByteArray verzeichnis_;
    QByteArray name_;
    QByteArray ziel_;
    bool uebernommen_ = false;
    std::uint64_t geschrieben_ = 0;
    std::uint64_t angestossen_ = 0;
};

} // namespace

QString Fehlertext(int fehlernummer) {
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
        return QStringLiteral("Nicht genug Arbeitsspeicher");
    case EXDEV:
        return QStringLiteral("Verschieben über Dateisystemgrenzen nicht möglich");
    default:
        return QStringLiteral("Systemfehler %1 (%2)")
            .arg(fehlernummer)
            .arg(QString::fromLocal8Bit(std::strerror(fehlernummer)));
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
    if (S_ISREG(eintrag.st_mode))
        return {Fund::Art::Datei, 0};
    if (S_ISDIR(eintrag.st_mode))
        return {Fund::Art::Anderes, EISDIR};
    return {Fund::Art::Anderes, KeineGewoehnlicheDatei};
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
    return {std::make_unique<PosixEingabe>(fd, static_cast<std::uint64_t>(eintrag.st_size)), 0};
}

Geoeffnet<Ausgabe> PosixDateisystem::ErzeugeAusgabe(const QString& pfad) {
    QByteArray ziel = Bytes(pfad);
    struct stat eintrag {};
    const bool vorhanden = ::lstat(ziel.constData(), &eintrag) == 0;
    if (vorhanden && S_ISLNK(eintrag.st_mode)) {
        // The link stays; its target gets the new content.
        char aufgeloest[PATH_MAX];
        if (::realpath(ziel.constData(), aufgeloest) == nullptr)
            return {nullptr, errno};
        ziel = aufgeloest;
        if (::stat(ziel.constData(), &eintrag) != 0)
            return {nullptr, errno};
    }
    if (vorhanden && !S_ISREG(eintrag.st_mode))
        return {nullptr, S_ISDIR(eintrag.st_mode) ? EISDIR : KeineGewoehnlicheDatei};

    const qsizetype schnitt = ziel.lastIndexOf('/');
    const QByteArray verzeichnis = schnitt < 0 ? QByteArray() : ziel.left(schnitt + 1);
    // The hidden names stay within the length limit of a name.
    const QByteArray name = ziel.mid(schnitt + 1).left(200);
    const mode_t rechte = vorhanden ? (eintrag.st_mode & 07777) : (0666 & ~Umask());

    QByteArray vorlage;
    int fd = ::open(verzeichnis.isEmpty() ? "." : verzeichnis.constData(),
                    O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return {nullptr, errno};
        vorlage = verzeichnis + '.' + name + ".XXXXXX";
        fd = ::mkostemp(vorlage.data(), O_CLOEXEC);
        if (fd < 0)
            return {nullptr, errno};
    }

    if (vorhanden && ::fchown(fd, eintrag.st_uid, eintrag.st_gid) != 0) {
        // Only the owner's group may differ where we may not give the file away; the
        // content matters more than the owner, so this is not an error.
    }
    if (::fchmod(fd, rechte) != 0) {
        const int fehler = errno;
        Schliesse(fd);
        if (!vorlage.isEmpty())
            ::unlink(vorlage.constData());
        return {nullptr, fehler};
    }
    return {
        std::make_unique<PosixAusgabe>(fd, std::move(vorlage), verzeichnis, name, std::move(ziel)),
        0};
}
