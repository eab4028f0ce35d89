#pragma once

#include "Dateien.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

// Splits an input into lines. A line ends at CR LF, at LF or at a lone CR; the last line
// needs no line end. Reads in large blocks; memory grows only for a line longer than a block.
// While it looks for a line's end it also notes where the line's 11th and 13th separator
// "|" stand, so that every byte is looked at once.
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

    // The span of the line last returned (see Spanne in KonvertiereEintrag.h): empty if the
    // line holds fewer than 13 separators. Valid as long as the line.
    std::optional<std::string_view> Spanne() const;

    // Number of the line last returned, counted from 1.
    std::uint64_t Zeilennummer() const { return zeilennummer_; }
    // Bytes consumed so far, line ends included.
    std::uint64_t Verbraucht() const { return verbraucht_ + anfang_; }
    // errno value after Fehler.
    int Fehlernummer() const { return fehlernummer_; }

private:
    bool Fuelle();
    std::size_t SucheZeilenende(std::size_t ab);

    struct Freigabe {
        void operator()(char* p) const { std::free(p); }
    };

    Eingabe& quelle_;
    std::size_t blockgroesse_;
    // Grown with realloc, which moves large blocks without copying them.
    std::unique_ptr<char, Freigabe> puffer_;
    std::size_t groesse_ = 0;
    std::size_t anfang_ = 0;  // first byte not yet returned
    std::size_t ende_ = 0;    // end of the valid bytes
    std::size_t gesucht_ = 0; // bytes from anfang_ known to hold no line end
    // Separators of the current line seen so far (counting stops at 13), and the offsets
    // from anfang_ of the 11th and the 13th.
    int trenner_ = 0;
    std::size_t elfter_ = 0;
    std::size_t dreizehnter_ = 0;
    // Of the line last returned: its start and whether it holds 13 separators.
    const char* zeile_ = nullptr;
    bool vollstaendig_ = false;
    std::size_t spanneAnfang_ = 0;
    std::size_t spanneEnde_ = 0;
    std::uint64_t verbraucht_ = 0; // bytes dropped from the front of the buffer
    std::uint64_t zeilennummer_ = 0;
    bool amEnde_ = false;
    int fehlernummer_ = 0;
    Kennung bom_ = Kennung::Keine;
};
