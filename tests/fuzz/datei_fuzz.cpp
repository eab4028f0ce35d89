// The reader and the record writer on arbitrary file contents, read in arbitrary pieces into
// a buffer of arbitrary size: the output of the reference, the right number of records, each
// well formed, and a bad item reported with the right line.

#include "Doubles.h"
#include "KonvertiereEintrag.h"
#include "Konvertierung.h"
#include "Referenz.h"
#include "ZeilenLeser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 2)
        return 0;
    const std::size_t block = 16 + daten[0];
    const std::size_t stueck = 1 + daten[1] % 64;
    const std::string inhalt(reinterpret_cast<const char*>(daten + 2), groesse - 2);
    // An end-of-file mark longer than the whole buffer is data to the reader.
    if (inhalt.size() - inhalt.find_last_not_of('\x1A') > block)
        return 0;
    const ReferenzErgebnis referenz = Referenz(inhalt);

    {
        SpeicherEingabe ein(inhalt, stueck);
        ZeilenLeser leser(ein, block);
        PRUEFE(leser.Beginne() == ZeilenLeser::Stand::Zeile);
        SpeicherAusgabe aus;
        const Konvertierungsergebnis e = Uebertrage(leser, aus);
        if (referenz.fehlzeile) {
            PRUEFE(e.art == Konvertierungsergebnis::Art::UngueltigerEintrag);
            PRUEFE(e.zeile == *referenz.fehlzeile);
        } else {
            PRUEFE(e.art == Konvertierungsergebnis::Art::Fertig);
            PRUEFE(aus.daten == referenz.ausgabe);
            PRUEFE(e.datensaetze == referenz.datensaetze);
            std::string_view rest(aus.daten);
            if (rest.starts_with("\xEF\xBB\xBF"))
                rest.remove_prefix(3);
            std::uint64_t datensaetze = 0;
            while (!rest.empty()) {
                const std::size_t ende = rest.find("\r\n");
                PRUEFE(ende != std::string_view::npos);
                const std::string_view datensatz = rest.substr(0, ende);
                PRUEFE(datensatz.starts_with(Praefix) && datensatz.ends_with(Suffix));
                PRUEFE(datensatz.find_first_of("\r\n") == std::string_view::npos);
                PRUEFE(std::count(datensatz.begin(), datensatz.end(), '|') == 7);
                rest.remove_prefix(ende + 2);
                ++datensaetze;
            }
            PRUEFE(datensaetze == referenz.datensaetze);
        }
    }
    {
        // Each line's span as the reader found it, put together from the pieces of a long
        // line, is the span of the line; no piece is longer than the buffer.
        SpeicherEingabe ein(inhalt, stueck);
        ZeilenLeser leser(ein, block);
        PRUEFE(leser.Beginne() == ZeilenLeser::Stand::Zeile);
        std::string_view teil;
        std::string zeile;
        std::string spanne;
        ZeilenLeser::Stand stand;
        while ((stand = leser.Naechste(teil)) != ZeilenLeser::Stand::Ende) {
            PRUEFE(stand != ZeilenLeser::Stand::Fehler);
            PRUEFE(teil.size() <= block);
            zeile += teil;
            spanne += leser.SpanneImStueck();
            if (stand == ZeilenLeser::Stand::Teil)
                continue;
            const std::optional<std::string_view> erwartet = Spanne(zeile);
            PRUEFE(leser.Vollstaendig() == erwartet.has_value());
            PRUEFE(!erwartet || spanne == *erwartet);
            zeile.clear();
            spanne.clear();
        }
    }
    return 0;
}
