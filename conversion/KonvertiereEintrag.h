// The conversion of one route item into one record, and the record's pieces.
//
// KonvertiereEintrag is the conversion of one item as it is defined: find the span, put the
// record together. A whole file is converted by a faster path that does the same work in one
// pass: ZeilenLeser notes where a line's SpanneNach-th and SpanneVor-th separators stand
// while it looks for the line's end, and Datensatz puts the record together from that span,
// exactly as KonvertiereEintrag does. Both take their numbers and pieces from this header;
// the fuzz targets check the file path against a plain reference and KonvertiereEintrag
// against the same reference, so the two cannot drift apart.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// Every record starts with this prefix and ends with this suffix.
inline constexpr std::string_view Praefix = "[|][0][10]|||";
inline constexpr std::string_view Suffix = "[0]||";
inline constexpr char Trenner = '|';
// The span of an item lies after its 11th separator and before its 13th: fields 12 and 13
// with the separator between them.
inline constexpr int SpanneNach = 11;
inline constexpr int SpanneVor = 13;

// Puts records together, into anything with Platz(n), which returns room for n more bytes.
// A record is its start, the span (in one piece or in several, as a long line streams past)
// and its end, followed by what the caller gives as `danach` (a line end); every record of
// the program is made here.
struct Datensatz {
    template <class Ziel>
    static void Ganz(Ziel& ziel, std::string_view spanne, std::string_view danach = "") {
        char* p = ziel.Platz(Praefix.size() + spanne.size() + Suffix.size() + danach.size());
        Kopiere(Kopiere(Kopiere(Kopiere(p, Praefix), spanne), Suffix), danach);
    }
    template <class Ziel> static void Anfang(Ziel& ziel) {
        Kopiere(ziel.Platz(Praefix.size()), Praefix);
    }
    template <class Ziel> static void Teil(Ziel& ziel, std::string_view teil) {
        Kopiere(ziel.Platz(teil.size()), teil);
    }
    template <class Ziel> static void Ende(Ziel& ziel, std::string_view danach = "") {
        Kopiere(Kopiere(ziel.Platz(Suffix.size() + danach.size()), Suffix), danach);
    }

private:
    // `text` always points somewhere, even when empty: spans hold at least one separator,
    // pieces are given only when not empty, and `danach` defaults to an empty literal.
    static char* Kopiere(char* ziel, std::string_view text) {
        std::memcpy(ziel, text.data(), text.size());
        return ziel + text.size();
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
