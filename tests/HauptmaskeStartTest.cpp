// The main window as it starts and ends, and its focus: controls and places, a deleted working
// directory, the Tab order, the visible and announced focus, Enter on buttons and lists, long
// paths in the labels, what a screen reader is told, and "Ende" and closing the window.
#include "Pfadtext.h"
#include "QtHilfen.h"
#include "QtMeldungen.h"

#include <QAccessible>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <cstdlib>
#include <vector>

namespace {

// How far two colours lie apart: the sum of the differences of red, green and blue.
int Abstand(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

} // namespace

class HauptmaskeStartTest : public Hauptmaskenumgebung {
    Q_OBJECT

private slots:
    void zustandBeimStart() {
        QCOMPARE(f_->windowTitle(), QStringLiteral("Konvertierung Routen Kelro5 --> Kelro6"));
        QCOMPARE(f_->size(), QSize(503, 574));
        // Where it fits, nothing scrolls.
        const auto* rolle = Kind<QScrollArea>("Rollflaeche");
        QVERIFY(rolle != nullptr);
        QVERIFY(!rolle->verticalScrollBar()->isVisible());
        QVERIFY(!rolle->horizontalScrollBar()->isVisible());
        QVERIFY(f_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!f_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!f_->windowIcon().isNull());
        QCOMPARE(f_->windowIcon().availableSizes(),
                 QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
        // 16 colours on a screen of few colours, 256 elsewhere.
        const auto farben = [](int tiefe, int groesse) {
            const QImage bild = Programmsymbol(tiefe)
                                    .pixmap(groesse, groesse)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
            QSet<QRgb> verschieden;
            for (int y = 0; y < bild.height(); ++y)
                for (int x = 0; x < bild.width(); ++x)
                    verschieden.insert(bild.pixel(x, y));
            return verschieden.size();
        };
        QVERIFY(farben(4, 32) <= 16);
        QVERIFY(farben(24, 32) > 16);
        QVERIFY(farben(8, 16) <= 16);

        struct Soll {
            const char* name;
            const char* klasse;
            QRect ort;
            bool aktiv;
        };
        const Soll tabelle[] = {
            {"Label1", "QLabel", {16, 8, 233, 17}, true},
            {"Dir1", "Verzeichnisliste", {16, 32, 273, 141}, true},
            {"File1", "Dateiliste", {296, 32, 185, 136}, true},
            {"Drive1", "Laufwerksliste", {16, 184, 273, 21}, true},
            {"lbeingabedatei", "Beschriftung", {16, 216, 465, 17}, true},
            {"Line1", "QFrame", {16, 247, 448, 3}, true},
            {"Label2", "QLabel", {16, 256, 265, 17}, true},
            {"Dir2", "Verzeichnisliste", {16, 280, 281, 141}, false},
            {"File2", "Dateiliste", {304, 280, 185, 136}, false},
            {"Drive2", "Laufwerksliste", {16, 432, 281, 21}, false},
            {"lbausgabepfad", "Beschriftung", {16, 464, 465, 33}, true},
            {"Command2", "QPushButton", {24, 512, 105, 33}, true},
            {"Command1", "QPushButton", {384, 520, 105, 33}, true},
            {"Label3", "QLabel", {8, 552, 161, 17}, true},
        };
        for (const Soll& soll : tabelle) {
            const QWidget* w = Kind<QWidget>(soll.name);
            QVERIFY2(w != nullptr, soll.name);
            QCOMPARE(w->metaObject()->className(), soll.klasse);
            QCOMPARE(w->geometry(), soll.ort);
            QCOMPARE(w->isEnabled(), soll.aktiv);
        }
        QCOMPARE(f_->Label1->text(), QStringLiteral("Eingabedatei auswählen"));
        QCOMPARE(f_->Label2->text(), QStringLiteral("Ausgabepfad wählen"));
        QCOMPARE(f_->Command2->text(), QStringLiteral("Konvertiere"));
        QCOMPARE(f_->Command1->text(), QStringLiteral("Ende"));
        QVERIFY(!f_->Label3->text().isEmpty());
        QCOMPARE(f_->lbeingabedatei->caption(), QString());
        QCOMPARE(f_->lbausgabepfad->caption(), QString());
        QCOMPARE(f_->File1->pattern(), QStringLiteral("*.rte"));
        QCOMPARE(f_->File2->pattern(), QStringLiteral("*"));
        for (QPushButton* knopf : {f_->Command1, f_->Command2})
            QVERIFY(!knopf->autoDefault() && !knopf->isDefault());

        // The lists start in the working directory, the drive lists on its volume.
        QCOMPARE(f_->Dir1->path(), Routen());
        QCOMPARE(f_->Dir2->path(), Routen());
        QCOMPARE(Zeilen(f_->File1),
                 QStringList({QStringLiteral("x.rte"), QStringLiteral("y.RTE")}));
        QCOMPARE(Zeilen(f_->File2),
                 QStringList({QStringLiteral("notiz.txt"), QStringLiteral("x.rte"),
                              QStringLiteral("y.RTE")}));
        QCOMPARE(f_->Drive1->drive(), A());
        QCOMPARE(f_->Drive2->drive(), A());
    }

    // Started in a working directory that was deleted: the lists start in the nearest
    // directory above it, and one message, once the window is there, says so.
    void startInEinemGeloeschtenVerzeichnis() {
        f_.reset();
        const QString weg = Routen() + QStringLiteral("/weg");
        QVERIFY(QDir().mkpath(weg));
        QVERIFY(QDir::setCurrent(weg));
        const QByteArray pwd = qgetenv("PWD");
        qputenv("PWD", QFile::encodeName(weg));
        QVERIFY(QDir().rmdir(weg));
        f_ = std::make_unique<Hauptmaske>(Laufzeitdienste{meldungen_, ende_, dateien_, laufwerke_});
        qputenv("PWD", pwd);
        QVERIFY(meldungen_.meldungen.empty());
        f_->show();
        QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
        QTRY_COMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt,
                 QStringLiteral("Das Arbeitsverzeichnis „%1“ kann nicht geöffnet werden:\n"
                                "Datei oder Verzeichnis nicht gefunden\n\n"
                                "Die Listen zeigen stattdessen „%2“.")
                     .arg(weg, Routen()));
        QCOMPARE(meldungen_.meldungen[0].titel, QStringLiteral("Achtung Fehler"));
        for (Verzeichnisliste* liste : {f_->Dir1, f_->Dir2})
            QCOMPARE(liste->path(), Routen());
        for (Dateiliste* liste : {f_->File1, f_->File2})
            QCOMPARE(liste->path(), Routen());
        QCOMPARE(Zeilen(f_->File1),
                 QStringList({QStringLiteral("x.rte"), QStringLiteral("y.RTE")}));
        QCOMPARE(f_->Drive1->drive(), A());
        // Shown once only.
        f_->hide();
        f_->show();
        QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
        QCoreApplication::processEvents();
        QCOMPARE(meldungen_.meldungen.size(), 1u);
    }

    void tabulatorFolgtDerTabReihenfolge() {
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        QCOMPARE(QApplication::focusWidget(), f_->Dir1);
        const auto reihum = [](int anzahl) {
            QStringList namen;
            for (int i = 0; i < anzahl; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                namen << QApplication::focusWidget()->objectName();
            }
            return namen;
        };
        QCOMPARE(reihum(6), QStringList({QStringLiteral("File1"), QStringLiteral("Command1"),
                                         QStringLiteral("Command2"), QStringLiteral("Drive1"),
                                         QStringLiteral("Dir1"), QStringLiteral("File1")}));
        // With the output side enabled, Dir2 and Drive2 join; File2 never takes focus.
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        f_->Dir1->setFocus();
        QCOMPARE(reihum(7), QStringList({QStringLiteral("File1"), QStringLiteral("Command1"),
                                         QStringLiteral("Command2"), QStringLiteral("Drive1"),
                                         QStringLiteral("Dir2"), QStringLiteral("Drive2"),
                                         QStringLiteral("Dir1")}));
    }

    // Driven by the keyboard, the control with the focus can be told from the others: a frame
    // in the highlight colour, and lists without the focus show their selection in grey. A
    // screen reader, told of the focus, reads the name of the focused control's accessible
    // interface.
    void fokusIstSichtbarUndWirdAngesagt() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        // A drop-down list's name is the text it shows; what it is about is its description.
        const auto angesagt = [] {
            QAccessibleInterface* fokus =
                QAccessible::queryAccessibleInterface(QApplication::focusWidget());
            if (fokus == nullptr || !fokus->state().focused)
                return QString();
            return fokus->role() == QAccessible::ComboBox ? fokus->text(QAccessible::Description)
                                                          : fokus->text(QAccessible::Name);
        };

        const QColor hervorhebung = f_->palette().color(QPalette::Active, QPalette::Highlight);
        // The frame's colour at the middle of the left edge, and the colour of the selected
        // row (the current one) near the list's right edge.
        const auto rahmen = [](QWidget* w) {
            return w->grab().toImage().pixelColor(0, w->height() / 2);
        };
        const auto auswahl = [](QAbstractItemView* liste) {
            const QRect zeile = liste->visualRect(liste->currentIndex());
            const QPoint punkt = liste->viewport()->mapTo(
                liste, QPoint(liste->viewport()->width() - 6, zeile.center().y()));
            return liste->grab().toImage().pixelColor(punkt);
        };
        struct Fall {
            QWidget* steuerelement;
            QAbstractItemView* liste; // null for a drive list
            const char* name;
        };
        const std::vector<Fall> faelle = {
            {f_->Dir1, f_->Dir1, "Verzeichnis der Eingabedatei"},
            {f_->File1, f_->File1, "Routendateien"},
            {f_->Drive1, nullptr, "Laufwerk der Eingabedatei"},
            {f_->Dir2, f_->Dir2, "Ausgabeverzeichnis"},
            {f_->Drive2, nullptr, "Laufwerk des Ausgabeverzeichnisses"},
        };
        for (const Fall& fall : faelle) {
            const QString name = fall.steuerelement->objectName();
            fall.steuerelement->setFocus(Qt::TabFocusReason);
            QVERIFY2(fall.steuerelement->hasFocus(), qPrintable(name));
            QCOMPARE(angesagt(), QString::fromUtf8(fall.name));
            QCOMPARE(rahmen(fall.steuerelement), hervorhebung);
            const QColor mitFokus = fall.liste != nullptr ? auswahl(fall.liste) : QColor();
            f_->Command2->setFocus(Qt::TabFocusReason);
            QVERIFY2(rahmen(fall.steuerelement) != hervorhebung, qPrintable(name));
            if (fall.liste != nullptr) {
                // The style shades the highlight a little; without the focus it is plainly grey.
                QVERIFY2(Abstand(mitFokus, hervorhebung) < 12, qPrintable(name));
                QVERIFY2(Abstand(auswahl(fall.liste), hervorhebung) > 100, qPrintable(name));
            }
        }
        QCOMPARE(angesagt(), QStringLiteral("Konvertiere"));
    }

    // Enter and the keypad's Enter press the focused button as Space does; neither button
    // becomes a default button, so Enter elsewhere presses none.
    void enterDruecktDenKnopfMitDemFokus() {
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        struct Fall {
            Qt::Key taste;
            Qt::KeyboardModifiers umschalter;
        };
        for (const Fall& fall :
             {Fall{Qt::Key_Return, Qt::NoModifier}, Fall{Qt::Key_Enter, Qt::KeypadModifier},
              Fall{Qt::Key_Space, Qt::NoModifier}}) {
            // "Konvertiere" without a file chosen: both paths empty, so the same.
            meldungen_.meldungen.clear();
            f_->Command2->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), fall.taste, fall.umschalter);
            QCOMPARE(meldungen_.meldungen.size(), 1u);
            QCOMPARE(meldungen_.meldungen[0].prompt,
                     QStringLiteral("Quell- und Zieldatei identisch!"));

            ende_.aufrufe = 0;
            f_->Command1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), fall.taste, fall.umschalter);
            QCOMPARE(ende_.aufrufe, 1);
        }
        for (QPushButton* knopf : {f_->Command1, f_->Command2})
            QVERIFY(!knopf->autoDefault() && !knopf->isDefault());
        // Enter on a drive list presses no button.
        meldungen_.meldungen.clear();
        ende_.aufrufe = 0;
        f_->Drive1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(meldungen_.meldungen.empty());
        QCOMPARE(ende_.aufrufe, 0);
        QCOMPARE(f_->lbeingabedatei->caption(), QString());
    }

    // Tab into File1 puts the focus frame on its first file without selecting it: Enter
    // chooses that file all the same, and Home selects it. Enter in a directory list opens
    // the entry with the focus frame.
    void enterWaehltDenEintragMitDemFokusrahmen() {
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        const QString x = Routen() + QStringLiteral("/x.rte");
        for (const Qt::Key taste : {Qt::Key_Return, Qt::Key_Enter}) {
            f_->File1->setPath(Routen()); // shown anew: no selection, no focus frame
            f_->Dir1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(f_->Dir1, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), f_->File1);
            QCOMPARE(f_->File1->currentIndex().row(), 0);
            QCOMPARE(f_->File1->fileName(), QString());
            f_->lbeingabedatei->setCaption(QString());
            QTest::keyClick(f_->File1, taste,
                            taste == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCOMPARE(f_->lbeingabedatei->caption(), x);
            QCOMPARE(f_->lbausgabepfad->caption(), x);
            QCOMPARE(f_->File1->fileName(), QStringLiteral("x.rte"));
        }
        f_->File1->setPath(Routen());
        f_->File1->setFocus(Qt::TabFocusReason);
        QCOMPARE(f_->File1->fileName(), QString());
        QTest::keyClick(f_->File1, Qt::Key_Home);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("x.rte"));
        QTest::keyClick(f_->File1, Qt::Key_End);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("y.RTE"));

        // The directory lists: the focus frame on "unter", moved there without selecting.
        for (Verzeichnisliste* liste : {f_->Dir1, f_->Dir2}) {
            liste->setFocus(Qt::TabFocusReason);
            const QModelIndex unter = Zeile(liste, QStringLiteral("unter"));
            liste->selectionModel()->setCurrentIndex(unter, QItemSelectionModel::Clear);
            QVERIFY(!liste->selectionModel()->isSelected(unter));
            QTest::keyClick(liste, Qt::Key_Return);
            QCOMPARE(liste->path(), Routen() + QStringLiteral("/unter"));
        }
    }

    // Paths of 300 characters, and a file name of 120: each label shows what fits its lines,
    // shortened in the middle, so that the path's start stays and the name where it fits; the
    // full path is the tooltip and the description, and the caption stays as written.
    void langePfadeBleibenLesbar() {
        const QString tief = QStringLiteral("/home/benutzer") +
                             QStringLiteral("/Verzeichnis-mit-langem-Namen").repeated(10) +
                             QStringLiteral("/Archiv/tour.rte");
        const QString langerName =
            QStringLiteral("/home/benutzer/Archiv/") +
            QStringLiteral("Routendatei_mit_einem_sehr_langen_Namen_").repeated(3).left(116) +
            QStringLiteral(".rte");
        const QString fremd = QStringLiteral("/home/benutzer/") + QChar(0xDCE4) +
                              QStringLiteral("rger/tour.rte"); // the byte 0xE4, no UTF-8
        QVERIFY(tief.size() >= 300);
        QCOMPARE(langerName.section(QLatin1Char('/'), -1).size(), 120);
        struct Fall {
            QString pfad;
            QString sichtbar; // what the shown text must contain, its lines joined
            bool einzeilig;   // true where the name does not fit one line (the input label)
        };
        const std::vector<Fall> faelle = {
            {QStringLiteral("/kurz/tour.rte"), QStringLiteral("/kurz/tour.rte"), false},
            {tief, QStringLiteral("/Archiv/tour.rte"), false},
            {langerName, langerName.section(QLatin1Char('/'), -1), true},
            {fremd, QStringLiteral("/home/benutzer/\\xE4rger/tour.rte"), false},
        };
        for (Beschriftung* beschriftung : {f_->lbeingabedatei, f_->lbausgabepfad}) {
            const QFontMetrics metrik(beschriftung->font());
            const QRect platz = beschriftung->contentsRect();
            const int zeilen = platz.height() / metrik.lineSpacing();
            for (const Fall& fall : faelle) {
                const QString was = beschriftung->objectName() + QLatin1Char(' ') + fall.pfad;
                beschriftung->setCaption(fall.pfad);
                QCOMPARE(beschriftung->caption(), fall.pfad);
                const QStringList gezeigt = beschriftung->text().split(QLatin1Char('\n'));
                QVERIFY2(gezeigt.size() <= zeilen, qPrintable(was));
                for (const QString& zeile : gezeigt)
                    QVERIFY2(metrik.horizontalAdvance(zeile) <= platz.width(), qPrintable(was));
                const QString text = gezeigt.join(QString());
                if (fall.einzeilig && zeilen == 1) {
                    // The name alone is too wide: its start and its ending stay.
                    QVERIFY2(text.startsWith(QStringLiteral("…/Routendatei_")), qPrintable(text));
                    QVERIFY2(text.endsWith(QStringLiteral("_Namen_.rte")) ||
                                 text.endsWith(QStringLiteral(".rte")),
                             qPrintable(text));
                } else {
                    QVERIFY2(text.startsWith(fall.pfad.section(QLatin1Char('/'), 0, 1)),
                             qPrintable(text));
                    QVERIFY2(text.contains(fall.sichtbar),
                             qPrintable(was + QStringLiteral(": ") + text));
                }
                QVERIFY2(text.startsWith(QStringLiteral("/")) ||
                             text.startsWith(QStringLiteral("…")),
                         qPrintable(text));
                const QString voll = Anzeigeform(fall.pfad);
                QCOMPARE(beschriftung->toolTip(), voll);
                QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(beschriftung);
                QCOMPARE(zugang->text(QAccessible::Description), voll);
            }
        }
        // The 300 characters do not fit: the middle directories are left out.
        f_->lbeingabedatei->setCaption(tief);
        QVERIFY(f_->lbeingabedatei->text().contains(QStringLiteral("/…/")));
        // The conversion reads the caption, not what is shown.
        QCOMPARE(f_->lbeingabedatei->caption(), tief);
    }

    // What a screen reader is told through Qt's bridge: the window is a frame with its title,
    // and each drive list is labelled by its name and the drive it shows (the bridge reads a
    // combo box's name from its text).
    void vorleserNenntFensterUndLaufwerkslisten() {
        QAccessibleInterface* fenster = QAccessible::queryAccessibleInterface(f_.get());
        QCOMPARE(fenster->role(), QAccessible::Window);
        QCOMPARE(fenster->text(QAccessible::Name),
                 QStringLiteral("Konvertierung Routen Kelro5 --> Kelro6"));
        struct Fall {
            QComboBox* liste;
            const char* name;
        };
        for (const Fall& fall : {Fall{f_->Drive1, "Laufwerk der Eingabedatei"},
                                 Fall{f_->Drive2, "Laufwerk des Ausgabeverzeichnisses"}}) {
            QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(fall.liste);
            QCOMPARE(zugang->role(), QAccessible::ComboBox);
            const auto beschriftungen = zugang->relations(QAccessible::Label);
            QCOMPARE(beschriftungen.size(), 1);
            // It says the drive shown too, which the bridge does not read from the list: by
            // its readable name, as its entry in the list is heard.
            QCOMPARE(beschriftungen.front().first->text(QAccessible::Name),
                     QString::fromUtf8(fall.name) + QStringLiteral(": LAUFWERK_A"));
            // The label is not seen in the window: the places of the controls stay.
            QVERIFY(!beschriftungen.front().first->object()->property("visible").toBool());
            QCOMPARE(zugang->text(QAccessible::Description), QString::fromUtf8(fall.name));
        }
    }

    void endeBeendetDasProgramm() {
        QTest::mouseClick(f_->Command1, Qt::LeftButton);
        QCOMPARE(ende_.aufrufe, 1);
        QVERIFY(meldungen_.meldungen.empty());
    }

    void schliessenBeendetDasProgramm() {
        QTimer::singleShot(0, this, [this] { f_->close(); });
        const auto waechter = Waechter();
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(meldungen_.meldungen.empty());
        QCOMPARE(ende_.aufrufe, 0);
    }
};

QTEST_MAIN(HauptmaskeStartTest)
#include "HauptmaskeStartTest.moc"
