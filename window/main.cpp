// The program: shows the main window and runs until it is closed.
#include "Anwendung.h"

#include "Sofortende.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (!BildschirmVorhanden())
        return 1;
    BeginneBildschirmstart();
    QApplication anwendung(argc, argv);
    BeendeBildschirmstart();
    Programm programm(anwendung);
    programm.Fenster().show();
    const int status = anwendung.exec();
    // The window was closed: the program ends without taking Qt down, which may wait on a
    // display server or a drive that does not answer. Nothing is left to write.
    BeendeSofort(status);
}
