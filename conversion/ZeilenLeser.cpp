#include "ZeilenLeser.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr std::size_t Unbekannt = std::numeric_limits<std::size_t>::max();
}

ZeilenLeser::ZeilenLeser(Eingabe& quelle, std::size_t blockgroesse)
    : quelle_(quelle), puffer_(std::max<std::size_t>(blockgroesse, 16)), naechstesLf_(Unbekannt),
      naechstesCr_(Unbekannt) {}

bool ZeilenLeser::Fuelle() {
    if (anfang_ > 0) {
        std::memmove(puffer_.data(), puffer_.data() + anfang_, ende_ - anfang_);
        verbraucht_ += anfang_;
        ende_ -= anfang_;
        anfang_ = 0;
    }
    if (ende_ == puffer_.size())
        puffer_.resize(puffer_.size() * 2);
    naechstesLf_ = Unbekannt;
    naechstesCr_ = Unbekannt;
    const std::int64_t n = quelle_.Lies(puffer_.data() + ende_, puffer_.size() - ende_);
    if (n < 0) {
        fehlernummer_ = static_cast<int>(-n);
        return false;
    }
    if (n == 0)
        amEnde_ = true;
    ende_ += static_cast<std::size_t>(n);
    return true;
}

// Position of the first `zeichen` at or after `ab`, or ende_ if there is none. `merker`
// remembers the last answer, so that a line end is looked for only once per line.
std::size_t ZeilenLeser::Finde(char zeichen, std::size_t ab, std::size_t& merker) {
    if (merker != Unbekannt && merker >= ab)
        return merker;
    const void* treffer = std::memchr(puffer_.data() + ab, zeichen, ende_ - ab);
    merker = treffer == nullptr
                 ? ende_
                 : static_cast<std::size_t>(static_cast<const char*>(treffer) - puffer_.data());
    return merker;
}

ZeilenLeser::Stand ZeilenLeser::Beginne() {
    while (ende_ < 3 && !amEnde_) {
        if (!Fuelle())
            return Stand::Fehler;
    }
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(puffer_[i]); };
    if (ende_ >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        bom_ = Kennung::Utf8;
        anfang_ = 3;
    } else if (ende_ >= 2 &&
               ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        bom_ = Kennung::Utf16;
    }
    return Stand::Zeile;
}

ZeilenLeser::Stand ZeilenLeser::Naechste(std::string_view& zeile) {
    for (;;) {
        const std::size_t ab = anfang_ + gesucht_;
        const std::size_t lf = Finde('\n', ab, naechstesLf_);
        const std::size_t cr = Finde('\r', ab, naechstesCr_);
        const std::size_t pos = std::min(lf, cr);
        std::size_t weiter = ende_;
        if (pos < ende_) {
            if (pos == lf) {
                weiter = lf + 1;
            } else if (cr + 1 < ende_) {
                weiter = puffer_[cr + 1] == '\n' ? cr + 2 : cr + 1;
            } else if (amEnde_) {
                weiter = cr + 1;
            } else {
                // A CR at the end of the buffer: only the next byte tells CR LF from CR.
                gesucht_ = cr - anfang_;
                if (!Fuelle())
                    return Stand::Fehler;
                continue;
            }
        } else if (!amEnde_) {
            gesucht_ = ende_ - anfang_;
            if (!Fuelle())
                return Stand::Fehler;
            continue;
        } else if (anfang_ == ende_) {
            return Stand::Ende;
        }
        zeile = std::string_view(puffer_.data() + anfang_, pos - anfang_);
        anfang_ = weiter;
        gesucht_ = 0;
        ++zeilennummer_;
        return Stand::Zeile;
    }
}
