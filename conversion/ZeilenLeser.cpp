// Reading the input line by line in constant memory, finding each item's span on the way.
#include "ZeilenLeser.h"

#include "KonvertiereEintrag.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {
constexpr char Dateiende = '\x1A';

inline bool IstZeilenende(char c) {
    return c == '\n' || c == '\r';
}
} // namespace

ZeilenLeser::ZeilenLeser(Eingabe& quelle, std::size_t blockgroesse)
    : quelle_(quelle), blockgroesse_(std::max<std::size_t>(blockgroesse, 16)) {}

bool ZeilenLeser::Fuelle() {
    if (groesse_ == 0) {
        puffer_.reset(static_cast<char*>(std::malloc(blockgroesse_)));
        if (!puffer_) {
            fehler_ = Fehlschlag(Schritt::Lesen, ENOMEM);
            return false;
        }
        groesse_ = blockgroesse_;
    }
    if (anfang_ > 0) {
        std::memmove(puffer_.get(), puffer_.get() + anfang_, ende_ - anfang_);
        verbraucht_ += anfang_;
        ende_ -= anfang_;
        anfang_ = 0;
    }
    Eingabe::Gelesen gelesen = quelle_.Lies(puffer_.get() + ende_, groesse_ - ende_);
    if (gelesen.fehler) {
        fehler_ = std::move(gelesen.fehler);
        return false;
    }
    ende_ += gelesen.anzahl;
    if (gelesen.anzahl == 0) {
        amEnde_ = true;
        // Old DOS and Windows programs end a text file with one or more bytes 0x1A; they
        // mark the end and belong to no line. Anywhere else 0x1A is data.
        while (ende_ > anfang_ && puffer_.get()[ende_ - 1] == Dateiende) {
            --ende_;
            ++verbraucht_;
        }
    }
    return true;
}

ZeilenLeser::Stand ZeilenLeser::Beginne() {
    while (ende_ < 3 && !amEnde_) {
        if (!Fuelle())
            return Stand::Fehler;
    }
    const auto byte = [this](std::size_t i) {
        return static_cast<unsigned char>(puffer_.get()[i]);
    };
    if (ende_ >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        bom_ = Kennung::Utf8;
        anfang_ = 3;
    } else if (ende_ >= 2 &&
               ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        bom_ = Kennung::Utf16;
    }
    return Stand::Zeile;
}

namespace {

// The separators of the current line counted so far, and where the 11th and the 13th stand
// (offsets from `basis`, the line's start in the buffer).
struct Zaehlung {
    int trenner;
    std::size_t elfter;
    std::size_t dreizehnter;
    std::size_t basis;
};

// Counts the separators in `maske` (bit i: a separator at pos + i).
inline void Zaehle(Zaehlung& z, unsigned maske, std::size_t pos) {
    for (; maske != 0 && z.trenner < SpanneVor; maske &= maske - 1u) {
        ++z.trenner;
        if (z.trenner == SpanneNach || z.trenner == SpanneVor) {
            const std::size_t stelle =
                pos + static_cast<std::size_t>(__builtin_ctz(maske)) - z.basis;
            (z.trenner == SpanneNach ? z.elfter : z.dreizehnter) = stelle;
        }
    }
}

// One block's step: the masks of its line ends and separators (bit i: the byte at pos + i).
// Returns true at a line end, with pos moved onto it.
inline bool Schritt(Zaehlung& z, unsigned maskeEnde, unsigned maskeTrenner, std::size_t& pos) {
    if (maskeEnde != 0) {
        // Only the separators before the line end belong to this line.
        Zaehle(z, maskeTrenner & ((maskeEnde & (0u - maskeEnde)) - 1u), pos);
        pos += static_cast<std::size_t>(__builtin_ctz(maskeEnde));
        return true;
    }
    if (z.trenner < SpanneVor)
        Zaehle(z, maskeTrenner, pos);
    return false;
}

// Each scan looks at whole blocks from `pos` on while a block fits before `ende`. It
// returns the position of the first line end, or where it stopped with `gefunden` false.
// The counting state lives in a local copy, kept in registers through the loop.

#if defined(__SSE2__)
std::size_t Scanne16(const char* daten, std::size_t pos, std::size_t ende, Zaehlung& zaehlung,
                     bool& gefunden) {
    Zaehlung z = zaehlung;
    const __m128i trennzeichen = _mm_set1_epi8(Trenner);
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    gefunden = false;
    for (; pos + 16 <= ende; pos += 16) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(daten + pos)); // NOLINT
        const auto maskeEnde = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
        const auto maskeTrenner =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, trennzeichen)));
        if (Schritt(z, maskeEnde, maskeTrenner, pos)) {
            gefunden = true;
            break;
        }
    }
    zaehlung = z;
    return pos;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::size_t
Scanne32(const char* daten, std::size_t pos, std::size_t ende, Zaehlung& zaehlung, bool& gefunden) {
    Zaehlung z = zaehlung;
    const __m256i trennzeichen = _mm256_set1_epi8(Trenner);
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    gefunden = false;
    for (; pos + 32 <= ende; pos += 32) {
        const __m256i block =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(daten + pos)); // NOLINT
        const auto maskeEnde = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(block, lf), _mm256_cmpeq_epi8(block, cr))));
        const auto maskeTrenner =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, trennzeichen)));
        if (Schritt(z, maskeEnde, maskeTrenner, pos)) {
            gefunden = true;
            break;
        }
    }
    zaehlung = z;
    return pos;
}

const bool MitAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

// Position of the first line end at or after `ab`, or ende_ if there is none. Counts the
// separators before it towards the current line and notes the 11th and the 13th.
std::size_t ZeilenLeser::SucheZeilenende(std::size_t ab) {
    const char* const daten = puffer_.get();
    Zaehlung z{trenner_, elfter_, dreizehnter_, anfang_};
    const auto fertig = [&](std::size_t ergebnis) {
        trenner_ = z.trenner;
        elfter_ = z.elfter;
        dreizehnter_ = z.dreizehnter;
        return ergebnis;
    };

    std::size_t pos = ab;
    bool gefunden = false;
#if defined(__x86_64__) && defined(__GNUC__)
    if (MitAvx2) {
        pos = Scanne32(daten, pos, ende_, z, gefunden);
        if (gefunden)
            return fertig(pos);
    }
#endif
#if defined(__SSE2__)
    pos = Scanne16(daten, pos, ende_, z, gefunden);
    if (gefunden)
        return fertig(pos);
#endif
    for (; pos < ende_; ++pos) {
        const char c = daten[pos];
        if (c == Trenner)
            Zaehle(z, 1u, pos);
        else if (IstZeilenende(c))
            return fertig(pos);
    }
    return fertig(ende_);
}

ZeilenLeser::Stand ZeilenLeser::Naechste(std::string_view& zeile) {
    // The buffer holds nothing but the current line: it goes out as a piece.
    const auto voll = [this] { return anfang_ == 0 && ende_ == groesse_; };
    for (;;) {
        const std::size_t pos = SucheZeilenende(anfang_ + gesucht_);
        std::size_t weiter = ende_;
        if (pos < ende_) {
            if (puffer_.get()[pos] == '\n') {
                weiter = pos + 1;
            } else if (pos + 1 < ende_) {
                weiter = puffer_.get()[pos + 1] == '\n' ? pos + 2 : pos + 1;
            } else if (amEnde_) {
                weiter = pos + 1;
            } else {
                // A CR at the end of the buffer: only the next byte tells CR LF from CR.
                if (voll())
                    return GibTeil(zeile, pos);
                gesucht_ = pos - anfang_;
                if (!Fuelle())
                    return Stand::Fehler;
                // The CR is looked at again; its separators are already counted.
                continue;
            }
        } else if (!amEnde_) {
            if (voll())
                return GibTeil(zeile, ende_);
            gesucht_ = ende_ - anfang_;
            if (!Fuelle())
                return Stand::Fehler;
            continue;
        } else if (anfang_ == ende_ && !imTeil_) {
            return Stand::Ende;
        }
        return Gib(zeile, pos, weiter, Stand::Zeile);
    }
}

// Returns the bytes from anfang_ to `ende` as a line or piece and goes on at `weiter`.
inline ZeilenLeser::Stand ZeilenLeser::Gib(std::string_view& zeile, std::size_t ende,
                                           std::size_t weiter, Stand stand) {
    const std::size_t laenge = ende - anfang_;
    stueck_ = puffer_.get() + anfang_;
    zeile = std::string_view(stueck_, laenge);
    vollstaendig_ = trenner_ >= SpanneVor;
    if (stand == Stand::Zeile && !imTeil_) [[likely]] {
        // A whole line.
        spanneAnfang_ = vollstaendig_ ? elfter_ + 1 : 0;
        spanneLaenge_ = vollstaendig_ ? dreizehnter_ - elfter_ - 1 : 0;
        ++zeilennummer_;
        trenner_ = 0;
    } else {
        GibStueck(laenge, stand);
    }
    anfang_ = weiter;
    gesucht_ = 0;
    return stand;
}

// A piece of a long line up to `ende`. Bytes 0x1A at its end stay in the buffer: they may be
// the end-of-file mark, which only the end of the input tells. A buffer full of them goes out.
ZeilenLeser::Stand ZeilenLeser::GibTeil(std::string_view& zeile, std::size_t ende) {
    std::size_t bis = ende;
    while (bis > anfang_ && puffer_.get()[bis - 1] == Dateiende)
        --bis;
    if (bis == anfang_)
        bis = ende;
    return Gib(zeile, bis, bis, Stand::Teil);
}

// The span's part in a piece of a long line (or its last piece), from the separators
// counted before the piece and up to its end.
void ZeilenLeser::GibStueck(std::size_t laenge, Stand stand) {
    std::size_t von = laenge;
    std::size_t bis = laenge;
    if (trenner_ >= SpanneNach) {
        von = trennerVorher_ >= SpanneNach ? 0 : elfter_ + 1;
        if (trenner_ >= SpanneVor)
            bis = trennerVorher_ >= SpanneVor ? 0 : dreizehnter_;
    }
    spanneAnfang_ = von;
    spanneLaenge_ = bis - von;
    if (!imTeil_)
        ++zeilennummer_;
    imTeil_ = stand == Stand::Teil;
    if (!imTeil_)
        trenner_ = 0;
    trennerVorher_ = trenner_;
}
