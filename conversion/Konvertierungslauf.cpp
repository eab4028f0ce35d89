// The run behind "Konvertiere": checks, the question before replacing, the messages in order;
// and the steps it shares with a run over several files.
#include "Konvertierungslauf.h"

#include "Abseits.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <memory>

namespace {
using Art = Konvertierungsergebnis::Art;
}

Vorpruefung PruefeVorher(Dateisystem& dateien, const QString& eingabe, const QString& ausgabe) {
    Vorpruefung pruefung;
    // Two names of one file (a link, "//", a case-insensitive file system, a NAS) are equal
    // too: the output would destroy its own input. Where the files' bytes are compared, that
    // takes as long as reading them: waited for as long as the reading goes on.
    auto dieselbe = std::make_shared<bool>(false);
    auto verglichen = std::make_shared<std::atomic<std::uint64_t>>(0);
    const std::chrono::milliseconds frist = AktuelleFrist();
    QElapsedTimer stillstand;
    stillstand.start();
    std::uint64_t bisher = 0;
    const auto voran = [&] {
        if (const std::uint64_t jetzt = *verglichen; jetzt != bisher) {
            bisher = jetzt;
            stillstand.restart();
        }
        return std::chrono::milliseconds(stillstand.elapsed()) < frist;
    };
    if (const Abseitsausgang ausgang = FuehreAbseitsAus(
            [&dateien, dieselbe, verglichen, eingabe, ausgabe] {
                *dieselbe = dateien.Dieselbe(eingabe, ausgabe, verglichen.get());
            },
            {eingabe, ausgabe}, voran);
        !ausgang.beendet) {
        pruefung.art = Vorpruefung::Art::Stumm;
        pruefung.laufwerke = ausgang.laufwerke;
        return pruefung;
    }
    if (*dieselbe) {
        pruefung.art = Vorpruefung::Art::Identisch;
        return pruefung;
    }
    auto gefunden = std::make_shared<Fund>();
    if (const Abseitsausgang ausgang = FuehreAbseitsAus(
            [&dateien, gefunden, ausgabe] { *gefunden = dateien.Pruefe(ausgabe); }, {ausgabe});
        !ausgang.beendet) {
        pruefung.art = Vorpruefung::Art::Stumm;
        pruefung.laufwerke = ausgang.laufwerke;
        return pruefung;
    }
    pruefung.fund = *gefunden;
    return pruefung;
}

Dateilauf KonvertiereNachPruefung(Dateisystem& dateien, Meldungen& meldungen,
                                  const QString& eingabe, const QString& ausgabe, const Fund& fund,
                                  const Dateikennung& erlaubt, const QString& existiert,
                                  Fortschrittsanzeige* anzeige) {
    Dateilauf lauf;
    lauf.ausgabeDa = fund.art == Fund::Art::Datei;
    Dateikennung gefragt = erlaubt; // the file at the output that the user agreed to replace
    // The answer was about the file that stood at the output then. One that another program
    // put there during the conversion, even after "Ja", is replaced only after the same
    // question about it.
    // Where no trash takes the old content, "Ja" must be said once more, knowing that it is
    // lost; "Nein" is the default.
    const Rueckfrage frage = [&](const Frage& was) {
        lauf.ausgabeDa = true;
        if (was.art == Frage::Art::OhnePapierkorb) {
            if (anzeige != nullptr)
                anzeige->Schliesse();
            const bool ja =
                meldungen.MsgBox(OhnePapierkorbFrage(ausgabe, was.grund), StilJaNeinVorgabeNein,
                                 Texte::TitelPapierkorb) == AntwortJa;
            lauf.verneint = !ja;
            return ja;
        }
        if (was.dort == gefragt && was.dort != Dateikennung{})
            return true;
        if (anzeige != nullptr)
            anzeige->Schliesse();
        if (meldungen.MsgBox(existiert, StilJaNein, Texte::TitelExistiert) == AntwortNein) {
            lauf.verneint = true;
            return false;
        }
        gefragt = was.dort;
        return true;
    };
    const auto stockt = [&](const QString& laufwerk) {
        if (anzeige != nullptr)
            anzeige->Hinweis(laufwerk.isEmpty() ? QString() : NichtAntwortend({laufwerk}));
    };
    // The output goes into the directory the check looked at and the question was about, even
    // if another one has taken its name since.
    lauf.ausgang =
        KonvertiereAbseits(dateien, eingabe, ausgabe, fund.stelle, anzeige, frage, stockt);
    return lauf;
}

void FuehreKonvertierungAus(Konvertierungsfenster& fenster, Meldungen& meldungen,
                            Dateisystem& dateien, Fortschrittsanzeige* anzeige) {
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
    // A cancelled run that hangs on its drive still has its output open: one run at a time.
    if (const QString laufwerk = ZurueckgelasseneKonvertierung(); !laufwerk.isEmpty()) {
        meldungen.MsgBox(NochNichtBeendet(laufwerk), StilOK, TitelFehler);
        return;
    }
    const Vorpruefung pruefung = PruefeVorher(dateien, eingabe, ausgabe);
    if (pruefung.art == Vorpruefung::Art::Stumm) {
        meldungen.MsgBox(NichtAntwortend(pruefung.laufwerke), StilOK, TitelFehler);
        return;
    }
    if (pruefung.art == Vorpruefung::Art::Identisch) {
        meldungen.MsgBox(Texte::Identisch, StilOK, TitelFehler);
        return;
    }
    const Fund& fund = pruefung.fund;
    switch (fund.art) {
    case Fund::Art::Nichts:
        break;
    case Fund::Art::Datei:
        if (meldungen.MsgBox(Texte::Existiert, StilJaNein, Texte::TitelExistiert) == AntwortNein)
            return;
        break;
    case Fund::Art::Anderes:
    case Fund::Art::Fehler:
        meldungen.MsgBox(Pruefmeldung(fund, ausgabe), StilOK, TitelFehler);
        return;
    }

    const Dateilauf lauf = KonvertiereNachPruefung(
        dateien, meldungen, eingabe, ausgabe, fund,
        fund.art == Fund::Art::Datei ? fund.datei : Dateikennung{}, Texte::Existiert, anzeige);
    if (anzeige != nullptr)
        anzeige->Schliesse();
    const Fadenausgang& ausgang = lauf.ausgang;
    const auto sageAbbruch = [&] {
        fenster.Ansagen(lauf.ausgabeDa ? Texte::Abgebrochen : Texte::AbgebrochenOhneAusgabe);
    };
    if (!ausgang.ergebnis) {
        // Cancelled while a drive did not answer: the old output stays as it was.
        if (ausgang.abgebrochen)
            sageAbbruch();
        else
            meldungen.MsgBox(NichtAntwortend(ausgang.laufwerke), StilOK, TitelFehler);
        return;
    }
    const Konvertierungsergebnis& ergebnis = *ausgang.ergebnis;

    if (const QString hinweis = HinweisFruehereKopie(ergebnis, ausgabe, lauf.ausgabeDa);
        !hinweis.isEmpty())
        meldungen.MsgBox(hinweis, StilOK, Texte::TitelHinweis);
    // A cancelled run is told without a box, unless a file it wrote stays.
    if (ergebnis.art == Art::Abgebrochen) {
        if (!ergebnis.rest.pfad.isEmpty())
            meldungen.MsgBox(Rueckstandsmeldung(ergebnis, ausgabe), StilOK, TitelFehler);
        else
            sageAbbruch();
        return;
    }
    if (ergebnis.art != Art::Fertig) {
        meldungen.MsgBox(Fehlermeldung(ergebnis, eingabe, ausgabe), StilOK, TitelFehler);
        return;
    }
    fenster.AktualisiereAusgabeseite();
    if (!ergebnis.rest.pfad.isEmpty())
        meldungen.MsgBox(Rueckstandsmeldung(ergebnis, ausgabe), StilOK, Texte::TitelHinweis);
    meldungen.MsgBox(Texte::Beendet, StilOK, Texte::TitelEnde);
}
