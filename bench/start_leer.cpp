// A minimal Qt widget window, for comparison with the program's start.

#include "StartMessung.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication anwendung(argc, argv);
    QLabel fenster(QStringLiteral("Fenster"));
    fenster.resize(503, 574);
    new NachErstemBild(fenster);
    fenster.show();
    return anwendung.exec();
}
