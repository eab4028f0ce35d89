// Tests of the list controls, the directory reading, German order and patterns.
#include "Beschriftung.h"
#include "Dateiliste.h"
#include "DeutscheOrdnung.h"
#include "Doubles.h"
#include "Laufwerksliste.h"
#include "Muster.h"
#include "QtHilfen.h"
#include "QtMeldungen.h"
#include "Verzeichnislesen.h"
#include "Verzeichnisliste.h"

#include <QCollator>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <random>

class ListenTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { BereiteAnwendungVor(); }

private:
    QTemporaryDir* tmp_ = nullptr;
    QString Pfad(const QString& name) const { return tmp_->filePath(name); }

private slots:
    void init() {
        tmp_ = new QTemporaryDir;
        QVERIFY(tmp_->isValid());
        QDir d(tmp_->path());
        for (const char* verzeichnis :
             {"daten", "daten/Zebra", "daten/apfel", "daten/Äpfel", "daten/Birne",
              "daten/.versteckt", "daten/ordner 10", "daten/ordner 9", "leer"})
            QVERIFY(d.mkpath(QString::fromUtf8(verzeichnis)));
        for (const char* datei : {"daten/b.rte", "daten/A.RTE", "daten/ä.rte", "daten/c.txt",
                                  "daten/.verborgen.rte", "daten/*.rte"})
            QVERIFY(LegeAn(Pfad(QString::fromUtf8(datei))));
        QVERIFY(QDir::setCurrent(Pfad(QStringLiteral("daten"))));
    }
    void cleanup() {
        QDir::setCurrent(QDir::rootPath());
        delete tmp_;
    }

    void verzeichnislisteZeigtKetteUndSortierteUnterverzeichnisse() {
        Verzeichnisliste liste(QDir::currentPath());
        QCOMPARE(liste.path(), Pfad(QStringLiteral("daten")));
        QStringList kette = {QStringLiteral("/")};
        kette += Pfad(QStringLiteral("daten")).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QStringList unter = {QStringLiteral("apfel"),     QStringLiteral("Äpfel"),
                                   QStringLiteral("Birne"),     QStringLiteral("ordner 9"),
                                   QStringLiteral("ordner 10"), QStringLiteral("Zebra")};
        QCOMPARE(Zeilen(&liste), kette + unter);
        QCOMPARE(liste.currentItem()->text(), QStringLiteral("daten"));
        // Pictures of their own for screens scaled to 200 %, not a 16-pixel one blown up.
        for (int i : {0, liste.count() - 1})
            QCOMPARE(liste.item(i)->icon().availableSizes(),
                     QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    }

    void verzeichnislisteMeldetWechselImSetter() {
        Verzeichnisliste liste(QDir::currentPath());
        liste.setEnabled(false); // notifications come while disabled too
        QString pfadImSignal;
        connect(&liste, &Verzeichnisliste::Change, &liste, [&] { pfadImSignal = liste.path(); });
        QSignalSpy spion(&liste, &Verzeichnisliste::Change);

        QVERIFY(liste.setPath(Pfad(QStringLiteral("leer"))));
        QCOMPARE(spion.count(), 1);
        QCOMPARE(pfadImSignal, Pfad(QStringLiteral("leer")));

        // The same directory, however written, is no change.
        QVERIFY(liste.setPath(Pfad(QStringLiteral("leer/"))));
        QVERIFY(liste.setPath(tmp_->path() + QStringLiteral("//./leer")));
        QCOMPARE(spion.count(), 1);
    }

    void verzeichnislisteMeldetUnoeffnebaresUndBleibt() {
        AufzeichnendeMeldungen meldungen;
        Verzeichnisliste liste(QDir::currentPath());
        liste.setMeldungen(&meldungen);
        QSignalSpy spion(&liste, &Verzeichnisliste::Change);
        const QString fehlt = Pfad(QStringLiteral("gibtsnicht"));
        QVERIFY(!liste.setPath(fehlt));
        QCOMPARE(liste.path(), Pfad(QStringLiteral("daten")));
        QCOMPARE(spion.count(), 0);
        QCOMPARE(meldungen.meldungen.size(), 1u);
        QCOMPARE(meldungen.meldungen[0].prompt,
                 QStringLiteral("Das Verzeichnis „%1“ kann nicht geöffnet werden:\n"
                                "Datei oder Verzeichnis nicht gefunden")
                     .arg(fehlt));
        QCOMPARE(meldungen.meldungen[0].titel, QStringLiteral("Achtung Fehler"));
    }

    void verzeichnislisteOeffnetMitDoppelklickUndEnter() {
        Verzeichnisliste liste(QDir::currentPath());
        liste.resize(300, 400);
        liste.show();
        QVERIFY(QTest::qWaitForWindowExposed(&liste));
        QSignalSpy spion(&liste, &Verzeichnisliste::Change);

        QVERIFY(Klick(&liste, QStringLiteral("Birne")));
        QCOMPARE(spion.count(), 0);
        QCOMPARE(liste.path(), Pfad(QStringLiteral("daten")));

        QVERIFY(Doppelklick(&liste, QStringLiteral("Birne")));
        QCOMPARE(spion.count(), 1);
        QCOMPARE(liste.path(), Pfad(QStringLiteral("daten/Birne")));

        // Back up the chain with the keyboard.
        liste.setCurrentItem(Eintrag(&liste, QStringLiteral("daten")));
        QTest::keyClick(&liste, Qt::Key_Return);
        QCOMPARE(spion.count(), 2);
        QCOMPARE(liste.path(), Pfad(QStringLiteral("daten")));
    }

    // A directory deleted while the lists show it: the next refresh or choice says so, and
    // the lists stay usable.
    void verzeichnisVerschwindetWaehrendDerAnzeige() {
        AufzeichnendeMeldungen meldungen;
        Verzeichnisliste verzeichnisse(QDir::currentPath());
        verzeichnisse.setMeldungen(&meldungen);
        verzeichnisse.resize(300, 400);
        verzeichnisse.show();
        QVERIFY(QTest::qWaitForWindowExposed(&verzeichnisse));
        Dateiliste dateien(QDir::currentPath());
        dateien.setMeldungen(&meldungen);
        QVERIFY(verzeichnisse.setPath(Pfad(QStringLiteral("daten/Birne"))));
        QVERIFY(dateien.setPath(Pfad(QStringLiteral("daten/Birne"))));

        // A subdirectory gone before it is opened.
        QVERIFY(QDir(Pfad(QStringLiteral("daten/apfel"))).removeRecursively());
        QVERIFY(verzeichnisse.setPath(Pfad(QStringLiteral("daten"))));
        QVERIFY(QDir(Pfad(QStringLiteral("daten/Zebra"))).removeRecursively());
        QVERIFY(Doppelklick(&verzeichnisse, QStringLiteral("Zebra")));
        QCOMPARE(meldungen.meldungen.size(), 1u);
        QVERIFY(meldungen.meldungen[0].prompt.contains(Pfad(QStringLiteral("daten/Zebra"))));
        QCOMPARE(verzeichnisse.path(), Pfad(QStringLiteral("daten")));

        // The current directory gone: the refresh reports it and moves to the nearest one left.
        QVERIFY(verzeichnisse.setPath(Pfad(QStringLiteral("daten/Birne"))));
        QVERIFY(QDir(Pfad(QStringLiteral("daten/Birne"))).removeRecursively());
        meldungen.meldungen.clear();
        // Moving away is a move like any other: Change is raised, with the new path.
        QString pfadImSignal;
        connect(&verzeichnisse, &Verzeichnisliste::Change, &verzeichnisse,
                [&] { pfadImSignal = verzeichnisse.path(); });
        verzeichnisse.refresh();
        QCOMPARE(pfadImSignal, Pfad(QStringLiteral("daten")));
        dateien.refresh();
        QCOMPARE(meldungen.meldungen.size(), 2u);
        QCOMPARE(verzeichnisse.path(), Pfad(QStringLiteral("daten")));
        QCOMPARE(dateien.count(), 0);
        QVERIFY(Eintrag(&verzeichnisse, QStringLiteral("Birne")) == nullptr);

        // Still usable.
        QVERIFY(Doppelklick(&verzeichnisse, QStringLiteral("ordner 9")));
        QCOMPARE(verzeichnisse.path(), Pfad(QStringLiteral("daten/ordner 9")));
        QVERIFY(dateien.setPath(Pfad(QStringLiteral("daten"))));
        QVERIFY(dateien.count() > 0);
    }

    // Names of plain ASCII are put in order without the collator for each name; the order
    // must be the collator's, ties broken by code units, on any such names.
    void deutscheOrdnungAuchOhneKollator() {
        QCollator kollator{QLocale(QLocale::German, QLocale::Germany)};
        kollator.setCaseSensitivity(Qt::CaseInsensitive);
        kollator.setNumericMode(true);
        const auto referenz = [&](QStringList namen) {
            std::stable_sort(namen.begin(), namen.end(), [&](const QString& a, const QString& b) {
                const int vergleich = kollator.compare(a, b);
                return vergleich != 0 ? vergleich < 0 : a < b;
            });
            return namen;
        };
        std::mt19937 zufall(20261213);
        const QString haeufig = QStringLiteral("aAbBzZ0019 .-_~!()[]");
        for (int durchgang = 0; durchgang < 500; ++durchgang) {
            QStringList namen;
            for (int n = 0; n < 40; ++n) {
                QString name;
                const int laenge = static_cast<int>(zufall() % 10);
                for (int i = 0; i < laenge; ++i) {
                    // Any printable ASCII character, the usual ones of names more often.
                    name += zufall() % 2 == 0
                                ? haeufig[static_cast<qsizetype>(
                                      zufall() % static_cast<unsigned>(haeufig.size()))]
                                : QChar(static_cast<char16_t>(0x20 + zufall() % 95));
                }
                namen << name;
            }
            QStringList sortiert = namen;
            SortiereDeutsch(sortiert);
            QCOMPARE(sortiert, referenz(namen));
        }
        // The cases that matter most, by hand; umlauts take the collator's way.
        QStringList namen = {QStringLiteral("route10.rte"),  QStringLiteral("Route9.rte"),
                             QStringLiteral("route009.rte"), QStringLiteral("route_1.rte"),
                             QStringLiteral("route-1.rte"),  QStringLiteral("route 1.rte"),
                             QStringLiteral("Route1.rte"),   QStringLiteral("route1.rte")};
        QStringList sortiert = namen;
        SortiereDeutsch(sortiert);
        QCOMPARE(sortiert, referenz(namen));
    }

    // A directory is read once for several lists while it stays as it was; whatever changes
    // in it shows at the next reading.
    void unveraendertesVerzeichnisWirdEinmalGelesen() {
        SetzeLeseuhr([] {
            timespec spaeter{};
            ::clock_gettime(CLOCK_REALTIME, &spaeter);
            spaeter.tv_sec += 60; // everything made by this test counts as quiet
            return spaeter;
        });
        const QString daten = Pfad(QStringLiteral("daten"));
        const auto namen = [&](const QString& muster, Eintragsart art) {
            Namen n;
            const int fehler = LiesSortiert(daten, muster, art, n);
            return fehler == 0 ? n->alle() : QStringList({QStringLiteral("Fehler %1").arg(fehler)});
        };
        const QStringList routen = {QStringLiteral("*.rte"), QStringLiteral("A.RTE"),
                                    QStringLiteral("ä.rte"), QStringLiteral("b.rte")};
        QCOMPARE(namen(QStringLiteral("*.rte"), Eintragsart::Datei), routen);
        QCOMPARE(namen(QStringLiteral("*.rte"), Eintragsart::Datei), routen);
        QCOMPARE(namen(QStringLiteral("*"), Eintragsart::Datei),
                 routen + QStringList{QStringLiteral("c.txt")});
        QCOMPARE(namen(QStringLiteral("*"), Eintragsart::Verzeichnis).size(), 6);
        // Each change of the directory is seen.
        QVERIFY(LegeAn(Pfad(QStringLiteral("daten/neu.rte"))));
        QVERIFY(
            namen(QStringLiteral("*.rte"), Eintragsart::Datei).contains(QStringLiteral("neu.rte")));
        QVERIFY(QFile::rename(Pfad(QStringLiteral("daten/neu.rte")),
                              Pfad(QStringLiteral("daten/umbenannt.txt"))));
        QVERIFY(!namen(QStringLiteral("*.rte"), Eintragsart::Datei)
                     .contains(QStringLiteral("neu.rte")));
        QVERIFY(QDir(daten).rmdir(QStringLiteral("Zebra")));
        QCOMPARE(namen(QStringLiteral("*"), Eintragsart::Verzeichnis).size(), 5);
        // A directory put in the place of another under the same name.
        QVERIFY(QDir(Pfad(QString())).rename(QStringLiteral("daten"), QStringLiteral("alt")));
        QVERIFY(QDir(Pfad(QString())).mkdir(QStringLiteral("daten")));
        QCOMPARE(namen(QStringLiteral("*"), Eintragsart::Datei), QStringList());
        SetzeLeseuhr(nullptr);
    }

    void musterPasstWieDieDateiliste() {
        struct Fall {
            const char* muster;
            const char* name;
            bool passt;
        };
        const Fall faelle[] = {
            {"*.rte", "route.rte", true},
            {"*.rte", "ROUTE.RTE", true},
            {"*.rte", "route.rtex", false},
            {"*.rte", ".rte", true},
            {"*.rte", "rte", false},
            {"*", "alles", true},
            {"*", "", true},
            {"a?c", "abc", true},
            {"a?c",
             "a\xC3\xA4"
             "c",
             true},
            {"a?c", "ac", false},
            {"*.r*e", "x.rabe", true},
            {"*a*b", "aab", true},
            {"*a*b", "aba", false},
            {"[x].rte", "[x].rte", true},
        };
        for (const Fall& fall : faelle)
            QVERIFY2(PasstMuster(fall.muster, fall.name) == fall.passt,
                     qPrintable(QStringLiteral("%1 ~ %2").arg(QString::fromUtf8(fall.muster),
                                                              QString::fromUtf8(fall.name))));
    }

    void dateilisteFiltertOhneGrossKleinschreibung() {
        Dateiliste liste(QDir::currentPath());
        QCOMPARE(liste.pattern(), QStringLiteral("*"));
        QCOMPARE(Zeilen(&liste), QStringList({QStringLiteral("*.rte"), QStringLiteral("A.RTE"),
                                              QStringLiteral("ä.rte"), QStringLiteral("b.rte"),
                                              QStringLiteral("c.txt")}));
        liste.setPattern(QStringLiteral("*.rte"));
        QCOMPARE(Zeilen(&liste), QStringList({QStringLiteral("*.rte"), QStringLiteral("A.RTE"),
                                              QStringLiteral("ä.rte"), QStringLiteral("b.rte")}));
    }

    void dateilisteAuswahlUndDoppelklick() {
        Dateiliste liste(QDir::currentPath());
        liste.resize(200, 300);
        liste.show();
        QVERIFY(QTest::qWaitForWindowExposed(&liste));
        QSignalSpy spion(&liste, &Dateiliste::DblClick);
        QCOMPARE(liste.fileName(), QString());

        QVERIFY(Klick(&liste, QStringLiteral("b.rte")));
        QCOMPARE(liste.fileName(), QStringLiteral("b.rte"));
        QCOMPARE(spion.count(), 0);

        QVERIFY(Doppelklick(&liste, QStringLiteral("A.RTE")));
        QCOMPARE(spion.count(), 1);
        QCOMPARE(liste.fileName(), QStringLiteral("A.RTE"));

        QTest::keyClick(&liste, Qt::Key_Enter);
        QCOMPARE(spion.count(), 2);

        // A new path clears the selection.
        QVERIFY(liste.setPath(Pfad(QStringLiteral("leer"))));
        QCOMPARE(liste.count(), 0);
        QCOMPARE(liste.fileName(), QString());
        QTest::keyClick(&liste, Qt::Key_Enter);
        QCOMPARE(spion.count(), 2);
    }

    void laufwerkslisteZeigtDasLaufwerkDesArbeitsverzeichnisses() {
        const QString a = tmp_->path();
        const QString b = Pfad(QStringLiteral("daten"));
        Laufwerksliste liste([&] {
            return QList<Laufwerk>{
                {QStringLiteral("/"), QString()}, {a, QStringLiteral("STICK")}, {b, QString()}};
        });
        QCOMPARE(liste.count(), 3);
        QCOMPARE(liste.drive(), b); // the volume nearest to the working directory
        QCOMPARE(liste.itemText(1), QStringLiteral("%1  [STICK]").arg(a));

        QSignalSpy spion(&liste, &Laufwerksliste::Change);
        liste.zeigeLaufwerkVon(Pfad(QStringLiteral("leer")));
        QCOMPARE(liste.drive(), a);
        QCOMPARE(spion.count(), 0);
        liste.setCurrentIndex(0);
        QCOMPARE(spion.count(), 1);
        QCOMPARE(liste.drive(), QStringLiteral("/"));
    }

    void systemlaufwerkeOhneSystemdateisysteme() {
        const QList<Laufwerk> laufwerke = SystemLaufwerke();
        QVERIFY(!laufwerke.isEmpty());
        QCOMPARE(laufwerke.front().wurzel, QStringLiteral("/"));
        for (const Laufwerk& l : laufwerke) {
            QVERIFY2(!l.wurzel.startsWith(QStringLiteral("/proc")) &&
                         !l.wurzel.startsWith(QStringLiteral("/sys")) &&
                         !l.wurzel.startsWith(QStringLiteral("/dev")),
                     qPrintable(l.wurzel));
        }
    }

    // The message boxes as they are built, without showing them.
    void meldungenHabenDeutscheKnoepfe() {
        const auto knoepfe = [](QMessageBox& box) {
            QStringList texte;
            for (QAbstractButton* knopf : box.buttons())
                texte << knopf->text();
            return texte;
        };
        const auto ok =
            BaueMeldung(QStringLiteral("Text"), StilOK, QStringLiteral("Titel"), nullptr);
        QCOMPARE(ok->windowTitle(), QStringLiteral("Titel"));
        QCOMPARE(ok->text(), QStringLiteral("Text"));
        QCOMPARE(ok->icon(), QMessageBox::NoIcon);
        QCOMPARE(knoepfe(*ok), QStringList({QStringLiteral("OK")}));
        QCOMPARE(Antwort(*ok), AntwortOK);

        const auto frage = BaueMeldung(QStringLiteral("Überschreiben?"), StilJaNein,
                                       QStringLiteral("Zieldatei existiert"), nullptr);
        QCOMPARE(frage->icon(), QMessageBox::NoIcon);
        QCOMPARE(frage->windowModality(), Qt::ApplicationModal);
        QCOMPARE(knoepfe(*frage), QStringList({QStringLiteral("Ja"), QStringLiteral("Nein")}));
        QCOMPARE(frage->defaultButton()->text(), QStringLiteral("Ja"));
        QCOMPARE(frage->escapeButton()->text(), QStringLiteral("Nein"));
        QCOMPARE(Antwort(*frage), AntwortNein); // closed without a choice
        frage->defaultButton()->click();
        QCOMPARE(Antwort(*frage), AntwortJa);
        qobject_cast<QPushButton*>(frage->escapeButton())->click();
        QCOMPARE(Antwort(*frage), AntwortNein);
    }

    void beschriftungLiestGenauZurueck() {
        Beschriftung umbrechend(nullptr, true);
        const QString lang = QStringLiteral("/ein/sehr/langer/pfad/ohne/leerzeichen/") +
                             QString(80, QLatin1Char('x')) + QStringLiteral("/datei.rte");
        umbrechend.setCaption(lang);
        QCOMPARE(umbrechend.caption(), lang);
        QVERIFY(umbrechend.wordWrap());
        umbrechend.setCaption(QString());
        QCOMPARE(umbrechend.caption(), QString());
    }
};

QTEST_MAIN(ListenTest)
#include "ListenTest.moc"
