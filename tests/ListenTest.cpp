// Tests of the list controls, the directory reading, German order and patterns.
#include "Beschriftung.h"
#include "Dateiliste.h"
#include "DeutscheOrdnung.h"
#include "Doubles.h"
#include "Laufwerksliste.h"
#include "Muster.h"
#include "Pfadtext.h"
#include "QtHilfen.h"
#include "QtMeldungen.h"
#include "Verzeichnisliste.h"

#include <QAccessible>
#include <QCollator>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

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

    // Whatever changes in a directory shows at the next refresh, within the same second too.
    void aktualisierenZeigtWasAufDerPlatteIst() {
        const QString daten = Pfad(QStringLiteral("daten"));
        Dateiliste dateien(daten, QStringLiteral("*.rte"));
        Verzeichnisliste verzeichnisse(daten);
        const QStringList routen = {QStringLiteral("*.rte"), QStringLiteral("A.RTE"),
                                    QStringLiteral("ä.rte"), QStringLiteral("b.rte")};
        QCOMPARE(Zeilen(&dateien), routen);
        QVERIFY(LegeAn(Pfad(QStringLiteral("daten/neu.rte"))));
        dateien.refresh();
        QVERIFY(Zeilen(&dateien).contains(QStringLiteral("neu.rte")));
        QVERIFY(QFile::rename(Pfad(QStringLiteral("daten/neu.rte")),
                              Pfad(QStringLiteral("daten/umbenannt.txt"))));
        dateien.refresh();
        QCOMPARE(Zeilen(&dateien), routen);
        QVERIFY(QFile::remove(Pfad(QStringLiteral("daten/b.rte"))));
        dateien.refresh();
        QVERIFY(!Zeilen(&dateien).contains(QStringLiteral("b.rte")));
        QVERIFY(QDir(daten).rmdir(QStringLiteral("Zebra")));
        verzeichnisse.refresh();
        QVERIFY(Eintrag(&verzeichnisse, QStringLiteral("Zebra")) == nullptr);
        QVERIFY(QDir(daten).mkdir(QStringLiteral("Zebra2")));
        verzeichnisse.refresh();
        QVERIFY(Eintrag(&verzeichnisse, QStringLiteral("Zebra2")) != nullptr);
        // A directory put in the place of another under the same name.
        QVERIFY(QDir(Pfad(QString())).rename(QStringLiteral("daten"), QStringLiteral("alt")));
        QVERIFY(QDir(Pfad(QString())).mkdir(QStringLiteral("daten")));
        dateien.refresh();
        verzeichnisse.refresh();
        QCOMPARE(dateien.count(), 0);
        QCOMPARE(verzeichnisse.item(verzeichnisse.count() - 1)->text(), QStringLiteral("daten"));
    }

    // The lists that follow a directory list in its Change are in the same action: they share
    // its reading. The next action reads the directory again.
    void listenEinerHandlungTeilenEineLesung() {
        Verzeichnisliste verzeichnisse(QDir::currentPath());
        Dateiliste dateien(QDir::currentPath());
        connect(&verzeichnisse, &Verzeichnisliste::Change, &dateien, [&] {
            QVERIFY(LegeAn(Pfad(QStringLiteral("leer/spaet.rte")))); // after the reading
            QVERIFY(dateien.setPath(verzeichnisse.path()));
        });
        QVERIFY(verzeichnisse.setPath(Pfad(QStringLiteral("leer"))));
        QCOMPARE(dateien.path(), Pfad(QStringLiteral("leer")));
        QCOMPARE(dateien.count(), 0);
        dateien.refresh();
        QCOMPARE(Zeilen(&dateien), QStringList({QStringLiteral("spaet.rte")}));
    }

    // A symbolic link that leads nowhere or in a loop is neither file nor directory: the lists
    // show the rest of the directory, and nothing is reported.
    void verknuepfungenInsLeereStoerenNicht() {
        const QString daten = Pfad(QStringLiteral("daten"));
        QVERIFY(
            QFile::link(QStringLiteral("gibt-es-nicht.rte"), daten + QStringLiteral("/weg.rte")));
        QVERIFY(QFile::link(QStringLiteral("kreis"), daten + QStringLiteral("/kreis")));
        QVERIFY(QFile::link(QStringLiteral("b.rte"), daten + QStringLiteral("/zu-b.rte")));
        AufzeichnendeMeldungen meldungen;
        const QString leer = Pfad(QStringLiteral("leer"));
        Verzeichnisliste verzeichnisse(leer);
        Dateiliste dateien(leer, QStringLiteral("*.rte"));
        verzeichnisse.setMeldungen(&meldungen);
        dateien.setMeldungen(&meldungen);
        QVERIFY(verzeichnisse.setPath(daten));
        QVERIFY(dateien.setPath(daten));
        QCOMPARE(Zeilen(&dateien), QStringList({QStringLiteral("*.rte"), QStringLiteral("A.RTE"),
                                                QStringLiteral("ä.rte"), QStringLiteral("b.rte"),
                                                QStringLiteral("zu-b.rte")}));
        QCOMPARE(
            Zeilen(&verzeichnisse).mid(Zeilen(&verzeichnisse).indexOf(QStringLiteral("daten")) + 1),
            QStringList({QStringLiteral("apfel"), QStringLiteral("Äpfel"), QStringLiteral("Birne"),
                         QStringLiteral("ordner 9"), QStringLiteral("ordner 10"),
                         QStringLiteral("Zebra")}));
        dateien.refresh();
        verzeichnisse.refresh();
        QCOMPARE(meldungen.meldungen.size(), 0u);
    }

    // Names that are no UTF-8 (Windows-1252 bytes) are shown with those bytes as "\xE4", so that
    // they can be told apart; the lists hand on their names and paths as text that leads back
    // to the bytes, so that the directory opens and the file chosen is the one shown.
    void namenDieKeinUtf8SindBleibenUnterscheidbar() {
        const QByteArray alt = PfadBytes(Pfad(QStringLiteral("daten"))) + "/Alt\xFC";
        QCOMPARE(::mkdir(alt.constData(), 0755), 0);
        const auto& namen = FremdeNamen;
        for (const QByteArray& name : namen) {
            const int fd = ::open((alt + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const auto aufraeumen = qScopeGuard([&] {
            for (const QByteArray& name : namen)
                ::unlink((alt + '/' + name).constData());
            ::rmdir(alt.constData());
        });

        Verzeichnisliste verzeichnisse(QDir::currentPath());
        verzeichnisse.resize(300, 400);
        verzeichnisse.show();
        QVERIFY(QTest::qWaitForWindowExposed(&verzeichnisse));
        QVERIFY(Doppelklick(&verzeichnisse, QStringLiteral("Alt\\xFC")));
        QCOMPARE(PfadBytes(verzeichnisse.path()), alt);
        QCOMPARE(verzeichnisse.currentItem()->text(), QStringLiteral("Alt\\xFC"));

        Dateiliste dateien(QDir::currentPath(), QStringLiteral("*.rte"));
        dateien.resize(300, 400);
        dateien.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dateien));
        QVERIFY(dateien.setPath(verzeichnisse.path()));
        QStringList gezeigt = Zeilen(&dateien);
        gezeigt.sort();
        QCOMPARE(gezeigt,
                 QStringList({QStringLiteral("St\\xE4dte.rte"), QStringLiteral("St\\xFCdte.rte"),
                              QStringLiteral("Städte.rte"), QStringLiteral("\\uFEFFStädte.rte")}));
        for (const QByteArray& name : namen) {
            const QString anzeige = Anzeigeform(PfadText(name));
            QVERIFY(Klick(&dateien, anzeige));
            QCOMPARE(dateien.currentIndex().data(Qt::ToolTipRole).toString(), anzeige);
            QCOMPARE(PfadBytes(dateien.fileName()), name);
            // The path made of the list's path and the file's name opens the very file.
            struct stat st {};
            QCOMPARE(
                ::stat(
                    PfadBytes(dateien.path() + QLatin1Char('/') + dateien.fileName()).constData(),
                    &st),
                0);
        }
    }

    // Names that draw alike (NFC and NFD, characters without width) are shown as different
    // rows; each row chooses its own file, and a directory so named opens as itself.
    void aehnlicheNamenSindVerschiedeneZeilen() {
        const QByteArray ort = PfadBytes(Pfad(QStringLiteral("aehnlich")));
        QCOMPARE(::mkdir(ort.constData(), 0755), 0);
        const QByteArray nfd = "Mu\xCC\x88nchen";
        QCOMPARE(::mkdir((ort + '/' + nfd).constData(), 0755), 0);
        QCOMPARE(::mkdir((ort + "/M\xC3\xBCnchen").constData(), 0755), 0);
        struct Name {
            QByteArray bytes;
            const char* zeile; // UTF-8 of the row shown
        };
        const Name namen[] = {
            {nfd + ".rte", "Mu\\u0308nchen.rte"},
            {"M\xC3\xBCnchen.rte", "München.rte"},
            {"tour.rte", "tour.rte"},
            {"tour\xC2\xAD.rte", "tour\\u00AD.rte"},
            {"tour\xE2\x80\x8B.rte", "tour\\u200B.rte"},
            {"\xEF\xBB\xBFtour.rte", "\\uFEFFtour.rte"},
        };
        for (const Name& name : namen) {
            const int fd = ::open((ort + '/' + name.bytes).constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, name.bytes.constData(), static_cast<size_t>(name.bytes.size())),
                     static_cast<ssize_t>(name.bytes.size()));
            ::close(fd);
        }

        Dateiliste dateien(QDir::currentPath(), QStringLiteral("*.rte"));
        dateien.resize(300, 400);
        dateien.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dateien));
        QVERIFY(dateien.setPath(PfadText(ort)));
        QStringList erwartet;
        for (const Name& name : namen)
            erwartet << QString::fromUtf8(name.zeile);
        // In the German order, look-alikes stand side by side, in the order of their code units.
        QCOMPARE(Zeilen(&dateien), erwartet);
        for (const Name& name : namen) {
            const QString zeile = QString::fromUtf8(name.zeile);
            QVERIFY2(Klick(&dateien, zeile), qPrintable(zeile));
            QCOMPARE(PfadBytes(dateien.fileName()), name.bytes);
            QCOMPARE(Lies(dateien.path() + QLatin1Char('/') + dateien.fileName()), name.bytes);
        }

        Verzeichnisliste verzeichnisse(PfadText(ort));
        verzeichnisse.resize(300, 400);
        verzeichnisse.show();
        QVERIFY(QTest::qWaitForWindowExposed(&verzeichnisse));
        QVERIFY(Eintrag(&verzeichnisse, QStringLiteral("München")) != nullptr);
        QVERIFY(Doppelklick(&verzeichnisse, QStringLiteral("Mu\\u0308nchen")));
        QCOMPARE(PfadBytes(verzeichnisse.path()), ort + '/' + nfd);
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

    // A screen reader hears each entry of the drive list by the drive's readable name, with its
    // mount point as the description; the entry shows both. A drive without a name is heard
    // by its mount point, bytes that are no UTF-8 as the lists show them.
    void laufwerkslisteNenntLaufwerkeVorlesernMitNamen() {
        const QString gvfs =
            QStringLiteral("/run/user/1000/gvfs/smb-share:port=4450,server=nas,share=routen");
        const QString fremd = PfadText("/media/anna/R\xE4");
        const QList<Laufwerk> laufwerke = {
            {QStringLiteral("/"), QString()},
            {gvfs, QStringLiteral("routen auf nas:4450")},
            {QStringLiteral("/mnt/nas"), QStringLiteral("routen auf nas")},
            {fremd, PfadText("R\xE4")}};
        Laufwerksliste liste([&] { return laufwerke; });
        liste.show();
        QVERIFY(QTest::qWaitForWindowExposed(&liste));
        QAccessibleInterface* kasten = QAccessible::queryAccessibleInterface(&liste);
        QVERIFY(kasten != nullptr);
        QAccessibleInterface* eintraege = kasten->child(0);
        QVERIFY(eintraege != nullptr);
        QCOMPARE(eintraege->role(), QAccessible::List);
        struct Fall {
            QString name;
            QString beschreibung;
            QString gezeigt;
        };
        const QList<Fall> faelle = {{QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")},
                                    {QStringLiteral("routen auf nas:4450"), gvfs,
                                     gvfs + QStringLiteral("  [routen auf nas:4450]")},
                                    {QStringLiteral("routen auf nas"), QStringLiteral("/mnt/nas"),
                                     QStringLiteral("/mnt/nas  [routen auf nas]")},
                                    {QStringLiteral("R\\xE4"), QStringLiteral("/media/anna/R\\xE4"),
                                     QStringLiteral("/media/anna/R\\xE4  [R\\xE4]")}};
        QCOMPARE(eintraege->childCount(), faelle.size());
        for (int i = 0; i < faelle.size(); ++i) {
            QAccessibleInterface* eintrag = eintraege->child(i);
            QVERIFY(eintrag != nullptr);
            QCOMPARE(eintrag->text(QAccessible::Name), faelle[i].name);
            QCOMPARE(eintrag->text(QAccessible::Description), faelle[i].beschreibung);
            QCOMPARE(liste.itemText(i), faelle[i].gezeigt);
            QCOMPARE(liste.itemData(i).toString(), laufwerke[i].wurzel);
        }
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
        QCOMPARE(knoepfe(*frage), QStringList({QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
        QCOMPARE(frage->defaultButton()->text(), QStringLiteral("&Ja"));
        QCOMPARE(frage->escapeButton()->text(), QStringLiteral("&Nein"));
        QCOMPARE(Antwort(*frage), AntwortNein); // closed without a choice
        frage->defaultButton()->click();
        QCOMPARE(Antwort(*frage), AntwortJa);
        qobject_cast<QPushButton*>(frage->escapeButton())->click();
        QCOMPARE(Antwort(*frage), AntwortNein);
    }

    // A box with a long text, as the question about many outputs that exist: it fits the
    // screen, its buttons within reach of the mouse.
    void langeMeldungPasstAufDenBildschirm() {
        QStringList namen;
        for (int i = 0; i < 1000; ++i)
            namen << QStringLiteral("„route-%1.rte“").arg(i, 4, 10, QLatin1Char('0'));
        const auto box = BaueMeldung(QStringLiteral("1000 Ausgabedateien existieren bereits: %1. "
                                                    "Überschreiben?")
                                         .arg(namen.join(QStringLiteral(", "))),
                                     StilJaNein, QStringLiteral("Zieldateien existieren"), nullptr);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect platz = box->screen()->availableGeometry();
        QVERIFY2(platz.contains(box->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 auf %3x%4")
                                .arg(box->frameGeometry().width())
                                .arg(box->frameGeometry().height())
                                .arg(platz.width())
                                .arg(platz.height())));
        for (QAbstractButton* knopf : box->buttons())
            QVERIFY(platz.contains(QRect(knopf->mapToGlobal(QPoint(0, 0)), knopf->size())));
        // All of the text is still there, to be scrolled to.
        const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(text != nullptr);
        QVERIFY(text->text().endsWith(QStringLiteral("„route-0999.rte“. Überschreiben?")));
    }

    void beschriftungLiestGenauZurueck() {
        Beschriftung umbrechend(nullptr, true);
        umbrechend.resize(200, 200);
        const QString lang = QStringLiteral("/ein/sehr/langer/pfad/ohne/leerzeichen/") +
                             QString(80, QLatin1Char('x')) + QStringLiteral("/datei.rte");
        umbrechend.setCaption(lang);
        QCOMPARE(umbrechend.caption(), lang);
        // Shown broken into lines at any character, each within the label.
        QVERIFY(umbrechend.text().count(QLatin1Char('\n')) >= 1);
        for (const QString& zeile : umbrechend.text().split(QLatin1Char('\n')))
            QVERIFY(umbrechend.fontMetrics().horizontalAdvance(zeile) <=
                    umbrechend.contentsRect().width());
        umbrechend.setCaption(QString());
        QCOMPARE(umbrechend.caption(), QString());
    }
};

QTEST_MAIN(ListenTest)
#include "ListenTest.moc"
