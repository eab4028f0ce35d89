// Helpers for tests of conversion runs on real files: the fixture of a run, a window that only
// holds the two paths, a progress display that acts in the middle of a run, reading files and
// their attributes back, listing a directory with its hidden entries, mounting small file
// systems of their own (FUSE ones among them: bindfs, mergerfs, unionfs-fuse), running a case as
// a user without the rights of root, and a conversion in a child process stopped in the middle.
#pragma once

#include "Dateivergleich.h"
#include "Doubles.h"
#include "Konvertierungslauf.h"
#include "PosixDateisystem.h"
#include "Testdaten.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <initializer_list>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

// The two paths of a run, as the window would show them, how often the run refreshed the
// output side, with how many messages `meldungen` (if set) had shown by then, and the notices
// it told.
class Fenster final : public Konvertierungsfenster {
public:
    QString eingabe;
    QString ausgabe;
    int aktualisiert = 0;
    std::size_t meldungenVorAktualisierung = 0;
    const AufzeichnendeMeldungen* meldungen = nullptr;

    QString Eingabepfad() const override { return eingabe; }
    QString Ausgabepfad() const override { return ausgabe; }
    void AktualisiereAusgabeseite() override {
        ++aktualisiert;
        if (meldungen != nullptr)
            meldungenVorAktualisierung = meldungen->meldungen.size();
    }
    void Ansagen(const QString& text) override { ansagen << text; }
    QStringList ansagen; // the notices told, in order
};

// Calls `waehrend` at the `beiBericht`-th progress report of a run, in the middle of the
// conversion; with `abbrechen`, answers every report as "Abbrechen" does.
class Zwischendurch final : public Fortschrittsanzeige {
public:
    std::function<void()> waehrend;
    int beiBericht = 1;
    bool abbrechen = false;
    bool Melde(std::uint64_t, std::uint64_t) override {
        if (waehrend && ++berichte_ == beiBericht) {
            waehrend();
            waehrend = nullptr;
        }
        return !abbrechen;
    }
    void Schliesse() override {}

private:
    int berichte_ = 0;
};

inline QByteArray Pruefsumme(const QString& pfad) {
    return QCryptographicHash::hash(Lies(pfad), QCryptographicHash::Sha256);
}

inline void SchreibeDatei(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << pfad.toStdString();
    ASSERT_EQ(f.write(inhalt), inhalt.size());
}

// Every entry of a directory, hidden ones included, sorted by name.
inline QStringList Eintraege(const QString& verzeichnis) {
    return QDir(verzeichnis)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

// The trash that a replace makes at the top of a drive for the user `uid` (TOP/.Trash-UID),
// which a listing of that top directory shows.
inline QString Korbname(uid_t uid = ::geteuid()) {
    return QStringLiteral(".Trash-%1").arg(uid);
}

// A route file of at least `mindestens` bytes.
inline QByteArray Routendatei(qsizetype mindestens) {
    QByteArray daten;
    for (int i = 0; daten.size() < mindestens; ++i)
        daten += "1|P|0|N|52.5|13.4|34|0|0|0|W|Berlin, Mitte|Brandenburger Tor|" +
                 QByteArray::number(i) + "\r\n";
    return daten;
}

// A route file of the size of `route` made by Routendatei that differs from it in one byte at
// its end, the last line's counter, which no record takes: another file with the same
// conversion. `nummer` 0 gives `route` itself.
inline QByteArray Abgewandelt(QByteArray route, int nummer) {
    char& ziffer = route[route.size() - 3];
    ziffer = static_cast<char>('0' + (ziffer - '0' + nummer) % 10);
    return route;
}

// What a route file made by Routendatei converts to: the same record for each of its lines.
inline QByteArray KonvertierteRoute(const QByteArray& route) {
    QByteArray aus;
    for (qsizetype i = 0, n = route.count('\n'); i < n; ++i)
        aus += "[|][0][10]|||Berlin, Mitte|Brandenburger Tor[0]||\r\n";
    return aus;
}

inline QByteArray Pfadbytes(const QString& pfad) {
    return QFile::encodeName(pfad);
}

// The stat of the file `pfad`, and a failure if there is none.
inline struct stat Stand(const QString& pfad) {
    struct stat st {};
    EXPECT_EQ(::stat(Pfadbytes(pfad).constData(), &st), 0) << pfad.toStdString();
    return st;
}

// The extended attribute `name` of the file `pfad`, or "<keins>".
inline QByteArray Attribut(const QString& pfad, const char* name) {
    QByteArray wert(4096, '\0');
    const ssize_t n = ::getxattr(Pfadbytes(pfad).constData(), name, wert.data(), 4096);
    return n < 0 ? QByteArray("<keins>") : wert.left(n);
}

// The ACL of the file `pfad` in the kernel's form, or "<keins>".
inline QByteArray Acl(const QString& pfad) {
    return Attribut(pfad, "system.posix_acl_access");
}

// An ACL in the kernel's form from entries of kind, rights and id.
inline QByteArray AclAus(std::initializer_list<std::array<std::uint32_t, 3>> eintraege) {
    const std::uint32_t version = 2;
    QByteArray acl(reinterpret_cast<const char*>(&version), sizeof version);
    for (const auto& [art, rechte, id] : eintraege) {
        const std::uint16_t a = static_cast<std::uint16_t>(art);
        const std::uint16_t r = static_cast<std::uint16_t>(rechte);
        acl.append(reinterpret_cast<const char*>(&a), 2);
        acl.append(reinterpret_cast<const char*>(&r), 2);
        acl.append(reinterpret_cast<const char*>(&id), 4);
    }
    return acl;
}

// The id of an ACL entry that names no user or group (owner, group, mask, others).
inline constexpr std::uint32_t KeineId = 0xFFFFFFFF;

// The user a case runs as when it needs one without the rights of root.
inline constexpr uid_t Niemand = 65534;

// Runs `fall` in a child process as the user `Niemand` (when the tests run as root; otherwise
// as the user they run as), and fails if any of its expectations failed.
inline void AlsNutzer(const std::function<void()>& fall) {
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Niemand) != 0 || ::setuid(Niemand) != 0)) {
            std::fprintf(stderr, "kein Wechsel zum Nutzer %u: %s\n", Niemand, std::strerror(errno));
            ::_exit(2);
        }
        // A home of the user's own, with a trash for what the case replaces.
        char heim[] = "/tmp/konv-nutzer-XXXXXX";
        if (::mkdtemp(heim) == nullptr) {
            std::fprintf(stderr, "kein Heimverzeichnis: %s\n", std::strerror(errno));
            ::_exit(2);
        }
        ::setenv("HOME", heim, 1);
        ::setenv("XDG_DATA_HOME", (std::string(heim) + "/.local/share").c_str(), 1);
        fall();
        QDir(QString::fromUtf8(heim)).removeRecursively();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status)) << "Kind endete durch Signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "der Fall als Nutzer " << Niemand << " schlug fehl";
}

// In a child process: writes all of `bytes` into the pipe `rohr` and ends, with status 1 if the
// pipe would not take them.
[[noreturn]] inline void GibAnElternUndEnde(int rohr, const QByteArray& bytes) {
    for (qsizetype n = 0; n < bytes.size();) {
        const ssize_t m =
            ::write(rohr, bytes.constData() + n, static_cast<std::size_t>(bytes.size() - n));
        if (m <= 0)
            ::_exit(1);
        n += m;
    }
    ::_exit(0);
}

// Runs `lauf` in a child process and gives back what it returned, or nothing if the child has
// not ended within `frist` milliseconds (a call that waits on a file system that does not
// answer); such a child is killed.
inline std::optional<QByteArray> ImKindMitFrist(const std::function<QByteArray()>& lauf,
                                                int frist) {
    int rohr[2];
    if (::pipe(rohr) != 0) {
        ADD_FAILURE() << "keine Röhre: " << std::strerror(errno);
        return std::nullopt;
    }
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(rohr[0]);
        GibAnElternUndEnde(rohr[1], lauf());
    }
    ::close(rohr[1]);
    QByteArray gelesen;
    bool fertig = false;
    QElapsedTimer uhr;
    uhr.start();
    while (kind > 0 && uhr.elapsed() < frist) {
        pollfd warte{rohr[0], POLLIN, 0};
        if (::poll(&warte, 1, static_cast<int>(frist - uhr.elapsed())) <= 0)
            continue;
        char puffer[4096];
        const ssize_t n = ::read(rohr[0], puffer, sizeof puffer);
        if (n <= 0) {
            fertig = n == 0;
            break;
        }
        gelesen.append(puffer, n);
    }
    ::close(rohr[0]);
    if (kind > 0 && !fertig)
        ::kill(kind, SIGKILL);
    int status = 0;
    if (kind > 0)
        ::waitpid(kind, &status, 0);
    if (!fertig)
        return std::nullopt;
    return gelesen;
}

// Runs `lauf` in a child process, which calls the function it is given at the point where it is
// to stop; once the child stands there, sends it `signal` (none if 0) and lets it go on.
// Returns the child's wait status: ended by the signal, or the exit code that `lauf` returned.
inline int StoereKind(const std::function<int(const std::function<void()>& halt)>& lauf,
                      int signal) {
    int mitten[2];
    int weiter[2];
    EXPECT_EQ(::pipe(mitten), 0);
    EXPECT_EQ(::pipe(weiter), 0);
    const pid_t kind = ::fork();
    if (kind == 0) {
        // Only the parent's end keeps the way on closed.
        ::close(weiter[1]);
        ::close(mitten[0]);
        ::_exit(lauf([&] {
            char c = 'x';
            [[maybe_unused]] const auto n = ::write(mitten[1], &c, 1);
            // Until the parent closes its end; a signal that only waits interrupts the read.
            while (::read(weiter[0], &c, 1) < 0 && errno == EINTR) {
            }
        }));
    }
    ::close(mitten[1]);
    ::close(weiter[0]);
    if (kind < 0) {
        ADD_FAILURE() << "kein Kindprozess: " << std::strerror(errno);
        ::close(mitten[0]);
        ::close(weiter[1]);
        return -1;
    }
    char c = 0;
    EXPECT_EQ(::read(mitten[0], &c, 1), 1) << "das Kind endete, bevor es anhielt";
    if (signal != 0)
        ::kill(kind, signal);
    ::close(weiter[1]); // a child still alive goes on
    int status = 0;
    EXPECT_EQ(::waitpid(kind, &status, 0), kind);
    ::close(mitten[0]);
    return status;
}

// Runs a conversion of `ein` into `aus` that may replace a file there in a child that stops
// at its `bericht`-th progress report, in the middle of writing, and is sent `signal` there
// (which it was started to ignore, if `ignoriert`). Returns how the child ended: killed, or
// its exit code 0 for a complete conversion.
inline int StoereMittenImSchreiben(const QString& ein, const QString& aus, int signal,
                                   int bericht = 2, bool ignoriert = false) {
    return StoereKind(
        [&](const std::function<void()>& halt) {
            if (ignoriert)
                ::signal(signal, SIG_IGN);
            Zwischendurch anzeige;
            anzeige.beiBericht = bericht;
            anzeige.waehrend = halt;
            PosixDateisystem echt;
            const Konvertierungsergebnis e =
                KonvertiereDatei(echt, ein, aus, &anzeige, [](const Frage&) { return true; });
            return e.art == Konvertierungsergebnis::Art::Fertig ? 0 : 1;
        },
        signal);
}

// A file system mounted for one test and taken away at its end. Tests that use one need a
// machine where mounting is allowed; under CI they fail rather than skip when it is not.
class Einhaengung {
public:
    Einhaengung() = default;
    Einhaengung(const Einhaengung&) = delete;
    Einhaengung& operator=(const Einhaengung&) = delete;
    ~Einhaengung() {
        Fortsetzen();
        if (!eingehaengt_)
            return;
        // A FUSE mount through fusermount, which also ends its daemon; the kernel's otherwise.
        const bool fuseAus =
            fuse_ &&
            std::system(("fusermount -u -z " + Zitiert(punkt_) + " 2>/dev/null").c_str()) == 0;
        if (!fuseAus)
            ::umount2(Pfadbytes(punkt_).constData(), MNT_DETACH);
    }

    // A tmpfs at `punkt`, with mount options and flags.
    bool Tmpfs(const QString& punkt, const char* optionen, unsigned long flags = 0) {
        punkt_ = punkt;
        if (!QDir().mkpath(punkt)) {
            grund = "kein Verzeichnis";
            return false;
        }
        if (::mount("konvertierung-test", Pfadbytes(punkt).constData(), "tmpfs", flags, optionen) !=
            0) {
            grund = std::strerror(errno);
            return false;
        }
        eingehaengt_ = true;
        return true;
    }

    // The directory `quelle` shown once more at `punkt` by the kernel (a bind mount).
    bool Bind(const QString& quelle, const QString& punkt) {
        punkt_ = punkt;
        if (!QDir().mkpath(punkt)) {
            grund = "kein Verzeichnis";
            return false;
        }
        if (::mount(Pfadbytes(quelle).constData(), Pfadbytes(punkt).constData(), nullptr, MS_BIND,
                    nullptr) != 0) {
            grund = std::strerror(errno);
            return false;
        }
        eingehaengt_ = true;
        return true;
    }

    // An overlayfs at `punkt` with the directory `unten` beneath and `oben` (with its work
    // directory `arbeit`) on top: its files have the inode numbers of the files in the layers.
    // With `relativ`, the layers are named to the kernel relative to their common directory,
    // as a mount typed there names them.
    bool Overlay(const QString& unten, const QString& oben, const QString& arbeit,
                 const QString& punkt, bool relativ = false) {
        punkt_ = punkt;
        for (const QString& verzeichnis : {unten, oben, arbeit, punkt}) {
            if (!QDir().mkpath(verzeichnis)) {
                grund = "kein Verzeichnis";
                return false;
            }
        }
        const QString basis = QFileInfo(unten).path();
        const auto name = [&](const QString& pfad) {
            return relativ ? Pfadbytes(QDir(basis).relativeFilePath(pfad)) : Pfadbytes(pfad);
        };
        const QByteArray optionen =
            "lowerdir=" + name(unten) + ",upperdir=" + name(oben) + ",workdir=" + name(arbeit);
        const QString vorher = QDir::currentPath();
        if (relativ && !QDir::setCurrent(basis)) {
            grund = "kein Wechsel in das Verzeichnis der Schichten";
            return false;
        }
        const int ergebnis =
            ::mount("overlay", Pfadbytes(punkt).constData(), "overlay", 0, optionen.constData());
        const int fehler = errno;
        if (relativ)
            QDir::setCurrent(vorher);
        if (ergebnis != 0) {
            grund = std::strerror(fehler);
            return false;
        }
        eingehaengt_ = true;
        return true;
    }

    // `quelle` once more at `punkt` through FUSE (bindfs): a file system without unnamed
    // temporary files, as network shares and FUSE mounts are. `optionen` go to bindfs as
    // "-o OPTIONEN" ("subtype=NAME": the mount table names the mount "fuse.NAME").
    bool Fuse(const QString& quelle, const QString& punkt, const std::string& optionen = {}) {
        if (!QDir().mkpath(quelle)) {
            grund = "kein Verzeichnis";
            return false;
        }
        return HaengeFuseEin("bindfs " + (optionen.empty() ? "" : "-o " + optionen + ' ') +
                                 Zitiert(quelle) + ' ' + Zitiert(punkt),
                             punkt, "bindfs");
    }

    // The directories `zweige` pooled into one at `punkt` by mergerfs, as disks are pooled: each
    // file shows where it lies, a new one goes where its directory is. The mount names the pool
    // as its source, the branches joined by colons.
    bool Mergerfs(const QStringList& zweige, const QString& punkt) {
        return HaengeFuseEin("mergerfs " + Zitiert(zweige.join(QLatin1Char(':'))) + ' ' +
                                 Zitiert(punkt),
                             punkt, "mergerfs");
    }

    // The directory `unten` shown at `punkt` by unionfs-fuse as its one writable branch. The
    // mount names no directory as its source ("unionfs-fuse").
    bool Unionfs(const QString& unten, const QString& punkt) {
        return HaengeFuseEin("unionfs-fuse " + Zitiert(unten + QStringLiteral("=RW")) + ' ' +
                                 Zitiert(punkt),
                             punkt, "unionfs-fuse");
    }

    // A new FAT file system (a stick as it comes from the shop) in the image file `abbild`,
    // mounted at `punkt` by fusefat, which reads and writes the image itself; `fuerAlle`: for
    // every user (allow_other), as an fstab line mounts it.
    bool Fat(const QString& abbild, const QString& punkt, bool fuerAlle = false) {
        return NeuesAbbild(abbild, "mkfs.vfat") &&
               HaengeFuseEin(std::string("fusefat -o rw+") + (fuerAlle ? ",allow_other " : " ") +
                                 Zitiert(abbild) + ' ' + Zitiert(punkt),
                             punkt, "fusefat");
    }

#ifdef KONV_FUSE_HALTESTELLE
    // `quelle` at `punkt` through bindfs as Fuse() does, but the daemon stops itself the first
    // time it is asked for `aufruf` ("write", "fsync", "rename"), inside its answer: the call
    // that asked waits for it and cannot be given up. Angehalten() tells when it has stopped.
    bool FuseHaltBei(const QString& quelle, const QString& punkt, const char* aufruf) {
        if (!QDir().mkpath(quelle)) {
            grund = "kein Verzeichnis";
            return false;
        }
        return HaengeFuseEin("LD_PRELOAD=" + Zitiert(QStringLiteral(KONV_FUSE_HALTESTELLE)) +
                                 " KONV_HALTE_BEI=" + aufruf + " bindfs " + Zitiert(quelle) + ' ' +
                                 Zitiert(punkt),
                             punkt, "bindfs");
    }
#endif

#ifdef KONV_FUSE_OHNE_BLOCKGERAET
    // A new exFAT file system in the image file `abbild`, mounted at `punkt` by exfat-fuse, for
    // every user if `fuerAlle`.
    // exfat-fuse asks the kernel for a mount of a block device; the preloaded library turns
    // that into a plain FUSE mount, so that it works on the image file without a loop device.
    bool Exfat(const QString& abbild, const QString& punkt, bool fuerAlle = false) {
        return NeuesAbbild(abbild, "mkfs.exfat") &&
               HaengeFuseEin("LD_PRELOAD=" + Zitiert(QStringLiteral(KONV_FUSE_OHNE_BLOCKGERAET)) +
                                 " mount.exfat-fuse " + (fuerAlle ? "-o allow_other " : "") +
                                 Zitiert(abbild) + ' ' + Zitiert(punkt),
                             punkt, "exfat-fuse");
    }
#endif

    std::string grund;

private:
    static std::string Zitiert(const QString& pfad) {
        std::string text = "'";
        for (const char c : pfad.toStdString()) {
            if (c == '\'')
                text += "'\\''";
            else
                text += c;
        }
        return text + "'";
    }

    // An image file of 32 MiB with a file system that `mkfs` makes in it.
    bool NeuesAbbild(const QString& abbild, const char* mkfs) {
        QFile datei(abbild);
        if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate) || !datei.resize(32 << 20)) {
            grund = "kein Abbild";
            return false;
        }
        datei.close();
        if (std::system((std::string(mkfs) + ' ' + Zitiert(abbild) + " >/dev/null 2>&1").c_str()) !=
            0) {
            grund = std::string(mkfs) + " schlug fehl";
            return false;
        }
        return true;
    }

    // Runs `befehl`, which mounts a FUSE file system at `punkt`, and checks that it did.
    bool HaengeFuseEin(const std::string& befehl, const QString& punkt, const char* programm) {
        punkt_ = punkt;
        fuse_ = true;
        if (!QDir().mkpath(punkt)) {
            grund = "kein Verzeichnis";
            return false;
        }
        if (std::system((befehl + " >/dev/null 2>&1").c_str()) != 0) {
            grund = std::string(programm) + " ließ sich nicht einhängen";
            return false;
        }
        eingehaengt_ = true;
        struct statfs fs {};
        constexpr long FuseMagie = 0x65735546;
        if (::statfs(Pfadbytes(punkt).constData(), &fs) != 0 || fs.f_type != FuseMagie) {
            grund = "kein FUSE-Dateisystem";
            return false;
        }
        return true;
    }

public:
    // Stops the daemon of this FUSE mount, and only it: the mount stops answering, as a
    // share whose server went to sleep. False if the daemon was not found.
    bool Anhalten() {
        angehalten_ = Daemon();
        return angehalten_ > 0 && ::kill(angehalten_, SIGSTOP) == 0;
    }
    // True once the daemon of this mount has stopped itself (FuseHaltBei), so that
    // Fortsetzen() lets it go on.
    bool Angehalten() {
        const pid_t daemon = Daemon();
        QFile stat(QStringLiteral("/proc/%1/stat").arg(daemon));
        if (daemon <= 0 || !stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray zeile = stat.readAll();
        const QList<QByteArray> felder = zeile.mid(zeile.lastIndexOf(')') + 1).split(' ');
        if (felder.size() < 2 || felder.at(1) != "T")
            return false;
        angehalten_ = daemon;
        return true;
    }
    // Lets the stopped daemon go on: the mount answers again.
    void Fortsetzen() {
        if (angehalten_ > 0)
            ::kill(std::exchange(angehalten_, 0), SIGCONT);
    }

private:
    // The daemon of this FUSE mount; 0 if it was not found.
    pid_t Daemon() {
        QProcess suche;
        suche.start(QStringLiteral("pgrep"),
                    {QStringLiteral("-f"), QStringLiteral(".* ") + punkt_ + QLatin1Char('$')});
        if (!suche.waitForFinished(10000))
            return 0;
        const QList<QByteArray> prozesse = suche.readAllStandardOutput().trimmed().split('\n');
        if (prozesse.size() != 1 || prozesse.front().toInt() <= 0) {
            grund = "kein einzelner Daemon für " + punkt_.toStdString();
            return 0;
        }
        return prozesse.front().toInt();
    }

    QString punkt_;
    bool eingehaengt_ = false;
    bool fuse_ = false;
    pid_t angehalten_ = 0;
};

// A case that needs the rights of root (to make files of other users, links of other owners,
// security attributes) fails under CI without them; elsewhere it is skipped.
#define KONV_NUR_ALS_ROOT(wozu)                                                                    \
    do {                                                                                           \
        if (::geteuid() != 0) {                                                                    \
            if (std::getenv("CI") != nullptr)                                                      \
                FAIL() << "braucht die Rechte von root: " << (wozu);                               \
            GTEST_SKIP() << "braucht root: " << (wozu);                                            \
        }                                                                                          \
    } while (false)

// Under CI a test that cannot mount what it needs fails; elsewhere it is skipped.
#define KONV_EINHAENGEN(ausdruck, einhaengung)                                                     \
    do {                                                                                           \
        if (!(ausdruck)) {                                                                         \
            if (std::getenv("CI") != nullptr)                                                      \
                FAIL() << "nicht einhängbar: " << (einhaengung).grund;                             \
            GTEST_SKIP() << "nicht einhängbar: " << (einhaengung).grund;                           \
        }                                                                                          \
    } while (false)

// A temporary directory for one case.
template <class Basis = testing::Test> class Testverzeichnis : public Basis {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    QString Pfad(const QString& name) const { return tmp.filePath(name); }

    QTemporaryDir tmp;
};

// The fixture of a conversion run on real files: a temporary directory, the window with the
// two paths, the message boxes and the file system of the run.
template <class Dateien = PosixDateisystem, class Basis = testing::Test>
class Laufumgebung : public Testverzeichnis<Basis> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Testverzeichnis<Basis>::SetUp());
        fenster.meldungen = &meldungen;
    }

    // A run from `eingabe` into `aus`, with the messages and answers as they stand.
    void Starte(const QString& eingabe, const QString& aus,
                Fortschrittsanzeige* anzeige = nullptr) {
        fenster.eingabe = eingabe;
        fenster.ausgabe = aus;
        FuehreKonvertierungAus(fenster, meldungen, dateien, anzeige);
    }

    // The run ended with the closing message, after the question if one was scripted.
    void ErwarteBeendet() {
        ASSERT_FALSE(meldungen.meldungen.empty());
        EXPECT_EQ(meldungen.meldungen.back().prompt, Texte::Beendet);
        EXPECT_EQ(meldungen.unerwartet, 0);
    }

    Fenster fenster;
    AufzeichnendeMeldungen meldungen;
    Dateien dateien;
};

// `Umgebung` (a temporary directory, with or without a run) with the route file `ein` in it.
template <class Umgebung = Laufumgebung<>> class MitEingabe : public Umgebung {
protected:
    // An input of at least `groesse` bytes; `offen`: the directory and the input are open to
    // other users, for cases that run as one.
    explicit MitEingabe(qsizetype groesse, bool offen = false) : groesse_(groesse), offen_(offen) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Umgebung::SetUp());
        if (offen_) {
            ASSERT_EQ(::chmod(Pfadbytes(this->tmp.path()).constData(), 0777), 0);
        }
        ein = this->Pfad(QStringLiteral("ein.rte"));
        ASSERT_NO_FATAL_FAILURE(SchreibeDatei(ein, Routendatei(groesse_)));
        if (offen_) {
            ASSERT_EQ(::chmod(Pfadbytes(ein).constData(), 0644), 0);
        }
    }

    // A run from `ein` into `aus`.
    void Starte(const QString& aus, Fortschrittsanzeige* anzeige = nullptr) {
        Umgebung::Starte(ein, aus, anzeige);
    }

    // A run from `ein` into `aus` of its own: the messages of earlier runs are forgotten, and
    // the question, if asked, is answered "Ja".
    void StarteMitJa(const QString& aus) {
        this->meldungen.meldungen.clear();
        this->meldungen.antworten = {AntwortJa};
        Starte(aus);
    }

    // What `ein` converts to.
    QByteArray Erwartet() const { return KonvertierteRoute(Lies(ein)); }

    QString ein;

private:
    qsizetype groesse_;
    bool offen_;
};

// The fixture of the tests of replacing an output: an input of 3 MiB, open to other users.
class Ersetzen : public MitEingabe<> {
protected:
    Ersetzen() : MitEingabe(3 << 20, true) {}
};
