// A deliberately plain reference of the conversion, written from the rules and not from
// the fast code: drop the end-of-file mark, split into lines, skip blank ones, cut fields 12
// and 13.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ReferenzErgebnis {
    std::string ausgabe;                    // what a complete conversion writes
    std::optional<std::uint64_t> fehlzeile; // the first non-empty line with fewer than 13 "|"
    std::uint64_t datensaetze = 0;
};

inline std::optional<std::string> ReferenzDatensatz(std::string_view zeile) {
    std::vector<std::size_t> trenner;
    for (std::size_t i = 0; i < zeile.size(); ++i)
        if (zeile[i] == '|')
            trenner.push_back(i);
    if (trenner.size() < 13)
        return std::nullopt;
    return "[|][0][10]|||" +
           std::string(zeile.substr(trenner[10] + 1, trenner[12] - trenner[10] - 1)) + "[0]||";
}

inline ReferenzErgebnis Referenz(std::string_view daten) {
    ReferenzErgebnis e;
    if (daten.substr(0, 3) == "\xEF\xBB\xBF") {
        e.ausgabe = "\xEF\xBB\xBF";
        daten.remove_prefix(3);
    }
    // The old end-of-file mark: bytes 0x1A at the very end.
    while (!daten.empty() && daten.back() == '\x1A')
        daten.remove_suffix(1);
    std::vector<std::string_view> zeilen;
    std::size_t anfang = 0;
    for (std::size_t i = 0; i < daten.size(); ++i) {
        if (daten[i] == '\n' || daten[i] == '\r') {
            zeilen.push_back(daten.substr(anfang, i - anfang));
            if (daten[i] == '\r' && i + 1 < daten.size() && daten[i + 1] == '\n')
                ++i;
            anfang = i + 1;
        }
    }
    if (anfang < daten.size())
        zeilen.push_back(daten.substr(anfang));
    for (std::size_t n = 0; n < zeilen.size(); ++n) {
        bool leer = true;
        for (char c : zeilen[n])
            leer = leer && (c == ' ' || c == '\t');
        if (leer)
            continue;
        const std::optional<std::string> datensatz = ReferenzDatensatz(zeilen[n]);
        if (!datensatz) {
            e.fehlzeile = n + 1;
            return e;
        }
        e.ausgabe += *datensatz + "\r\n";
        ++e.datensaetze;
    }
    return e;
}

#define PRUEFE(bedingung)                                                                          \
    do {                                                                                           \
        if (!(bedingung))                                                                          \
            std::abort();                                                                          \
    } while (false)
