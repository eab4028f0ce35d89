// The window with a drive that stops answering (a FUSE mount whose daemon is stopped): it
// keeps answering, says which drive does not answer, and Abbrechen and Ende work.
#include "Dateihilfen.h"
#include "Fensterkind.h"
#include "QtHilfen.h"

#include "Abseits.h"
#include "Konvertierungsfaden.h"
#include "Verzeichniswache.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>

namespace {

// A tree with a route file, and a FUSE mount "netz" beside it that holds one.
class HaengendesLaufwerk : public Testverzeichnis<> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Testverzeichnis<>::SetUp());
        ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("routen"))));
        ASSERT_TRUE(LegeAn(Pfad(QStringLiteral("routen/x.rte")),
                           Testdatei(QStringLiteral("kelro5-cp1252.rte"))));
        ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("unten"))));
        ASSERT_TRUE(LegeAn(Pfad(QStringLiteral("unten/x.rte")), "alt"));
        netz = Pfad(QStringLiteral("netz"));
    }
    // Mounts "netz"; fails the case under CI if it cannot.
    void HaengeEin() {
        KONV_NUR_ALS_ROOT("FUSE einhängen");
        KONV_EINHAENGEN(fuse.Fuse(Pfad(QStringLiteral("unten")), netz), fuse);
    }
    // What stands in the mount's own directory now, name and content.
    QStringList Unten() const {
        QStringList stand;
        const QDir unten(Pfad(QStringLiteral("unten")));
        for (const QString& name : unten.entryList(QDir::Files | QDir::Hidden))
            stand << name + QLatin1Char(':') +
                         QString::fromUtf8(Lies(unten.filePath(name)).left(16));
        return stand;
    }

    QString netz;
    Einhaengung fuse;
};

// Chooses routen/x.rte as the input and the mount "netz" beside routen as the output directory.
void WaehleNetzAlsAusgabe(Hauptmaske& f, const QString& wurzel) {
    Doppelklick(f.File1, QStringLiteral("x.rte"));
    Oeffne(f.Dir2, QFileInfo(wurzel).fileName());
    Oeffne(f.Dir2, QStringLiteral("netz"));
}

} // namespace

// A listing on the drive that does not answer: the window paints and answers meanwhile, its
// controls take no input, the pointer shows the wait, and after the deadline one message
// names the drive; the lists stay. The next try on that drive gives up at once; once the
// drive answers again, it opens as any other.
TEST_F(HaengendesLaufwerk, ListeWartetNichtFuerImmer) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(fuse.Anhalten()) << fuse.grund;
    const QString wurzel = tmp.path();
    const Bericht bericht = ImFenster(
        wurzel,
        [&](Fensterlauf& lauf, Hauptmaske& f, Bericht& b) {
            int takte = 0;
            bool zeiger = false;
            QTimer puls;
            QObject::connect(&puls, &QTimer::timeout, [&] {
                ++takte;
                if (QApplication::overrideCursor() != nullptr &&
                    QApplication::overrideCursor()->shape() == Qt::BusyCursor)
                    zeiger = true;
            });
            puls.start(50);
            // A double-click on the file list while the window waits goes nowhere.
            QTimer::singleShot(700, [&] { Doppelklick(f.Dir1, QStringLiteral("routen")); });
            b[QStringLiteral("dauer")] = QString::number(Oeffne(f.Dir1, QStringLiteral("netz")));
            b[QStringLiteral("takte")] = QString::number(takte);
            b[QStringLiteral("zeiger")] = zeiger ? QStringLiteral("ja") : QStringLiteral("nein");
            b[QStringLiteral("zeigerDanach")] = QApplication::overrideCursor() == nullptr
                                                    ? QStringLiteral("frei")
                                                    : QStringLiteral("belegt");
            b[QStringLiteral("dir1")] = f.Dir1->path();
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
            // Again: at once.
            lauf.meldungen.meldungen.clear();
            b[QStringLiteral("nochmal")] = QString::number(Oeffne(f.Dir1, QStringLiteral("netz")));
            b[QStringLiteral("meldungenNochmal")] = lauf.Meldungstexte();
            // The other drives answer as ever.
            b[QStringLiteral("lokal")] = QString::number(Oeffne(f.Dir1, QStringLiteral("routen")));
            b[QStringLiteral("lokalDir1")] = f.Dir1->path();
            b[QStringLiteral("lokalFile1")] = Zeilen(f.File1).join(QLatin1Char('|'));
            // The drive answers again.
            Oeffne(f.Dir1, QFileInfo(wurzel).fileName());
            fuse.Fortsetzen();
            b[QStringLiteral("nachgeholt")] = WarteBis([] { return !ArbeitLiegtZurueck(); })
                                                  ? QStringLiteral("ja")
                                                  : QStringLiteral("nein");
            lauf.meldungen.meldungen.clear();
            Oeffne(f.Dir1, QStringLiteral("netz"));
            b[QStringLiteral("spaeterDir1")] = f.Dir1->path();
            b[QStringLiteral("spaeterFile1")] = Zeilen(f.File1).join(QLatin1Char('|'));
            b[QStringLiteral("spaeterMeldungen")] = lauf.Meldungstexte();
        },
        30000);
    fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf das Laufwerk";
    const QString meldung = QStringLiteral("Das Laufwerk „%1“ antwortet nicht.").arg(netz);
    EXPECT_EQ(bericht[QStringLiteral("meldungen")], meldung);
    EXPECT_GE(bericht[QStringLiteral("dauer")].toInt(), Frist);
    EXPECT_LT(bericht[QStringLiteral("dauer")].toInt(), Frist + 3000);
    EXPECT_GE(bericht[QStringLiteral("takte")].toInt(), Frist / 50 / 2)
        << "das Fenster stand still";
    EXPECT_EQ(bericht[QStringLiteral("zeiger")], QStringLiteral("ja"));
    EXPECT_EQ(bericht[QStringLiteral("zeigerDanach")], QStringLiteral("frei"));
    EXPECT_EQ(bericht[QStringLiteral("dir1")], tmp.path()) << "die Listen bleiben, wie sie waren";
    EXPECT_LT(bericht[QStringLiteral("nochmal")].toInt(), 1000);
    EXPECT_EQ(bericht[QStringLiteral("meldungenNochmal")], meldung);
    EXPECT_LT(bericht[QStringLiteral("lokal")].toInt(), 1000);
    EXPECT_EQ(bericht[QStringLiteral("lokalDir1")], Pfad(QStringLiteral("routen")));
    EXPECT_EQ(bericht[QStringLiteral("lokalFile1")], QStringLiteral("x.rte"));
    EXPECT_EQ(bericht[QStringLiteral("nachgeholt")], QStringLiteral("ja"));
    EXPECT_EQ(bericht[QStringLiteral("spaeterDir1")], netz);
    EXPECT_EQ(bericht[QStringLiteral("spaeterFile1")], QStringLiteral("x.rte"));
    EXPECT_EQ(bericht[QStringLiteral("spaeterMeldungen")], QString());
}

// The lists watch the directories they show. A watch set on the drive that does not answer
// holds up no one: the window goes on, its lists follow a local directory meanwhile, and once
// the drive answers, the watch is set and tells of a file saved there.
TEST_F(HaengendesLaufwerk, WacheHaeltNichtsAuf) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    const QString wurzel = tmp.path();
    const QString routen = Pfad(QStringLiteral("routen"));
    const auto jaNein = [](bool wert) {
        return wert ? QStringLiteral("ja") : QStringLiteral("nein");
    };
    const Bericht bericht = ImFenster(
        wurzel,
        [&](Fensterlauf& lauf, Hauptmaske& f, Bericht& b) {
            // The lists in the drive, watched while it answers.
            Oeffne(f.Dir1, QStringLiteral("netz"));
            b[QStringLiteral("dir1")] = f.Dir1->path();
            if (!fuse.Anhalten())
                return;
            Verzeichniswache wache;
            int geaendert = 0;
            QObject::connect(&wache, &Verzeichniswache::Geaendert, [&] { ++geaendert; });
            wache.Beobachte({netz});
            b[QStringLiteral("beobachtet")] = QStringLiteral("ja");
            // The lists leave the drive for a local directory (not the one that holds the
            // mount, whose reading waits for it) and follow what is saved there.
            f.Dir1->setPath(routen);
            b[QStringLiteral("lokalDir1")] = f.Dir1->path();
            LegeAn(routen + QStringLiteral("/neu.rte"));
            b[QStringLiteral("lokal")] = jaNein(
                WarteBis([&] { return Zeilen(f.File1).contains(QStringLiteral("neu.rte")); }));
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
            fuse.Fortsetzen();
            b[QStringLiteral("gesetzt")] = jaNein(WarteBis([&] { return wache.Bereit(); }));
            // A watch set tells of a change itself (what changed before it); then the file.
            WarteBis([&] { return geaendert > 0; });
            geaendert = 0;
            LegeAn(netz + QStringLiteral("/spaeter.rte"));
            b[QStringLiteral("geaendert")] = jaNein(WarteBis([&] { return geaendert > 0; }));
        },
        30000);
    fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf die Wache";
    EXPECT_EQ(bericht[QStringLiteral("dir1")], netz);
    EXPECT_EQ(bericht[QStringLiteral("beobachtet")], QStringLiteral("ja"));
    EXPECT_EQ(bericht[QStringLiteral("lokalDir1")], routen);
    EXPECT_EQ(bericht[QStringLiteral("lokal")], QStringLiteral("ja"));
    EXPECT_EQ(bericht[QStringLiteral("meldungen")], QString());
    EXPECT_EQ(bericht[QStringLiteral("gesetzt")], QStringLiteral("ja"));
    EXPECT_EQ(bericht[QStringLiteral("geaendert")], QStringLiteral("ja"));
}

// A link on another drive that leads into the one that stopped answering since the list
// showed it: the message names the drive the link leads to, and the drive that holds the
// link answers as ever.
TEST_F(HaengendesLaufwerk, VerknuepfungNenntDasLaufwerkDahinter) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(QFile::link(netz, Pfad(QStringLiteral("verweis"))));
    const QString wurzel = tmp.path();
    const Bericht bericht = ImFenster(
        wurzel,
        [&](Fensterlauf& lauf, Hauptmaske& f, Bericht& b) {
            if (!fuse.Anhalten())
                return;
            Oeffne(f.Dir1, QStringLiteral("verweis"));
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
            lauf.meldungen.meldungen.clear();
            b[QStringLiteral("lokal")] = QString::number(Oeffne(f.Dir1, QStringLiteral("routen")));
            b[QStringLiteral("lokalDir1")] = f.Dir1->path();
            b[QStringLiteral("lokalMeldungen")] = lauf.Meldungstexte();
            fuse.Fortsetzen();
            WarteBis([] { return !ArbeitLiegtZurueck(); });
        },
        30000);
    fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf das Laufwerk";
    EXPECT_EQ(bericht[QStringLiteral("meldungen")],
              QStringLiteral("Das Laufwerk „%1“ antwortet nicht.").arg(netz));
    EXPECT_LT(bericht[QStringLiteral("lokal")].toInt(), 1000);
    EXPECT_EQ(bericht[QStringLiteral("lokalDir1")], Pfad(QStringLiteral("routen")));
    EXPECT_EQ(bericht[QStringLiteral("lokalMeldungen")], QString());
}

// A link into the drive that does not answer, in a directory elsewhere: the reading of that
// directory names the drive behind the link, and once that is known, the directory is read
// without following the link (it shows neither as a file nor as a directory).
TEST_F(HaengendesLaufwerk, VerknuepfungImVerzeichnisHaeltEsNichtAuf) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(QFile::link(netz, Pfad(QStringLiteral("routen/nas"))));
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("routen/lokal"))));
    const QString wurzel = tmp.path();
    const Bericht bericht = ImFenster(
        wurzel,
        [&](Fensterlauf& lauf, Hauptmaske& f, Bericht& b) {
            if (!fuse.Anhalten())
                return;
            b[QStringLiteral("erstens")] =
                QString::number(Oeffne(f.Dir1, QStringLiteral("routen")));
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
            lauf.meldungen.meldungen.clear();
            b[QStringLiteral("zweitens")] =
                QString::number(Oeffne(f.Dir1, QStringLiteral("routen")));
            b[QStringLiteral("dir1")] = f.Dir1->path();
            b[QStringLiteral("file1")] = Zeilen(f.File1).join(QLatin1Char('|'));
            b[QStringLiteral("unterverzeichnisse")] = Zeilen(f.Dir1).mid(4).join(QLatin1Char('|'));
            b[QStringLiteral("meldungenZweitens")] = lauf.Meldungstexte();
            fuse.Fortsetzen();
            WarteBis([] { return !ArbeitLiegtZurueck(); });
        },
        30000);
    fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf das Laufwerk";
    EXPECT_GE(bericht[QStringLiteral("erstens")].toInt(), Frist);
    EXPECT_EQ(bericht[QStringLiteral("meldungen")],
              QStringLiteral("Das Laufwerk „%1“ antwortet nicht.").arg(netz));
    EXPECT_LT(bericht[QStringLiteral("zweitens")].toInt(), 1000);
    EXPECT_EQ(bericht[QStringLiteral("dir1")], Pfad(QStringLiteral("routen")));
    EXPECT_EQ(bericht[QStringLiteral("file1")], QStringLiteral("x.rte"));
    EXPECT_TRUE(bericht[QStringLiteral("unterverzeichnisse")].endsWith(QStringLiteral("lokal")))
        << bericht[QStringLiteral("unterverzeichnisse")].toStdString();
    EXPECT_EQ(bericht[QStringLiteral("meldungenZweitens")], QString());
}

// Keys typed while a drive takes a moment to answer, before the pointer shows the wait, are
// not lost: they act once the listing is there, as typed ahead.
TEST_F(HaengendesLaufwerk, VorausGetippteTastenBleiben) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("unten/a"))));
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("unten/b"))));
    ASSERT_TRUE(fuse.Anhalten()) << fuse.grund;
    const QString wurzel = tmp.path();
    const Bericht bericht = ImFenster(
        wurzel,
        [&](Fensterlauf& lauf, Hauptmaske& f, Bericht& b) {
            QTimer::singleShot(100, [&] { QTest::keyClick(f.Dir1, Qt::Key_Down); });
            QTimer::singleShot(250, [&] { fuse.Fortsetzen(); });
            b[QStringLiteral("dauer")] = QString::number(Oeffne(f.Dir1, QStringLiteral("netz")));
            QCoreApplication::processEvents();
            b[QStringLiteral("dir1")] = f.Dir1->path();
            b[QStringLiteral("aktuell")] =
                f.Dir1->currentItem() != nullptr ? f.Dir1->currentItem()->text() : QString();
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
        },
        30000);
    fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf das Laufwerk";
    EXPECT_LT(bericht[QStringLiteral("dauer")].toInt(), Frist);
    EXPECT_EQ(bericht[QStringLiteral("dir1")], netz);
    EXPECT_EQ(bericht[QStringLiteral("aktuell")], QStringLiteral("a")) << "die Taste ging verloren";
    EXPECT_EQ(bericht[QStringLiteral("meldungen")], QString());
}

// "Konvertiere" into the drive that does not answer: the checks before the run give up after
// the deadline and say so; nothing is written, and the old output is whole once the drive
// answers again.
TEST_F(HaengendesLaufwerk, PruefungVorDemLaufGibtAuf) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    const QString wurzel = tmp.path();
    const Bericht bericht = ImFenster(
        Pfad(QStringLiteral("routen")),
        [&](Fensterlauf& lauf, Hauptmaske& f, Bericht& b) {
            WaehleNetzAlsAusgabe(f, wurzel);
            b[QStringLiteral("ausgabe")] = f.lbausgabepfad->caption();
            if (!fuse.Anhalten())
                return;
            QElapsedTimer uhr;
            uhr.start();
            QTest::mouseClick(f.Command2, Qt::LeftButton);
            b[QStringLiteral("dauer")] = QString::number(uhr.elapsed());
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
            fuse.Fortsetzen();
            WarteBis([] { return !ArbeitLiegtZurueck(); });
        },
        30000);
    fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf das Laufwerk";
    EXPECT_EQ(bericht[QStringLiteral("ausgabe")], netz + QStringLiteral("/x.rte"));
    EXPECT_EQ(bericht[QStringLiteral("meldungen")],
              QStringLiteral("Das Laufwerk „%1“ antwortet nicht.").arg(netz));
    EXPECT_GE(bericht[QStringLiteral("dauer")].toInt(), Frist);
    EXPECT_LT(bericht[QStringLiteral("dauer")].toInt(), Frist + 3000);
    EXPECT_EQ(Unten(), QStringList({QStringLiteral("x.rte:alt")}));
}

// A conversion whose writes stop because the drive stops answering: the progress dialog says
// which drive does not answer, "Abbrechen" ends the run at once, no other run starts while
// the cancelled one hangs, and once the drive answers again the old output is as it was and
// nothing is left beside it.
TEST_F(HaengendesLaufwerk, AbbrechenBeendetHaengendenLauf) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    QByteArray gross;
    const QByteArray zeile = Testdatei(QStringLiteral("kelro5-cp1252.rte"));
    while (gross.size() < 48 * 1024 * 1024)
        gross += zeile;
    ASSERT_TRUE(LegeAn(Pfad(QStringLiteral("routen/x.rte")), gross));
    const QString wurzel = tmp.path();
    const Bericht bericht = ImFenster(
        Pfad(QStringLiteral("routen")),
        [&](Fensterlauf& lauf, Hauptmaske& f, Bericht& b) {
            WaehleNetzAlsAusgabe(f, wurzel);
            lauf.meldungen.antworten = {AntwortJa};
            const auto dialog = [&f]() -> QProgressDialog* {
                auto* d = f.findChild<QProgressDialog*>(QStringLiteral("Fortschritt"));
                return d != nullptr && d->isVisible() ? d : nullptr;
            };
            QElapsedTimer abgebrochen;
            Sobald(
                &f, [&] { return dialog() != nullptr; },
                [&] {
                    b[QStringLiteral("angehalten")] =
                        fuse.Anhalten() ? QStringLiteral("ja") : QStringLiteral("nein");
                    Sobald(
                        &f,
                        [&] {
                            return dialog() != nullptr && dialog()->labelText().contains(
                                                              QStringLiteral("antwortet nicht"));
                        },
                        [&] {
                            b[QStringLiteral("hinweis")] = dialog()->labelText();
                            abgebrochen.start();
                            QTest::mouseClick(dialog()->findChild<QPushButton*>(), Qt::LeftButton);
                        });
                });
            QTest::mouseClick(f.Command2, Qt::LeftButton);
            b[QStringLiteral("nachAbbruch")] =
                QString::number(abgebrochen.isValid() ? abgebrochen.elapsed() : -1);
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
            lauf.meldungen.meldungen.clear();
            QTest::mouseClick(f.Command2, Qt::LeftButton);
            b[QStringLiteral("zweiterLauf")] = lauf.Meldungstexte();
            fuse.Fortsetzen();
            b[QStringLiteral("nachgeholt")] =
                WarteBis([] { return ZurueckgelasseneKonvertierung().isEmpty(); })
                    ? QStringLiteral("ja")
                    : QStringLiteral("nein");
        },
        60000);
    fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf das Laufwerk";
    EXPECT_EQ(bericht[QStringLiteral("angehalten")], QStringLiteral("ja"));
    EXPECT_TRUE(bericht[QStringLiteral("hinweis")].endsWith(
        QStringLiteral("\n\nDas Laufwerk „%1“ antwortet nicht.").arg(netz)))
        << bericht[QStringLiteral("hinweis")].toStdString();
    EXPECT_GE(bericht[QStringLiteral("nachAbbruch")].toInt(), 0);
    EXPECT_LT(bericht[QStringLiteral("nachAbbruch")].toInt(), 2000);
    EXPECT_EQ(bericht[QStringLiteral("meldungen")], Texte::Existiert) << "nur die Frage";
    EXPECT_EQ(bericht[QStringLiteral("zweiterLauf")],
              QStringLiteral("Die abgebrochene Konvertierung ist noch nicht beendet: Das Laufwerk "
                             "„%1“ antwortet nicht.")
                  .arg(netz));
    EXPECT_EQ(bericht[QStringLiteral("nachgeholt")], QStringLiteral("ja"));
    EXPECT_EQ(Unten(), QStringList({QStringLiteral("x.rte:alt")}));
}

// Started with its working directory on the drive that does not answer, the window is there at
// once, its lists in the root directory; at the deadline one message says why the lists show
// the directory beside the drive instead.
TEST_F(HaengendesLaufwerk, StartWartetNichtAufDasArbeitsverzeichnis) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(LegeAn(Pfad(QStringLiteral("unten/y.rte")), "y"));
    const QString wurzel = tmp.path();
    const Bericht bericht = AlsBericht(ImKindMitFrist(
        [&] {
            Bericht b;
            // The working directory is entered while the drive answers, as a shell did before.
            if (!QDir::setCurrent(netz) || !fuse.Anhalten())
                return AlsText(b);
            int argc = 1;
            char name[] = "konvertierung";
            char* argv[] = {name, nullptr};
            QApplication anwendung(argc, argv);
            AufzeichnendeMeldungen meldungen;
            ZaehlendesEnde ende;
            PosixDateisystem dateien;
            QElapsedTimer uhr;
            uhr.start();
            Hauptmaske f(Laufzeitdienste{meldungen, ende, dateien, SystemLaufwerke,
                                         std::chrono::milliseconds(0),
                                         std::chrono::milliseconds(Frist)});
            b[QStringLiteral("gebautNach")] = QString::number(uhr.elapsed());
            b[QStringLiteral("dir1Zuerst")] = f.Dir1->path();
            // The window takes events long before the deadline: the working directory is
            // looked at only once it is shown.
            qint64 ersteRunde = -1;
            QTimer::singleShot(0, &f, [&] { ersteRunde = uhr.elapsed(); });
            f.show();
            b[QStringLiteral("exponiert")] =
                QTest::qWaitForWindowExposed(&f) ? QStringLiteral("ja") : QStringLiteral("nein");
            b[QStringLiteral("ersteRunde")] = QString::number(ersteRunde);
            WarteBis([&] { return !meldungen.meldungen.empty(); });
            QCoreApplication::processEvents();
            QStringList texte;
            for (const Meldung& m : meldungen.meldungen)
                texte << m.prompt;
            b[QStringLiteral("meldungen")] = texte.join(QLatin1Char('|'));
            b[QStringLiteral("dir1")] = f.Dir1->path();
            b[QStringLiteral("dir2")] = f.Dir2->path();
            return AlsText(b);
        },
        30000));
    if (fuse.Angehalten())
        fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf das Laufwerk";
    EXPECT_LT(bericht[QStringLiteral("gebautNach")].toInt(), Frist);
    EXPECT_EQ(bericht[QStringLiteral("exponiert")], QStringLiteral("ja"));
    EXPECT_GE(bericht[QStringLiteral("ersteRunde")].toInt(), 0);
    EXPECT_LT(bericht[QStringLiteral("ersteRunde")].toInt(), Frist);
    EXPECT_EQ(bericht[QStringLiteral("dir1Zuerst")], QDir::rootPath());
    EXPECT_EQ(bericht[QStringLiteral("meldungen")].toStdString(),
              QStringLiteral("Das Arbeitsverzeichnis „%1“ kann nicht geöffnet werden:\nDas "
                             "Laufwerk antwortet nicht\n\nDie Listen zeigen stattdessen „%2“.")
                  .arg(netz, wurzel)
                  .toStdString());
    EXPECT_EQ(bericht[QStringLiteral("dir1")], wurzel);
    EXPECT_EQ(bericht[QStringLiteral("dir2")], wurzel);
}

// The working directory on the drive that does not answer was deleted there, and the shell
// still names it in PWD: the window is built and shown long before the deadline as well.
TEST_F(HaengendesLaufwerk, StartWartetNichtAufEinGeloeschtesArbeitsverzeichnis) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    const QString weg = netz + QStringLiteral("/weg");
    ASSERT_TRUE(QDir().mkpath(weg));
    const Bericht bericht = AlsBericht(ImKindMitFrist(
        [&] {
            Bericht b;
            if (!QDir::setCurrent(weg) || ::rmdir(Pfadbytes(weg).constData()) != 0 ||
                ::setenv("PWD", Pfadbytes(weg).constData(), 1) != 0 || !fuse.Anhalten())
                return AlsText(b);
            int argc = 1;
            char name[] = "konvertierung";
            char* argv[] = {name, nullptr};
            QApplication anwendung(argc, argv);
            AufzeichnendeMeldungen meldungen;
            ZaehlendesEnde ende;
            PosixDateisystem dateien;
            QElapsedTimer uhr;
            uhr.start();
            Hauptmaske f(Laufzeitdienste{meldungen, ende, dateien, SystemLaufwerke,
                                         std::chrono::milliseconds(0),
                                         std::chrono::milliseconds(Frist)});
            b[QStringLiteral("gebautNach")] = QString::number(uhr.elapsed());
            return AlsText(b);
        },
        30000));
    if (fuse.Angehalten())
        fuse.Fortsetzen();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf das Laufwerk";
    EXPECT_LT(bericht[QStringLiteral("gebautNach")].toInt(), Frist / 2);
}

// Ende while a listing hangs ends the program at once, with status 0, long before the
// deadline; closing the window does the same.
TEST_F(HaengendesLaufwerk, EndeBeendetSofort) {
    ASSERT_NO_FATAL_FAILURE(HaengeEin());
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(fuse.Anhalten()) << fuse.grund;
    const QString wurzel = tmp.path();
    struct Fall {
        const char* name;
        std::function<void(Hauptmaske&)> beenden;
    };
    const std::vector<Fall> faelle = {
        {"Ende", [](Hauptmaske& f) { QTest::mouseClick(f.Command1, Qt::LeftButton); }},
        {"Ende mit der Tastatur",
         [](Hauptmaske& f) {
             f.Command1->setFocus();
             QTest::keyClick(f.Command1, Qt::Key_Space);
         }},
        {"Fenster schließen", [](Hauptmaske& f) { f.close(); }},
    };
    for (const Fall& fall : faelle) {
        const Ausgang ausgang = BeendeImKind(wurzel, fall.beenden, [](Hauptmaske& f) {
            Doppelklick(f.Dir1, QStringLiteral("netz"));
        });
        EXPECT_EQ(ausgang.status, 0) << fall.name;
        // Everything the program had open was closed long before the deadline (10 s by
        // default): the window, and the pipe it shares with this test.
        EXPECT_GE(ausgang.weg, 0) << fall.name;
        EXPECT_LT(ausgang.weg, 5000) << fall.name;
    }
}
