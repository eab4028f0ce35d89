#pragma once

class QApplication;

// German throughout: the default locale and Qt's own texts.
void SprichDeutsch(QApplication& anwendung);

// False if there is no display to show the window on; says so on standard error, with how
// to start the program under a virtual display.
bool BildschirmVorhanden();

// The name under which desktops find the program's entry and icon.
inline constexpr const char* DesktopName = "de.konvertierung.konvertierung";
