// The conversion of one Kelro5 route item into one Kelro6 record.
#include "KonvertiereEintrag.h"

#include <cstring>

// Walks from separator to separator with memchr, counting from 1. The 11th separator marks the
// start just past it, and the 13th ends the span there; if the item runs out earlier, the result
// is nullopt.
std::optional<std::string_view> Spanne(std::string_view eintrag) {
    // Fewer than 13 bytes cannot hold 13 separators, so the item is rejected before any search.
    if (eintrag.size() < static_cast<std::size_t>(SpanneVor))
        return std::nullopt;
    const char* p = eintrag.data();
    const char* const ende = p + eintrag.size();
    const char* anfang = nullptr;
    for (int n = 1;; ++n) {
        p = static_cast<const char*>(std::memchr(p, Trenner, static_cast<std::size_t>(ende - p)));
        if (p == nullptr)
            return std::nullopt;
        if (n == SpanneNach)
            anfang = p + 1;
        if (n == SpanneVor)
            return std::string_view(anfang, static_cast<std::size_t>(p - anfang));
        ++p;
    }
}

// Datensatz writes through a local Platz that grows `ziel` by n bytes and returns where they
// begin. `ziel` is changed only once the span has been found.
bool KonvertiereEintrag(std::string_view eintrag, std::string& ziel) {
    const std::optional<std::string_view> spanne = Spanne(eintrag);
    if (!spanne)
        return false;
    struct {
        std::string& text;
        char* Platz(std::size_t n) {
            const std::size_t vorher = text.size();
            text.resize(vorher + n);
            return text.data() + vorher;
        }
    } anhaengen{ziel};
    Datensatz::Ganz(anhaengen, *spanne);
    return true;
}

std::optional<std::string> KonvertiereEintrag(std::string_view eintrag) {
    std::string datensatz;
    if (!KonvertiereEintrag(eintrag, datensatz))
        return std::nullopt;
    return datensatz;
}
