// The line reader of the input: line ends, byte-order marks, the end-of-file mark.
#pragma once

#include "Dateien.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

// Splits an input into lines. A line ends at CR LF, at LF or at a lone CR; the last line
// needs no line end, and a run of bytes 0x1A at the very end of the input (shorter than the
// buffer) is no line. Reads in
// blocks into a buffer of a fixed size: a line longer than the buffer comes in pieces, so that
// memory stays the same for any line. While it looks for a line's end it also notes where the
// line's 11th and 13th separator "|" stand, so that every byte is looked at once.
class ZeilenLeser {
public:
    // Zeile: a line, or the last piece of a line that came in pieces. Teil: a piece of a line
    // longer than the buffer; the line goes on with the next call.
    enum class Stand { Zeile, Teil, Ende, Fehler };
    enum class Kennung { Keine, Utf8, Utf16 };

    explicit ZeilenLeser(Eingabe& quelle, std::size_t blockgroesse = std::size_t{1} << 20);

    // Reads the start of the input and looks for a byte-order mark, which belongs to no
    // line. Returns Fehler if reading failed. Must be called once before Naechste.
    Stand Beginne();
    Kennung Bom() const { return bom_; }

    // The next line, or piece of a line, without its line end; valid until the next call.
    Stand Naechste(std::string_view& zeile);

    // The part of the line's span (see Spanne in KonvertiereEintrag.h) that lies in the piece
    // last returned; empty if none does. Valid as long as the piece.
    std::string_view SpanneImStueck() const { return {stueck_ + spanneAnfang_, spanneLaenge_}; }
    // Whether the line of the piece last returned holds 13 separators up to the piece's end.
    bool Vollstaendig() const { return vollstaendig_; }
    // The span of a whole line last returned: empty if it holds fewer than 13 separators.
    std::optional<std::string_view> Spanne() const {
        return vollstaendig_ ? std::optional(SpanneImStueck()) : std::nullopt;
    }

    // Number of the line last returned (or of the line the piece belongs to), counted from 1.
    std::uint64_t Zeilennummer() const { return zeilennummer_; }
    // Bytes consumed so far, line ends included.
    std::uint64_t Verbraucht() const { return verbraucht_ + anfang_; }
    // Why reading failed, after Fehler.
    const Dateifehler& Fehler() const { return fehler_; }

private:
    bool Fuelle();
    std::size_t SucheZeilenende(std::size_t ab);
    Stand Gib(std::string_view& zeile, std::size_t ende, std::size_t weiter, Stand stand);
    void GibStueck(std::size_t laenge, Stand stand);
    Stand GibTeil(std::string_view& zeile, std::size_t ende);

    struct Freigabe {
        void operator()(char* p) const { std::free(p); }
    };

    Eingabe& quelle_;
    std::size_t blockgroesse_;
    std::unique_ptr<char, Freigabe> puffer_;
    std::size_t groesse_ = 0;
    std::size_t anfang_ = 0;  // first byte not yet returned
    std::size_t ende_ = 0;    // end of the valid bytes
    std::size_t gesucht_ = 0; // bytes from anfang_ known to hold no line end
    // Separators of the current line seen so far (counting stops at 13), and the offsets
    // from anfang_ of the 11th and the 13th.
    int trenner_ = 0;
    int trennerVorher_ = 0; // of those, the ones before the current piece
    std::size_t elfter_ = 0;
    std::size_t dreizehnter_ = 0;
    bool imTeil_ = false; // pieces of the current line have been returned
    // Of the piece last returned: its start, the part of the span in it, and whether its
    // line holds 13 separators up to its end.
    const char* stueck_ = nullptr;
    std::size_t spanneAnfang_ = 0;
    std::size_t spanneLaenge_ = 0;
    bool vollstaendig_ = false;
    std::uint64_t verbraucht_ = 0; // bytes dropped from the front of the buffer
    std::uint64_t zeilennummer_ = 0;
    bool amEnde_ = false;
    Dateifehler fehler_;
    Kennung bom_ = Kennung::Keine;
};
