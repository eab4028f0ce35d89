// Decoding and encoding of file names that keeps bytes which are no UTF-8.
#include "Pfadtext.h"

#include <algorithm>
#include <vector>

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
bool Ausgeschrieben(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool IstErsatz(char32_t c) {
    return c >= Ersatzanfang && c <= 0xDCFF;
}

// Characters that draw nothing, so that a name that holds one looks like the name without it:
// Unicode's default ignorable characters. The format characters (U+200B, U+00AD, U+2060,
// U+FEFF, the tags U+E0000..., and so on), the variation selectors, the combining grapheme
// joiner, the Hangul fillers, and the code points kept for more of them.
bool Unsichtbar(char32_t c) {
    return QChar::category(c) == QChar::Other_Format || c == 0x034F || c == 0x115F || c == 0x1160 ||
           c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// True if `c` is drawn with the character before it, or combines with it in NFC: a mark (a
// diacritic, the second part of an Indic vowel) or a Hangul vowel or final consonant.
bool Haengt(char32_t c) {
    return QChar::isMark(c) || QChar::combiningClass(c) != 0 || (c >= 0x1161 && c <= 0x1175) ||
           (c >= 0x11A8 && c <= 0x11C2);
}

// How a character of a name is shown.
enum class Art {
    Wie,            // as it is
    Byte,           // a byte that is no UTF-8, as "\xE4"
    Ausgeschrieben, // as "\u0308"
    Rueckstrich,    // a backslash of the name, as "\\": a single one starts one of the above
};

struct Zeichen {
    char32_t wert;    // a lone surrogate stands for itself
    qsizetype anfang; // where it stands in the text, in UTF-16 code units
    qsizetype laenge;
    Art art = Art::Wie;
};

// The characters of `text`, one for each lone surrogate too.
std::vector<Zeichen> Zerlegt(const QString& text) {
    std::vector<Zeichen> zeichen;
    zeichen.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            zeichen.push_back({QChar::surrogateToUcs4(c, text[i + 1]), i, 2});
            i += 2;
        } else {
            zeichen.push_back({c.unicode(), i, 1});
            ++i;
        }
    }
    return zeichen;
}

// A name not in NFC can look like the one in NFC ("u" and U+0308 like "ü"): where a character
// and the marks it carries are not in NFC, the marks are written out, and the character too
// if it has another form of its own in NFC (U+212A, the Kelvin sign, is "K").
void MarkiereNichtNfc(const QString& text, std::vector<Zeichen>& zeichen) {
    if (text.normalized(QString::NormalizationForm_C) == text)
        return;
    const QStringView ansicht(text);
    std::size_t anfang = 0;
    while (anfang < zeichen.size()) {
        std::size_t ende = anfang + 1;
        while (ende < zeichen.size() && Haengt(zeichen[ende].wert))
            ++ende;
        const Zeichen& erstes = zeichen[anfang];
        const Zeichen& letztes = zeichen[ende - 1];
        const QString stueck =
            ansicht.sliced(erstes.anfang, letztes.anfang + letztes.laenge - erstes.anfang)
                .toString();
        if (stueck.normalized(QString::NormalizationForm_C) != stueck) {
            for (std::size_t i = anfang; i < ende; ++i) {
                Zeichen& z = zeichen[i];
                if (z.art != Art::Wie)
                    continue;
                const QString eines = ansicht.sliced(z.anfang, z.laenge).toString();
                if (i > anfang || Haengt(z.wert) ||
                    eines.normalized(QString::NormalizationForm_C) != eines)
                    z.art = Art::Ausgeschrieben;
            }
        }
        anfang = ende;
    }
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
    // Most names: Latin letters and signs, none of which draws nothing, combines or has
    // another form in NFC.
    if (std::all_of(text.begin(), text.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= 0x20 && u < 0x7F && u != u'\\') || (u >= 0xA0 && u < 0x300 && u != 0xAD);
        }))
        return text;

    std::vector<Zeichen> zeichen = Zerlegt(text);
    for (Zeichen& z : zeichen) {
        if (IstErsatz(z.wert) && z.laenge == 1)
            z.art = Art::Byte;
        else if (z.wert == u'\\')
            z.art = Art::Rueckstrich;
        else if (z.wert == Breitenlos || Ausgeschrieben(z.wert) || Unsichtbar(z.wert) ||
                 QChar::isSurrogate(z.wert))
            z.art = Art::Ausgeschrieben;
    }
    MarkiereNichtNfc(text, zeichen);
    // A mark after a character written out has nothing of its own to be drawn on.
    for (std::size_t i = 1; i < zeichen.size(); ++i) {
        if (zeichen[i - 1].art != Art::Wie && Haengt(zeichen[i].wert) && zeichen[i].art == Art::Wie)
            zeichen[i].art = Art::Ausgeschrieben;
    }

    if (std::all_of(zeichen.begin(), zeichen.end(),
                    [](const Zeichen& z) { return z.art == Art::Wie; }))
        return text;
    QString anzeige;
    anzeige.reserve(text.size() + 8);
    for (const Zeichen& z : zeichen) {
        switch (z.art) {
        case Art::Wie:
            anzeige += QStringView(text).sliced(z.anfang, z.laenge);
            break;
        case Art::Rueckstrich:
            anzeige += QStringLiteral("\\\\");
            break;
        case Art::Byte:
            anzeige +=
                QStringLiteral("\\x") + QString::number(z.wert - Ersatzanfang + 0x80, 16).toUpper();
            break;
        case Art::Ausgeschrieben:
            anzeige +=
                z.wert > 0xFFFF
                    ? QStringLiteral("\\U") +
                          QString::number(z.wert, 16).rightJustified(8, QLatin1Char('0')).toUpper()
                    : QStringLiteral("\\u") +
                          QString::number(z.wert, 16).rightJustified(4, QLatin1Char('0')).toUpper();
            break;
        }
    }
    return anzeige;
}
