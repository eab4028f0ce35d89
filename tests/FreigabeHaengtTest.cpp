// The window on a network share whose server stops answering or dies (Freigaben.h): a listing
// and a conversion do not hold the window, the message names the share, Abbrechen and Ende
// work, and the old output on the server is as it was.
#include "Fensterkind.h"
#include "Freigaben.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <iostream>

namespace {

// A share of the kind the case is for, set up afresh (a case may stop or kill its server),
// with a local directory routen/ beside it that holds a route file.
class FreigabeHaengt : public Testverzeichnis<testing::TestWithParam<Freigabeart>> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Testverzeichnis::SetUp());
        KONV_NUR_ALS_ROOT("Server und Einhängungen");
        freigabe = std::make_unique<Freigabe>(GetParam());
        KONV_FREIGABE(*freigabe);
        ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("routen"))));
    }
    // The names in the server's directory `name` of the share, with the start of each file.
    QStringList AufDemServer(const QString& name) const {
        QStringList stand;
        const QDir dir(freigabe->serverVerzeichnis + QLatin1Char('/') + name);
        for (const QString& datei : dir.entryList(QDir::Files | QDir::Hidden))
            stand << datei + QLatin1Char(':') +
                         QString::fromUtf8(Lies(dir.filePath(datei)).left(16));
        return stand;
    }
    // A route file of some megabytes in routen/x.rte, and an old output x.rte ("alt") in the
    // server's directory `name`.
    void LangerLaufAufDieFreigabe(const QString& name) {
        QByteArray gross;
        const QByteArray zeile = Testdatei(QStringLiteral("kelro5-cp1252.rte"));
        while (gross.size() < 32 * 1024 * 1024)
            gross += zeile;
        ASSERT_TRUE(LegeAn(Pfad(QStringLiteral("routen/x.rte")), gross));
        const QString dort = freigabe->serverVerzeichnis + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir().mkpath(dort));
        ASSERT_TRUE(LegeAn(dort + QStringLiteral("/x.rte"), "alt"));
    }

    std::unique_ptr<Freigabe> freigabe;
};

// Chooses routen/x.rte and the share's directory `name` as the output directory.
void WaehleAusgabeAufDerFreigabe(Hauptmaske& f, const QString& freigabe, const QString& name) {
    Doppelklick(f.File1, QStringLiteral("x.rte"));
    f.Dir2->setPath(freigabe + QLatin1Char('/') + name);
}

QProgressDialog* Dialog(const Hauptmaske& f) {
    auto* dialog = f.findChild<QProgressDialog*>(QStringLiteral("Fortschritt"));
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

} // namespace

// The server stops while the window opens a directory of the share: the window answers, the
// message names the share after the deadline, and the lists stay. Ende while such a listing
// waits ends the program: everything it had open is closed at once, even where the client
// keeps the waiting call until the server answers (sshfs).
TEST_P(FreigabeHaengt, ListeUndEnde) {
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const char* neu : {"neu", "neu2"})
        ASSERT_TRUE(QDir().mkpath(freigabe->serverVerzeichnis + QLatin1Char('/') +
                                  QString::fromLatin1(neu)));
    const QString start = freigabe->verzeichnis;
    Freigabe& f = *freigabe;
    const Bericht bericht = ImFenster(
        start,
        [&](Fensterlauf& lauf, Hauptmaske& fenster, Bericht& b) {
            b[QStringLiteral("laufwerk")] = LaufwerkVon(start);
            int takte = 0;
            QTimer puls;
            QObject::connect(&puls, &QTimer::timeout, [&] { ++takte; });
            puls.start(50);
            f.Halte();
            b[QStringLiteral("dauer")] =
                QString::number(Oeffne(fenster.Dir1, QStringLiteral("neu")));
            b[QStringLiteral("takte")] = QString::number(takte);
            b[QStringLiteral("dir1")] = fenster.Dir1->path();
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
            f.Weiter();
            b[QStringLiteral("nachgeholt")] = WarteBis([] { return !ArbeitLiegtZurueck(); })
                                                  ? QStringLiteral("ja")
                                                  : QStringLiteral("nein");
        },
        60000);
    freigabe->Weiter();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf die Freigabe";
    EXPECT_EQ(bericht[QStringLiteral("meldungen")],
              QStringLiteral("Das Laufwerk „%1“ antwortet nicht.")
                  .arg(bericht[QStringLiteral("laufwerk")]));
    EXPECT_NE(bericht[QStringLiteral("laufwerk")], QStringLiteral("/"));
    EXPECT_GE(bericht[QStringLiteral("dauer")].toInt(), Frist);
    EXPECT_LT(bericht[QStringLiteral("dauer")].toInt(), Frist + 3000);
    EXPECT_GE(bericht[QStringLiteral("takte")].toInt(), Frist / 50 / 2) << "das Fenster stand";
    EXPECT_EQ(bericht[QStringLiteral("dir1")], start);
    EXPECT_EQ(bericht[QStringLiteral("nachgeholt")], QStringLiteral("ja"));
    std::cout << Freigabename(GetParam()) << ": Meldung nach "
              << bericht[QStringLiteral("dauer")].toStdString() << " ms" << std::endl;

    const Ausgang ausgang = BeendeImKind(
        start, [](Hauptmaske& fenster) { QTest::mouseClick(fenster.Command1, Qt::LeftButton); },
        [&f](Hauptmaske& fenster) {
            f.Halte();
            Doppelklick(fenster.Dir1, QStringLiteral("neu2"));
        },
        [&f] { f.Weiter(); });
    EXPECT_GE(ausgang.weg, 0) << "das Programm blieb offen";
    EXPECT_LT(ausgang.weg, 5000);
    EXPECT_EQ(ausgang.status, 0);
    std::cout << Freigabename(GetParam()) << ": Ende nach " << ausgang.weg << " ms\n";
}

// The server stops while a conversion writes to the share: the progress dialog names the
// share, "Abbrechen" ends the run at once, and once the server answers again the old output
// on the server is as it was, with nothing beside it.
TEST_P(FreigabeHaengt, AbbrechenWaehrendDerServerSchlaeft) {
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(LangerLaufAufDieFreigabe(QStringLiteral("aus")));
    Freigabe& f = *freigabe;
    const QString ziel = freigabe->verzeichnis;
    const Bericht bericht = ImFenster(
        Pfad(QStringLiteral("routen")),
        [&](Fensterlauf& lauf, Hauptmaske& fenster, Bericht& b) {
            WaehleAusgabeAufDerFreigabe(fenster, ziel, QStringLiteral("aus"));
            b[QStringLiteral("ausgabe")] = fenster.lbausgabepfad->caption();
            lauf.meldungen.antworten = {AntwortJa};
            QElapsedTimer abgebrochen;
            Sobald(
                &fenster, [&] { return Dialog(fenster) != nullptr; },
                [&] {
                    f.Halte();
                    Sobald(
                        &fenster,
                        [&] {
                            return Dialog(fenster) != nullptr &&
                                   Dialog(fenster)->labelText().contains(
                                       QStringLiteral("antwortet nicht"));
                        },
                        [&] {
                            b[QStringLiteral("hinweis")] = Dialog(fenster)->labelText();
                            abgebrochen.start();
                            QTest::mouseClick(Dialog(fenster)->findChild<QPushButton*>(),
                                              Qt::LeftButton);
                        });
                });
            QTest::mouseClick(fenster.Command2, Qt::LeftButton);
            b[QStringLiteral("nachAbbruch")] =
                QString::number(abgebrochen.isValid() ? abgebrochen.elapsed() : -1);
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
            f.Weiter();
            b[QStringLiteral("nachgeholt")] =
                WarteBis([] { return ZurueckgelasseneKonvertierung().isEmpty(); })
                    ? QStringLiteral("ja")
                    : QStringLiteral("nein");
        },
        90000);
    freigabe->Weiter();
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf die Freigabe";
    EXPECT_EQ(bericht[QStringLiteral("ausgabe")], ziel + QStringLiteral("/aus/x.rte"));
    EXPECT_TRUE(bericht[QStringLiteral("hinweis")].contains(QStringLiteral("antwortet nicht.")))
        << bericht[QStringLiteral("hinweis")].toStdString();
    EXPECT_GE(bericht[QStringLiteral("nachAbbruch")].toInt(), 0);
    EXPECT_LT(bericht[QStringLiteral("nachAbbruch")].toInt(), 2000);
    EXPECT_EQ(bericht[QStringLiteral("meldungen")], Texte::Existiert) << "nur die Frage";
    EXPECT_EQ(bericht[QStringLiteral("nachgeholt")], QStringLiteral("ja"));
    // The client may let go of what the run removed a moment later.
    WarteBis([&] { return AufDemServer(QStringLiteral("aus")).size() == 1; }, 5000);
    EXPECT_EQ(AufDemServer(QStringLiteral("aus")), QStringList{QStringLiteral("x.rte:alt")});
    std::cout << Freigabename(GetParam()) << ": Abbrechen nach "
              << bericht[QStringLiteral("nachAbbruch")].toStdString() << " ms\n";
}

// The server dies while a conversion writes to the share: the run ends with a message about
// the output instead of "Konvertierung beendet", and the old output on the server is intact.
TEST_P(FreigabeHaengt, ServerStirbtWaehrendDesLaufs) {
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(LangerLaufAufDieFreigabe(QStringLiteral("aus")));
    Freigabe& f = *freigabe;
    const QString ziel = freigabe->verzeichnis;
    const Bericht bericht = ImFenster(
        Pfad(QStringLiteral("routen")),
        [&](Fensterlauf& lauf, Hauptmaske& fenster, Bericht& b) {
            WaehleAusgabeAufDerFreigabe(fenster, ziel, QStringLiteral("aus"));
            lauf.meldungen.antworten = {AntwortJa};
            bool getoetet = false;
            Sobald(
                &fenster, [&] { return Dialog(fenster) != nullptr; },
                [&] {
                    f.Toete();
                    getoetet = true;
                });
            QElapsedTimer uhr;
            uhr.start();
            QTest::mouseClick(fenster.Command2, Qt::LeftButton);
            b[QStringLiteral("getoetet")] =
                getoetet ? QStringLiteral("ja") : QStringLiteral("nein");
            b[QStringLiteral("dauer")] = QString::number(uhr.elapsed());
            b[QStringLiteral("meldungen")] = lauf.Meldungstexte();
        },
        90000);
    ASSERT_FALSE(bericht.isEmpty()) << "das Fenster wartet auf die Freigabe";
    EXPECT_EQ(bericht[QStringLiteral("getoetet")], QStringLiteral("ja"));
    const QStringList meldungen = bericht[QStringLiteral("meldungen")].split(QLatin1Char('|'));
    ASSERT_EQ(meldungen.size(), 2) << bericht[QStringLiteral("meldungen")].toStdString();
    EXPECT_EQ(meldungen[0], Texte::Existiert);
    EXPECT_NE(meldungen[1], Texte::Beendet);
    EXPECT_EQ(QFile(freigabe->serverVerzeichnis + QStringLiteral("/aus/x.rte")).size(), 3);
    EXPECT_EQ(Lies(freigabe->serverVerzeichnis + QStringLiteral("/aus/x.rte")), "alt");
    std::cout << Freigabename(GetParam()) << ": " << bericht[QStringLiteral("dauer")].toStdString()
              << " ms, " << meldungen[1].left(meldungen[1].indexOf(QLatin1Char('\n'))).toStdString()
              << ", auf dem Server: "
              << AufDemServer(QStringLiteral("aus")).join(QLatin1Char(' ')).toStdString() << '\n';
}

INSTANTIATE_TEST_SUITE_P(FreigabeHaengt, FreigabeHaengt,
                         testing::Values(Freigabeart::GvfsSmb, Freigabeart::Smbnetfs,
                                         Freigabeart::Sshfs),
                         [](const auto& art) { return Bezeichner(art.param); });
