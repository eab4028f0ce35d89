// The program under a Wayland compositor, without X: the window appears, a conversion chosen
// with the lists ends with its closing box, and "Ende" ends the program. Run by
// wayland-pruefung, which starts a headless compositor; exits with 0 when all held.

#include "Anwendung.h"
#include "Hauptmaske.h"
#include "Testdaten.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

int fehler = 0;

void Pruefe(bool bedingung, const char* was) {
    if (!bedingung) {
        std::fprintf(stderr, "FEHLER: %s\n", was);
        ++fehler;
    }
}

// Answers every message box with its default button, once it is shown, and keeps its texts.
class Beantworter final : public QObject {
public:
    QStringList titel;
    QStringList texte;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        auto* box = qobject_cast<QMessageBox*>(objekt);
        if (box != nullptr && ereignis->type() == QEvent::Show) {
            titel << box->windowTitle();
            texte << box->text();
            QMetaObject::invokeMethod(
                box, [box] { box->defaultButton()->click(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(objekt, ereignis);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir tmp;
    if (!tmp.isValid() || !QDir(tmp.path()).mkdir(QStringLiteral("ziel")) ||
        !QFile::copy(QStringLiteral(KONV_TESTDATEN "/kelro5-cp1252.rte"),
                     tmp.filePath(QStringLiteral("route.rte"))))
        return 2;
    QDir::setCurrent(tmp.path());

    QApplication anwendung(argc, argv);
    Pruefe(QGuiApplication::platformName() == QStringLiteral("wayland"), "Plattform wayland");
    Beantworter beantworter;
    anwendung.installEventFilter(&beantworter);
    Programm programm(anwendung);
    Hauptmaske& f = programm.Fenster();
    f.show();
    Pruefe(QTest::qWaitForWindowExposed(&f), "Fenster erscheint");

    // The route file chosen as a double-click does, the output directory moved to ziel/.
    const QModelIndex route = f.File1->model()->index(0, 0);
    Pruefe(route.data().toString() == QStringLiteral("route.rte"), "File1 zeigt route.rte");
    f.File1->setCurrentIndex(route);
    f.file1_dblclick();
    Pruefe(f.Dir2->setPath(tmp.filePath(QStringLiteral("ziel"))), "Dir2 nach ziel");
    f.Command2->click();
    Pruefe(beantworter.titel == QStringList{QStringLiteral("Ende Konvertierung")},
           "eine Schlussmeldung mit Titel");
    Pruefe(beantworter.texte == QStringList{QStringLiteral("Konvertierung beendet")},
           "Text der Schlussmeldung");
    Pruefe(Lies(tmp.filePath(QStringLiteral("ziel/route.rte"))) ==
               Testdatei(QStringLiteral("kelro5-cp1252.kelro6")),
           "Ausgabe gleich der Referenz");

    // "Ende" ends the running program.
    QTimer::singleShot(0, f.Command1, &QPushButton::click);
    QTimer wache;
    QObject::connect(&wache, &QTimer::timeout, [] {
        std::fputs("FEHLER: Ende beendet das Programm nicht\n", stderr);
        QCoreApplication::exit(3);
    });
    wache.start(10000);
    const int ende = QApplication::exec();
    Pruefe(ende == 0, "Ende beendet das Programm");
    if (fehler == 0)
        std::puts("Wayland: Fenster, Konvertierung, Schlussmeldung und Ende in Ordnung");
    // The check is done. Qt's Wayland client can wait for ever for its event thread when the
    // application is torn down on a busy machine; the check leaves without that teardown.
    tmp.remove();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(fehler == 0 ? 0 : 1);
}
