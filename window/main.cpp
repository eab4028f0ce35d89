// The program: shows the main window and runs until it is closed.
#include "Anwendung.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (!BildschirmVorhanden())
        return 1;
    BeginneBildschirmstart();
    QApplication anwendung(argc, argv);
    BeendeBildschirmstart();
    Programm programm(anwendung);
    programm.Fenster().show();
    return anwendung.exec();
}
