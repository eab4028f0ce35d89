// Several route files chosen together, in File1 with Ctrl, Shift and Ctrl+A, or dropped
// together from a file manager: the labels and what a screen reader hears, the conversion of
// all, and the plain click, arrow key, double-click and Enter that still choose one file.
#include "QtHilfen.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

#include <functional>
#include <vector>

class HauptmaskeMehrereTest : public Hauptmaskenumgebung {
    Q_OBJECT

private:
    QString Ansage() const { return Kind<QWidget>("Ansage")->accessibleName(); }

    // A third route file beside x.rte and y.RTE, listed.
    bool DritteRoute() {
        if (!LegeAn(Routen() + QStringLiteral("/z.rte"), "1|2|3|4|5|6|7|8|9|10|11|a|b|\r\n"))
            return false;
        f_->File1->refresh();
        return Zeilen(f_->File1) == QStringList({QStringLiteral("x.rte"), QStringLiteral("y.RTE"),
                                                 QStringLiteral("z.rte")});
    }

    // A click with Ctrl on the file `name`, as the window system delivers it; `doppelt`: a
    // double-click.
    void MitStrg(const QString& name, bool doppelt) {
        const QPoint mitte = f_->File1->visualRect(Zeile(f_->File1, name)).center();
        QTest::mouseClick(f_->File1->viewport(), Qt::LeftButton, Qt::ControlModifier, mitte);
        if (!doppelt)
            return;
        QTest::mouseDClick(f_->File1->viewport(), Qt::LeftButton, Qt::ControlModifier, mitte);
        QTest::mouseRelease(f_->File1->viewport(), Qt::LeftButton, Qt::ControlModifier, mitte);
    }

    void Taste(int taste, Qt::KeyboardModifiers mit = Qt::NoModifier) {
        QTest::keyClick(f_->File1, static_cast<Qt::Key>(taste), mit);
    }

    // Drag in, move and drop on File1, as the window system delivers it; true if taken.
    bool Ablegen(const QStringList& pfade) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& pfad : pfade)
            urls << QUrl::fromLocalFile(pfad);
        mime.setUrls(urls);
        const QPoint ort = f_->File1->geometry().center();
        QDragEnterEvent hinein(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &hinein);
        QDragMoveEvent bewegt(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &bewegt);
        if (!hinein.isAccepted() || !bewegt.isAccepted())
            return false;
        QDropEvent ab(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &ab);
        // What the drop chose follows once the drop is over.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return ab.isAccepted();
    }

private slots:
    // Ctrl+click and Shift+click select several files, Enter on one of them chooses all: the
    // input label names them, the output label the output directory, which follows Dir2, and a
    // screen reader hears both. "Konvertiere" converts each into it under its own name.
    void strgUndUmschaltWaehlenMehrere() {
        QVERIFY(DritteRoute());
        QVERIFY(Klick(f_->File1, QStringLiteral("x.rte")));
        QTest::mouseClick(
            f_->File1->viewport(), Qt::LeftButton, Qt::ControlModifier,
            f_->File1->visualRect(Zeile(f_->File1, QStringLiteral("z.rte"))).center());
        QCOMPARE(f_->File1->fileNames(),
                 QStringList({QStringLiteral("x.rte"), QStringLiteral("z.rte")}));
        Taste(Qt::Key_Return);
        QCOMPARE(f_->lbeingabedatei->caption(), QStringLiteral("2 Dateien: x.rte, z.rte"));
        QCOMPARE(f_->lbausgabepfad->caption(), QStringLiteral("Ausgabeverzeichnis: ") + Routen());
        QVERIFY(f_->Dir2->isEnabled());
        QTRY_COMPARE(Ansage(), QStringLiteral("Eingabedatei: 2 Dateien: x.rte, z.rte. Ausgabepfad: "
                                              "Ausgabeverzeichnis: %1.")
                                   .arg(Routen()));

        // Shift+click from x.rte: the three of them.
        QVERIFY(Klick(f_->File1, QStringLiteral("x.rte")));
        QTest::mouseClick(
            f_->File1->viewport(), Qt::LeftButton, Qt::ShiftModifier,
            f_->File1->visualRect(Zeile(f_->File1, QStringLiteral("z.rte"))).center());
        Taste(Qt::Key_Return);
        QCOMPARE(f_->lbeingabedatei->caption(), QStringLiteral("3 Dateien: x.rte, y.RTE, z.rte"));

        // A double-click with Ctrl, on a file selected before or not: those and that one.
        for (const QString& name : {QStringLiteral("x.rte"), QStringLiteral("z.rte")}) {
            QVERIFY(Klick(f_->File1, QStringLiteral("y.RTE")));
            MitStrg(QStringLiteral("x.rte"), false);
            MitStrg(name, true);
            QCOMPARE(f_->lbeingabedatei->caption(), name == QStringLiteral("x.rte")
                                                        ? QStringLiteral("2 Dateien: x.rte, y.RTE")
                                                        : QStringLiteral("3 Dateien: x.rte, y.RTE, "
                                                                         "z.rte"));
        }

        QCoreApplication::processEvents(); // the notices of the steps so far are told
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        QCOMPARE(f_->lbausgabepfad->caption(),
                 QStringLiteral("Ausgabeverzeichnis: ") + Routen() + QStringLiteral("/unter"));
        QTRY_COMPARE(Ansage(),
                     QStringLiteral("Ausgabepfad: Ausgabeverzeichnis: %1/unter.").arg(Routen()));
        QCOMPARE(f_->lbeingabedatei->caption(), QStringLiteral("3 Dateien: x.rte, y.RTE, z.rte"));

        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt,
                 QStringLiteral("Konvertierung beendet. 3 Dateien wurden konvertiert."));
        QCOMPARE(meldungen_.meldungen[0].titel, QStringLiteral("Ende Konvertierung"));
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/x.rte")),
                 Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/y.RTE")),
                 Testdatei(QStringLiteral("kelro5-utf8.kelro6")));
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/z.rte")),
                 QByteArray("[|][0][10]|||a|b[0]||\r\n"));
        QCOMPARE(Zeilen(f_->File2), QStringList({QStringLiteral("x.rte"), QStringLiteral("y.RTE"),
                                                 QStringLiteral("z.rte")}));
    }

    // From all files selected (Ctrl+A): a plain click, arrow key, double-click or Enter on a
    // file the frame moved to with Ctrl selects one and chooses one, as before; Ctrl+A and
    // Enter choose all. A single file chosen after several gives the labels their paths again.
    void einfacheBedienungWaehltEine() {
        QVERIFY(DritteRoute());
        struct Fall {
            const char* name;
            std::function<void()> tun;
            QString gewaehlt; // File1's selection afterwards
            QString eingabe;  // the input label afterwards
        };
        const QString vorher = QStringLiteral("3 Dateien: x.rte, y.RTE, z.rte");
        const std::vector<Fall> faelle = {
            {"Klick", [this] { Klick(f_->File1, QStringLiteral("y.RTE")); },
             QStringLiteral("y.RTE"), vorher},
            {"Pfeil", [this] { Taste(Qt::Key_Down); }, QStringLiteral("z.rte"), vorher},
            {"Doppelklick", [this] { Doppelklick(f_->File1, QStringLiteral("y.RTE")); },
             QStringLiteral("y.RTE"), Routen() + QStringLiteral("/y.RTE")},
            {"Enter nach Strg+Pfeil aus der Auswahl",
             [this] {
                 f_->File1->clearSelection();
                 f_->File1->waehle(QStringLiteral("x.rte"));
                 Taste(Qt::Key_Down, Qt::ControlModifier);
                 Taste(Qt::Key_Return);
             },
             QStringLiteral("y.RTE"), Routen() + QStringLiteral("/y.RTE")},
        };
        for (const Fall& fall : faelle) {
            f_->File1->setFocus();
            f_->File1->waehle(QStringLiteral("y.RTE"));
            Taste(Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(f_->File1->fileNames().size(), 3);
            Taste(Qt::Key_Return);
            QCOMPARE(f_->lbeingabedatei->caption(), vorher);
            fall.tun();
            QVERIFY2(f_->File1->fileNames() == QStringList({fall.gewaehlt}), fall.name);
            QVERIFY2(f_->lbeingabedatei->caption() == fall.eingabe, fall.name);
        }
        // One file chosen: "Konvertiere" converts that one as always.
        QCoreApplication::processEvents(); // the notices of the steps so far are told
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/unter/y.RTE"));
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Konvertierung beendet"));
        QCOMPARE(QDir(Routen() + QStringLiteral("/unter")).entryList(QDir::Files),
                 QStringList({QStringLiteral("y.RTE")}));
    }

    // One progress dialog for the run names the file in hand; "Abbrechen" ends the run after
    // it: its old output stays, the next file is not begun, and the cancel is spoken with how
    // many were converted, without a box.
    void abbrechenEndetDenLauf() {
        QByteArray gross;
        while (gross.size() < 4 * 1024 * 1024)
            gross += "1|2|3|4|5|6|7|8|9|10|11|Feld zwölf|Feld dreizehn|14\r\n";
        QVERIFY(LegeAn(Routen() + QStringLiteral("/a.rte"), gross));
        QVERIFY(LegeAn(Routen() + QStringLiteral("/unter/a.rte"), "alt"));
        Hauptmaske f({meldungen_, ende_, dateien_, laufwerke_, std::chrono::milliseconds(0)});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(Klick(f.File1, QStringLiteral("a.rte")));
        QTest::mouseClick(f.File1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          f.File1->visualRect(Zeile(f.File1, QStringLiteral("x.rte"))).center());
        QTest::keyClick(f.File1, Qt::Key_Return);
        QCOMPARE(f.lbeingabedatei->caption(), QStringLiteral("2 Dateien: a.rte, x.rte"));
        QVERIFY(Doppelklick(f.Dir2, QStringLiteral("unter")));
        meldungen_.antworten = {AntwortJa};
        QString beschriftung;
        // The run reads nothing until the dialog was answered, however fast the disk.
        dateien_.Schliesse();
        Sobald(
            this,
            [&] {
                auto* dialog = f.findChild<QProgressDialog*>(QStringLiteral("Fortschritt"));
                return dialog != nullptr && dialog->isVisible();
            },
            [&] {
                auto* dialog = f.findChild<QProgressDialog*>(QStringLiteral("Fortschritt"));
                beschriftung = dialog->labelText();
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                dateien_.Oeffne();
            });
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(beschriftung, QStringLiteral("Konvertiere Datei 1 von 2: „a.rte“ …"));
        QCOMPARE(meldungen_.meldungen.size(), 1u); // the question only
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/a.rte")), QByteArray("alt"));
        QCOMPARE(QDir(Routen() + QStringLiteral("/unter")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("a.rte")}));
        // Told once the window is active again, as a window manager makes it.
        f.activateWindow();
        QTRY_COMPARE(f.findChild<QWidget*>(QStringLiteral("Ansage"))->accessibleName(),
                     QStringLiteral("Konvertierung abgebrochen. 0 von 2 Dateien wurden "
                                    "konvertiert. Die Ausgabedatei „a.rte“ ist unverändert."));
        QVERIFY(f.findChild<QProgressDialog*>() == nullptr);
    }

    // Route files of one directory dropped together are chosen together: the lists move to
    // their directory and File1 selects them. Files of two directories are not taken.
    void mehrereAblegen() {
        QVERIFY(LegeAn(Pfad(QStringLiteral("B/c.rte")), "1|2|3|4|5|6|7|8|9|10|11|a|b|\r\n"));
        const QString b = Pfad(QStringLiteral("B"));
        QVERIFY(!Ablegen({b + QStringLiteral("/b.rte"), Routen() + QStringLiteral("/x.rte")}));
        QVERIFY(!Ablegen({b + QStringLiteral("/b.rte"), Routen() + QStringLiteral("/notiz.txt")}));
        QCOMPARE(f_->lbeingabedatei->caption(), QString());

        QVERIFY(Ablegen({b + QStringLiteral("/c.rte"), b + QStringLiteral("/b.rte")}));
        QCOMPARE(f_->Dir1->path(), b);
        QCOMPARE(f_->File1->fileNames(),
                 QStringList({QStringLiteral("b.rte"), QStringLiteral("c.rte")}));
        QCOMPARE(f_->lbeingabedatei->caption(), QStringLiteral("2 Dateien: b.rte, c.rte"));
        QCOMPARE(f_->lbausgabepfad->caption(), QStringLiteral("Ausgabeverzeichnis: ") + b);
        QVERIFY(f_->Dir2->isEnabled());

        // Converting there would make each file its own output.
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Quell- und Zieldatei identisch!"));
    }
};

QTEST_MAIN(HauptmaskeMehrereTest)
#include "HauptmaskeMehrereTest.moc"
