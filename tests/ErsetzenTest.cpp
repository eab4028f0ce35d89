// Replacing an existing output: whatever it had (owner, mode, ACL, extended attributes, hard
// links, write protection) it keeps, it is replaced only after "Ja", in the directory the
// user chose, and nothing of the program is left beside it, on file systems with and without
// unnamed temporary files, even when the program is ended by a signal.

#include "Dateihilfen.h"
#include "Doubles.h"
#include "Konvertierungslauf.h"
#include "PosixDateisystem.h"
#include "Temporaerdateien.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <thread>

namespace {
// Called at the second copy into a file that is rewritten in place, when set: the copy back
// has begun and is not done.
std::function<void()> beimZurueckkopieren;
int kopieraufrufe = 0;
} // namespace

// The copy back into a file rewritten in place goes through here, so that a case can stop it
// midway.
extern "C" ssize_t copy_file_range(int von, loff_t* vonPos, int nach, loff_t* nachPos,
                                   std::size_t laenge, unsigned int flags) {
    if (beimZurueckkopieren && ++kopieraufrufe == 2)
        beimZurueckkopieren();
    return ::syscall(SYS_copy_file_range, von, vonPos, nach, nachPos, laenge, flags);
}

namespace {

// Calls `waehrend` at the first progress report of a run, in the middle of the conversion.
class Zwischendurch final : public Fortschrittsanzeige {
public:
    std::function<void()> waehrend;
    bool Melde(std::uint64_t, std::uint64_t) override {
        if (waehrend) {
            waehrend();
            waehrend = nullptr;
        }
        return true;
    }
    void Schliesse() override {}
};

const QByteArray Neu = "[|][0][10]|||Berlin, Mitte|Brandenburger Tor[0]||\r\n";

// An ACL in the kernel's form: the owner rw, user 1234 rw, the group nothing, mask rw,
// others nothing (what "chmod 600; setfacl -m u:1234:rw" makes).
QByteArray AclMitNutzer1234() {
    struct Eintrag {
        std::uint16_t art;
        std::uint16_t rechte;
        std::uint32_t id;
    };
    constexpr std::uint32_t Keine = 0xFFFFFFFF;
    const std::uint32_t version = 2;
    const Eintrag eintraege[] = {
        {0x01, 6, Keine}, {0x02, 6, 1234}, {0x04, 0, Keine}, {0x10, 6, Keine}, {0x20, 0, Keine}};
    QByteArray acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(eintraege), sizeof eintraege);
    return acl;
}

QByteArray Attribut(const QString& pfad, const char* name) {
    QByteArray wert(4096, '\0');
    const ssize_t n = ::getxattr(Pfadbytes(pfad).constData(), name, wert.data(), 4096);
    return n < 0 ? QByteArray("<keins>") : wert.left(n);
}

struct stat Stand(const QString& pfad) {
    struct stat st {};
    EXPECT_EQ(::stat(Pfadbytes(pfad).constData(), &st), 0) << pfad.toStdString();
    return st;
}

class Ersetzen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Cases that run as another user reach into it.
        ASSERT_EQ(::chmod(Pfadbytes(tmp.path()).constData(), 0777), 0);
        ein = Pfad(QStringLiteral("ein.rte"));
        SchreibeDatei(ein, Routendatei(3 << 20));
        ASSERT_EQ(::chmod(Pfadbytes(ein).constData(), 0644), 0);
    }

    QString Pfad(const QString& name) const { return tmp.filePath(name); }

    void Starte(const QString& aus, Fortschrittsanzeige* anzeige = nullptr) {
        fenster.eingabe = ein;
        fenster.ausgabe = aus;
        FuehreKonvertierungAus(fenster, meldungen, dateien, anzeige);
    }

    // The run ended with the closing message, after the question if one was scripted.
    void ErwarteBeendet() {
        ASSERT_FALSE(meldungen.meldungen.empty());
        EXPECT_EQ(meldungen.meldungen.back().prompt, Texte::Beendet);
        EXPECT_EQ(meldungen.unerwartet, 0);
    }

    QByteArray Erwartet() const { return KonvertierteRoute(Lies(ein)); }

    QTemporaryDir tmp;
    QString ein;
    Fenster fenster;
    AufzeichnendeMeldungen meldungen;
    PosixDateisystem dateien;
};

TEST_F(Ersetzen, BehaeltBesitzerRechteAclUndAttribute) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    const QByteArray a = Pfadbytes(aus);
    ASSERT_EQ(::chmod(a.constData(), 0600), 0);
    ASSERT_EQ(::setxattr(a.constData(), "system.posix_acl_access", AclMitNutzer1234().constData(),
                         static_cast<std::size_t>(AclMitNutzer1234().size()), 0),
              0)
        << std::strerror(errno);
    ASSERT_EQ(::setxattr(a.constData(), "user.notiz", "Tour 7", 6, 0), 0) << std::strerror(errno);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(a.constData(), 1234, 4321), 0);
    }
    const struct stat vorher = Stand(aus);
    const QByteArray aclVorher = Attribut(aus, "system.posix_acl_access");

    meldungen.antworten = {AntwortJa};
    Starte(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    const struct stat nachher = Stand(aus);
    EXPECT_EQ(nachher.st_mode, vorher.st_mode); // 0660 through the ACL's mask, as before
    EXPECT_EQ(nachher.st_uid, vorher.st_uid);
    EXPECT_EQ(nachher.st_gid, vorher.st_gid);
    EXPECT_EQ(Attribut(aus, "system.posix_acl_access"), aclVorher);
    EXPECT_EQ(Attribut(aus, "user.notiz"), "Tour 7");
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
}

// Every name of a file with hard links shows the new content; it stays one file.
TEST_F(Ersetzen, HarteVerknuepfungenZeigenAlleDenNeuenInhalt) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString zweiter = Pfad(QStringLiteral("zweiter Name.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    ASSERT_EQ(::link(Pfadbytes(aus).constData(), Pfadbytes(zweiter).constData()), 0);
    const struct stat vorher = Stand(aus);
    meldungen.antworten = {AntwortJa};
    Starte(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    EXPECT_EQ(Lies(zweiter), Erwartet());
    const struct stat nachher = Stand(aus);
    EXPECT_EQ(nachher.st_ino, vorher.st_ino);
    EXPECT_EQ(nachher.st_nlink, 2u);
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte"),
                           QStringLiteral("zweiter Name.rte")}));
}

// A file this user may not write is not replaced, whether its mode or its ACL protects it;
// a file of another user that this one may write keeps its owner.
TEST_F(Ersetzen, SchreibschutzUndFremderBesitzer) {
    const QString geschuetzt = Pfad(QStringLiteral("geschützt.rte"));
    const QString perAcl = Pfad(QStringLiteral("acl.rte"));
    const QString fremd = Pfad(QStringLiteral("fremd.rte"));
    for (const QString& pfad : {geschuetzt, perAcl, fremd})
        SchreibeDatei(pfad, "alter Inhalt");
    ASSERT_EQ(::chmod(Pfadbytes(geschuetzt).constData(), 0444), 0);
    ASSERT_EQ(::chmod(Pfadbytes(fremd).constData(), 0666), 0);
    // Everyone may write it by its mode bits (0666), but its ACL gives this user read only.
    struct Eintrag {
        std::uint16_t art;
        std::uint16_t rechte;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Eintrag eintraege[] = {{0x01, 6, 0xFFFFFFFF},
                                 {0x02, 4, Niemand},
                                 {0x04, 6, 0xFFFFFFFF},
                                 {0x10, 6, 0xFFFFFFFF},
                                 {0x20, 6, 0xFFFFFFFF}};
    QByteArray acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(eintraege), sizeof eintraege);
    ASSERT_EQ(::setxattr(Pfadbytes(perAcl).constData(), "system.posix_acl_access", acl.constData(),
                         static_cast<std::size_t>(acl.size()), 0),
              0);
    ASSERT_EQ(Stand(perAcl).st_mode & 0777, 0666u);
    if (::geteuid() == 0) {
        for (const QString& pfad : {geschuetzt, perAcl, fremd})
            ASSERT_EQ(::chown(Pfadbytes(pfad).constData(), 1234, 1234), 0);
    }
    const struct stat fremdVorher = Stand(fremd);

    AlsNutzer([&] {
        for (const QString& pfad : {geschuetzt, perAcl}) {
            SCOPED_TRACE(pfad.toStdString());
            meldungen.meldungen.clear();
            Starte(pfad);
            ASSERT_EQ(meldungen.meldungen.size(), 1u);
            EXPECT_EQ(meldungen.meldungen[0].prompt,
                      QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben werden:\n"
                                     "%2\n\nEs wurde nichts geschrieben.")
                          .arg(pfad, pfad == geschuetzt
                                         ? QStringLiteral("Die Datei ist schreibgeschützt")
                                         : QStringLiteral("Zugriff verweigert")));
            EXPECT_EQ(Lies(pfad), "alter Inhalt");
        }
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        Starte(fremd);
        ErwarteBeendet();
        EXPECT_EQ(Lies(fremd), Erwartet());
    });
    const struct stat fremdNachher = Stand(fremd);
    EXPECT_EQ(fremdNachher.st_ino, fremdVorher.st_ino);
    EXPECT_EQ(fremdNachher.st_uid, fremdVorher.st_uid);
    EXPECT_EQ(fremdNachher.st_mode, fremdVorher.st_mode);
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("acl.rte"), QStringLiteral("ein.rte"),
                           QStringLiteral("fremd.rte"), QStringLiteral("geschützt.rte")}));
}

// A file that another program puts at the output during the run is replaced only after the
// question; "Nein" leaves it as that program wrote it.
TEST_F(Ersetzen, DateiDieWaehrendDesLaufsEntstehtWirdNurNachJaErsetzt) {
    for (const int antwort : {AntwortNein, AntwortJa}) {
        SCOPED_TRACE(antwort == AntwortJa ? "Ja" : "Nein");
        const QString aus = Pfad(QStringLiteral("aus.rte"));
        QFile::remove(aus);
        meldungen.meldungen.clear();
        meldungen.antworten = {antwort};
        Zwischendurch anzeige;
        anzeige.waehrend = [&] { SchreibeDatei(aus, "von einem anderen Programm"); };
        Starte(aus, &anzeige);
        ASSERT_GE(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
        if (antwort == AntwortJa) {
            ErwarteBeendet();
            EXPECT_EQ(Lies(aus), Erwartet());
        } else {
            EXPECT_EQ(meldungen.meldungen.size(), 1u);
            EXPECT_EQ(Lies(aus), "von einem anderen Programm");
        }
        EXPECT_EQ(Eintraege(tmp.path()),
                  QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
    }
}

// The output goes into the directory the user chose even when that is renamed during the
// run and a link to another directory takes its name.
TEST_F(Ersetzen, AusgabeBleibtImGewaehltenVerzeichnis) {
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("ziel"))));
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("fremd"))));
    SchreibeDatei(Pfad(QStringLiteral("fremd/aus.rte")), "fremde Datei");
    Zwischendurch anzeige;
    anzeige.waehrend = [&] {
        ASSERT_EQ(::rename(Pfadbytes(Pfad(QStringLiteral("ziel"))).constData(),
                           Pfadbytes(Pfad(QStringLiteral("verschoben"))).constData()),
                  0);
        ASSERT_EQ(::symlink("fremd", Pfadbytes(Pfad(QStringLiteral("ziel"))).constData()), 0);
    };
    Starte(Pfad(QStringLiteral("ziel/aus.rte")), &anzeige);
    ErwarteBeendet();
    EXPECT_EQ(Lies(Pfad(QStringLiteral("verschoben/aus.rte"))), Erwartet());
    EXPECT_EQ(Lies(Pfad(QStringLiteral("fremd/aus.rte"))), "fremde Datei");
    EXPECT_EQ(Eintraege(Pfad(QStringLiteral("fremd"))), QStringList({QStringLiteral("aus.rte")}));
}

// An input that changes while it is read is not converted: the records would match neither
// its old nor its new version.
TEST_F(Ersetzen, EingabeDieSichWaehrendDesLesensAendertWirdNichtKonvertiert) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QByteArray original = Lies(ein);
    const QByteArray a = Pfadbytes(ein);
    const std::vector<std::pair<const char*, std::function<void()>>> aenderungen = {
        {"angehängt",
         [&] {
             QFile f(ein);
             f.open(QIODevice::Append);
             f.write(Routendatei(100));
         }},
        {"gekürzt", [&] { ASSERT_EQ(::truncate(a.constData(), 1 << 20), 0); }},
        {"gleich lang neu geschrieben",
         [&] {
             QByteArray anders = original;
             anders.replace("Berlin", "Bremen");
             QFile f(ein);
             f.open(QIODevice::ReadWrite);
             f.write(anders);
         }},
        {"gleich lang neu geschrieben, Zeit zurückgesetzt",
         [&] {
             QByteArray anders = original;
             anders.replace("Berlin", "Bremen");
             QFile f(ein);
             f.open(QIODevice::ReadWrite);
             f.write(anders);
             f.close();
             const timespec zurueck[2] = {{1000000000, 0}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, a.constData(), zurueck, 0), 0);
         }},
    };
    for (const auto& [name, aendere] : aenderungen) {
        SCOPED_TRACE(name);
        SchreibeDatei(ein, original);
        // An old time stamp, so that the change gives a new one even on a coarse clock.
        const timespec alt[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, a.constData(), alt, 0), 0);
        SchreibeDatei(aus, "alter Inhalt");
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        Zwischendurch anzeige;
        anzeige.waehrend = aendere;
        Starte(aus, &anzeige);
        ASSERT_EQ(meldungen.meldungen.size(), 2u);
        EXPECT_EQ(meldungen.meldungen[1].prompt,
                  QStringLiteral("Die Eingabedatei „%1“ wurde während der Konvertierung "
                                 "verändert. Bitte konvertieren Sie sie erneut, wenn sie fertig "
                                 "gespeichert ist.\n\nEs wurde nichts geschrieben; eine "
                                 "vorhandene Ausgabedatei ist unverändert.")
                      .arg(ein));
        EXPECT_EQ(Lies(aus), "alter Inhalt");
        EXPECT_EQ(Eintraege(tmp.path()),
                  QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
    }
}

// Runs a conversion into `aus` in a child that stops in the middle of writing, sends it
// `signal` (which the child was started to ignore, if `ignoriert`), lets it go on, and returns
// how it ended: killed, or its exit code 0 for a complete conversion.
int BeendeMittenImSchreiben(const QString& ein, const QString& aus, int signal,
                            bool ignoriert = false) {
    int mitten[2];
    int weiter[2];
    EXPECT_EQ(::pipe(mitten), 0);
    EXPECT_EQ(::pipe(weiter), 0);
    const pid_t kind = ::fork();
    if (kind == 0) {
        // Only the parent's end keeps the way on closed.
        ::close(weiter[1]);
        ::close(mitten[0]);
        if (ignoriert)
            ::signal(signal, SIG_IGN);
        int berichte = 0;
        PosixDateisystem echt;
        const Konvertierungsergebnis e = KonvertiereDatei(
            echt, ein, aus,
            [&](std::uint64_t, std::uint64_t) {
                if (++berichte == 2) {
                    char c = 'x';
                    [[maybe_unused]] auto n = ::write(mitten[1], &c, 1);
                    n = ::read(weiter[0], &c, 1);
                }
                return true;
            },
            [] { return true; });
        ::_exit(e.art == Konvertierungsergebnis::Art::Fertig ? 0 : 1);
    }
    char c = 0;
    EXPECT_EQ(::read(mitten[0], &c, 1), 1);
    ::kill(kind, signal);
    ::close(weiter[1]); // a child still alive goes on
    int status = 0;
    EXPECT_EQ(::waitpid(kind, &status, 0), kind);
    for (int fd : {mitten[0], mitten[1], weiter[0]})
        ::close(fd);
    return status;
}

// Ended by the signals of a logout or a Ctrl+C, the program removes its temporary file and
// ends as the signal asks; the old output stays. On a file system with unnamed temporary
// files and on one without.
TEST_F(Ersetzen, SignaleLassenNichtsZurueck) {
    Einhaengung fuse;
    KONV_EINHAENGEN(fuse.Fuse(Pfad(QStringLiteral("unten")), Pfad(QStringLiteral("fuse"))), fuse);
    for (const QString& verzeichnis : {Pfad(QStringLiteral("ext")), Pfad(QStringLiteral("fuse"))}) {
        ASSERT_TRUE(QDir().mkpath(verzeichnis));
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(verzeichnis.toStdString() + ", Signal " + std::to_string(signal));
            const QString aus = verzeichnis + QStringLiteral("/aus.rte");
            SchreibeDatei(aus, "alter Inhalt");
            const int status = BeendeMittenImSchreiben(ein, aus, signal);
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(Lies(aus), "alter Inhalt");
            EXPECT_EQ(Eintraege(verzeichnis), QStringList({QStringLiteral("aus.rte")}));
        }
        // A signal the program was started to ignore (as a shell does for programs in the
        // background) ends nothing: the conversion completes.
        const QString aus = verzeichnis + QStringLiteral("/aus.rte");
        const int status = BeendeMittenImSchreiben(ein, aus, SIGINT, true);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(Lies(aus), Erwartet());
        EXPECT_EQ(Eintraege(verzeichnis), QStringList({QStringLiteral("aus.rte")}));
    }
}

// What a killed run leaves on a file system without unnamed temporary files, the next run
// into that directory removes; a file that a live run holds, and other programs' files, stay.
TEST_F(Ersetzen, ResteGetoeteterLaeufeRaeumtDerNaechsteLaufWeg) {
    Einhaengung fuse;
    const QString verzeichnis = Pfad(QStringLiteral("fuse"));
    KONV_EINHAENGEN(fuse.Fuse(Pfad(QStringLiteral("unten")), verzeichnis), fuse);
    const QString aus = verzeichnis + QStringLiteral("/aus.rte");
    SchreibeDatei(aus, "alter Inhalt");
    const int status = BeendeMittenImSchreiben(ein, aus, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));
    QStringList rest = Eintraege(verzeichnis);
    rest.removeAll(QStringLiteral("aus.rte"));
    ASSERT_EQ(rest.size(), 1) << "ein getöteter Lauf hinterlässt seine Datei";

    const QString lebendName = QString::fromUtf8(Temporaername("x.rte"));
    const QString lebend = verzeichnis + QLatin1Char('/') + lebendName;
    const QString fremd = verzeichnis + QStringLiteral("/.aus.rte.Ab12Cd");
    SchreibeDatei(lebend, "ein laufender Lauf");
    SchreibeDatei(fremd, "ein anderes Programm");
    const timespec alt[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const QString& name : {verzeichnis + QLatin1Char('/') + rest[0], lebend, fremd})
        ASSERT_EQ(::utimensat(AT_FDCWD, Pfadbytes(name).constData(), alt, 0), 0);
    const int sperre = ::open(Pfadbytes(lebend).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(sperre, 0);
    ASSERT_EQ(::flock(sperre, LOCK_EX), 0);

    meldungen.antworten = {AntwortJa};
    Starte(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    EXPECT_EQ(Eintraege(verzeichnis), QStringList({QStringLiteral(".aus.rte.Ab12Cd"), lebendName,
                                                   QStringLiteral("aus.rte")}));
    ::close(sperre);
}

// The paths of a conversion on a file system without unnamed temporary files: a new file,
// a replaced one with its attributes, and a file with a second name.
TEST_F(Ersetzen, OhneUnbenannteDateien) {
    Einhaengung fuse;
    const QString verzeichnis = Pfad(QStringLiteral("fuse"));
    KONV_EINHAENGEN(fuse.Fuse(Pfad(QStringLiteral("unten")), verzeichnis), fuse);
    const QString neu = verzeichnis + QStringLiteral("/neu.rte");
    const QString alt = verzeichnis + QStringLiteral("/alt.rte");
    const QString zweiter = verzeichnis + QStringLiteral("/zweiter.rte");
    SchreibeDatei(alt, "alter Inhalt");
    ASSERT_EQ(::chmod(Pfadbytes(alt).constData(), 0640), 0);
    ASSERT_EQ(::setxattr(Pfadbytes(alt).constData(), "user.notiz", "Tour 7", 6, 0), 0);
    ASSERT_EQ(::link(Pfadbytes(alt).constData(), Pfadbytes(zweiter).constData()), 0);

    Starte(neu);
    ErwarteBeendet();
    meldungen.antworten = {AntwortJa};
    Starte(alt);
    ErwarteBeendet();
    EXPECT_EQ(Lies(neu), Erwartet());
    EXPECT_EQ(Lies(alt), Erwartet());
    // Read below the mount: FUSE keeps the other name's old size for a moment.
    EXPECT_EQ(Lies(Pfad(QStringLiteral("unten/zweiter.rte"))), Erwartet());
    EXPECT_EQ(Stand(alt).st_mode & 07777, 0640u);
    EXPECT_EQ(Attribut(alt, "user.notiz"), "Tour 7");
    EXPECT_EQ(Eintraege(verzeichnis),
              QStringList({QStringLiteral("alt.rte"), QStringLiteral("neu.rte"),
                           QStringLiteral("zweiter.rte")}));
}

// A disk too full for the new content leaves a file that is rewritten in place (one with two
// names, one of another user) byte for byte as it was; the complete new content is kept under
// a visible name beside it, and the message says both.
TEST_F(Ersetzen, VollerDatentraegerLaesstDieAmOrtZuSchreibendeDateiUnveraendert) {
    const qsizetype neu = Erwartet().size();
    const QByteArray altInhalt = Routendatei(neu * 2 / 5);
    for (const bool fremd : {false, true}) {
        SCOPED_TRACE(fremd ? "fremder Besitzer" : "zweiter Name");
        Einhaengung klein;
        const QString verzeichnis =
            Pfad(fremd ? QStringLiteral("klein-fremd") : QStringLiteral("klein"));
        // Room for the new content and the old file, not for the new content twice.
        const QByteArray groesse = "size=" + QByteArray::number(neu * 3 / 2) + ",mode=0777";
        KONV_EINHAENGEN(klein.Tmpfs(verzeichnis, groesse.constData()), klein);
        const QString aus = verzeichnis + QStringLiteral("/aus.rte");
        SchreibeDatei(aus, altInhalt);
        QStringList namen = {QStringLiteral("aus.rte"), QStringLiteral("aus.rte.neu")};
        if (fremd) {
            ASSERT_EQ(::chmod(Pfadbytes(aus).constData(), 0666), 0);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(Pfadbytes(aus).constData(), 1234, 1234), 0);
            }
        } else {
            ASSERT_EQ(::link(Pfadbytes(aus).constData(),
                             Pfadbytes(verzeichnis + QStringLiteral("/zweiter.rte")).constData()),
                      0);
            namen << QStringLiteral("zweiter.rte");
        }
        const auto fall = [&] {
            meldungen.meldungen.clear();
            meldungen.antworten = {AntwortJa};
            Starte(aus);
            ASSERT_EQ(meldungen.meldungen.size(), 2u);
            const QString kopie = aus + QStringLiteral(".neu");
            EXPECT_EQ(meldungen.meldungen[1].prompt,
                      QStringLiteral("Die Ausgabedatei „%1“ konnte nicht überschrieben werden:\n"
                                     "Auf dem Datenträger ist kein Speicherplatz mehr frei\n\n"
                                     "Sie ist unverändert. Die vollständige Konvertierung liegt "
                                     "in „%2“.")
                          .arg(aus, kopie));
            EXPECT_TRUE(Lies(aus) == altInhalt) << "die alte Datei ist verändert";
            EXPECT_TRUE(Lies(kopie) == Erwartet()) << "die Kopie ist nicht vollständig";
        };
        if (fremd && ::geteuid() == 0)
            AlsNutzer(fall);
        else
            fall();
        EXPECT_EQ(Eintraege(verzeichnis), namen);
    }
}

// Runs a conversion into `aus`, which must be rewritten in place, in a child; when the copy
// back into `aus` has begun, calls `dort` in the child, sends it `signal` (none if 0) and lets
// it go on. With `andererFaden`, the signal is taken by another thread of the child, as in a
// program with threads. Returns how the child ended: killed, or its exit code 0 for a complete
// conversion.
int StoereBeimZurueckkopieren(const QString& ein, const QString& aus, int signal,
                              const std::function<void()>& dort = {}, bool andererFaden = false) {
    int mitten[2];
    int weiter[2];
    EXPECT_EQ(::pipe(mitten), 0);
    EXPECT_EQ(::pipe(weiter), 0);
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(weiter[1]);
        ::close(mitten[0]);
        kopieraufrufe = 0;
        if (andererFaden) {
            // A thread that waits for good and takes the signals the converting one blocks.
            int nie[2];
            if (::pipe(nie) != 0)
                ::_exit(3);
            std::thread([lesen = nie[0]] {
                char c = 0;
                for (;;)
                    [[maybe_unused]] auto n = ::read(lesen, &c, 1);
            }).detach();
            sigset_t signale;
            ::sigemptyset(&signale);
            for (const int s : {SIGTERM, SIGINT, SIGHUP})
                ::sigaddset(&signale, s);
            ::pthread_sigmask(SIG_BLOCK, &signale, nullptr);
        }
        beimZurueckkopieren = [&] {
            if (dort)
                dort();
            char c = 'x';
            [[maybe_unused]] auto n = ::write(mitten[1], &c, 1);
            // Until the parent closes its end; a signal that only waits interrupts the read.
            while (::read(weiter[0], &c, 1) != 0) {
            }
        };
        PosixDateisystem echt;
        const Konvertierungsergebnis e = KonvertiereDatei(echt, ein, aus, {}, [] { return true; });
        ::_exit(e.art == Konvertierungsergebnis::Art::Fertig ? 0 : 1);
    }
    ::close(mitten[1]);
    ::close(weiter[0]);
    char c = 0;
    EXPECT_EQ(::read(mitten[0], &c, 1), 1) << "das Zurückkopieren begann nicht";
    if (signal != 0)
        ::kill(kind, signal);
    ::close(weiter[1]);
    int status = 0;
    EXPECT_EQ(::waitpid(kind, &status, 0), kind);
    ::close(mitten[0]);
    return status;
}

// A file with two names, killed or ended by a signal while it is rewritten in place: a kill
// leaves the complete new content under NAME.neu with the file's mode, which the next run
// names and leaves alone; SIGTERM, SIGINT and SIGHUP wait until the file is whole and then
// end the program, with nothing left beside it, also when another thread takes the signal.
TEST_F(Ersetzen, SignaleBeimUeberschreibenAmOrt) {
    const std::pair<int, bool> faelle[] = {
        {SIGKILL, false}, {SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}};
    for (const auto& [signal, andererFaden] : faelle) {
        SCOPED_TRACE("Signal " + std::to_string(signal) +
                     (andererFaden ? " an einen anderen Faden" : ""));
        const QString verzeichnis =
            Pfad(QStringLiteral("am-ort-%1-%2").arg(signal).arg(andererFaden ? 2 : 1));
        ASSERT_TRUE(QDir().mkpath(verzeichnis));
        const QString aus = verzeichnis + QStringLiteral("/aus.rte");
        const QString zweiter = verzeichnis + QStringLiteral("/zweiter.rte");
        const QString kopie = aus + QStringLiteral(".neu");
        SchreibeDatei(aus, Routendatei(1 << 20));
        ASSERT_EQ(::chmod(Pfadbytes(aus).constData(), 0640), 0);
        ASSERT_EQ(::link(Pfadbytes(aus).constData(), Pfadbytes(zweiter).constData()), 0);

        const int status = StoereBeimZurueckkopieren(ein, aus, signal, {}, andererFaden);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        if (signal != SIGKILL) {
            EXPECT_TRUE(Lies(aus) == Erwartet()) << "nicht vollständig überschrieben";
            EXPECT_EQ(Eintraege(verzeichnis),
                      QStringList({QStringLiteral("aus.rte"), QStringLiteral("zweiter.rte")}));
            continue;
        }
        EXPECT_TRUE(Lies(kopie) == Erwartet()) << "keine vollständige Kopie";
        EXPECT_EQ(Stand(kopie).st_mode & 07777, 0640u);
        EXPECT_EQ(Eintraege(verzeichnis),
                  QStringList({QStringLiteral("aus.rte"), QStringLiteral("aus.rte.neu"),
                               QStringLiteral("zweiter.rte")}));

        // The next run into that file says what the copy is, and leaves it.
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        Starte(aus);
        ErwarteBeendet();
        ASSERT_EQ(meldungen.meldungen.size(), 3u);
        EXPECT_EQ(meldungen.meldungen[1].prompt,
                  QStringLiteral(
                      "Neben der Ausgabedatei „%1“ lag schon vor dieser Konvertierung „%2“. Unter "
                      "diesem Namen legt die Konvertierung die vollständige neue Fassung ab, "
                      "während sie eine Datei an ihrem Ort überschreibt; stammt „%2“ von einem "
                      "Lauf, der dabei beendet wurde, wird es nicht mehr gebraucht: „%1“ ist jetzt "
                      "vollständig neu geschrieben.\n\n„%2“ wurde weder verwendet noch gelöscht.")
                      .arg(aus, kopie));
        EXPECT_EQ(meldungen.meldungen[1].titel, QStringLiteral("Hinweis"));
        EXPECT_TRUE(Lies(zweiter) == Erwartet());
        EXPECT_TRUE(Lies(kopie) == Erwartet());
        EXPECT_EQ(Eintraege(verzeichnis),
                  QStringList({QStringLiteral("aus.rte"), QStringLiteral("aus.rte.neu"),
                               QStringLiteral("zweiter.rte")}));
    }
}

// A file that another program puts at NAME.neu while the file is rewritten in place is not
// the run's copy: it stays.
TEST_F(Ersetzen, FremdeDateiUnterDemNamenDerKopieBleibt) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString kopie = aus + QStringLiteral(".neu");
    const QString fremd = Pfad(QStringLiteral("fremd"));
    SchreibeDatei(aus, "alter Inhalt");
    ASSERT_EQ(::link(Pfadbytes(aus).constData(),
                     Pfadbytes(Pfad(QStringLiteral("zweiter.rte"))).constData()),
              0);
    SchreibeDatei(fremd, "von einem anderen Programm");
    const int status = StoereBeimZurueckkopieren(
        ein, aus, 0, [&] { ::rename(Pfadbytes(fremd).constData(), Pfadbytes(kopie).constData()); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Lies(aus) == Erwartet());
    EXPECT_EQ(Lies(kopie), "von einem anderen Programm");
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("aus.rte.neu"),
                           QStringLiteral("ein.rte"), QStringLiteral("zweiter.rte")}));
}

// The ACL of the file `pfad` in the kernel's form, or "<keins>".
QByteArray Acl(const QString& pfad) {
    return Attribut(pfad, "system.posix_acl_access");
}

// An ACL in the kernel's form from entries of kind, rights and id.
QByteArray AclAus(std::initializer_list<std::array<std::uint32_t, 3>> eintraege) {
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

constexpr std::uint32_t KeineId = 0xFFFFFFFF;

// A file of another user, which this one may write, is rewritten in place; the copy kept when
// that is killed gets the file's mode, group and ACL as far as this user can give them, and
// never more: a group it cannot give gets no rights.
TEST_F(Ersetzen, KopieEinerFremdenDateiIstNieWeiterOffen) {
    KONV_NUR_ALS_ROOT("eine fremde Datei anlegen");
    struct Fall {
        const char* name;
        gid_t gruppe;
        QByteArray acl; // empty: none
        mode_t modusKopie;
        gid_t gruppeKopie;
        QByteArray aclKopie;
    };
    // u::rw, u:1234:rw, g::rw, mask::rw, o::rw
    const QByteArray acl = AclAus({{0x01, 6, KeineId},
                                   {0x02, 6, 1234},
                                   {0x04, 6, KeineId},
                                   {0x10, 6, KeineId},
                                   {0x20, 6, KeineId}});
    const QByteArray aclOhneGruppe = AclAus({{0x01, 6, KeineId},
                                             {0x02, 6, 1234},
                                             {0x04, 0, KeineId},
                                             {0x10, 6, KeineId},
                                             {0x20, 6, KeineId}});
    const Fall faelle[] = {
        {"eine fremde Gruppe", 1234, {}, 0606, Niemand, "<keins>"},
        {"die eigene Gruppe", Niemand, {}, 0666, Niemand, "<keins>"},
        {"eine fremde Gruppe mit ACL", 1234, acl, 0666, Niemand, aclOhneGruppe},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const QString verzeichnis = Pfad(QString::fromUtf8(fall.name));
        ASSERT_TRUE(QDir().mkpath(verzeichnis));
        ASSERT_EQ(::chmod(Pfadbytes(verzeichnis).constData(), 0777), 0);
        const QString aus = verzeichnis + QStringLiteral("/aus.rte");
        const QString kopie = aus + QStringLiteral(".neu");
        SchreibeDatei(aus, "alter Inhalt");
        const QByteArray a = Pfadbytes(aus);
        ASSERT_EQ(::chmod(a.constData(), 0666), 0);
        ASSERT_EQ(::chown(a.constData(), 1234, fall.gruppe), 0);
        if (!fall.acl.isEmpty()) {
            ASSERT_EQ(::setxattr(a.constData(), "system.posix_acl_access", fall.acl.constData(),
                                 static_cast<std::size_t>(fall.acl.size()), 0),
                      0);
        }
        const struct stat vorher = Stand(aus);
        AlsNutzer([&] {
            const int status = StoereBeimZurueckkopieren(ein, aus, SIGKILL);
            EXPECT_TRUE(WIFSIGNALED(status));
        });
        EXPECT_TRUE(Lies(kopie) == Erwartet()) << "keine vollständige Kopie";
        const struct stat st = Stand(kopie);
        EXPECT_EQ(st.st_mode & 07777, fall.modusKopie);
        EXPECT_EQ(st.st_uid, Niemand);
        EXPECT_EQ(st.st_gid, fall.gruppeKopie);
        EXPECT_EQ(Acl(kopie), fall.aclKopie);
        // The file itself keeps who it belongs to.
        const struct stat nachher = Stand(aus);
        EXPECT_EQ(nachher.st_ino, vorher.st_ino);
        EXPECT_EQ(nachher.st_uid, 1234u);
        EXPECT_EQ(nachher.st_gid, fall.gruppe);
        EXPECT_EQ(nachher.st_mode, vorher.st_mode);
    }
}

// In a directory whose default ACL gives others nothing and one user read access, a new
// output gets exactly what any file created there gets, and a replaced one exactly what the
// old file had, nothing of the directory's ACL added.
TEST_F(Ersetzen, VorgabeAclDesVerzeichnisses) {
    const QString verzeichnis = Pfad(QStringLiteral("mit-vorgabe"));
    ASSERT_TRUE(QDir().mkpath(verzeichnis));
    // d:u::rw, d:u:nobody:r, d:g::-, d:m::r, d:o::-
    const QByteArray vorgabe = AclAus({{0x01, 6, KeineId},
                                       {0x02, 4, Niemand},
                                       {0x04, 0, KeineId},
                                       {0x10, 4, KeineId},
                                       {0x20, 0, KeineId}});
    ASSERT_EQ(::setxattr(Pfadbytes(verzeichnis).constData(), "system.posix_acl_default",
                         vorgabe.constData(), static_cast<std::size_t>(vorgabe.size()), 0),
              0)
        << std::strerror(errno);
    const QString vergleich = verzeichnis + QStringLiteral("/angelegt");
    const int fd = ::open(Pfadbytes(vergleich).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const QString neu = verzeichnis + QStringLiteral("/neu.rte");
    Starte(neu);
    ErwarteBeendet();
    EXPECT_EQ(Stand(neu).st_mode, Stand(vergleich).st_mode);
    EXPECT_EQ(Acl(neu), Acl(vergleich));

    // The same for a file with two names, which is rewritten in place.
    for (const bool zweiName : {false, true}) {
        SCOPED_TRACE(zweiName ? "am Ort" : "ersetzt");
        const QString alt = verzeichnis + QStringLiteral("/alt.rte");
        const QString zweiter = verzeichnis + QStringLiteral("/zweiter.rte");
        QFile::remove(alt);
        QFile::remove(zweiter);
        SchreibeDatei(alt, "alter Inhalt");
        ASSERT_EQ(::removexattr(Pfadbytes(alt).constData(), "system.posix_acl_access"), 0);
        ASSERT_EQ(::chmod(Pfadbytes(alt).constData(), 0640), 0);
        if (zweiName) {
            ASSERT_EQ(::link(Pfadbytes(alt).constData(), Pfadbytes(zweiter).constData()), 0);
        }
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        Starte(alt);
        ErwarteBeendet();
        EXPECT_TRUE(Lies(alt) == Erwartet());
        EXPECT_EQ(Stand(alt).st_mode & 07777, 0640u);
        EXPECT_EQ(Acl(alt), "<keins>");
    }
}

} // namespace
