// The program as a screen reader sees it: the window on a display, in a session with the
// accessibility bus, moves its focus with Tab and chooses a route file with Enter once the
// screen reader client (vorleser-pruefung.py) is listening. Run by vorleser-pruefung.

#include "Anwendung.h"
#include "Hauptmaske.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The steps after the client's "los", each a short while after the one before, so that the
// client hears each focus on its own.
std::vector<std::function<void()>> Schritte(Hauptmaske& f) {
    const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
    return {
        [&f] { f.Dir1->setFocus(Qt::TabFocusReason); }, // where the window starts
        tab,                                            // File1
        tab,                                            // Ende
        tab,                                            // Konvertiere
        tab,                                            // Drive1
        [&f] {
            f.File1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(f.File1, Qt::Key_Return); // the first route file: both paths written
        },
        [&f] { f.Drive1->setFocus(Qt::TabFocusReason); },
        tab, // Dir2
        tab, // Drive2
    };
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("Aufruf: VorleserPruefung ARBEITSVERZEICHNIS SIGNALVERZEICHNIS\n", stderr);
        return 2;
    }
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const QString arbeit = QString::fromLocal8Bit(argv[1]);
    const QDir signale(QString::fromLocal8Bit(argv[2]));
    if (!QDir::setCurrent(arbeit))
        return 2;

    QApplication anwendung(argc, argv);
    Programm programm(anwendung);
    Hauptmaske& f = programm.Fenster();
    f.show();
    f.activateWindow();
    if (!QTest::qWaitForWindowExposed(&f))
        return 2;

    // Waits for the client's "los", then takes a step every 300 ms, says "fertig" and ends on
    // the client's "ende" (or after a minute, should the client be gone).
    const std::vector<std::function<void()>> schritte = Schritte(f);
    std::size_t naechster = 0;
    bool los = false;
    QTimer uhr;
    QObject::connect(&uhr, &QTimer::timeout, [&] {
        if (!los) {
            los = signale.exists(QStringLiteral("los"));
            return;
        }
        if (naechster < schritte.size()) {
            schritte[naechster++]();
            return;
        }
        QFile fertig(signale.filePath(QStringLiteral("fertig")));
        if (!fertig.exists() && !fertig.open(QIODevice::WriteOnly))
            QCoreApplication::exit(2);
        if (signale.exists(QStringLiteral("ende")))
            QCoreApplication::quit();
    });
    uhr.start(300);
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return QApplication::exec();
}
