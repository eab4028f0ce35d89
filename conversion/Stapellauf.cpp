// A run over several files: the checks of all, one question, each file converted as a single
// run converts it, and one closing message.
#include "Stapellauf.h"

#include "Pfadtext.h"

#include <vector>

namespace {
using Art = Konvertierungsergebnis::Art;
using Stand = Stapeldatei::Stand;

QString Verbinde(const QString& verzeichnis, const QString& name) {
    return verzeichnis + QLatin1Char('/') + name;
}

// Where a file of the run stands before it is converted.
struct Vorhaben {
    QString eingabe;
    QString ausgabe;
    Fund fund;
};
} // namespace

Stapelergebnis FuehreStapellaufAus(const Stapel& stapel, Konvertierungsfenster& fenster,
                                   Meldungen& meldungen, Dateisystem& dateien,
                                   Fortschrittsanzeige* anzeige) {
    Stapelergebnis ergebnis;
    for (const QString& name : stapel.namen)
        ergebnis.dateien.push_back({name, Stand::Offen, {}});
    if (stapel.namen.isEmpty() || stapel.ausgabeverzeichnis.isEmpty()) {
        meldungen.MsgBox(stapel.namen.isEmpty() ? Texte::KeineEingabe : Texte::KeineAusgabe, StilOK,
                         TitelFehler);
        return ergebnis;
    }
    // The output side still standing where the input side is: every file would be its own
    // output.
    if (stapel.eingabeverzeichnis == stapel.ausgabeverzeichnis) {
        meldungen.MsgBox(Texte::Identisch, StilOK, TitelFehler);
        return ergebnis;
    }
    if (const QString laufwerk = ZurueckgelasseneKonvertierung(); !laufwerk.isEmpty()) {
        meldungen.MsgBox(NochNichtBeendet(laufwerk), StilOK, TitelFehler);
        return ergebnis;
    }

    // Every file is checked before any is converted, so that one question covers them all.
    std::vector<Vorhaben> vorhaben;
    QStringList vorhanden;
    for (Stapeldatei& datei : ergebnis.dateien) {
        Vorhaben v{Verbinde(stapel.eingabeverzeichnis, datei.name),
                   Verbinde(stapel.ausgabeverzeichnis, datei.name),
                   {}};
        const Vorpruefung pruefung = PruefeVorher(dateien, v.eingabe, v.ausgabe);
        switch (pruefung.art) {
        case Vorpruefung::Art::Stumm:
            // The next files are on the same drives: nothing has been converted yet.
            meldungen.MsgBox(NichtAntwortend(pruefung.laufwerke), StilOK, TitelFehler);
            return ergebnis;
        case Vorpruefung::Art::Identisch:
            datei.stand = Stand::Fehlgeschlagen;
            datei.grund = Texte::Identisch;
            break;
        case Vorpruefung::Art::Frei:
            v.fund = pruefung.fund;
            if (v.fund.art == Fund::Art::Datei) {
                vorhanden << datei.name;
            } else if (v.fund.art != Fund::Art::Nichts) {
                datei.stand = Stand::Fehlgeschlagen;
                datei.grund = Absatz(Pruefmeldung(v.fund, v.ausgabe));
            }
            break;
        }
        vorhaben.push_back(std::move(v));
    }
    int offen = 0;
    for (const Stapeldatei& datei : ergebnis.dateien)
        offen += datei.stand == Stand::Offen;
    bool ersetzen = false;
    if (!vorhanden.isEmpty()) {
        ersetzen =
            meldungen.MsgBox(StapelExistiert(vorhanden, vorhanden.size() == offen), StilJaNein,
                             vorhanden.size() == 1 ? Texte::TitelExistiert
                                                   : Texte::TitelExistieren) == AntwortJa;
        if (!ersetzen) {
            for (std::size_t i = 0; i < vorhaben.size(); ++i)
                if (ergebnis.dateien[i].stand == Stand::Offen &&
                    vorhaben[i].fund.art == Fund::Art::Datei)
                    ergebnis.dateien[i].stand = Stand::Uebersprungen;
            offen -= static_cast<int>(vorhanden.size());
        }
    }

    int nummer = 0;
    for (std::size_t i = 0; i < vorhaben.size(); ++i) {
        Stapeldatei& datei = ergebnis.dateien[i];
        const Vorhaben& v = vorhaben[i];
        if (datei.stand != Stand::Offen)
            continue;
        if (anzeige != nullptr)
            anzeige->Datei(++nummer, offen, Anzeigeform(datei.name));
        const Dateilauf lauf = KonvertiereNachPruefung(
            dateien, meldungen, v.eingabe, v.ausgabe, v.fund,
            ersetzen && v.fund.art == Fund::Art::Datei ? v.fund.datei : Dateikennung{},
            StapelDateiExistiert(v.ausgabe), anzeige);
        if (!lauf.ausgang.ergebnis) {
            if (lauf.ausgang.abgebrochen) {
                // Left behind on a drive that does not answer: the old output stays as it was.
                datei.stand = Stand::Abgebrochen;
                ergebnis.abgebrochen = true;
                ergebnis.ausgabeDa = lauf.ausgabeDa;
            } else {
                // The next files would wait for the same drive: the run ends here.
                datei.stand = Stand::Fehlgeschlagen;
                datei.grund = NichtAntwortend(lauf.ausgang.laufwerke);
            }
            break;
        }
        const Konvertierungsergebnis& e = *lauf.ausgang.ergebnis;
        if (const QString hinweis = HinweisFruehereKopie(e, v.ausgabe, lauf.ausgabeDa);
            !hinweis.isEmpty())
            ergebnis.hinweise << Absatz(hinweis);
        if (e.art == Art::Abgebrochen && lauf.verneint) {
            datei.stand = Stand::Uebersprungen;
            if (!e.rest.pfad.isEmpty())
                ergebnis.hinweise << Absatz(Rueckstandsmeldung(e, v.ausgabe));
            continue;
        }
        if (e.art == Art::Abgebrochen) {
            datei.stand = Stand::Abgebrochen;
            ergebnis.abgebrochen = true;
            ergebnis.ausgabeDa = lauf.ausgabeDa;
            if (!e.rest.pfad.isEmpty())
                ergebnis.hinweise << Absatz(Rueckstandsmeldung(e, v.ausgabe));
            break;
        }
        if (e.art != Art::Fertig) {
            datei.stand = Stand::Fehlgeschlagen;
            datei.grund = Absatz(Fehlermeldung(e, v.eingabe, v.ausgabe));
            continue;
        }
        datei.stand = Stand::Konvertiert;
        ++ergebnis.konvertiert;
        if (!e.rest.pfad.isEmpty())
            ergebnis.hinweise << Absatz(Rueckstandsmeldung(e, v.ausgabe));
    }
    if (anzeige != nullptr)
        anzeige->Schliesse();

    if (ergebnis.konvertiert > 0)
        fenster.AktualisiereAusgabeseite();
    // A cancel is spoken; a box follows only where something failed or stays behind.
    bool gescheitert = !ergebnis.hinweise.isEmpty();
    for (const Stapeldatei& datei : ergebnis.dateien)
        gescheitert = gescheitert || datei.stand == Stand::Fehlgeschlagen;
    if (ergebnis.abgebrochen && !gescheitert) {
        fenster.Ansagen(StapelAbgebrochen(ergebnis));
        return ergebnis;
    }
    meldungen.MsgBox(Stapelbericht(ergebnis), StilOK, Stapeltitel(ergebnis));
    return ergebnis;
}
