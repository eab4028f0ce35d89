// The texts of a conversion run in German: its questions, its messages and the reasons for
// failures, each once.
#pragma once

#include "Dateien.h"
#include "Konvertierung.h"

#include <QString>
#include <QStringList>

// The fixed texts of a run.
namespace Texte {
inline const QString Identisch = QStringLiteral("Quell- und Zieldatei identisch!");
inline const QString TitelExistiert = QStringLiteral("Zieldatei existiert");
inline const QString Existiert = QStringLiteral("Ausgabedatei existiert bereits. Überschreiben?");
inline const QString TitelEnde = QStringLiteral("Ende Konvertierung");
inline const QString Beendet = QStringLiteral("Konvertierung beendet");
// A run the user cancelled, over a file that stood at the output, and where none stood.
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
