// Tests that the focus can be seen on every control that takes it: the lists, the drive
// lists and the push buttons of the window and of the message boxes, each drawn as it is
// shown, against the window's colour.
#include "Doubles.h"
#include "Hauptmaske.h"
#include "QtHilfen.h"
#include "QtMeldungen.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

class KeinEnde final : public Programmende {
public:
    void End() override {}
};

// Relative luminance of a colour as the contrast of text and controls is measured.
double Leuchtdichte(const QColor& farbe) {
    const auto kanal = [](int wert) {
        const double c = wert / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * kanal(farbe.red()) + 0.7152 * kanal(farbe.green()) +
           0.0722 * kanal(farbe.blue());
}

double Kontrast(const QColor& a, const QColor& b) {
    const double la = Leuchtdichte(a);
    const double lb = Leuchtdichte(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lowest contrast against `grund` among the pixels of the control's outer two pixels,
// all around it, as the control draws itself.
double RandKontrast(QWidget* steuerelement, const QColor& grund) {
    const QImage bild = steuerelement->grab().toImage();
    double geringster = 21.0;
    for (int y = 0; y < bild.height(); ++y) {
        for (int x = 0; x < bild.width(); ++x) {
            const bool amRand = x < 2 || y < 2 || x >= bild.width() - 2 || y >= bild.height() - 2;
            if (amRand)
                geringster = std::min(geringster, Kontrast(bild.pixelColor(x, y), grund));
        }
    }
    return geringster;
}

} // namespace

class FokusTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { BereiteAnwendungVor(); }

private slots:
    // With the focus, each control is framed in a colour of at least 3:1 against the window
    // (what a focus indicator needs to be seen), two pixels wide all around it; without the
    // focus, the same edge is not: the frame is the focus, not the control's border.
    void fokusrahmenMitKontrast() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir::setCurrent(tmp.path()));
        QVERIFY(LegeAn(tmp.filePath(QStringLiteral("x.rte"))));
        AufzeichnendeMeldungen meldungen;
        KeinEnde ende;
        PosixDateisystem dateien;
        Hauptmaske f(Laufzeitdienste{meldungen, ende, dateien});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const std::unique_ptr<QMessageBox> box =
            BaueMeldung(QStringLiteral("Ausgabedatei existiert bereits. Überschreiben?"),
                        StilJaNein, QStringLiteral("Zieldatei existiert"), &f);
        box->setWindowModality(Qt::NonModal);
        QPushButton* ja = qobject_cast<QPushButton*>(box->buttons().front());
        QVERIFY(ja != nullptr);

        struct Fall {
            const char* name;
            QWidget* steuerelement;
        };
        const std::vector<Fall> faelle = {
            {"Dir1", f.Dir1},         {"File1", f.File1},       {"Drive1", f.Drive1},
            {"Command1", f.Command1}, {"Command2", f.Command2}, {"Ja", ja},
        };
        for (const Fall& fall : faelle) {
            QWidget* fenster = fall.steuerelement->window();
            fenster->show();
            QApplication::setActiveWindow(fenster);
            QVERIFY(QTest::qWaitForWindowActive(fenster));
            const QColor grund = fenster->palette().color(QPalette::Active, QPalette::Window);
            fall.steuerelement->setFocus(Qt::TabFocusReason);
            QVERIFY2(fall.steuerelement->hasFocus(), fall.name);
            const double mit = RandKontrast(fall.steuerelement, grund);
            QVERIFY2(mit >= 3.0,
                     qPrintable(QStringLiteral("%1 mit Fokus: Rand %2:1 gegen das Fenster")
                                    .arg(QString::fromLatin1(fall.name))
                                    .arg(mit, 0, 'f', 2)));
            // The focus elsewhere in the same window.
            QWidget* anderes = fall.steuerelement == f.Dir1 ? static_cast<QWidget*>(f.File1)
                               : fenster == &f              ? static_cast<QWidget*>(f.Dir1)
                                                            : box->buttons().back();
            anderes->setFocus(Qt::TabFocusReason);
            QVERIFY2(!fall.steuerelement->hasFocus(), fall.name);
            QVERIFY2(RandKontrast(fall.steuerelement, grund) < 3.0, fall.name);
        }
    }
};

QTEST_MAIN(FokusTest)
#include "FokusTest.moc"
