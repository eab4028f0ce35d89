#include "Konvertierung.h"

#include "KonvertiereEintrag.h"

#include <string>

namespace {
constexpr std::size_t Schreibblock = std::size_t{1} << 20;
constexpr std::string_view Zeilenende = "\r\n";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

using Art = Konvertierungsergebnis::Art;
} // namespace

bool IstLeer(std::string_view zeile) {
    return zeile.find_first_not_of(" \t") == std::string_view::npos;
}

Konvertierungsergebnis Uebertrage(ZeilenLeser& leser, Ausgabe& ausgabe,
                                  const Fortschritt& fortschritt, std::uint64_t gesamt) {
    Konvertierungsergebnis ergebnis;
    std::string puffer;
    puffer.reserve(Schreibblock + 4096);
    if (leser.Bom() == ZeilenLeser::Kennung::Utf8)
        puffer.append(Utf8Bom);

    const auto leere = [&]() -> bool {
        if (const int fehler = ausgabe.Schreibe(puffer.data(), puffer.size()); fehler != 0) {
            ergebnis.art = Art::AusgabeFehler;
            ergebnis.fehlernummer = fehler;
            return false;
        }
        puffer.clear();
        if (puffer.capacity() > 4 * Schreibblock) {
            // A huge item has been written; give its memory back.
            std::string{}.swap(puffer);
            puffer.reserve(Schreibblock + 4096);
        }
        if (fortschritt && !fortschritt(leser.Verbraucht(), gesamt)) {
            ergebnis.art = Art::Abgebrochen;
            return false;
        }
        return true;
    };

    std::string_view zeile;
    for (;;) {
        const ZeilenLeser::Stand stand = leser.Naechste(zeile);
        if (stand == ZeilenLeser::Stand::Ende)
            break;
        if (stand == ZeilenLeser::Stand::Fehler) {
            ergebnis.art = Art::EingabeFehler;
            ergebnis.fehlernummer = leser.Fehlernummer();
            return ergebnis;
        }
        if (IstLeer(zeile))
            continue;
        if (!KonvertiereEintrag(zeile, puffer)) {
            ergebnis.art = Art::UngueltigerEintrag;
            ergebnis.zeile = leser.Zeilennummer();
            return ergebnis;
        }
        puffer.append(Zeilenende);
        ++ergebnis.datensaetze;
        if (puffer.size() >= Schreibblock && !leere())
            return ergebnis;
    }
    if (!puffer.empty())
        leere();
    return ergebnis;
}

Konvertierungsergebnis KonvertiereDatei(Dateisystem& dateien, const QString& eingabe,
                                        const QString& ausgabe, const Fortschritt& fortschritt) {
    Konvertierungsergebnis ergebnis;
    Geoeffnet<Eingabe> ein = dateien.OeffneEingabe(eingabe);
    if (!ein.datei) {
        ergebnis.art = Art::EingabeFehler;
        ergebnis.fehlernummer = ein.fehlernummer;
        return ergebnis;
    }
    ZeilenLeser leser(*ein.datei);
    if (leser.Beginne() == ZeilenLeser::Stand::Fehler) {
        ergebnis.art = Art::EingabeFehler;
        ergebnis.fehlernummer = leser.Fehlernummer();
        return ergebnis;
    }
    if (leser.Bom() == ZeilenLeser::Kennung::Utf16) {
        ergebnis.art = Art::Utf16;
        return ergebnis;
    }
    Geoeffnet<Ausgabe> aus = dateien.ErzeugeAusgabe(ausgabe);
    if (!aus.datei) {
        ergebnis.art = Art::AusgabeFehler;
        ergebnis.fehlernummer = aus.fehlernummer;
        return ergebnis;
    }
    ergebnis = Uebertrage(leser, *aus.datei, fortschritt, ein.datei->Groesse());
    if (ergebnis.art != Art::Fertig)
        return ergebnis; // the output is discarded with aus
    if (const int fehler = aus.datei->Uebernehmen(); fehler != 0) {
        ergebnis.art = Art::AusgabeFehler;
        ergebnis.fehlernummer = fehler;
    }
    return ergebnis;
}
