// Tests of the line reader: line ends, marks, long lines in pieces, read errors.
#include "ZeilenLeser.h"
#include "Doubles.h"
#include "KonvertiereEintrag.h"
#include "Konvertierung.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;
namespace {

using Kennung = ZeilenLeser::Kennung;

struct Ergebnis {
    std::vector<std::string> zeilen;
    Kennung bom = Kennung::Keine;
    std::uint64_t verbraucht = 0;
};

Ergebnis LiesAlles(const std::string& daten, std::size_t stueck, std::size_t block) {
    SpeicherEingabe ein(daten, stueck);
    ZeilenLeser leser(ein, block);
    Ergebnis e;
    EXPECT_EQ(leser.Beginne(), ZeilenLeser::Stand::Zeile);
    e.bom = leser.Bom();
    std::string_view teil;
    std::string zeile;
    ZeilenLeser::Stand stand;
    while ((stand = leser.Naechste(teil)) == ZeilenLeser::Stand::Zeile ||
           stand == ZeilenLeser::Stand::Teil) {
        // The buffer never grows: a longer line comes in pieces.
        EXPECT_LE(teil.size(), std::max<std::size_t>(block, 16));
        zeile += teil;
        EXPECT_EQ(leser.Zeilennummer(), e.zeilen.size() + 1);
        if (stand == ZeilenLeser::Stand::Zeile) {
            e.zeilen.push_back(zeile);
            zeile.clear();
        }
    }
    EXPECT_EQ(stand, ZeilenLeser::Stand::Ende);
    e.verbraucht = leser.Verbraucht();
    return e;
}

struct Fall {
    const char* name;
    std::string daten;
    std::vector<std::string> zeilen;
    Kennung bom = Kennung::Keine;
};

void PrintTo(const Fall& fall, std::ostream* os) {
    *os << fall.name;
}

class ZeilenLeserFaelle : public testing::TestWithParam<Fall> {};

// Each case is read with reads of many sizes and with a tiny buffer, so that every line end
// also falls on a read and buffer boundary.
TEST_P(ZeilenLeserFaelle, TeiltInZeilen) {
    const Fall& fall = GetParam();
    for (std::size_t stueck :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 20}) {
        for (std::size_t block : {std::size_t{16}, std::size_t{1} << 20}) {
            SCOPED_TRACE(testing::Message() << "stueck " << stueck << ", block " << block);
            const Ergebnis e = LiesAlles(fall.daten, stueck, block);
            EXPECT_EQ(e.zeilen, fall.zeilen);
            EXPECT_EQ(e.bom, fall.bom);
            EXPECT_EQ(e.verbraucht, fall.daten.size());
        }
    }
}

const std::string Lang(40, 'L');

INSTANTIATE_TEST_SUITE_P(
    Tabelle, ZeilenLeserFaelle,
    testing::Values(
        Fall{"leer", "", {}}, Fall{"lf", "a\nb\n", {"a", "b"}},
        Fall{"crlf", "a\r\nb\r\n", {"a", "b"}}, Fall{"cr", "a\rb\r", {"a", "b"}},
        Fall{"gemischt", "a\r\n\rb\n\nc\r", {"a", "", "b", "", "c"}},
        Fall{"ohneZeilenende", "a\nb", {"a", "b"}}, Fall{"nurZeilenende", "\r\n", {""}},
        Fall{"crAmEnde", "a\r", {"a"}}, Fall{"lfcr", "a\n\rb", {"a", "", "b"}},
        Fall{"kommasUndAnfuehrung", "\"x, y\",z\n", {"\"x, y\",z"}},
        Fall{"langeZeile", Lang + "\r\n" + Lang + Lang + "\r" + Lang, {Lang, Lang + Lang, Lang}},
        Fall{"utf8Bom",
             "\xEF\xBB\xBF"
             "a\nb",
             {"a", "b"},
             Kennung::Utf8},
        Fall{"nurUtf8Bom", "\xEF\xBB\xBF", {}, Kennung::Utf8},
        Fall{"halbeBom", "\xEF\xBB", {"\xEF\xBB"}},
        Fall{"utf16le",
             "\xFF\xFE"
             "a\0"s,
             {"\xFF\xFE"
              "a\0"s},
             Kennung::Utf16},
        Fall{"utf16be", "\xFE\xFF\0a"s, {"\xFE\xFF\0a"s}, Kennung::Utf16},
        // The old end-of-file mark: a run of 0x1A at the very end is no line; elsewhere data.
        Fall{"dateiendeNachZeilenende", "a\r\nb\r\n\x1A", {"a", "b"}},
        Fall{"dateiendeStattZeilenende", "a\r\nb\x1A\x1A\x1A", {"a", "b"}},
        Fall{"nurDateiende", "\x1A", {}},
        Fall{"dateiendeNachBom", "\xEF\xBB\xBF\x1A", {}, Kennung::Utf8},
        Fall{"dateiendeMitten",
             "a\x1A"
             "b\n\x1A\n",
             {"a\x1A"
              "b",
              "\x1A"}},
        Fall{"dateiendeNachLangerZeile", Lang + "\x1A", {Lang}},
        // The mark filling a buffer's end together with a long line, and a run of it longer
        // than a read.
        Fall{"dateiendeAmPufferende", std::string(31, 'L') + "\x1A", {std::string(31, 'L')}},
        Fall{"dateiendeLaengerAlsEinStueck", "a\r\n" + std::string(12, '\x1A'), {"a"}}),
    [](const testing::TestParamInfo<Fall>& p) { return std::string(p.param.name); });

TEST(ZeilenLeser, LesefehlerMittenInDerDatei) {
    SpeicherEingabe ein("erste\nzweite\ndritte\n", 4);
    ein.fehlerNach = 9;
    ein.fehler = 5;
    ZeilenLeser leser(ein, 16);
    ASSERT_EQ(leser.Beginne(), ZeilenLeser::Stand::Zeile);
    std::string_view zeile;
    ASSERT_EQ(leser.Naechste(zeile), ZeilenLeser::Stand::Zeile);
    EXPECT_EQ(zeile, "erste");
    EXPECT_EQ(leser.Naechste(zeile), ZeilenLeser::Stand::Fehler);
    EXPECT_EQ(leser.Fehler().ursache, Ursache::System(5));
}

// The reader notes each line's span while it looks for the line end; on any bytes, in any
// block and read size, that span (put together from the pieces of a long line) must be the
// one Spanne finds in the line.
TEST(ZeilenLeser, SpanneWieSpanneDerZeile) {
    std::mt19937 zufall(20261212);
    const char zeichen[] = {'|', '|', '|', '|', 'a', 'b', ' ', '\n', '\r', '\xE4'};
    for (int durchgang = 0; durchgang < 300; ++durchgang) {
        std::string daten;
        const std::size_t laenge = zufall() % 400;
        for (std::size_t i = 0; i < laenge; ++i)
            daten += zeichen[zufall() % sizeof zeichen];
        for (std::size_t stueck : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
            SpeicherEingabe ein(daten, stueck);
            ZeilenLeser leser(ein, 16 + zufall() % 40);
            ASSERT_EQ(leser.Beginne(), ZeilenLeser::Stand::Zeile);
            std::string_view teil;
            std::string zeile;
            std::string spanne;
            ZeilenLeser::Stand stand;
            while ((stand = leser.Naechste(teil)) != ZeilenLeser::Stand::Ende) {
                ASSERT_NE(stand, ZeilenLeser::Stand::Fehler);
                zeile += teil;
                spanne += leser.SpanneImStueck();
                if (stand == ZeilenLeser::Stand::Teil)
                    continue;
                const std::optional<std::string_view> erwartet = Spanne(zeile);
                ASSERT_EQ(leser.Vollstaendig(), erwartet.has_value())
                    << "Zeile " << leser.Zeilennummer() << " in Durchgang " << durchgang;
                if (erwartet) {
                    ASSERT_EQ(spanne, *erwartet)
                        << "Zeile " << leser.Zeilennummer() << " in Durchgang " << durchgang;
                }
                zeile.clear();
                spanne.clear();
            }
        }
    }
}

// Items longer than the reader's buffer stream through it: a span of several blocks, a
// huge field before the span and one after it; the records around them stay in order.
TEST(Uebertrage, RiesigeEintraegeZwischenKleinen) {
    const std::string riesig(3 << 20, 'x');
    const std::string daten = "1|2|3|4|5|6|7|8|9|10|11|a|b|\r\n"
                              "1|2|3|4|5|6|7|8|9|10|11|" +
                              riesig +
                              "|c|\r\n"
                              "1|2|3|4|5|6|7|8|9|10|11|d|e|\r\n" +
                              riesig + "|2|3|4|5|6|7|8|9|10|11|f|g|" + riesig + "\r\n" +
                              std::string(3 << 20, ' ') + "\r\n";
    SpeicherEingabe ein(daten, 100000);
    ZeilenLeser leser(ein);
    ASSERT_EQ(leser.Beginne(), ZeilenLeser::Stand::Zeile);
    SpeicherAusgabe aus;
    const Konvertierungsergebnis e = Uebertrage(leser, aus);
    EXPECT_EQ(e.art, Konvertierungsergebnis::Art::Fertig);
    EXPECT_EQ(e.datensaetze, 4u);
    EXPECT_TRUE(aus.daten == "[|][0][10]|||a|b[0]||\r\n[|][0][10]|||" + riesig +
                                 "|c[0]||\r\n[|][0][10]|||d|e[0]||\r\n[|][0][10]|||f|g[0]||\r\n");
}

TEST(IstLeer, NurLeerzeichenUndTabsSindLeer) {
    EXPECT_TRUE(IstLeer(""));
    EXPECT_TRUE(IstLeer(" \t  "));
    EXPECT_FALSE(IstLeer(" x "));
    EXPECT_FALSE(IstLeer("|"));
}

// Converting a whole input in memory: records in order, empty lines skipped, CR LF after
// every record, the UTF-8 mark kept, and a bad line reported with its number.
struct Uebertragung {
    std::string ein;
    Konvertierungsergebnis::Art art;
    std::string aus;
    std::uint64_t zeile = 0;
    std::uint64_t datensaetze = 0;
};

class UebertrageFaelle : public testing::TestWithParam<Uebertragung> {};

TEST_P(UebertrageFaelle, Konvertiert) {
    const Uebertragung& fall = GetParam();
    SpeicherEingabe ein(fall.ein, 5);
    ZeilenLeser leser(ein, 16);
    ASSERT_EQ(leser.Beginne(), ZeilenLeser::Stand::Zeile);
    SpeicherAusgabe aus;
    const Konvertierungsergebnis e = Uebertrage(leser, aus);
    EXPECT_EQ(e.art, fall.art);
    EXPECT_EQ(e.zeile, fall.zeile);
    EXPECT_FALSE(aus.uebernommen);
    if (fall.art == Konvertierungsergebnis::Art::Fertig) {
        EXPECT_EQ(aus.daten, fall.aus);
        EXPECT_EQ(e.datensaetze, fall.datensaetze);
    }
}

const std::string Z1 = "1|2|3|4|5|6|7|8|9|10|11|A|B|14";
const std::string Z2 = "a|b|c|d|e|f|g|h|i|j|k|L|M|n";
const std::string R1 = "[|][0][10]|||A|B[0]||\r\n";
const std::string R2 = "[|][0][10]|||L|M[0]||\r\n";

INSTANTIATE_TEST_SUITE_P(
    Tabelle, UebertrageFaelle,
    testing::Values(
        Uebertragung{"", Konvertierungsergebnis::Art::Fertig, "", 0, 0},
        Uebertragung{"\n \r\n\t\r\n", Konvertierungsergebnis::Art::Fertig, "", 0, 0},
        Uebertragung{Z1 + "\n\n" + Z2, Konvertierungsergebnis::Art::Fertig, R1 + R2, 0, 2},
        Uebertragung{Z2 + "\r\n" + Z1 + "\r\n", Konvertierungsergebnis::Art::Fertig, R2 + R1, 0, 2},
        Uebertragung{"\xEF\xBB\xBF" + Z1 + "\n", Konvertierungsergebnis::Art::Fertig,
                     "\xEF\xBB\xBF" + R1, 0, 1},
        Uebertragung{"\xEF\xBB\xBF", Konvertierungsergebnis::Art::Fertig, "\xEF\xBB\xBF", 0, 0},
        Uebertragung{Z1 + "\n\nkaputt|x\n" + Z2, Konvertierungsergebnis::Art::UngueltigerEintrag,
                     "", 3},
        Uebertragung{"nur,kommas\n", Konvertierungsergebnis::Art::UngueltigerEintrag, "", 1},
        // Lines longer than the buffer of 16 bytes: blanks only, and no item.
        Uebertragung{std::string(40, ' ') + "\r\n" + Z1, Konvertierungsergebnis::Art::Fertig, R1, 0,
                     1},
        Uebertragung{Z1 + "\r\n" + Z2 + "\x1A", Konvertierungsergebnis::Art::Fertig, R1 + R2, 0, 2},
        Uebertragung{Z1 + "\n" + std::string(40, 'x') + "\n" + Z2,
                     Konvertierungsergebnis::Art::UngueltigerEintrag, "", 2}));

} // namespace
