// The old content of a replaced output in the desktop's trash: on the home drive, on a second
// drive, for a file of several names, on a FAT stick, where no trash takes it, and after a kill
// at every step of the replace.
#include "Dateihilfen.h"
#include "Papierkorbinfo.h"
#include "Systemeingriff.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

// One entry of a trash: the path its information file names, and the trashed file.
struct Korbeintrag {
    QByteArray pfad;
    QByteArray inhalt;
    ino_t inode = 0;
    QString datei;
};

// The entries of the trash `korb` (TRASH with files/ and info/) whose file and information
// file are both there; entries without either do not count, as file managers show none.
std::vector<Korbeintrag> Inhalt(const QString& korb) {
    std::vector<Korbeintrag> eintraege;
    const QDir infos(korb + QStringLiteral("/info"));
    for (const QString& info : infos.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
        const QString datei = korb + QStringLiteral("/files/") + info.chopped(10);
        struct stat st {};
        if (::lstat(Pfadbytes(datei).constData(), &st) != 0)
            continue;
        eintraege.push_back(
            {PfadAusInfo(Lies(infos.filePath(info))), Lies(datei), st.st_ino, datei});
    }
    return eintraege;
}

// Information files in the trash `korb` without their file: what a kill must not leave.
QStringList Verwaist(const QString& korb) {
    QStringList verwaist;
    const QDir infos(korb + QStringLiteral("/info"));
    for (const QString& info : infos.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
        struct stat st {};
        if (::lstat(Pfadbytes(korb + QStringLiteral("/files/") + info.chopped(10)).constData(),
                    &st) != 0)
            verwaist << info;
    }
    return verwaist;
}

// The hidden files a copy into the trash leaves while it is written.
QStringList Verborgen(const QString& korb) {
    return QDir(korb + QStringLiteral("/files"))
        .entryList(QDir::Files | QDir::Hidden | QDir::System)
        .filter(QStringLiteral(".konvertierung-"));
}

class Papierkorb : public Ersetzen {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Ersetzen::SetUp());
        daten = Pfad(QStringLiteral("daten"));
        heimkorb = daten + QStringLiteral("/Trash");
        vorher = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
        ::setenv("XDG_DATA_HOME", Pfadbytes(daten).constData(), 1);
    }
    void TearDown() override {
        if (vorher.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", vorher.c_str(), 1);
    }

    // An output with old content, and its inode.
    ino_t Alt(const QString& aus, const QByteArray& inhalt = "alter Inhalt\n") {
        SchreibeDatei(aus, inhalt);
        return Stand(aus).st_ino;
    }

    QString daten;
    QString heimkorb;
    std::string vorher;
};

TEST_F(Papierkorb, AufDemHeimlaufwerkBleibtDieAlteDateiSelbstImKorb) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const ino_t alt = Alt(aus);
    ::chmod(Pfadbytes(aus).constData(), 0640);
    StarteMitJa(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    const std::vector<Korbeintrag> korb = Inhalt(heimkorb);
    ASSERT_EQ(korb.size(), 1u);
    EXPECT_EQ(korb[0].pfad, Pfadbytes(QFileInfo(aus).canonicalFilePath()));
    EXPECT_EQ(korb[0].inhalt, "alter Inhalt\n");
    EXPECT_EQ(korb[0].inode, alt) << "die alte Datei selbst, nicht kopiert";
    EXPECT_EQ(Stand(korb[0].datei).st_mode & 07777, 0640u);
    EXPECT_EQ(Stand(heimkorb).st_mode & 0777, 0700u);
    // Each further replace keeps the one before under a name of its own.
    StarteMitJa(aus);
    ErwarteBeendet();
    const std::vector<Korbeintrag> zwei = Inhalt(heimkorb);
    ASSERT_EQ(zwei.size(), 2u);
    QStringList namen;
    for (const Korbeintrag& eintrag : zwei)
        namen << QFileInfo(eintrag.datei).fileName();
    namen.sort();
    EXPECT_EQ(namen, (QStringList{QStringLiteral("aus.2.rte"), QStringLiteral("aus.rte")}));
}

// A drive of its own: the trash at its top, as "TOP/.Trash/UID" where a shared ".Trash" with
// the sticky bit stands, else "TOP/.Trash-UID"; paths in its information files from the top.
TEST_F(Papierkorb, AufEinemAnderenLaufwerkImKorbDesLaufwerks) {
    struct Fall {
        const char* was;
        std::function<void(const QString& oben)> vorbereiten;
        const char* korb;
    };
    const std::vector<Fall> faelle = {
        {"ohne .Trash", [](const QString&) {}, ".Trash-0"},
        {".Trash mit Sticky-Bit",
         [](const QString& oben) {
             const QByteArray geteilt = Pfadbytes(oben + QStringLiteral("/.Trash"));
             ASSERT_EQ(::mkdir(geteilt.constData(), 0777), 0);
             ASSERT_EQ(::chmod(geteilt.constData(), 01777), 0);
         },
         ".Trash/0"},
        {".Trash ohne Sticky-Bit",
         [](const QString& oben) {
             ASSERT_EQ(::mkdir(Pfadbytes(oben + QStringLiteral("/.Trash")).constData(), 0777), 0);
         },
         ".Trash-0"},
        {".Trash als Verknüpfung",
         [this](const QString& oben) {
             const QString woanders = Pfad(QStringLiteral("woanders"));
             ASSERT_TRUE(QDir().mkpath(woanders));
             ASSERT_EQ(::chmod(Pfadbytes(woanders).constData(), 01777), 0);
             ASSERT_TRUE(QFile::link(woanders, oben + QStringLiteral("/.Trash")));
         },
         ".Trash-0"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        Einhaengung tmpfs;
        const QString oben = Pfad(QStringLiteral("stick"));
        KONV_EINHAENGEN(tmpfs.Tmpfs(oben, "size=16m"), tmpfs);
        ASSERT_TRUE(QDir().mkpath(oben + QStringLiteral("/Routen")));
        ASSERT_NO_FATAL_FAILURE(fall.vorbereiten(oben));
        const QString aus = oben + QStringLiteral("/Routen/aus.rte");
        const ino_t alt = Alt(aus);
        StarteMitJa(aus);
        ErwarteBeendet();
        EXPECT_EQ(Lies(aus), Erwartet());
        const std::vector<Korbeintrag> korb =
            Inhalt(oben + QLatin1Char('/') + QString::fromUtf8(fall.korb));
        ASSERT_EQ(korb.size(), 1u);
        EXPECT_EQ(korb[0].pfad, "Routen/aus.rte");
        EXPECT_EQ(korb[0].inhalt, "alter Inhalt\n");
        EXPECT_EQ(korb[0].inode, alt);
        EXPECT_TRUE(Inhalt(heimkorb).empty());
        EXPECT_TRUE(QFileInfo(Pfad(QStringLiteral("woanders/0"))).exists() == false);
    }
}

// A trash at a drive's top is used only if it is the user's and lets no one else in (made so
// where it can be): else the old content could be read there by more users than before. One
// that is another's, or a link, is left alone, and the old content goes to the home trash.
TEST_F(Papierkorb, NurEinEigenerKorbAufDemLaufwerk) {
    struct Fall {
        const char* was;
        std::function<void(const QString& korb)> vorbereiten;
        bool aufDemLaufwerk;
    };
    const std::vector<Fall> faelle = {
        {"offen für alle",
         [](const QString& korb) {
             ASSERT_EQ(::mkdir(Pfadbytes(korb).constData(), 0700), 0);
             ASSERT_EQ(::chmod(Pfadbytes(korb).constData(), 0777), 0);
         },
         true},
        {"eines anderen Nutzers",
         [](const QString& korb) {
             ASSERT_EQ(::mkdir(Pfadbytes(korb).constData(), 0700), 0);
             ASSERT_EQ(::chown(Pfadbytes(korb).constData(), 1234, 1234), 0);
         },
         false},
        {"eine Verknüpfung",
         [this](const QString& korb) {
             const QString woanders = Pfad(QStringLiteral("woanders"));
             ASSERT_TRUE(QDir().mkpath(woanders));
             ASSERT_EQ(::chmod(Pfadbytes(woanders).constData(), 0700), 0);
             ASSERT_TRUE(QFile::link(woanders, korb));
         },
         false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        QDir(daten).removeRecursively();
        Einhaengung tmpfs;
        const QString oben = Pfad(QStringLiteral("stick"));
        KONV_EINHAENGEN(tmpfs.Tmpfs(oben, "size=16m,mode=0755"), tmpfs);
        const QString korb = oben + QLatin1Char('/') + Korbname();
        ASSERT_NO_FATAL_FAILURE(fall.vorbereiten(korb));
        const QString aus = oben + QStringLiteral("/aus.rte");
        Alt(aus);
        StarteMitJa(aus);
        ErwarteBeendet();
        const std::vector<Korbeintrag> dort = Inhalt(korb);
        const std::vector<Korbeintrag> daheim = Inhalt(heimkorb);
        ASSERT_EQ(dort.size() + daheim.size(), 1u);
        EXPECT_EQ(dort.size(), fall.aufDemLaufwerk ? 1u : 0u);
        const Korbeintrag& eintrag = fall.aufDemLaufwerk ? dort[0] : daheim[0];
        EXPECT_EQ(eintrag.inhalt, "alter Inhalt\n");
        EXPECT_EQ(eintrag.pfad, fall.aufDemLaufwerk ? QByteArray("aus.rte") : Pfadbytes(aus));
        if (fall.aufDemLaufwerk) {
            EXPECT_EQ(Stand(korb).st_mode & 0777, 0700u);
        }
        EXPECT_TRUE(QDir(Pfad(QStringLiteral("woanders")))
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

// A file of several names is rewritten in place, so its inode stays: a copy of its old bytes
// goes to the trash first, with no more rights than the file had.
TEST_F(Papierkorb, DateiMitMehrerenNamenKommtAlsKopie) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString zweiter = Pfad(QStringLiteral("zweiter.rte"));
    const ino_t alt = Alt(aus, Routendatei(1 << 20));
    const QByteArray altInhalt = Lies(aus);
    ::chmod(Pfadbytes(aus).constData(), 0604);
    ASSERT_EQ(::link(Pfadbytes(aus).constData(), Pfadbytes(zweiter).constData()), 0);
    StarteMitJa(aus);
    ErwarteBeendet();
    EXPECT_EQ(Stand(aus).st_ino, alt);
    EXPECT_EQ(Lies(zweiter), Erwartet());
    const std::vector<Korbeintrag> korb = Inhalt(heimkorb);
    ASSERT_EQ(korb.size(), 1u);
    EXPECT_EQ(korb[0].inhalt, altInhalt);
    EXPECT_NE(korb[0].inode, alt);
    EXPECT_EQ(Stand(korb[0].datei).st_mode & 07777, 0604u);
    EXPECT_TRUE(Verborgen(heimkorb).isEmpty());
}

// A FAT stick has no second names and no rights of its own: the old content is copied, into
// the stick's trash or the home trash, and its information file names where it stood.
TEST_F(Papierkorb, AufEinemFatStickAlsKopie) {
    Einhaengung fat;
    const QString oben = Pfad(QStringLiteral("fat"));
    KONV_EINHAENGEN(fat.Fat(Pfad(QStringLiteral("fat.img")), oben), fat);
    const QString aus = oben + QStringLiteral("/aus.rte");
    Alt(aus);
    StarteMitJa(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    std::vector<Korbeintrag> korb = Inhalt(oben + QStringLiteral("/.Trash-0"));
    QByteArray erwartet = "aus.rte";
    if (korb.empty()) {
        korb = Inhalt(heimkorb);
        erwartet = Pfadbytes(aus);
    }
    ASSERT_EQ(korb.size(), 1u);
    EXPECT_EQ(korb[0].pfad, erwartet);
    EXPECT_EQ(korb[0].inhalt, "alter Inhalt\n");
}

// Where no trash takes the old content, "Ja" is asked for once more, "Nein" the default; "Nein"
// leaves the old file and nothing else, "Ja" replaces it.
TEST_F(Papierkorb, OhnePapierkorbWirdNochEinmalGefragt) {
    Einhaengung tmpfs;
    const QString oben = Pfad(QStringLiteral("stick"));
    KONV_EINHAENGEN(tmpfs.Tmpfs(oben, "size=16m"), tmpfs);
    // Neither trash can be made: a file stands where each would be.
    SchreibeDatei(oben + QStringLiteral("/.Trash-0"), "");
    ASSERT_EQ(
        ::setenv("XDG_DATA_HOME", Pfadbytes(oben + QStringLiteral("/.Trash-0")).constData(), 1), 0);
    const QString aus = oben + QStringLiteral("/aus.rte");
    for (const int antwort : {AntwortNein, AntwortJa}) {
        SCOPED_TRACE(antwort == AntwortJa ? "Ja" : "Nein");
        Alt(aus);
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa, antwort};
        Starte(aus);
        ASSERT_GE(meldungen.meldungen.size(), 2u);
        const Meldung& frage = meldungen.meldungen[1];
        EXPECT_EQ(frage.stil, StilJaNeinVorgabeNein);
        EXPECT_EQ(frage.titel, QStringLiteral("Papierkorb"));
        EXPECT_EQ(frage.prompt,
                  QStringLiteral("Der bisherige Inhalt der Ausgabedatei „%1“ kann nicht in den "
                                 "Papierkorb gelegt werden:\nEin Teil des Pfades ist kein "
                                 "Verzeichnis\n\nWenn Sie sie trotzdem überschreiben, ist er "
                                 "verloren. Überschreiben?")
                      .arg(aus));
        EXPECT_EQ(Lies(aus), antwort == AntwortJa ? Erwartet() : QByteArray("alter Inhalt\n"));
        EXPECT_EQ(Eintraege(oben),
                  (QStringList{QStringLiteral(".Trash-0"), QStringLiteral("aus.rte")}));
        if (antwort == AntwortJa)
            ErwarteBeendet();
        else
            EXPECT_EQ(meldungen.meldungen.size(), 2u);
    }
}

// A replace that fails after the old file went to the trash takes it out again: the old file
// stays at its place, and the trash is as it was.
TEST_F(Papierkorb, ScheitertDasErsetzenGehtDerEintragWieder) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString zweiter = Pfad(QStringLiteral("zweiter.rte"));
    struct Fall {
        const char* was;
        const char* aufruf;
        bool mehrereNamen;
    };
    for (const Fall& fall :
         {Fall{"Umbenennen", "renameat", false}, Fall{"an Ort und Stelle", "fallocate", true}}) {
        SCOPED_TRACE(fall.was);
        QFile::remove(zweiter);
        Alt(aus);
        if (fall.mehrereNamen) {
            ASSERT_EQ(::link(Pfadbytes(aus).constData(), Pfadbytes(zweiter).constData()), 0);
        }
        eingriff::MitFehler(fall.aufruf, EIO, [&] { StarteMitJa(aus); });
        EXPECT_EQ(Lies(aus), "alter Inhalt\n");
        EXPECT_TRUE(Inhalt(heimkorb).empty());
        EXPECT_TRUE(QDir(heimkorb + QStringLiteral("/info"))
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QDir(heimkorb + QStringLiteral("/files"))
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

// Killed at any step of the replace, the old content is never lost: at its place, or whole in
// the trash with its information file; and the output is the old file or the whole new one.
TEST_F(Papierkorb, KillBeiJedemSchrittVerliertNichts) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString zweiter = Pfad(QStringLiteral("zweiter.rte"));
    const QByteArray altInhalt = Routendatei(256 << 10);
    const std::vector<const char*> aufrufe = {"linkat",          "fsync",     "renameat",
                                              "renameat2",       "unlinkat",  "O_TMPFILE",
                                              "copy_file_range", "fdatasync", "mkdirat"};
    int getoetet = 0;
    for (const bool mehrereNamen : {false, true}) {
        for (const char* aufruf : aufrufe) {
            for (int n = 1; n < 20; ++n) {
                SCOPED_TRACE(std::string(aufruf) + " #" + std::to_string(n) +
                             (mehrereNamen ? " (mehrere Namen)" : ""));
                QDir(daten).removeRecursively();
                QFile::remove(zweiter);
                QFile::remove(aus + QStringLiteral(".neu"));
                SchreibeDatei(aus, altInhalt);
                if (mehrereNamen) {
                    ASSERT_EQ(::link(Pfadbytes(aus).constData(), Pfadbytes(zweiter).constData()),
                              0);
                }
                const pid_t kind = ::fork();
                if (kind == 0) {
                    eingriff::Halte(aufruf, n, [] { ::raise(SIGKILL); });
                    PosixDateisystem echt;
                    const Konvertierungsergebnis e = KonvertiereDatei(
                        echt, ein, aus, nullptr, [](const Frage&) { return true; });
                    ::_exit(e.art == Konvertierungsergebnis::Art::Fertig ? 0 : 1);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(kind, &status, 0), kind);
                // A rewrite in place cut off leaves the whole conversion beside the file.
                const QByteArray jetzt = Lies(aus);
                EXPECT_TRUE(jetzt == altInhalt || jetzt == Erwartet() ||
                            (mehrereNamen && Lies(aus + QStringLiteral(".neu")) == Erwartet()));
                bool imKorb = false;
                for (const Korbeintrag& eintrag : Inhalt(heimkorb))
                    imKorb =
                        imKorb || (eintrag.inhalt == altInhalt &&
                                   eintrag.pfad == Pfadbytes(QFileInfo(aus).canonicalFilePath()));
                EXPECT_TRUE(jetzt == altInhalt || imKorb) << "der alte Inhalt ist verloren";
                // Only a kill in the very call that names the entry leaves its information file
                // alone; a kill while the old content is copied leaves nothing.
                if (std::string(aufruf) != "linkat") {
                    EXPECT_EQ(Verwaist(heimkorb), QStringList()) << "Info ohne Datei";
                }
                if (!WIFSIGNALED(status)) {
                    EXPECT_EQ(WEXITSTATUS(status), 0);
                    EXPECT_TRUE(imKorb);
                    break;
                }
                ++getoetet;
            }
        }
    }
    // The kills reached the steps of both ways: rename and in place.
    EXPECT_GT(getoetet, 20);
}

// A run killed after the old file got its second name in the trash, before the rename, leaves
// that name behind. The next run takes it out of the trash again, as the file is still at its
// place: the file has one name as before and is replaced by a rename, and no entry in the
// trash shows what the output holds now as its old content.
TEST_F(Papierkorb, EinKillVorDemUmbenennenLaesstKeinenZweitnamenZurueck) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const ino_t alt = Alt(aus);
    const pid_t kind = ::fork();
    if (kind == 0) {
        eingriff::Halte("renameat", 1, [] { ::raise(SIGKILL); });
        PosixDateisystem echt;
        KonvertiereDatei(echt, ein, aus, nullptr, [](const Frage&) { return true; });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Lies(aus), "alter Inhalt\n");
    const std::vector<Korbeintrag> getoetet = Inhalt(heimkorb);
    ASSERT_EQ(getoetet.size(), 1u);
    ASSERT_EQ(getoetet[0].inode, alt) << "der Zweitname im Papierkorb";

    StarteMitJa(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    EXPECT_EQ(Stand(aus).st_nlink, 1u);
    EXPECT_NE(Stand(aus).st_ino, alt) << "durch Umbenennen ersetzt";
    const std::vector<Korbeintrag> korb = Inhalt(heimkorb);
    ASSERT_FALSE(korb.empty());
    for (const Korbeintrag& eintrag : korb)
        EXPECT_EQ(eintrag.inhalt, "alter Inhalt\n") << Pfadbytes(eintrag.datei).constData();
    EXPECT_TRUE(Verborgen(heimkorb).isEmpty());
}

} // namespace
