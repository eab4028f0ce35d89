// The main window on a screen too small for it at the desktop's scale: it opens within the
// screen's room, and the controls scroll into view as the focus reaches them.
#include "QtHilfen.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

class HauptmaskeSkalaTest : public Hauptmaskenumgebung {
    Q_OBJECT
public:
    // At 200 % a screen of 1280 × 1024 pixels has room for 640 × 512 logical ones: wide enough
    // for the form's 503 × 574, not high enough.
    static void initMain() {
        qputenv("QT_SCALE_FACTOR", "2");
        const QString bildschirm = Bildschirmdatei();
        QFile datei(bildschirm);
        if (!datei.open(QIODevice::WriteOnly) ||
            datei.write(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 1280,
                "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
            qFatal("no screen for the test");
        datei.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(bildschirm));
        Hauptmaskenumgebung::initMain();
    }
    // The platform has read the screen once the application is made.
    HauptmaskeSkalaTest() { QFile::remove(Bildschirmdatei()); }

private:
    static QString Bildschirmdatei() {
        return QDir::temp().filePath(
            QStringLiteral("konv-skala-%1.json").arg(QCoreApplication::applicationPid()));
    }

private slots:
    void fensterPasstAufDenBildschirm() {
        const QRect platz = f_->screen()->availableGeometry();
        QCOMPARE(platz.size(), QSize(640, 512));
        QVERIFY(f_->frameGeometry().width() <= platz.width());
        QVERIFY(f_->frameGeometry().height() <= platz.height());
        // The controls keep their places; the window scrolls them.
        QCOMPARE(f_->Command1->geometry(), QRect(384, 520, 105, 33));
        const auto* rolle = Kind<QScrollArea>("Rollflaeche");
        QVERIFY(rolle != nullptr);
        // Scrolling up and down only: the bar goes beside the form, where there is room.
        QVERIFY(rolle->verticalScrollBar()->isVisible());
        QVERIFY(!rolle->horizontalScrollBar()->isVisible());
        QCOMPARE(f_->width(), 503 + rolle->verticalScrollBar()->width());
    }

    // Tab goes round all controls as at any scale; each one it reaches is whole in view, and
    // Konvertiere and Ende are pressed from there.
    void fokusRolltInsBild() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        f_->Dir1->setFocus();
        const QWidget* sicht = Kind<QScrollArea>("Rollflaeche")->viewport();
        const auto ganzImBild = [sicht](const QWidget* w) {
            return sicht->rect().contains(QRect(w->mapTo(sicht, QPoint(0, 0)), w->size()));
        };
        QVERIFY(!ganzImBild(f_->Command1));
        QStringList erreicht;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* fokus = QApplication::focusWidget();
            erreicht << fokus->objectName();
            QVERIFY2(ganzImBild(fokus), qPrintable(fokus->objectName()));
            if (fokus == f_->Command1 || fokus == f_->Command2)
                QTest::keyClick(fokus, Qt::Key_Space);
        }
        QCOMPARE(erreicht, QStringList({QStringLiteral("File1"), QStringLiteral("Command1"),
                                        QStringLiteral("Command2"), QStringLiteral("Drive1"),
                                        QStringLiteral("Dir2"), QStringLiteral("Drive2"),
                                        QStringLiteral("Dir1")}));
        QCOMPARE(ende_.aufrufe, 1);
        // Konvertiere, with the output side still where the input is.
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Quell- und Zieldatei identisch!"));
    }

    // A drop counts by the place on the form, wherever it has been scrolled to: a directory let
    // go over Dir2, scrolled up the window, is the output side's.
    void ablegenZaehltNachDemOrtAufDerMaske() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        auto* rolle = Kind<QScrollArea>("Rollflaeche");
        rolle->verticalScrollBar()->setValue(rolle->verticalScrollBar()->maximum());
        QVERIFY(rolle->verticalScrollBar()->value() > 0);
        // Near Dir2's top, which the window now shows where the form has its input side.
        const QPoint ort = f_->Dir2->mapTo(f_.get(), QPoint(f_->Dir2->width() / 2, 4));
        QVERIFY(ort.y() < f_->Line1->geometry().top());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(Pfad(QStringLiteral("A/ziel")))});
        QDragEnterEvent hinein(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &hinein);
        QVERIFY(hinein.isAccepted());
        QDragMoveEvent bewegt(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &bewegt);
        QVERIFY(bewegt.isAccepted());
        QDropEvent ab(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &ab);
        QVERIFY(ab.isAccepted());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(f_->Dir2->path(), Pfad(QStringLiteral("A/ziel")));
        QCOMPARE(f_->Dir1->path(), Routen());
    }
};

QTEST_MAIN(HauptmaskeSkalaTest)
#include "HauptmaskeSkalaTest.moc"
