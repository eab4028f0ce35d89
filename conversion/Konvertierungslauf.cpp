// The run behind "Konvertiere": checks, the question before replacing, messages.
#include "Konvertierungslauf.h"

namespace {
using Art = Konvertierungsergebnis::Art;

const QString NichtsGeschrieben = QStringLiteral("Es wurde nichts geschrieben.");
const QString NichtsGeaendert =
    QStringLiteral("Es wurde nichts geschrieben; eine vorhandene Ausgabedatei ist unverändert.");

QString Zitat(const QString& pfad) {
    return QStringLiteral("„%1“").arg(pfad);
}

// A name shown with U+FFFD held bytes that are no UTF-8; it no longer names the file.
QString MitNamenshinweis(QString text, const QString& pfad) {
    if (pfad.contains(QChar::ReplacementCharacter))
        text += QStringLiteral("\n\nDer Name enthält Zeichen, die nicht als UTF-8 gelesen werden "
                               "können. Bitte benennen Sie die Datei oder das Verzeichnis um.");
    return text;
}
} // namespace

QString Fehlermeldung(const Konvertierungsergebnis& ergebnis, const QString& eingabe,
                      const QString& ausgabe) {
    switch (ergebnis.art) {
    case Art::EingabeFehler:
        return MitNamenshinweis(
            QStringLiteral("Die Eingabedatei %1 kann nicht gelesen werden:\n%2\n\n%3")
                .arg(Zitat(eingabe), Fehlertext(ergebnis.fehlernummer), NichtsGeaendert),
            eingabe);
    case Art::Utf16:
        return QStringLiteral("Die Eingabedatei %1 ist im Format UTF-16 gespeichert. "
                              "Kelro5-Routendateien sind Textdateien mit 8-Bit-Zeichen oder "
                              "UTF-8.\n\n%2")
            .arg(Zitat(eingabe), NichtsGeschrieben);
    case Art::UngueltigerEintrag:
        return QStringLiteral("Zeile %1 der Eingabedatei %2 ist kein gültiger Routeneintrag: "
                              "sie enthält weniger als 13 Trennzeichen „|“.\n\nDie Datei ist "
                              "keine gültige Kelro5-Routendatei. %3")
            .arg(QString::number(ergebnis.zeile), Zitat(eingabe), NichtsGeaendert);
    case Art::EingabeVeraendert:
        return QStringLiteral("Die Eingabedatei %1 wurde während der Konvertierung verändert. "
                              "Bitte konvertieren Sie sie erneut, wenn sie fertig gespeichert "
                              "ist.\n\n%2")
            .arg(Zitat(eingabe), NichtsGeaendert);
    case Art::KeinSpeicher:
        return QStringLiteral("Für die Konvertierung von %1 ist nicht genug Arbeitsspeicher "
                              "frei.\n\n%2")
            .arg(Zitat(eingabe), NichtsGeaendert);
    case Art::AusgabeFehler:
        if (!ergebnis.kopie.isEmpty())
            return MitNamenshinweis(
                QStringLiteral("Die Ausgabedatei %1 konnte nicht vollständig überschrieben "
                               "werden:\n%2\n\nSie ist unvollständig. Die vollständige "
                               "Konvertierung liegt in %3.")
                    .arg(Zitat(ausgabe), Fehlertext(ergebnis.fehlernummer), Zitat(ergebnis.kopie)),
                ausgabe);
        return MitNamenshinweis(
            QStringLiteral("Die Ausgabedatei %1 kann nicht geschrieben werden:\n%2\n\n%3")
                .arg(Zitat(ausgabe), Fehlertext(ergebnis.fehlernummer), NichtsGeaendert),
            ausgabe);
    case Art::Fertig:
    case Art::Abgebrochen:
        break;
    }
    return {};
}

void FuehreKonvertierungAus(Konvertierungsfenster& fenster, Meldungen& meldungen,
                            Dateisystem& dateien, Fortschrittsanzeige* anzeige) {
    bool ersetzen = false; // the user agreed to replace the file at the output
    const QString eingabe = fenster.Eingabepfad();
    const QString ausgabe = fenster.Ausgabepfad();

    if (eingabe == ausgabe) {
        meldungen.MsgBox(Texte::Identisch, StilOK, Texte::TitelFehler);
        return;
    }
    if (eingabe.isEmpty() || ausgabe.isEmpty()) {
        meldungen.MsgBox(eingabe.isEmpty() ? Texte::KeineEingabe : Texte::KeineAusgabe, StilOK,
                         Texte::TitelFehler);
        return;
    }
    // Two names of one file (a link, "//", a case-insensitive file system) are equal too:
    // the output would destroy its own input.
    if (dateien.Dieselbe(eingabe, ausgabe)) {
        meldungen.MsgBox(Texte::Identisch, StilOK, Texte::TitelFehler);
        return;
    }

    const Fund fund = dateien.Pruefe(ausgabe);
    switch (fund.art) {
    case Fund::Art::Nichts:
        break;
    case Fund::Art::Datei:
        if (meldungen.MsgBox(Texte::Existiert, StilJaNein, Texte::TitelExistiert) == AntwortNein)
            return;
        ersetzen = true;
        break;
    case Fund::Art::Anderes:
    case Fund::Art::Fehler:
        meldungen.MsgBox(
            QStringLiteral("Die Ausgabedatei %1 kann nicht geschrieben werden:\n%2\n\n%3")
                .arg(Zitat(ausgabe), Fehlertext(fund.fehlernummer), NichtsGeschrieben),
            StilOK, Texte::TitelFehler);
        return;
    }

    Fortschritt fortschritt;
    if (anzeige != nullptr)
        fortschritt = [anzeige](std::uint64_t gelesen, std::uint64_t gesamt) {
            return anzeige->Melde(gelesen, gesamt);
        };
    // A file that another program put at the output during the conversion is replaced only
    // after the same question.
    const Rueckfrage frage = [&] {
        if (ersetzen)
            return true;
        if (anzeige != nullptr)
            anzeige->Schliesse();
        return meldungen.MsgBox(Texte::Existiert, StilJaNein, Texte::TitelExistiert) != AntwortNein;
    };
    const Konvertierungsergebnis ergebnis =
        KonvertiereDatei(dateien, eingabe, ausgabe, fortschritt, frage);
    if (anzeige != nullptr)
        anzeige->Schliesse();

    if (ergebnis.art == Art::Abgebrochen)
        return;
    if (ergebnis.art != Art::Fertig) {
        meldungen.MsgBox(Fehlermeldung(ergebnis, eingabe, ausgabe), StilOK, Texte::TitelFehler);
        return;
    }
    fenster.AktualisiereAusgabeseite();
    meldungen.MsgBox(Texte::Beendet, StilOK, Texte::TitelEnde);
}
