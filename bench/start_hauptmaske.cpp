// The program's start, as main.cpp does it, ending once the window is painted.

#include "Anwendung.h"
#include "Dateien.h"
#include "Hauptmaske.h"
#include "QtMeldungen.h"
#include "StartMessung.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication anwendung(argc, argv);
    SprichDeutsch(anwendung);
    QtMeldungen meldungen;
    QtProgrammende ende;
    PosixDateisystem dateien;
    Hauptmaske fenster({meldungen, ende, dateien});
    meldungen.SetzeEltern(&fenster);
    new NachErstemBild(fenster);
    fenster.show();
    return anwendung.exec();
}
