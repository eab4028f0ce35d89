// Which key events a box takes: judged by the display server's time and the keys held down.
#include "Tastenschwelle.h"

#include <cstddef>

void Tastenschwelle::Gezeigt(std::uint32_t zeit, const Tastenbild& gehalten) {
    bekannt_ = true;
    schwelle_ = zeit;
    for (std::size_t code = 0; code < tasten_.size(); ++code) {
        if ((gehalten[code / 8] >> (code % 8) & 1) != 0)
            tasten_[code] = Taste::AltUnten;
    }
}

bool Tastenschwelle::Vorher(std::uint32_t zeit) const {
    // The server's time wraps around after 49 days: what lies less than half of that behind
    // the threshold came before it.
    return !bekannt_ || static_cast<std::int32_t>(zeit - schwelle_) < 0;
}

bool Tastenschwelle::Verwirf(bool gedrueckt, std::uint8_t code, std::uint32_t zeit) {
    Taste& taste = tasten_[code];
    if (gedrueckt) {
        // A key held down repeats itself as presses, each after a release at its own time
        // where the server does not mark repeats.
        if (taste == Taste::AltUnten ||
            (taste == Taste::AltLosgelassen && losgelassen_[code] == zeit)) {
            taste = Taste::AltUnten;
            return true;
        }
        if (Vorher(zeit)) {
            taste = Taste::AltUnten;
            return true;
        }
        taste = Taste::Frei;
        return false;
    }
    if (taste == Taste::AltUnten) {
        taste = Taste::AltLosgelassen;
        losgelassen_[code] = zeit;
        return true;
    }
    // The release of a key pressed before anything was known of it.
    return Vorher(zeit);
}
