// The run behind "Konvertiere", with what it needs from the window.
#pragma once

#include "Dateien.h"
#include "Konvertierung.h"
#include "Lauftexte.h"
#include "Meldungen.h"

#include <QString>

// What a conversion run needs from its window.
class Konvertierungsfenster {
public:
    virtual ~Konvertierungsfenster() = default;
    virtual QString Eingabepfad() const = 0; // the input path as the window shows it
    virtual QString Ausgabepfad() const = 0; // the output path as the window shows it
    // Re-reads the output side's directory and file list, so that a new file shows.
    virtual void AktualisiereAusgabeseite() = 0;
    // A notice that screen readers speak at once, without a box.
    virtual void Ansagen(const QString& text) = 0;
};

// One conversion run, as the "Konvertiere" button starts it: checks the two paths, asks
// before replacing an existing file, converts, refreshes the output side and reports the end.
// A run the user cancels is told as a notice, not in a box (unless a file it wrote stays).
void FuehreKonvertierungAus(Konvertierungsfenster& fenster, Meldungen& meldungen,
                            Dateisystem& dateien, Fortschrittsanzeige* anzeige = nullptr);
