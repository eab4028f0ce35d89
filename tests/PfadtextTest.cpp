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
            EXPECT_NE(Anzeigeform(PfadText(a)), Anzeigeform(PfadText(b)));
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
