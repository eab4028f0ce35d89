// The names of temporary files and the removal of leftovers of killed runs, on their own: the
// names fit every file system and are never a name a person chose, and of what stands in a
// directory only a certain leftover of this user goes.

#include "Temporaerdateien.h"
#include "Dateihilfen.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Texts in the failures as text.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

QByteArray Mal(const QByteArray& stueck, int anzahl) {
    QByteArray text;
    for (int i = 0; i < anzahl; ++i)
        text += stueck;
    return text;
}

bool IstUtf8(const QByteArray& text) {
    return QString::fromUtf8(text).toUtf8() == text;
}

// Names of outputs as users give them: short, the longest a name may be, and long names of
// characters of two and of four bytes, which the temporary name must not cut.
const QByteArray LangesAe = "a" + Mal("ä", 110) + ".rte";
const std::vector<QByteArray> Ausgabenamen = {
    "aus.rte",
    "ROUTE.RTE",
    LangesAe,
    "a" + Mal("b", 250) + ".rte",
    "a" + Mal("ä", 127),
    Mal("😀", 63) + ".r",
    "Übersicht " + Mal("é", 100) + ".rte",
};

TEST(Temporaername, PasstAufJedesDateisystemUndSchneidetKeinZeichen) {
    for (const QByteArray& name : Ausgabenamen) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray temporaer = Temporaername(name);
        EXPECT_LE(temporaer.size(), 255);
        EXPECT_TRUE(IstUtf8(temporaer)) << temporaer.toStdString();
        EXPECT_TRUE(temporaer.startsWith('.'));
        EXPECT_TRUE(IstTemporaername(temporaer.toStdString())) << temporaer.toStdString();
        // It starts with as much of the name as fits, a character less at most.
        const QByteArray anfang = temporaer.mid(1, temporaer.indexOf(".konvertierung-", 1) - 1);
        EXPECT_TRUE(name.startsWith(anfang));
        EXPECT_GE(anfang.size(), std::min<qsizetype>(name.size(), 215 - 3));
        EXPECT_NE(Temporaername(name), temporaer);
    }
    // Of 'a' and 110 'ä', the 'a' and 107 whole 'ä' fit; the half of the 108th does not stay.
    EXPECT_TRUE(Temporaername(LangesAe).startsWith("." + QByteArray("a") + Mal("ä", 107) + "."));
}

TEST(Temporaername, NamenDiePersonenWaehlenPassenNie) {
    const QByteArray echt = Temporaername("aus.rte");
    const qsizetype zufall = echt.indexOf(".konvertierung-") + 15;
    QByteArray anderesZeichen = echt;
    anderesZeichen[zufall + 3] = anderesZeichen[zufall + 3] == 'x' ? 'y' : 'x';
    QByteArray andereReihe = echt;
    std::swap(andereReihe[zufall], andereReihe[zufall + 1]);
    if (andereReihe == echt)
        andereReihe[zufall] = andereReihe[zufall] == 'Q' ? 'R' : 'Q';
    const std::vector<QByteArray> namen = {
        ".routen.konvertierung-backup",
        ".bericht.konvertierung-Entwrf",
        ".plan.konvertierung-2026v1",
        ".aus.rte.konvertierung-Ab12Cd",
        ".aus.rte.konvertierung-Sicherung2026Jan1.tmp",
        ".aus.rte.konvertierung-AAAAAAAAAAAAAAAAAAAA.tmp",
        ".aus.rte.konvertierung-00000000000000000000.tmp",
        ".aus.rte.Ab12Cd",
        "aus.rte",
        ".konvertierung-" + echt.mid(zufall),
        echt.mid(1),
        echt + "x",
        echt.chopped(4) + ".TMP",
        echt.chopped(4),
        anderesZeichen,
        andereReihe,
        echt.left(zufall + 5) + "-" + echt.mid(zufall + 6),
        echt.left(zufall + 5) + "ä" + echt.mid(zufall + 7),
        "." + Mal("x", 240) + echt.mid(zufall - 15),
    };
    ASSERT_TRUE(IstTemporaername(echt.toStdString()));
    for (const QByteArray& name : namen) {
        EXPECT_FALSE(IstTemporaername(name.toStdString())) << name.toStdString();
    }
}

// A directory of the tests' own in which RaeumeAuf runs. Every case puts an entry with a name
// of the temporary form there, and next to it a file that is certainly a leftover, which must
// go: so a kept entry is kept for its reason, not because nothing was removed.
class Aufraeumen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Cases that run as another user write into it.
        ASSERT_EQ(::chmod(Pfadbytes(tmp.path()).constData(), 0777), 0);
    }

    QString Pfad(const QByteArray& name) const {
        return tmp.path() + QLatin1Char('/') + QString::fromUtf8(name);
    }

    // Sets the time of the last change of `name`, `sekunden` before now.
    void Altere(const QByteArray& name, std::time_t sekunden) const {
        const timespec zeit[2] = {{std::time(nullptr) - sekunden, 0},
                                  {std::time(nullptr) - sekunden, 0}};
        ASSERT_EQ(
            ::utimensat(AT_FDCWD, Pfadbytes(Pfad(name)).constData(), zeit, AT_SYMLINK_NOFOLLOW), 0)
            << std::strerror(errno);
    }

    // A file as a killed run leaves it: its temporary name, older than the Schonfrist.
    QByteArray Rest(const QByteArray& ziel = "rest.rte") const {
        const QByteArray name = Temporaername(ziel);
        SchreibeDatei(Pfad(name), "halb geschrieben");
        ::chmod(Pfadbytes(Pfad(name)).constData(), 0600);
        Altere(name, Schonfrist + 60);
        return name;
    }

    void RaeumeHierAuf() const {
        const int verzeichnis =
            ::open(Pfadbytes(tmp.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(verzeichnis, 0);
        RaeumeAuf(Geliehen(verzeichnis));
        ::close(verzeichnis);
    }

    bool Da(const QByteArray& name) const {
        struct stat st {};
        return ::fstatat(AT_FDCWD, Pfadbytes(Pfad(name)).constData(), &st, AT_SYMLINK_NOFOLLOW) ==
               0;
    }

    QTemporaryDir tmp;
};

TEST_F(Aufraeumen, NurEinSichererRestGeht) {
    struct Fall {
        const char* was;
        std::function<void(const QByteArray&)> lege;
        QStringList auchDa; // other entries the case makes, which stay as well
    };
    int gesperrt = -1;
    const std::vector<Fall> faelle = {
        {"jünger als die Schonfrist",
         [&](const QByteArray& name) {
             SchreibeDatei(Pfad(name), "ein laufender Lauf");
             Altere(name, Schonfrist - 60);
         },
         {}},
        {"eine Datei mit zwei Namen",
         [&](const QByteArray& name) {
             SchreibeDatei(Pfad(name), "Daten");
             ASSERT_EQ(::link(Pfadbytes(Pfad(name)).constData(),
                              Pfadbytes(Pfad("zweiter Name.rte")).constData()),
                       0);
             Altere(name, Schonfrist + 60);
         },
         {QStringLiteral("zweiter Name.rte")}},
        {"von einem laufenden Lauf gesperrt",
         [&](const QByteArray& name) {
             SchreibeDatei(Pfad(name), "ein laufender Lauf");
             Altere(name, Schonfrist + 60);
             gesperrt = ::open(Pfadbytes(Pfad(name)).constData(), O_RDONLY | O_CLOEXEC);
             ASSERT_GE(gesperrt, 0);
             ASSERT_EQ(::flock(gesperrt, LOCK_EX), 0);
         },
         {}},
        {"eine symbolische Verknüpfung",
         [&](const QByteArray& name) {
             SchreibeDatei(Pfad("ziel.rte"), "Daten");
             Altere("ziel.rte", Schonfrist + 60);
             ASSERT_EQ(::symlink("ziel.rte", Pfadbytes(Pfad(name)).constData()), 0);
             Altere(name, Schonfrist + 60);
         },
         {QStringLiteral("ziel.rte")}},
        {"ein Verzeichnis",
         [&](const QByteArray& name) {
             ASSERT_EQ(::mkdir(Pfadbytes(Pfad(name)).constData(), 0700), 0);
             Altere(name, Schonfrist + 60);
         },
         {}},
        {"eine benannte Pipe",
         [&](const QByteArray& name) {
             ASSERT_EQ(::mkfifo(Pfadbytes(Pfad(name)).constData(), 0600), 0);
             Altere(name, Schonfrist + 60);
         },
         {}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const QByteArray name = Temporaername("aus.rte");
        fall.lege(name);
        const QByteArray rest = Rest();
        RaeumeHierAuf();
        EXPECT_TRUE(Da(name));
        EXPECT_FALSE(Da(rest));
        QStringList erwartet = fall.auchDa;
        erwartet << QString::fromUtf8(name);
        erwartet.sort();
        EXPECT_EQ(Eintraege(tmp.path()), erwartet);
        if (gesperrt >= 0)
            ::close(gesperrt);
        gesperrt = -1;
        for (const QString& eintrag : Eintraege(tmp.path())) {
            const QByteArray pfad = Pfadbytes(tmp.filePath(eintrag));
            ASSERT_TRUE(::unlink(pfad.constData()) == 0 || ::rmdir(pfad.constData()) == 0);
        }
    }
}

// Files a person named, as old as a leftover and of the same user, stay.
TEST_F(Aufraeumen, DateienMitGewaehltenNamenBleiben) {
    const QStringList namen = {
        QStringLiteral(".routen.konvertierung-backup"),
        QStringLiteral(".bericht.konvertierung-Entwrf"),
        QStringLiteral(".plan.konvertierung-2026v1"),
        QStringLiteral(".aus.rte.konvertierung-Sicherung2026Jan1.tmp"),
        QStringLiteral(".aus.rte.Ab12Cd"),
    };
    for (const QString& name : namen) {
        SchreibeDatei(tmp.filePath(name), "eigene Daten");
        Altere(name.toUtf8(), 3600);
    }
    const QByteArray rest = Rest();
    RaeumeHierAuf();
    EXPECT_FALSE(Da(rest));
    QStringList erwartet = namen;
    erwartet.sort();
    EXPECT_EQ(Eintraege(tmp.path()), erwartet);
}

// The file of another user stays, whoever runs: root in a directory everyone may write to
// (the sticky bit keeps the others from deleting there, not root), and an ordinary user in
// one without the sticky bit, where the mode lets anyone delete.
TEST_F(Aufraeumen, DateienAndererNutzerBleiben) {
    KONV_NUR_ALS_ROOT("Dateien eines anderen Nutzers anlegen");
    // A file of the user Niemand, as root.
    ASSERT_EQ(::chmod(Pfadbytes(tmp.path()).constData(), 01777), 0);
    const QByteArray vonNiemand = Rest("bericht.rte");
    ASSERT_EQ(::lchown(Pfadbytes(Pfad(vonNiemand)).constData(), Niemand, Niemand), 0);
    Altere(vonNiemand, Schonfrist + 60);
    const QByteArray eigener = Rest();
    RaeumeHierAuf();
    EXPECT_TRUE(Da(vonNiemand));
    EXPECT_FALSE(Da(eigener));

    // A file of root, readable by everyone, as the user Niemand.
    ASSERT_EQ(::chmod(Pfadbytes(tmp.path()).constData(), 0777), 0);
    const QByteArray vonRoot = Rest("plan.rte");
    ASSERT_EQ(::chmod(Pfadbytes(Pfad(vonRoot)).constData(), 0644), 0);
    AlsNutzer([&] {
        const QByteArray eigenerVonNiemand = Rest();
        RaeumeHierAuf();
        EXPECT_TRUE(Da(vonRoot));
        EXPECT_FALSE(Da(eigenerVonNiemand));
    });
    // The leftover of Niemand went with Niemand's run, as that user's own.
    EXPECT_EQ(Eintraege(tmp.path()), QStringList({QString::fromUtf8(vonRoot)}));
}

} // namespace
