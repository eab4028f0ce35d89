#pragma once

#include <optional>
#include <string>
#include <string_view>

// Every record starts with this prefix and ends with this suffix.
inline constexpr std::string_view Praefix = "[|][0][10]|||";
inline constexpr std::string_view Suffix = "[0]||";
inline constexpr char Trenner = '|';

// Puts records together, into anything with Haenge(std::string_view). A record is its
// start, the span (in one piece or in several, as a long line streams past), and its end;
// every record of the program is made here.
struct Datensatz {
    template <class Ziel> static void Anfang(Ziel& ziel) { ziel.Haenge(Praefix); }
    template <class Ziel> static void Ende(Ziel& ziel) { ziel.Haenge(Suffix); }
    template <class Ziel> static void Ganz(Ziel& ziel, std::string_view spanne) {
        Anfang(ziel);
        ziel.Haenge(spanne);
        Ende(ziel);
    }
};

// The span of an item: fields 12 and 13 with the separator between them, that is every
// byte after the 11th separator and before the 13th. Empty optional if the item holds
// fewer than 13 separators. The view points into `eintrag`.
[[nodiscard]] std::optional<std::string_view> Spanne(std::string_view eintrag);

// Appends the record of `eintrag` (prefix, span, suffix; no line end) to `ziel`.
// Returns false and leaves `ziel` untouched if the item holds fewer than 13 separators.
[[nodiscard]] bool KonvertiereEintrag(std::string_view eintrag, std::string& ziel);

// The record of `eintrag`, or an empty optional if it holds fewer than 13 separators.
[[nodiscard]] std::optional<std::string> KonvertiereEintrag(std::string_view eintrag);
