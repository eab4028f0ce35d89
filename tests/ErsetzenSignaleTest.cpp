// Replacing an output when the program is ended by a signal or killed: nothing of the program
// is left beside the output, on file systems with and without unnamed temporary files; a file
// rewritten in place is made whole first, and a copy kept by a killed run is never more open
// than the file; what killed runs leave, the next run removes.

#include "Dateihilfen.h"
#include "Systemeingriff.h"
#include "Temporaerdateien.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>

namespace {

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
            const int status = StoereMittenImSchreiben(ein, aus, signal);
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(Lies(aus), "alter Inhalt");
            EXPECT_EQ(Eintraege(verzeichnis), QStringList({QStringLiteral("aus.rte")}));
        }
        // A signal the program was started to ignore (as a shell does for programs in the
        // background) ends nothing: the conversion completes.
        const QString aus = verzeichnis + QStringLiteral("/aus.rte");
        const int status = StoereMittenImSchreiben(ein, aus, SIGINT, 2, true);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(Lies(aus), Erwartet());
        // The old content went to the trash of the drive: the home trash, or the FUSE mount's.
        EXPECT_EQ(Eintraege(verzeichnis), verzeichnis == Pfad(QStringLiteral("fuse"))
                                              ? QStringList({Korbname(), QStringLiteral("aus.rte")})
                                              : QStringList({QStringLiteral("aus.rte")}));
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
    const int status = StoereMittenImSchreiben(ein, aus, SIGKILL);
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
    EXPECT_EQ(Eintraege(verzeichnis), QStringList({Korbname(), QStringLiteral(".aus.rte.Ab12Cd"),
                                                   lebendName, QStringLiteral("aus.rte")}));
    ::close(sperre);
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

} // namespace
