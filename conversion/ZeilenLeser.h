#pragma once

#include "Dateien.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Splits an input into lines. A line ends at CR LF, at LF or at a lone CR; the last line
// needs no line end. Reads in large blocks; memory grows only for a line longer than a block.
class ZeilenLeser {
public:
    enum class Stand { Zeile, Ende, Fehler };
    enum class Kennung { Keine, Utf8, Utf16 };

    explicit ZeilenLeser(Eingabe& quelle, std::size_t blockgroesse = std::size_t{1} << 20);

    // Reads the start of the input and looks for a byte-order mark, which belongs to no
    // line. Returns Fehler if reading failed. Must be called once before Naechste.
    Stand Beginne();
    Kennung Bom() const { return bom_; }

    // The next line without its line end; valid until the next call.
    Stand Naechste(std::string_view& zeile);

    // Number of the line last returned, counted from 1.
    std::uint64_t Zeilennummer() const { return zeilennummer_; }
    // Bytes consumed so far, line ends included.
    std::uint64_t Verbraucht() const { return verbraucht_ + anfang_; }
    // errno value after Fehler.
    int Fehlernummer() const { return fehlernummer_; }

private:
    bool Fuelle();
    std::size_t Finde(char zeichen, std::size_t ab, std::size_t& merker);

    Eingabe& quelle_;
    std::vector<char> puffer_;
    std::size_t anfang_ = 0;  // first byte not yet returned
    std::size_t ende_ = 0;    // end of the valid bytes
    std::size_t gesucht_ = 0; // bytes from anfang_ known to hold no line end
    std::size_t naechstesLf_ = 0;
    std::size_t naechstesCr_ = 0;
    std::uint64_t verbraucht_ = 0; // bytes dropped from the front of the buffer
    std::uint64_t zeilennummer_ = 0;
    bool amEnde_ = false;
    int fehlernummer_ = 0;
    Kennung bom_ = Kennung::Keine;
};
