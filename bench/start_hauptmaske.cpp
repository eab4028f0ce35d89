// The program's start, as main.cpp does it, ending once the window is painted.

#include "Anwendung.h"
#include "StartMessung.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication anwendung(argc, argv);
    Programm programm(anwendung);
    new NachErstemBild(programm.Fenster());
    programm.Fenster().show();
    return anwendung.exec();
}
