// Tests of names as text: decoding with the bytes that are no UTF-8 kept, back to the same
// bytes, and the form in which such names are shown.
#include "Pfadtext.h"
#include "Testdaten.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A text given as UTF-16 code units, lone surrogates included.
QString Einheiten(std::u16string einheiten) {
    return QString(reinterpret_cast<const QChar*>(einheiten.data()),
                   static_cast<qsizetype>(einheiten.size()));
}

struct Fall {
    const char* was;
    QByteArray bytes;
    std::u16string text; // what PfadText makes of the bytes
    const char* anzeige; // UTF-8 of what is shown
};

std::string Hex(const QByteArray& bytes) {
    return bytes.toHex(' ').toStdString();
}

// What a text draws, roughly: without the characters that have no width, and with marks
// combined with what they stand on, as fonts combine them (NFC).
QString Gezeichnet(const QString& text) {
    QString sichtbar;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) != QChar::Other_Format)
            sichtbar += QString::fromUcs4(&c, 1);
    }
    return sichtbar.normalized(QString::NormalizationForm_C);
}

} // namespace

TEST(Pfadtext, JedeBytefolgeKommtUnveraendertZurueck) {
    const std::vector<Fall> faelle = {
        {"leer", "", u"", ""},
        {"ASCII", "route-1.rte", u"route-1.rte", "route-1.rte"},
        {"UTF-8-Umlaute",
         "St\xC3\xA4"
         "dte \xC3\x9C"
         "bung",
         u"St\u00E4dte \u00DCbung", "Städte Übung"},
        {"Windows-1252 ä",
         "St\xE4"
         "dte.rte",
         u"St\xDCE4"
         "dte.rte",
         "St\\xE4dte.rte"},
        {"Windows-1252 ü und ß", "\xFC\xDF", u"\xDCFC\xDCDF", "\\xFC\\xDF"},
        {"überlanges /",
         "a\xC0\xAF"
         "b",
         u"a\xDCC0\xDCAF"
         "b",
         "a\\xC0\\xAFb"},
        {"überlang mit drei Bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF", "\\xE0\\x80\\xAF"},
        {"überlang mit vier Bytes", "\xF0\x80\x80\xAF", u"\xDCF0\xDC80\xDC80\xDCAF",
         "\\xF0\\x80\\x80\\xAF"},
        // A surrogate encoded as UTF-8 (as some systems write them) is no character: its
        // bytes stay bytes, even the one that looks like an escaped byte itself.
        {"Ersatzzeichen U+D800 kodiert", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", "\\xED\\xA0\\x80"},
        {"Ersatzzeichen U+DCE4 kodiert", "\xED\xB3\xA4", u"\xDCED\xDCB3\xDCA4", "\\xED\\xB3\\xA4"},
        {"jenseits von U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80",
         "\\xF4\\x90\\x80\\x80"},
        {"kein Anfangsbyte", "\xF8\xFF", u"\xDCF8\xDCFF", "\\xF8\\xFF"},
        {"einzelnes Folgebyte", "a\x80", u"a\xDC80", "a\\x80"},
        {"abgeschnitten am Ende (2)", "a\xC3", u"a\xDCC3", "a\\xC3"},
        {"abgeschnitten am Ende (3)", "\xE2\x82", u"\xDCE2\xDC82", "\\xE2\\x82"},
        {"abgeschnitten vor ASCII (4)",
         "\xF0\x9F\x98"
         "x",
         u"\xDCF0\xDC9F\xDC98"
         "x",
         "\\xF0\\x9F\\x98x"},
        // A character beyond the BMP is a surrogate pair; its low half may lie in the range
        // of escaped bytes (U+1F480: D83D DC80) and must stay half of the character.
        {"4 Bytes vor fremdem Byte", "\xF0\x9F\x92\x80\xE4", u"\xD83D\xDC80\xDCE4",
         "\U0001F480\\xE4"},
        {"fremdes Byte vor 4 Bytes", "\xE4\xF0\x9F\x92\x80", u"\xDCE4\xD83D\xDC80",
         "\\xE4\U0001F480"},
        {"4 Bytes zwischen fremden Bytes", "\xFF\xF0\x9F\x98\x80\xFE", u"\xDCFF\xD83D\xDE00\xDCFE",
         "\\xFF\U0001F600\\xFE"},
        // U+FEFF is a character like any other in a name, at its start too: decoded as a
        // byte-order mark and dropped, the name would become another one ("tour.rte").
        // Shown, it is written out, for it has no width.
        {"U+FEFF am Anfang",
         "\xEF\xBB\xBF"
         "tour.rte",
         u"\xFEFFtour.rte", "\\uFEFFtour.rte"},
        {"U+FEFF zweimal", "\xEF\xBB\xBF\xEF\xBB\xBF", u"\xFEFF\xFEFF", "\\uFEFF\\uFEFF"},
        {"U+FEFF nach fremdem Byte", "\xE4\xEF\xBB\xBF", u"\xDCE4\xFEFF", "\\xE4\\uFEFF"},
        {"U+FEFF in der Mitte",
         "a\xEF\xBB\xBF"
         "b",
         u"a\xFEFF"
         u"b",
         "a\\uFEFFb"},
        // Characters that break a line, or turn the text after them around, are written out:
        // a name shows on one line, in the order of its characters, and cannot make an entry
        // look like another one ("x\n/media/anna/STICK").
        {"Zeilenumbruch", "x\n/media/anna/STICK", u"x\n/media/anna/STICK",
         "x\\u000A/media/anna/STICK"},
        {"Wagenrücklauf und Tabulator", "a\rb\tc", u"a\rb\tc", "a\\u000Db\\u0009c"},
        {"Steuerzeichen C1 (NEL)",
         "a\xC2\x85"
         "b",
         u"a\x0085"
         u"b",
         "a\\u0085b"},
        {"Zeilen- und Absatztrenner", "\xE2\x80\xA8\xE2\x80\xA9", u"\x2028\x2029",
         "\\u2028\\u2029"},
        {"Schreibrichtung umgekehrt (U+202E)",
         "routen\xE2\x80\xAE"
         "etr.kcits",
         u"routen\x202E"
         u"etr.kcits",
         "routen\\u202Eetr.kcits"},
        {"Richtungsmarken und -isolierungen", "\xE2\x80\x8F\xE2\x81\xA6\xE2\x81\xA9\xD8\x9C",
         u"\x200F\x2066\x2069\x061C", "\\u200F\\u2066\\u2069\\u061C"},
        // A backslash of the name is doubled: a single one always starts a byte or a
        // character written out, so a name cannot show as another's "\xE4".
        {"Rückstrich", "Archiv\\tour\\xE4.rte", u"Archiv\\tour\\xE4.rte",
         "Archiv\\\\tour\\\\xE4.rte"},
        {"Rückstrich vor einer Marke", "\\\xCC\x88", u"\\\x0308", "\\\\\\u0308"},
        // Characters that draw nothing (format characters, and those that fonts leave out)
        // are written out: "tour\u200B.rte" would look like "tour.rte".
        {"Leerzeichen ohne Breite (U+200B)",
         "tour\xE2\x80\x8B"
         ".rte",
         u"tour\x200B.rte", "tour\\u200B.rte"},
        {"weiches Trennzeichen (U+00AD)",
         "tour\xC2\xAD"
         ".rte",
         u"tour\x00AD.rte", "tour\\u00AD.rte"},
        {"Verbinder und Nichtverbinder (U+200D, U+200C)",
         "a\xE2\x80\x8D"
         "b\xE2\x80\x8C"
         "c",
         u"a\x200D"
         u"b\x200C"
         u"c",
         "a\\u200Db\\u200Cc"},
        {"Wortverbinder, unsichtbares Mal, mongolischer Trenner",
         "\xE2\x81\xA0\xE2\x81\xA2\xE1\xA0\x8E", u"\x2060\x2062\x180E", "\\u2060\\u2062\\u180E"},
        {"Variantenwähler und Graphemverbinder (U+FE0F, U+034F)",
         "tour\xEF\xB8\x8F"
         "x\xCD\x8F",
         u"tour\xFE0F"
         u"x\x034F",
         "tour\\uFE0Fx\\u034F"},
        {"Füllzeichen des Hangul (U+3164)", "a\xE3\x85\xA4", u"a\x3164", "a\\u3164"},
        {"Etikettzeichen jenseits der BMP (U+E0041)",
         "a\xF3\xA0\x81\x81"
         "b",
         u"a\xDB40\xDC41"
         u"b",
         "a\\U000E0041b"},
        // A name not in NFC shows the marks that make it so: "München" in NFD would look like
        // "München" in NFC. Names in NFC show as they are, with marks that have no precomposed
        // form too.
        {"Umlaut in NFC", "M\xC3\xBCnchen.rte", u"M\x00FCnchen.rte", "M\xC3\xBCnchen.rte"},
        {"Umlaut in NFD",
         "Mu\xCC\x88"
         "nchen.rte",
         u"Mu\x0308nchen.rte", "Mu\\u0308nchen.rte"},
        {"Vietnamesisch in NFC", "Vi\xE1\xBB\x87t Nam.rte", u"Vi\x1EC7t Nam.rte",
         "Vi\xE1\xBB\x87t Nam.rte"},
        {"Vietnamesisch in NFD",
         "Vie\xCC\xA3\xCC\x82"
         "t",
         u"Vie\x0323\x0302t", "Vie\\u0323\\u0302t"},
        {"Zeichen ohne zusammengesetzte Form, in NFC", "g\xCC\x83", u"g\x0303", "g\xCC\x83"},
        {"Zeichen ohne zusammengesetzte Form, Marken falsch geordnet", "g\xCC\x83\xCC\xA3",
         u"g\x0303\x0323", "g\\u0303\\u0323"},
        {"Umlaut in NFC mit einer Marke dahinter in NFC", "\xE1\xBB\xA5\xCC\x88", u"\x1EE5\x0308",
         "\xE1\xBB\xA5\xCC\x88"},
        {"Umlaut in NFC mit einer Marke, die vor ihn gehört", "\xC3\xBC\xCC\xA3", u"\x00FC\x0323",
         "\xC3\xBC\\u0323"},
        {"Kelvin- und Ångströmzeichen", "\xE2\x84\xAA\xE2\x84\xAB", u"\x212A\x212B",
         "\\u212A\\u212B"},
        {"griechisches Fragezeichen", "a\xCD\xBE", u"a\x037E", "a\\u037E"},
        {"Hangul in NFC", "\xED\x95\x9C", u"\xD55C", "\xED\x95\x9C"},
        {"Hangul in NFD", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", u"\x1112\x1161\x11AB",
         "\xE1\x84\x92\\u1161\\u11AB"},
        {"Bengalisch, Vokal aus zwei Teilen", "\xE0\xA6\x95\xE0\xA7\x87\xE0\xA6\xBE",
         u"\x0995\x09C7\x09BE", "\xE0\xA6\x95\\u09C7\\u09BE"},
        // A mark after a character written out has nothing to be drawn on: it is written out too.
        {"fremdes Byte vor einer Marke", "\xE4\xCC\x88", u"\xDCE4\x0308", "\\xE4\\u0308"},
        {"U+200B vor einer Marke", "\xE2\x80\x8B\xCC\x88", u"\x200B\x0308", "\\u200B\\u0308"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.was) + ": " + Hex(fall.bytes));
        const QString text = PfadText(fall.bytes);
        EXPECT_EQ(text, Einheiten(fall.text));
        EXPECT_EQ(Hex(PfadBytes(text)), Hex(fall.bytes));
        EXPECT_EQ(Anzeigeform(text).toStdString(), fall.anzeige);
        EXPECT_EQ(HatFremdeBytes(text), !QByteArrayView(fall.bytes).isValidUtf8());
    }
}

// Two names that differ only in bytes that are no UTF-8 stay two names, as text and as shown.
TEST(Pfadtext, FremdeBytesBleibenUnterscheidbar) {
    const auto& namen = FremdeNamen;
    for (const QByteArray& a : namen) {
        for (const QByteArray& b : namen) {
            if (a == b)
                continue;
            EXPECT_NE(PfadText(a), PfadText(b)) << Hex(a) << " / " << Hex(b);
            EXPECT_NE(Gezeichnet(Anzeigeform(PfadText(a))), Gezeichnet(Anzeigeform(PfadText(b))));
        }
    }
    // What is shown is plain readable text: no box, no lone surrogate.
    for (const QByteArray& name : namen) {
        const QString anzeige = Anzeigeform(PfadText(name));
        EXPECT_FALSE(anzeige.contains(QChar::ReplacementCharacter));
        for (const QChar c : anzeige)
            EXPECT_FALSE(c.isSurrogate()) << anzeige.toStdString();
    }
}

// Names that draw alike as they are draw differently as they are shown, and each leads back
// to its own bytes.
TEST(Pfadtext, AehnlicheNamenSehenVerschiedenAus) {
    const QByteArray namen[] = {
        "M\xC3\xBCnchen.rte", "Mu\xCC\x88nchen.rte", "tour.rte", "tour\xE2\x80\x8B.rte",
        "tour\xC2\xAD.rte", "\xEF\xBB\xBFtour.rte", "to\xEF\xBB\xBFur.rte", "tour\xE2\x80\x8D.rte",
        "tour\xE2\x81\xA0.rte", "\xE2\x84\xAA.rte", "K.rte", "tou\xCC\x88r.rte", "to\xC3\xBCr.rte",
        // A backslash of the name itself does not start what looks like
        // a byte or a character written out.
        "tour\xE4.rte", "tour\\xE4.rte", "tour\\u200B.rte", "\\xE4\\u0308", "\xE4\xCC\x88"};
    for (const QByteArray& a : namen) {
        EXPECT_EQ(PfadBytes(PfadText(a)), a);
        for (const QByteArray& b : namen) {
            if (a == b)
                continue;
            EXPECT_NE(Gezeichnet(Anzeigeform(PfadText(a))), Gezeichnet(Anzeigeform(PfadText(b))))
                << Hex(a) << " / " << Hex(b);
        }
    }
}

// Text typed by the user (no escaped bytes) becomes its UTF-8.
TEST(Pfadtext, GetippterTextWirdUtf8) {
    const QString getippt = QStringLiteral("/home/jörg/Städte/\U0001F600.rte");
    EXPECT_EQ(PfadBytes(getippt), getippt.toUtf8());
    EXPECT_FALSE(HatFremdeBytes(getippt));
    EXPECT_EQ(Anzeigeform(getippt), getippt);
}

// Every sequence of up to three bytes, and every four-byte sequence with a lead byte of a
// four-byte character, comes back from its text byte for byte, whatever it decodes to: so no
// two of them share a text.
TEST(Pfadtext, JedeKurzeBytefolgeKommtZurueck) {
    std::size_t fehler = 0;
    const auto pruefe = [&](const QByteArray& bytes) {
        if (PfadBytes(PfadText(bytes)) != bytes && ++fehler <= 10)
            ADD_FAILURE() << Hex(bytes) << " wird " << Hex(PfadBytes(PfadText(bytes)));
    };
    const auto folge = [](std::initializer_list<int> werte) {
        QByteArray bytes;
        for (const int w : werte)
            bytes += static_cast<char>(w);
        return bytes;
    };
    for (int a = 0; a < 256; ++a) {
        pruefe(QByteArray(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) {
            const QByteArray zwei = folge({a, b});
            pruefe(zwei);
            if (a < 0xC0)
                continue;
            for (int c = 0; c < 256; ++c) {
                const QByteArray drei = folge({a, b, c});
                pruefe(drei);
                if (a < 0xF0 || a > 0xF4 || (b & 0xC0) != 0x80)
                    continue;
                for (int d : {0x00, 0x41, 0x80, 0x8F, 0x90, 0xBF, 0xC0, 0xEF, 0xFF})
                    pruefe(drei + static_cast<char>(d));
            }
        }
    }
    EXPECT_EQ(fehler, 0u);
}
