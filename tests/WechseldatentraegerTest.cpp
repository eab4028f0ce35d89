// Conversions onto sticks: FAT (fusefat) and exFAT (exfat-fuse) file systems in image files,
// and a FUSE mount of a directory (bindfs), none of them with unnamed temporary files. A new
// output, a replaced one, the longest names, and what a killed run leaves there.

#include "Dateihilfen.h"
#include "Temporaerdateien.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Texts in the failures as text.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

enum class Art { Fat, Exfat, Bindfs };

struct Datentraeger {
    const char* name;
    Art art;
    bool umlaute; // names with characters beyond ASCII
    // A replaced file's old content goes to a trash at the stick's top where one can be private
    // to the user. exfat-fuse mounted without options shows every directory open to everyone:
    // the old content goes to the home trash.
    bool eigenerKorb = false;
};

void PrintTo(const Datentraeger& datentraeger, std::ostream* os) {
    *os << datentraeger.name;
}

std::string Name(const testing::TestParamInfo<Datentraeger>& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            name += c;
    }
    return name;
}

QByteArray Mal(const QByteArray& stueck, int anzahl) {
    QByteArray text;
    for (int i = 0; i < anzahl; ++i)
        text += stueck;
    return text;
}

// Starts a conversion into `aus` in a child and kills it with SIGKILL in the middle of
// writing, as a crash or a power cut of the program would.
void ToeteMittenImSchreiben(const QString& ein, const QString& aus) {
    const int status = StoereMittenImSchreiben(ein, aus, SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class Wechseldatentraeger
    : public MitEingabe<Laufumgebung<PosixDateisystem, testing::TestWithParam<Datentraeger>>> {
protected:
    Wechseldatentraeger() : MitEingabe(3 << 20) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MitEingabe::SetUp());
        verzeichnis = tmp.filePath(QStringLiteral("stick"));
        switch (GetParam().art) {
        case Art::Fat:
            KONV_EINHAENGEN(stick.Fat(tmp.filePath(QStringLiteral("fat.img")), verzeichnis), stick);
            break;
        case Art::Exfat:
            KONV_EINHAENGEN(stick.Exfat(tmp.filePath(QStringLiteral("exfat.img")), verzeichnis),
                            stick);
            break;
        case Art::Bindfs:
            KONV_EINHAENGEN(stick.Fuse(tmp.filePath(QStringLiteral("unten")), verzeichnis), stick);
            break;
        }
    }

    QString Auf(const QString& name) const { return verzeichnis + QLatin1Char('/') + name; }

    // A run into `aus` after the messages of earlier runs are forgotten.
    void Starte(const QString& aus) {
        meldungen.meldungen.clear();
        MitEingabe::Starte(aus);
    }

    QString verzeichnis;
    Einhaengung stick;
};

TEST_P(Wechseldatentraeger, NeueAusgabeUndErsetzenNachJa) {
    const QString neu = Auf(QStringLiteral("neu.rte"));
    Starte(neu);
    ErwarteBeendet();
    EXPECT_EQ(Lies(neu), Erwartet());

    const QString alt = Auf(QStringLiteral("alt.rte"));
    SchreibeDatei(alt, "alter Inhalt");
    meldungen.antworten = {AntwortNein};
    Starte(alt);
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
    EXPECT_EQ(Lies(alt), "alter Inhalt");

    meldungen.antworten = {AntwortJa};
    Starte(alt);
    ErwarteBeendet();
    EXPECT_EQ(Lies(alt), Erwartet());
    QStringList namen = {QStringLiteral("alt.rte"), QStringLiteral("neu.rte")};
    if (GetParam().eigenerKorb)
        namen.prepend(Korbname());
    EXPECT_EQ(Eintraege(verzeichnis), namen);
}

// A name the file system takes, the program writes, however long: the hidden temporary name
// beside it is shorter and cuts no character. A name it does not take gets a message and
// leaves nothing behind.
TEST_P(Wechseldatentraeger, DieLaengstenNamen) {
    struct Fall {
        QByteArray name;
        bool umlaute;
    };
    const std::vector<Fall> faelle = {
        {"a" + Mal("ä", 110) + ".rte", true},
        {"a" + Mal("b", 250) + ".rte", false},
        {"Übersicht " + Mal("é", 100) + ".rte", true},
    };
    for (const Fall& fall : faelle) {
        const QString aus = Auf(QString::fromUtf8(fall.name));
        SCOPED_TRACE(fall.name.toStdString());
        const int fd = ::open(Pfadbytes(aus).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const bool anlegbar = fd >= 0;
        if (anlegbar) {
            ::close(fd);
            ASSERT_EQ(::unlink(Pfadbytes(aus).constData()), 0);
        }
        EXPECT_EQ(anlegbar, GetParam().umlaute || !fall.umlaute) << std::strerror(errno);

        Starte(aus);
        if (anlegbar) {
            ErwarteBeendet();
            EXPECT_EQ(Lies(aus), Erwartet());
            EXPECT_EQ(Eintraege(verzeichnis), QStringList({QString::fromUtf8(fall.name)}));
            QFile::remove(aus);
        } else {
            ASSERT_EQ(meldungen.meldungen.size(), 1u);
            EXPECT_TRUE(meldungen.meldungen[0].prompt.contains(aus));
            EXPECT_TRUE(Eintraege(verzeichnis).isEmpty())
                << Eintraege(verzeichnis).join(QLatin1Char(' ')).toStdString();
        }
    }
}

// A run killed in the middle of writing leaves its hidden file; the next run into the
// directory removes it once it is older than the Schonfrist, and keeps a younger one, which
// may be a live run's on another machine.
TEST_P(Wechseldatentraeger, RestEinesGetoetetenLaufsGehtBeimNaechstenLauf) {
    const QString aus = Auf(QStringLiteral("aus.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    const auto reste = [&] {
        QStringList liste = Eintraege(verzeichnis);
        liste.removeAll(QStringLiteral("aus.rte"));
        return liste;
    };
    ToeteMittenImSchreiben(ein, aus);
    const QStringList jung = reste();
    ASSERT_EQ(jung.size(), 1) << "ein getöteter Lauf hinterlässt seine Datei: "
                              << jung.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(IstTemporaername(jung[0].toStdString())) << jung[0].toStdString();
    ToeteMittenImSchreiben(ein, aus);
    QStringList alt = reste();
    alt.removeAll(jung[0]);
    ASSERT_EQ(alt.size(), 1) << "auch der zweite";
    const std::time_t vorher = std::time(nullptr) - Schonfrist - 60;
    const timespec zeit[2] = {{vorher, 0}, {vorher, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Pfadbytes(Auf(alt[0])).constData(), zeit, 0), 0);
    EXPECT_EQ(Lies(aus), "alter Inhalt");

    meldungen.antworten = {AntwortJa};
    Starte(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    QStringList namen = {jung[0], QStringLiteral("aus.rte")};
    if (GetParam().eigenerKorb)
        namen.prepend(Korbname());
    EXPECT_EQ(Eintraege(verzeichnis), namen);
}

// One file under two names that FUSE gives different numbers: another spelling of its name
// where case does not count (FAT, exFAT), or the file beneath the mount (bindfs). Converting
// it into itself would destroy it: the run refuses it as the same file.
TEST_P(Wechseldatentraeger, EineDateiUnterZweiNamenIstIdentisch) {
    const QByteArray route = Routendatei(1 << 20);
    QString quelle;
    QString ziel;
    if (GetParam().art == Art::Bindfs) {
        quelle = tmp.filePath(QStringLiteral("unten/klein.rte"));
        ziel = Auf(QStringLiteral("klein.rte"));
    } else {
        quelle = Auf(QStringLiteral("klein.rte"));
        ziel = Auf(QStringLiteral("KLEIN.RTE"));
    }
    SchreibeDatei(quelle, route);
    ASSERT_EQ(Lies(ziel), route) << "beide Namen zeigen dieselbe Datei";
    fenster.eingabe = quelle;
    fenster.ausgabe = ziel;
    meldungen.meldungen.clear();
    FuehreKonvertierungAus(fenster, meldungen, dateien);
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Identisch);
    EXPECT_EQ(Lies(quelle), route);
    EXPECT_EQ(Eintraege(verzeichnis), QStringList({QStringLiteral("klein.rte")}));
}

INSTANTIATE_TEST_SUITE_P(Sticks, Wechseldatentraeger,
                         testing::Values(Datentraeger{"fusefat", Art::Fat, false, true},
                                         Datentraeger{"exfat-fuse", Art::Exfat, true, false},
                                         Datentraeger{"bindfs", Art::Bindfs, true, true}),
                         Name);

// A run that waits at the question before replacing keeps its temporary file alive: its time
// is renewed while it waits. Another run that reaches the same directory without FUSE, where
// the first run's lock does not reach, finds it young and leaves it; the first run then
// finishes after "Ja". Here the wait lasts as long as the file's time, set back by twenty
// minutes, takes to be renewed, twice.
class WartenderLauf : public MitEingabe<Laufumgebung<>> {
protected:
    WartenderLauf() : MitEingabe(1 << 20) {}
};

TEST_F(WartenderLauf, TemporaereDateiBleibtFuerAndereLaeufeJung) {
    Einhaengung fuse;
    const QString unten = Pfad(QStringLiteral("unten"));
    KONV_EINHAENGEN(fuse.Fuse(unten, Pfad(QStringLiteral("oben"))), fuse);
    const QString aus = Pfad(QStringLiteral("oben/aus.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    bool gefragt = false;
    const auto frage = [&](const Frage&) {
        gefragt = true;
        const QStringList temporaer = Eintraege(unten).filter(QStringLiteral(".konvertierung-"));
        EXPECT_EQ(temporaer.size(), 1);
        if (temporaer.size() != 1)
            return false;
        const QByteArray datei = Pfadbytes(unten + QLatin1Char('/') + temporaer[0]);
        struct stat st {};
        // Twice: the second renewal is one made while the run already waited.
        for (int runde = 0; runde < 2; ++runde) {
            const std::time_t jetzt = std::time(nullptr);
            const timespec alt[2] = {{jetzt - 20 * 60, 0}, {jetzt - 20 * 60, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, datei.constData(), alt, 0), 0);
            const auto ende = std::chrono::steady_clock::now() + 3 * Lebenszeichen;
            while (::stat(datei.constData(), &st) == 0 && st.st_mtime < jetzt - Schonfrist &&
                   std::chrono::steady_clock::now() < ende)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_GE(st.st_mtime, jetzt - Schonfrist) << "die Zeit wurde nicht erneuert";
        }
        const int verzeichnis = ::open(Pfadbytes(unten).constData(), O_RDONLY | O_DIRECTORY);
        EXPECT_GE(verzeichnis, 0);
        RaeumeAuf(Geliehen(verzeichnis));
        ::close(verzeichnis);
        EXPECT_EQ(::stat(datei.constData(), &st), 0) << "ein anderer Lauf entfernte sie";
        return true;
    };
    PosixDateisystem echt;
    const Konvertierungsergebnis ergebnis = KonvertiereDatei(echt, ein, aus, {}, frage);
    EXPECT_TRUE(gefragt);
    EXPECT_EQ(ergebnis.art, Konvertierungsergebnis::Art::Fertig);
    EXPECT_EQ(Lies(aus), Erwartet());
    EXPECT_EQ(Eintraege(unten), (QStringList{Korbname(), QStringLiteral("aus.rte")}));
}

// A stick mounted for every user (allow_other, as an fstab line mounts it), written by a user
// who did not mount it: the file system holds neither owners nor ACLs, and the program makes
// and replaces files there as the shell does, its own output and another's file alike.
class StickFuerAlle
    : public MitEingabe<Laufumgebung<PosixDateisystem, testing::TestWithParam<Datentraeger>>> {
protected:
    StickFuerAlle() : MitEingabe(1 << 20, true) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MitEingabe::SetUp());
        KONV_NUR_ALS_ROOT("für alle Benutzer einhängen");
        verzeichnis = tmp.filePath(QStringLiteral("stick"));
        const QString abbild = tmp.filePath(QStringLiteral("stick.img"));
        if (GetParam().art == Art::Fat) {
            KONV_EINHAENGEN(stick.Fat(abbild, verzeichnis, true), stick);
        } else {
            KONV_EINHAENGEN(stick.Exfat(abbild, verzeichnis, true), stick);
        }
    }

    QString verzeichnis;
    Einhaengung stick;
};

TEST_P(StickFuerAlle, NutzerSchreibtUndErsetzt) {
    const QString aus = verzeichnis + QStringLiteral("/tour.rte");
    const QString alt = verzeichnis + QStringLiteral("/alt.rte");
    SchreibeDatei(alt, "alter Inhalt");
    AlsNutzer([&] {
        for (const QString& pfad : {aus, aus, alt}) {
            SCOPED_TRACE(pfad.toStdString());
            StarteMitJa(pfad);
            ErwarteBeendet();
            EXPECT_EQ(Lies(pfad), Erwartet());
        }
    });
    QStringList namen = {QStringLiteral("alt.rte"), QStringLiteral("tour.rte")};
    if (GetParam().eigenerKorb)
        namen.prepend(Korbname(::geteuid() == 0 ? Niemand : ::geteuid()));
    EXPECT_EQ(Eintraege(verzeichnis), namen);
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickFuerAlle,
                         testing::Values(Datentraeger{"fusefat", Art::Fat, false, true},
                                         Datentraeger{"exfat-fuse", Art::Exfat, true, true}),
                         Name);

} // namespace
