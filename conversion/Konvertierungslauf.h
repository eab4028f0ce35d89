// The run behind "Konvertiere", with what it needs from the window, and the steps it shares
// with a run over several files.
#pragma once

#include "Dateien.h"
#include "Konvertierung.h"
#include "Konvertierungsfaden.h"
#include "Lauftexte.h"
#include "Meldungen.h"

#include <QString>
#include <QStringList>

// What a conversion run needs from its window.
class Konvertierungsfenster {
public:
    virtual ~Konvertierungsfenster() = default;
    virtual QString Eingabepfad() const = 0; // the input path as the window shows it
    virtual QString Ausgabepfad() const = 0; // the output path as the window shows it
    // Re-reads the output side's directory and file list, so that a new file shows.
    virtual void AktualisiereAusgabeseite() = 0;
    // A notice that screen readers speak at once, wherever the focus is; no box.
    virtual void Ansagen(const QString& text) = 0;
};

// One conversion run, as the "Konvertiere" button starts it: checks the two paths, asks
// before replacing an existing file, converts, refreshes the output side and reports the end.
// A run the user cancels is told as a notice, not in a box (unless a file it wrote stays).
void FuehreKonvertierungAus(Konvertierungsfenster& fenster, Meldungen& meldungen,
                            Dateisystem& dateien, Fortschrittsanzeige* anzeige = nullptr);

// What the checks before a file's conversion found. They run apart, so that a drive that does
// not answer holds up them, not the window.
struct Vorpruefung {
    enum class Art {
        Frei,      // the two paths name two files; `fund` says what stands at the output
        Identisch, // they name one file, under whatever names
        Stumm,     // a drive did not answer
    };
    Art art = Art::Frei;
    Fund fund;
    QStringList laufwerke; // Stumm: the drives that do not answer
};

// Whether `eingabe` and `ausgabe` name one file, then what stands at `ausgabe`.
Vorpruefung PruefeVorher(Dateisystem& dateien, const QString& eingabe, const QString& ausgabe);

// What became of one file's conversion after its checks.
struct Dateilauf {
    Fadenausgang ausgang;
    bool ausgabeDa = false; // a file stood at the output when the user was asked
    bool verneint = false;  // the user answered "Nein" to a question about the output
};

// Converts `eingabe` into `ausgabe`, where the checks found `fund`, apart. `erlaubt` is the file
// found there that the user already agreed to replace (none: no such file). Another file that
// stands there when the conversion is complete is replaced only after the question `existiert`
// (title Texte::TitelExistiert), one whose old content no trash takes only after a second one.
// `anzeige` is closed before each question and left open at the end.
Dateilauf KonvertiereNachPruefung(Dateisystem& dateien, Meldungen& meldungen,
                                  const QString& eingabe, const QString& ausgabe, const Fund& fund,
                                  const Dateikennung& erlaubt, const QString& existiert,
                                  Fortschrittsanzeige* anzeige);
