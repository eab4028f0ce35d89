#include "Anwendung.h"
#include "Dateien.h"
#include "Hauptmaske.h"
#include "QtMeldungen.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (!BildschirmVorhanden())
        return 1;
    QApplication anwendung(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopName));
    SprichDeutsch(anwendung);

    QtMeldungen meldungen;
    QtProgrammende ende;
    PosixDateisystem dateien;
    Hauptmaske fenster({meldungen, ende, dateien});
    meldungen.SetzeEltern(&fenster);
    fenster.show();
    return anwendung.exec();
}
