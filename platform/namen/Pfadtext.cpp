// Decoding and encoding of file names that keeps bytes which are no UTF-8.
#include "Pfadtext.h"

#include <algorithm>

namespace {
constexpr char16_t Ersatzanfang = 0xDC80; // U+DC80..U+DCFF stand for the bytes 0x80..0xFF
// U+FEFF has no width: a name that holds it would look like the name without it.
constexpr char16_t Breitenlos = 0xFEFF;

// The length of the valid UTF-8 sequence that starts at `i`, or 0 if none does.
qsizetype Utf8Laenge(QByteArrayView b, qsizetype i) {
    const auto u = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char c = u(i);
    if (c < 0x80)
        return 1;
    const auto folge = [&](qsizetype k) { return k < b.size() && (u(k) & 0xC0u) == 0x80u; };
    if (c >= 0xC2 && c <= 0xDF)
        return folge(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!folge(i + 1) || !folge(i + 2))
            return 0;
        const unsigned char c1 = u(i + 1);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) // overlong, surrogates
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!folge(i + 1) || !folge(i + 2) || !folge(i + 3))
            return 0;
        const unsigned char c1 = u(i + 1);
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

// Characters that break a line or turn the direction of the text after them: shown as they
// are, a name would take several lines, or show its characters in another order, and could
// look like another name or another entry.
bool Ausgeschrieben(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool IstErsatz(char16_t c) {
    return c >= Ersatzanfang && c <= 0xDCFF;
}

// Appends the character of the valid UTF-8 sequence of `laenge` bytes at `i`. Decoded here
// and not by QString::fromUtf8, which drops a U+FEFF at the start as a byte-order mark: in a
// name it is a character of the name.
void HaengeZeichen(QString& text, QByteArrayView b, qsizetype i, qsizetype laenge) {
    const auto u = [&](qsizetype k) {
        return static_cast<char32_t>(static_cast<unsigned char>(b[k]));
    };
    char32_t c = 0;
    switch (laenge) {
    case 1:
        c = u(i);
        break;
    case 2:
        c = (u(i) & 0x1Fu) << 6 | (u(i + 1) & 0x3Fu);
        break;
    case 3:
        c = (u(i) & 0x0Fu) << 12 | (u(i + 1) & 0x3Fu) << 6 | (u(i + 2) & 0x3Fu);
        break;
    default:
        c = (u(i) & 0x07u) << 18 | (u(i + 1) & 0x3Fu) << 12 | (u(i + 2) & 0x3Fu) << 6 |
            (u(i + 3) & 0x3Fu);
        break;
    }
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(static_cast<char16_t>(c));
    }
}
} // namespace

QString PfadText(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype laenge = Utf8Laenge(bytes, i);
        if (laenge > 0) {
            HaengeZeichen(text, bytes, i, laenge);
            i += laenge;
            continue;
        }
        text += QChar(
            static_cast<char16_t>(Ersatzanfang + static_cast<unsigned char>(bytes[i]) - 0x80));
        ++i;
    }
    return text;
}

QByteArray PfadBytes(const QString& text) {
    if (!HatFremdeBytes(text))
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size() * 3);
    qsizetype gut = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A lone low surrogate only: one after a high surrogate is half of a character.
        if (IstErsatz(c) && (i == 0 || !text[i - 1].isHighSurrogate())) {
            bytes += QStringView(text).sliced(gut, i - gut).toUtf8();
            bytes += static_cast<char>(c - Ersatzanfang + 0x80);
            gut = i + 1;
        }
    }
    bytes += QStringView(text).sliced(gut).toUtf8();
    return bytes;
}

bool HatFremdeBytes(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IstErsatz(text[i].unicode()) && (i == 0 || !text[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

QString Anzeigeform(const QString& text) {
    const bool ausgeschrieben = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() == Breitenlos || Ausgeschrieben(c.unicode());
    });
    if (!HatFremdeBytes(text) && !ausgeschrieben)
        return text;
    QString anzeige;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (IstErsatz(c) && (i == 0 || !text[i - 1].isHighSurrogate()))
            anzeige +=
                QStringLiteral("\\x") + QString::number(c - Ersatzanfang + 0x80, 16).toUpper();
        else if (c == Breitenlos || Ausgeschrieben(c))
            anzeige += QStringLiteral("\\u") +
                       QString::number(c, 16).rightJustified(4, QLatin1Char('0')).toUpper();
        else
            anzeige += text[i];
    }
    return anzeige;
}
