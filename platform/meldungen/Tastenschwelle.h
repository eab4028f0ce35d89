// Which key events a box takes: none of a key pressed before the box was shown.
#pragma once

#include <array>
#include <cstdint>

// Judges the key events of a box in the order in which the display server sent them, by its
// key codes and its time (milliseconds that wrap around). Until the server's time at which the
// box was shown is known (Gezeigt), every key event came before it and is dropped. Then a
// press from before that time is dropped, and so is a press of a key that has been held down
// since before it (the key's repeats) and that key's release; a key let go and pressed anew
// after that time is taken as any other. So a box takes every key pressed once it was shown,
// at once, and none that was meant for what was there before it.
class Tastenschwelle {
public:
    // The keys held down at a moment, one bit for each key code (code 8 is bit 0 of byte 1),
    // as the display server tells them.
    using Tastenbild = std::array<std::uint8_t, 32>;

    // The server's time at which the box was shown, and the keys held down then.
    void Gezeigt(std::uint32_t zeit, const Tastenbild& gehalten);
    // Whether the press (`gedrueckt`) or release of key `code` at server time `zeit`, the next
    // key event the server sent, is dropped.
    bool Verwirf(bool gedrueckt, std::uint8_t code, std::uint32_t zeit);
    // Whether the time the box was shown is known: from then on it takes keys pressed later.
    bool Bekannt() const { return bekannt_; }

private:
    enum class Taste : std::uint8_t {
        Frei,           // pressed, if at all, after the box was shown
        AltUnten,       // held down since before the box was shown
        AltLosgelassen, // such a key, let go at losgelassen_: a press at that time repeats it
    };
    bool Vorher(std::uint32_t zeit) const;

    bool bekannt_ = false;
    std::uint32_t schwelle_ = 0;
    std::array<Taste, 256> tasten_{};
    std::array<std::uint32_t, 256> losgelassen_{};
};
