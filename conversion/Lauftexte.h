// The texts of a conversion run in German: its questions, its messages and the reasons for
// failures, each once.
#pragma once

#include "Dateien.h"
#include "Konvertierung.h"

#include <QString>
#include <QStringList>

#include <vector>

// The fixed texts of a run.
namespace Texte {
inline const QString Identisch = QStringLiteral("Quell- und Zieldatei identisch!");
inline const QString TitelExistiert = QStringLiteral("Zieldatei existiert");
inline const QString Existiert = QStringLiteral("Ausgabedatei existiert bereits. Überschreiben?");
inline const QString TitelEnde = QStringLiteral("Ende Konvertierung");
inline const QString Beendet = QStringLiteral("Konvertierung beendet");
// A cancelled run, spoken without a box: a file stood at the output, or none did.
inline const QString Abgebrochen =
    QStringLiteral("Konvertierung abgebrochen. Die Ausgabedatei ist unverändert.");
inline const QString AbgebrochenOhneAusgabe =
    QStringLiteral("Konvertierung abgebrochen. Es wurde keine Ausgabedatei geschrieben.");
inline const QString TitelHinweis = QStringLiteral("Hinweis");
inline const QString TitelPapierkorb = QStringLiteral("Papierkorb");
inline const QString KeineEingabe =
    QStringLiteral("Es ist keine Eingabedatei gewählt.\n\nBitte wählen Sie die Eingabedatei mit "
                   "einem Doppelklick in der Dateiliste aus.");
inline const QString KeineAusgabe =
    QStringLiteral("Es ist kein Ausgabepfad gewählt.\n\nBitte wählen Sie das Ausgabeverzeichnis "
                   "und die Eingabedatei aus.");
// Several outputs of one run that exist already.
inline const QString TitelExistieren = QStringLiteral("Zieldateien existieren");
} // namespace Texte

// The message for drives that do not answer in time (their mount points).
QString NichtAntwortend(const QStringList& laufwerke);

// The message for a run asked for while a cancelled one still waits for its drive.
QString NochNichtBeendet(const QString& laufwerk);

// The text shown for a failed conversion.
QString Fehlermeldung(const Konvertierungsergebnis& ergebnis, const QString& eingabe,
                      const QString& ausgabe);

// The note on a complete copy that an earlier, ended run left beside the output; empty if
// there is none, or if no output file stood there (`ausgabeDa`): then there is no file it could
// have been the copy of. After a complete run, empty too if the file is not of the copy's kind
// (Kopiefund::eigeneArt).
QString HinweisFruehereKopie(const Konvertierungsergebnis& ergebnis, const QString& ausgabe,
                             bool ausgabeDa);

// The question before a file at the output is replaced whose old content no trash takes.
QString OhnePapierkorbFrage(const QString& ausgabe, const Dateifehler& grund);

// The message on a file that the run could not remove, for a run that was cancelled (or not
// allowed to replace a file) and for one that succeeded (the copy of a rewrite in place); empty
// if no file stays. A failed run's message names it itself (Fehlermeldung).
QString Rueckstandsmeldung(const Konvertierungsergebnis& ergebnis, const QString& ausgabe);

// The text shown when the output path holds something that cannot be replaced, or cannot be
// examined.
QString Pruefmeldung(const Fund& fund, const QString& ausgabe);

// The question of a run over several files before it replaces the outputs `namen` (file names)
// that exist; `alle`: no other file is to be converted.
QString StapelExistiert(const QStringList& namen, bool alle);

// The question about the output `ausgabe` of a run over several files, where a file stands that
// the first question was not about.
QString StapelDateiExistiert(const QString& ausgabe);

// What a run over several files did with one of them.
struct Stapeldatei {
    enum class Stand {
        Offen,          // not begun
        Konvertiert,    // converted and in place
        Uebersprungen,  // an existing output the user did not want replaced
        Fehlgeschlagen, // `grund` says why
        Abgebrochen,    // the file in hand when the user cancelled
    };
    QString name; // the file's name, as the input list gives it
    Stand stand = Stand::Offen;
    QString grund; // Fehlgeschlagen: the reason, one paragraph
};

// What a run over several files did.
struct Stapelergebnis {
    std::vector<Stapeldatei> dateien;
    int konvertiert = 0;
    bool abgebrochen = false; // the user cancelled
    bool ausgabeDa = false;   // cancelled: a file stood at the output of the file in hand
    QStringList hinweise;     // notes on files left beside outputs, one paragraph each
};

// The notice of a run over several files that the user cancelled.
QString StapelAbgebrochen(const Stapelergebnis& ergebnis);

// The closing message of a run over several files, and its title.
QString Stapelbericht(const Stapelergebnis& ergebnis);
QString Stapeltitel(const Stapelergebnis& ergebnis);

// A message as one paragraph, for a list of several.
QString Absatz(const QString& meldung);
