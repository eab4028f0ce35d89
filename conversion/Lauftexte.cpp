// The texts of a conversion run: the message for each way a run can fail, and the notes.
#include "Lauftexte.h"

#include "Dateitexte.h"
#include "Meldungen.h"
#include "Pfadtext.h"

namespace {
using Art = Konvertierungsergebnis::Art;

// Closing sentence used when nothing was written: for a UTF-16 input and for a failed output
// check.
const QString NichtsGeschrieben = QStringLiteral("Es wurde nichts geschrieben.");
const QString NichtsGeaendert =
    QStringLiteral("Es wurde nichts geschrieben; eine vorhandene Ausgabedatei ist unverändert.");

// A path in a message: bytes of its names that are no UTF-8 shown as "\xE4".
QString Zitat(const QString& pfad) {
    // Wraps the display form of the path in German low and high quotation marks.
    return QStringLiteral("„%1“").arg(Anzeigeform(pfad));
}

// The file that a run which put nothing in place could not remove.
QString Geblieben(const Rueckstand& rest) {
    return QStringLiteral("Die Datei %1, in die die Konvertierung geschrieben hat, ließ sich nicht "
                          "löschen:\n%2\n\nSie wird nicht mehr gebraucht.")
        .arg(Zitat(rest.pfad), Fehlertext(rest.ursache));
}

// The end of a failed run's message: `nichts` (nothing was written) where that is true, else
// which file stays.
QString Schluss(const Konvertierungsergebnis& ergebnis, const QString& nichts) {
    // An empty rest path means no written file stayed behind, so the caller's sentence is used.
    // Otherwise the text names the file that could not be removed, together with its error.
    if (ergebnis.rest.pfad.isEmpty())
        return nichts;
    return QStringLiteral("Eine vorhandene Ausgabedatei ist unverändert. ") +
           Geblieben(ergebnis.rest);
}
} // namespace

// One message for each way a run can fail. Fertig and Abgebrochen give an empty string, since the
// caller reports those without this text.
QString Fehlermeldung(const Konvertierungsergebnis& ergebnis, const QString& eingabe,
                      const QString& ausgabe) {
    switch (ergebnis.art) {
    case Art::EingabeFehler:
        // With several arguments in one arg call, all placeholders are filled in a single pass, so
        // a path that contains "%2" is not filled again.
        return QStringLiteral("Die Eingabedatei %1 kann nicht gelesen werden:\n%2\n\n%3")
            .arg(Zitat(eingabe), Fehlertext(ergebnis.fehler.ursache),
                 Schluss(ergebnis, NichtsGeaendert));
    case Art::Utf16:
        return QStringLiteral("Die Eingabedatei %1 ist im Format UTF-16 gespeichert. "
                              "Kelro5-Routendateien sind Textdateien mit 8-Bit-Zeichen oder "
                              "UTF-8.\n\n%2")
            .arg(Zitat(eingabe), Schluss(ergebnis, NichtsGeschrieben));
    case Art::UngueltigerEintrag:
        return QStringLiteral("Zeile %1 der Eingabedatei %2 ist kein gültiger Routeneintrag: "
                              "sie enthält weniger als 13 Trennzeichen „|“.\n\nDie Datei ist "
                              "keine gültige Kelro5-Routendatei. %3")
            .arg(QString::number(ergebnis.zeile), Zitat(eingabe),
                 Schluss(ergebnis, NichtsGeaendert));
    case Art::EingabeVeraendert:
        return QStringLiteral("Die Eingabedatei %1 wurde während der Konvertierung verändert. "
                              "Bitte konvertieren Sie sie erneut, wenn sie fertig gespeichert "
                              "ist.\n\n%2")
            .arg(Zitat(eingabe), Schluss(ergebnis, NichtsGeaendert));
    case Art::KeinSpeicher:
        return QStringLiteral("Für die Konvertierung von %1 ist nicht genug Arbeitsspeicher "
                              "frei.\n\n%2")
            .arg(Zitat(eingabe), Schluss(ergebnis, NichtsGeaendert));
    case Art::AusgabeFehler:
        // A non-empty kopie means the complete conversion stands in that copy; the wording follows
        // what ergebnis.ziel says became of the output itself.
        if (!ergebnis.kopie.isEmpty()) {
            QString text;
            switch (ergebnis.ziel) {
            case Ausgabe::Zielstand::Unveraendert:
                text = QStringLiteral("Die Ausgabedatei %1 konnte nicht überschrieben werden:\n"
                                      "%2\n\nSie ist unverändert. Die vollständige Konvertierung "
                                      "liegt in %3.");
                break;
            case Ausgabe::Zielstand::Unvollstaendig:
                text = QStringLiteral("Die Ausgabedatei %1 konnte nicht vollständig überschrieben "
                                      "werden:\n%2\n\nSie ist unvollständig. Die vollständige "
                                      "Konvertierung liegt in %3.");
                break;
            case Ausgabe::Zielstand::Ungesichert:
                text = QStringLiteral("Die Ausgabedatei %1 wurde überschrieben, ließ sich aber "
                                      "nicht sicher auf den Datenträger schreiben:\n%2\n\nWas "
                                      "von ihr auf dem Datenträger steht, ist ungewiss. Die "
                                      "vollständige Konvertierung liegt in %3.");
                break;
            }
            // All three values go in together after the template is chosen, for the same
            // single-pass reason as above.
            text = text.arg(Zitat(ausgabe), Fehlertext(ergebnis.fehler.ursache),
                            Zitat(ergebnis.kopie));
            // The old content, where it went to the trash before the rewrite began.
            if (ergebnis.ziel != Ausgabe::Zielstand::Unveraendert && !ergebnis.papierkorb.isEmpty())
                text += QStringLiteral(" Ihr bisheriger Inhalt liegt im Papierkorb: %1.")
                            .arg(Zitat(ergebnis.papierkorb));
            return text;
        }
        // No copy exists, so the failure is told as a plain write error with the closing sentence
        // from Schluss.
        return QStringLiteral("Die Ausgabedatei %1 kann nicht geschrieben werden:\n%2\n\n%3")
            .arg(Zitat(ausgabe), Fehlertext(ergebnis.fehler.ursache),
                 Schluss(ergebnis, NichtsGeaendert));
    case Art::Identisch:
        // Schluss is reached here only with a non-empty rest path, so its empty fallback sentence
        // is never used.
        if (!ergebnis.rest.pfad.isEmpty())
            return Texte::Identisch + QStringLiteral("\n\n") + Schluss(ergebnis, {});
        return Texte::Identisch;
    case Art::Fertig:
    case Art::Abgebrochen:
        break;
    }
    // Reached for Fertig and Abgebrochen.
    return {};
}

QString HinweisFruehereKopie(const Konvertierungsergebnis& ergebnis, const QString& ausgabe,
                             bool ausgabeDa) {
    const QString& kopie = ergebnis.fruehereKopie.pfad;
    // Empty when no earlier copy was found, or when no file stood at the output when the user was
    // asked.
    if (kopie.isEmpty() || !ausgabeDa)
        return {};
    // The program cannot be certain that a copy is its own: it says what the name is for, not
    // what this file is. After a complete run it says so only of a file of the copy's kind; a
    // failed run names any file of that name, for it may hold what the output now lacks.
    if (ergebnis.art == Art::Fertig) {
        // After a complete run, a file of that name that is not of the copy's own kind is not
        // mentioned.
        if (!ergebnis.fruehereKopie.eigeneArt)
            return {};
        return QStringLiteral(
                   "Neben der Ausgabedatei %1 lag schon vor dieser Konvertierung %2. Unter diesem "
                   "Namen legt die Konvertierung die vollständige neue Fassung ab, während sie "
                   "eine Datei an ihrem Ort überschreibt; stammt %2 von einem Lauf, der dabei "
                   "beendet wurde, wird es nicht mehr gebraucht: %1 ist jetzt vollständig neu "
                   "geschrieben.\n\n%2 wurde weder verwendet noch gelöscht.")
            .arg(Zitat(ausgabe), Zitat(kopie));
    }
    // Reached for every other result, with no check of eigeneArt.
    return QStringLiteral(
               "Neben der Ausgabedatei %1 liegt %2. Unter diesem Namen legt die Konvertierung die "
               "vollständige neue Fassung ab, während sie eine Datei an ihrem Ort überschreibt; "
               "stammt %2 von einem Lauf, der dabei beendet wurde, ist es dessen vollständige "
               "Konvertierung, und %1 kann unvollständig sein.\n\nBitte prüfen Sie %1; %2 wird von "
               "der Konvertierung weder verwendet noch gelöscht.")
        .arg(Zitat(ausgabe), Zitat(kopie));
}

QString OhnePapierkorbFrage(const QString& ausgabe, const Dateifehler& grund) {
    return QStringLiteral("Der bisherige Inhalt der Ausgabedatei %1 kann nicht in den Papierkorb "
                          "gelegt werden:\n%2\n\nWenn Sie sie trotzdem überschreiben, ist er "
                          "verloren. Überschreiben?")
        .arg(Zitat(ausgabe), Fehlertext(grund.ursache));
}

// Empty when no written file stayed. After Fertig the leftover is the copy of the new version; any
// other result is worded as a cancelled run.
QString Rueckstandsmeldung(const Konvertierungsergebnis& ergebnis, const QString& ausgabe) {
    if (ergebnis.rest.pfad.isEmpty())
        return {};
    if (ergebnis.art == Art::Fertig)
        return QStringLiteral("Die Ausgabedatei %1 ist vollständig neu geschrieben. Die Kopie der "
                              "neuen Fassung, die die Konvertierung dabei als %2 neben ihr "
                              "ablegte, ließ sich nicht löschen:\n%3\n\nSie wird nicht mehr "
                              "gebraucht.")
            .arg(Zitat(ausgabe), Zitat(ergebnis.rest.pfad), Fehlertext(ergebnis.rest.ursache));
    return QStringLiteral("Die Konvertierung wurde abgebrochen; eine vorhandene Ausgabedatei ist "
                          "unverändert. ") +
           Geblieben(ergebnis.rest);
}

QString Pruefmeldung(const Fund& fund, const QString& ausgabe) {
    return QStringLiteral("Die Ausgabedatei %1 kann nicht geschrieben werden:\n%2\n\n%3")
        .arg(Zitat(ausgabe), Fehlertext(fund.fehler.ursache), NichtsGeschrieben);
}

// With an empty list, value(0) gives an empty QString where at(0) would be out of range. With
// three or more drives, only the first two are named; for example, a list of three names its first
// and second.
QString NichtAntwortend(const QStringList& laufwerke) {
    if (laufwerke.size() < 2)
        return QStringLiteral("Das Laufwerk „%1“ antwortet nicht.")
            .arg(Anzeigeform(laufwerke.value(0)));
    return QStringLiteral("Die Laufwerke „%1“ und „%2“ antworten nicht.")
        .arg(Anzeigeform(laufwerke.at(0)), Anzeigeform(laufwerke.at(1)));
}

QString NochNichtBeendet(const QString& laufwerk) {
    return QStringLiteral("Die abgebrochene Konvertierung ist noch nicht beendet: Das Laufwerk "
                          "„%1“ antwortet nicht.")
        .arg(Anzeigeform(laufwerk));
}

namespace {
// File names in a message, each quoted, joined by ", ".
QString Namen(const QStringList& namen) {
    QStringList zitiert;
    for (const QString& name : namen)
        zitiert << Zitat(name);
    return zitiert.join(QStringLiteral(", "));
}

// Collects names in the order of ergebnis.dateien, keeping only those whose stand matches.
QString Namen(const Stapelergebnis& ergebnis, Stapeldatei::Stand stand) {
    QStringList namen;
    for (const Stapeldatei& datei : ergebnis.dateien)
        if (datei.stand == stand)
            namen << datei.name;
    return Namen(namen);
}

// "2 von 3 Dateien wurden konvertiert.", or "3 Dateien wurden konvertiert." where all were.
QString Konvertiert(const Stapelergebnis& ergebnis) {
    // 2 of 3 gives "2 von 3 Dateien wurden konvertiert.", 1 of 3 gives "wurde", and 0 of 0 counts
    // as all done and gives "0 Dateien wurden konvertiert.".
    const int anzahl = static_cast<int>(ergebnis.dateien.size());
    const int fertig = ergebnis.konvertiert;
    if (fertig == anzahl)
        return fertig == 1 ? QStringLiteral("1 Datei wurde konvertiert.")
                           : QStringLiteral("%1 Dateien wurden konvertiert.").arg(fertig);
    return QStringLiteral("%1 von %2 Dateien %3 konvertiert.")
        .arg(fertig)
        .arg(anzahl)
        .arg(fertig == 1 ? QStringLiteral("wurde") : QStringLiteral("wurden"));
}

// The first file whose stand is Abgebrochen, or null if there is none.
const Stapeldatei* InHand(const Stapelergebnis& ergebnis) {
    for (const Stapeldatei& datei : ergebnis.dateien)
        if (datei.stand == Stapeldatei::Stand::Abgebrochen)
            return &datei;
    return nullptr;
}
} // namespace

// For several names, the first arg fills %1 with the count and leaves %2. The next arg always
// fills the lowest placeholder left, which is %2 here and %1 for a single name.
QString StapelExistiert(const QStringList& namen, bool alle) {
    const bool eine = namen.size() == 1;
    QString text = eine ? QStringLiteral("1 Ausgabedatei existiert bereits: %1. Überschreiben?")
                        : QStringLiteral("%1 Ausgabedateien existieren bereits: %2. Überschreiben?")
                              .arg(namen.size());
    text = text.arg(Namen(namen));
    // Only when not all files are asked about together does the text say what "Nein" skips and
    // that the rest go on.
    if (!alle)
        text += eine ? QStringLiteral("\n\nMit „Nein“ wird sie übersprungen; die übrigen "
                                      "Dateien werden konvertiert.")
                     : QStringLiteral("\n\nMit „Nein“ werden sie übersprungen; die übrigen "
                                      "Dateien werden konvertiert.");
    return text;
}

QString StapelDateiExistiert(const QString& ausgabe) {
    return QStringLiteral("Ausgabedatei %1 existiert bereits. Überschreiben?").arg(Zitat(ausgabe));
}

// Empty lines are dropped. A line is joined with ". " unless the text so far ends in . : ! or ?,
// in which case a space is used. For example, "Fehler\nDatei fehlt" becomes "Fehler. Datei fehlt"
// and "Grund:\nX" becomes "Grund: X"; the last line gets no mark added.
QString Absatz(const QString& meldung) {
    // A line that ends without a mark ends a sentence.
    QString text;
    for (const QString& zeile : meldung.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!text.isEmpty())
            text += QStringView(u".:!?").contains(text.back()) ? QStringLiteral(" ")
                                                               : QStringLiteral(". ");
        text += zeile;
    }
    return text;
}

QString StapelAbgebrochen(const Stapelergebnis& ergebnis) {
    QString text = QStringLiteral("Konvertierung abgebrochen. ") + Konvertiert(ergebnis);
    // Whether the file in hand had an output comes from the batch-wide ergebnis.ausgabeDa.
    if (const Stapeldatei* datei = InHand(ergebnis))
        text +=
            ergebnis.ausgabeDa
                ? QStringLiteral(" Die Ausgabedatei %1 ist unverändert.").arg(Zitat(datei->name))
                : QStringLiteral(" Für %1 wurde keine Ausgabedatei geschrieben.")
                      .arg(Zitat(datei->name));
    return text;
}

QString Stapelbericht(const Stapelergebnis& ergebnis) {
    using Stand = Stapeldatei::Stand;
    // The order is fixed: the summary, then failures each with their reason, then skipped files,
    // then files not begun, then each note as its own paragraph.
    QString text = ergebnis.abgebrochen
                       ? StapelAbgebrochen(ergebnis)
                       : QStringLiteral("Konvertierung beendet. ") + Konvertiert(ergebnis);
    QStringList fehler;
    for (const Stapeldatei& datei : ergebnis.dateien)
        if (datei.stand == Stand::Fehlgeschlagen)
            fehler << Zitat(datei.name) + QStringLiteral(": ") + datei.grund;
    if (!fehler.isEmpty())
        text += QStringLiteral("\n\nNicht konvertiert:\n") + fehler.join(QLatin1Char('\n'));
    if (const QString namen = Namen(ergebnis, Stand::Uebersprungen); !namen.isEmpty())
        text += QStringLiteral("\n\nÜbersprungen, da die Ausgabedatei bereits existiert: ") + namen;
    if (const QString namen = Namen(ergebnis, Stand::Offen); !namen.isEmpty())
        text += QStringLiteral("\n\nNicht begonnen: ") + namen;
    for (const QString& hinweis : ergebnis.hinweise)
        text += QStringLiteral("\n\n") + hinweis;
    return text;
}

// The error title goes with any failed file; otherwise the notice title is used if there are
// notes, and the end title if there are none.
QString Stapeltitel(const Stapelergebnis& ergebnis) {
    for (const Stapeldatei& datei : ergebnis.dateien)
        if (datei.stand == Stapeldatei::Stand::Fehlgeschlagen)
            return TitelFehler;
    return ergebnis.hinweise.isEmpty() ? Texte::TitelEnde : Texte::TitelHinweis;
}
