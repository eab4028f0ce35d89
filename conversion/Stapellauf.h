// The run behind "Konvertiere" when several files are chosen: each into the output directory
// under its own name, with one question for the outputs that exist.
#pragma once

#include "Dateien.h"
#include "Konvertierung.h"
#include "Konvertierungslauf.h"
#include "Lauftexte.h"
#include "Meldungen.h"

#include <QString>
#include <QStringList>

// The files of a run over several files.
struct Stapel {
    QString eingabeverzeichnis;
    QStringList namen; // files in it, in the order they are converted
    QString ausgabeverzeichnis;
};

// Converts the files of `stapel` one after another, each with the checks and guarantees of a
// single run. Checks them all first; asks once about the outputs that exist ("Ja" replaces
// them, "Nein" skips them); a file that fails stops only itself. One progress for all; a
// cancel ends the run after the file in hand and is spoken through the window, without a box
// unless a file failed or stays behind. Ends with a message that says how many were
// converted and names each file not converted with its reason.
Stapelergebnis FuehreStapellaufAus(const Stapel& stapel, Konvertierungsfenster& fenster,
                                   Meldungen& meldungen, Dateisystem& dateien,
                                   Fortschrittsanzeige* anzeige = nullptr);
