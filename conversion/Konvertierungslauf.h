// The run behind "Konvertiere", with what it needs from the window, and its texts.
#pragma once

#include "Dateien.h"
#include "Konvertierung.h"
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
};

// Shows the progress of a long run and tells whether the user cancelled it.
class Fortschrittsanzeige {
public:
    virtual ~Fortschrittsanzeige() = default;
    // Returns false if the user cancelled.
    virtual bool Melde(std::uint64_t gelesen, std::uint64_t gesamt) = 0;
    virtual void Schliesse() = 0;
};

// The texts of a run.
namespace Texte {
inline const QString TitelFehler = QStringLiteral("Achtung Fehler");
inline const QString Identisch = QStringLiteral("Quell- und Zieldatei identisch!");
inline const QString TitelExistiert = QStringLiteral("Zieldatei existiert");
inline const QString Existiert = QStringLiteral("Ausgabedatei existiert bereits. Überschreiben?");
inline const QString TitelEnde = QStringLiteral("Ende Konvertierung");
inline const QString Beendet = QStringLiteral("Konvertierung beendet");
inline const QString TitelHinweis = QStringLiteral("Hinweis");
inline const QString KeineEingabe =
    QStringLiteral("Es ist keine Eingabedatei gewählt.\n\nBitte wählen Sie die Eingabedatei mit "
                   "einem Doppelklick in der Dateiliste aus.");
inline const QString KeineAusgabe =
    QStringLiteral("Es ist kein Ausgabepfad gewählt.\n\nBitte wählen Sie das Ausgabeverzeichnis "
                   "und die Eingabedatei aus.");
} // namespace Texte

// The text shown for a failed conversion.
QString Fehlermeldung(const Konvertierungsergebnis& ergebnis, const QString& eingabe,
                      const QString& ausgabe);

// The note on a complete copy that an earlier, ended run left beside the output; empty if
// there is none.
QString HinweisFruehereKopie(const Konvertierungsergebnis& ergebnis, const QString& ausgabe);

// One conversion run, as the "Konvertiere" button starts it: checks the two paths, asks
// before replacing an existing file, converts, refreshes the output side and reports the end.
void FuehreKonvertierungAus(Konvertierungsfenster& fenster, Meldungen& meldungen,
                            Dateisystem& dateien, Fortschrittsanzeige* anzeige = nullptr);
