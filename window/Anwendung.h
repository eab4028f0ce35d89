// The program's start: the application, its window and its message boxes.
#pragma once

#include "Dateien.h"
#include "Hauptmaske.h"
#include "PosixDateisystem.h"
#include "QtMeldungen.h"
#include "QtProgrammende.h"

class QApplication;

// German throughout: the default locale and Qt's own texts.
void SprichDeutsch(QApplication& anwendung);

// The program: its window with the runtime services it uses, as the start shows it.
class Programm {
public:
    // Sets the application up (German texts, the desktop entry's name) and makes the window.
    explicit Programm(QApplication& anwendung);
    Hauptmaske& Fenster() { return fenster_; }

private:
    // Sets the application up; a member of its own so that it happens before the window.
    struct Einrichtung {
        explicit Einrichtung(QApplication& anwendung);
    };

    Einrichtung einrichtung_;
    QtMeldungen meldungen_;
    QtProgrammende ende_;
    PosixDateisystem dateien_;
    Hauptmaske fenster_;
};

// False if there is no display to show the window on; says so on standard error, with how
// to start the program under a virtual display.
bool BildschirmVorhanden();

// From the first call until the second: a display that is named but cannot be reached (Qt
// would end with a fatal message and an abort) is reported in German on standard error, and
// the program ends with status 1. Brackets the making of the application.
void BeginneBildschirmstart();
void BeendeBildschirmstart();

// The name under which desktops find the program's entry and icon.
inline constexpr const char* DesktopName = "de.konvertierung.konvertierung";
