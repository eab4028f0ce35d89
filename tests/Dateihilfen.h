// Helpers for tests of conversion runs on real files: a window that only holds the two paths,
// reading files back, listing a directory with its hidden entries, mounting small file
// systems of their own, and running a case as a user without the rights of root.
#pragma once

#include "Konvertierungslauf.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

// The two paths of a run, as the window would show them.
class Fenster final : public Konvertierungsfenster {
public:
    QString eingabe;
    QString ausgabe;
    QString Eingabepfad() const override { return eingabe; }
    QString Ausgabepfad() const override { return ausgabe; }
    void AktualisiereAusgabeseite() override {}
};

inline QByteArray Lies(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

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

// A route file of at least `mindestens` bytes.
inline QByteArray Routendatei(qsizetype mindestens) {
    QByteArray daten;
    for (int i = 0; daten.size() < mindestens; ++i)
        daten += "1|P|0|N|52.5|13.4|34|0|0|0|W|Berlin, Mitte|Brandenburger Tor|" +
                 QByteArray::number(i) + "\r\n";
    return daten;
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
        fall();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status)) << "Kind endete durch Signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "der Fall als Nutzer " << Niemand << " schlug fehl";
}

// A file system mounted for one test and taken away at its end. Tests that use one need a
// machine where mounting is allowed; under CI they fail rather than skip when it is not.
class Einhaengung {
public:
    Einhaengung() = default;
    Einhaengung(const Einhaengung&) = delete;
    Einhaengung& operator=(const Einhaengung&) = delete;
    ~Einhaengung() {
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

    // `quelle` once more at `punkt` through FUSE (bindfs): a file system without unnamed
    // temporary files, as network shares and FUSE mounts are.
    bool Fuse(const QString& quelle, const QString& punkt) {
        if (!QDir().mkpath(quelle)) {
            grund = "kein Verzeichnis";
            return false;
        }
        return HaengeFuseEin("bindfs " + Zitiert(quelle) + ' ' + Zitiert(punkt), punkt, "bindfs");
    }

    // A new FAT file system (a stick as it comes from the shop) in the image file `abbild`,
    // mounted at `punkt` by fusefat, which reads and writes the image itself.
    bool Fat(const QString& abbild, const QString& punkt) {
        return NeuesAbbild(abbild, "mkfs.vfat") &&
               HaengeFuseEin("fusefat -o rw+ " + Zitiert(abbild) + ' ' + Zitiert(punkt), punkt,
                             "fusefat");
    }

#ifdef KONV_FUSE_OHNE_BLOCKGERAET
    // A new exFAT file system in the image file `abbild`, mounted at `punkt` by exfat-fuse.
    // exfat-fuse asks the kernel for a mount of a block device; the preloaded library turns
    // that into a plain FUSE mount, so that it works on the image file without a loop device.
    bool Exfat(const QString& abbild, const QString& punkt) {
        return NeuesAbbild(abbild, "mkfs.exfat") &&
               HaengeFuseEin("LD_PRELOAD=" + Zitiert(QStringLiteral(KONV_FUSE_OHNE_BLOCKGERAET)) +
                                 " mount.exfat-fuse " + Zitiert(abbild) + ' ' + Zitiert(punkt),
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

    QString punkt_;
    bool eingehaengt_ = false;
    bool fuse_ = false;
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
