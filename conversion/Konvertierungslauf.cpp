// The run behind "Konvertiere": checks, the question before replacing, the messages in order.
#include "Konvertierungslauf.h"

namespace {
using Art = Konvertierungsergebnis::Art;
}

void FuehreKonvertierungAus(Konvertierungsfenster& fenster, Meldungen& meldungen,
                            Dateisystem& dateien, Fortschrittsanzeige* anzeige) {
    bool ersetzen = false;  // the user agreed to replace the file at the output
    bool ausgabeDa = false; // a file stood at the output when the user was asked
    const QString eingabe = fenster.Eingabepfad();
    const QString ausgabe = fenster.Ausgabepfad();

    if (eingabe == ausgabe) {
        meldungen.MsgBox(Texte::Identisch, StilOK, TitelFehler);
        return;
    }
    if (eingabe.isEmpty() || ausgabe.isEmpty()) {
        meldungen.MsgBox(eingabe.isEmpty() ? Texte::KeineEingabe : Texte::KeineAusgabe, StilOK,
                         TitelFehler);
        return;
    }
    // Two names of one file (a link, "//", a case-insensitive file system) are equal too:
    // the output would destroy its own input.
    if (dateien.Dieselbe(eingabe, ausgabe)) {
        meldungen.MsgBox(Texte::Identisch, StilOK, TitelFehler);
        return;
    }

    const Fund fund = dateien.Pruefe(ausgabe);
    switch (fund.art) {
    case Fund::Art::Nichts:
        break;
    case Fund::Art::Datei:
        ausgabeDa = true;
        if (meldungen.MsgBox(Texte::Existiert, StilJaNein, Texte::TitelExistiert) == AntwortNein)
            return;
        ersetzen = true;
        break;
    case Fund::Art::Anderes:
    case Fund::Art::Fehler:
        meldungen.MsgBox(Pruefmeldung(fund, ausgabe), StilOK, TitelFehler);
        return;
    }

    // A file that another program put at the output during the conversion is replaced only
    // after the same question.
    const Rueckfrage frage = [&] {
        if (ersetzen)
            return true;
        if (anzeige != nullptr)
            anzeige->Schliesse();
        ausgabeDa = true;
        return meldungen.MsgBox(Texte::Existiert, StilJaNein, Texte::TitelExistiert) != AntwortNein;
    };
    const Konvertierungsergebnis ergebnis =
        KonvertiereDatei(dateien, eingabe, ausgabe, anzeige, frage);
    if (anzeige != nullptr)
        anzeige->Schliesse();

    if (const QString hinweis = HinweisFruehereKopie(ergebnis, ausgabe, ausgabeDa);
        !hinweis.isEmpty())
        meldungen.MsgBox(hinweis, StilOK, Texte::TitelHinweis);
    if (ergebnis.art == Art::Abgebrochen)
        return;
    if (ergebnis.art != Art::Fertig) {
        meldungen.MsgBox(Fehlermeldung(ergebnis, eingabe, ausgabe), StilOK, TitelFehler);
        return;
    }
    fenster.AktualisiereAusgabeseite();
    meldungen.MsgBox(Texte::Beendet, StilOK, Texte::TitelEnde);
}
