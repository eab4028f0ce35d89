// Tests of the conversion of one route item.
#include "KonvertiereEintrag.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Fall {
    std::string eintrag;
    std::optional<std::string> datensatz;
};

class KonvertiereEintragFaelle : public testing::TestWithParam<Fall> {};

TEST_P(KonvertiereEintragFaelle, ErgibtDatensatzOderNichts) {
    const Fall& fall = GetParam();
    EXPECT_EQ(KonvertiereEintrag(fall.eintrag), fall.datensatz);

    // The appending form adds exactly the record, or nothing at all.
    std::string ziel = "vorher";
    const bool gut = KonvertiereEintrag(fall.eintrag, ziel);
    EXPECT_EQ(gut, fall.datensatz.has_value());
    EXPECT_EQ(ziel, "vorher" + fall.datensatz.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, KonvertiereEintragFaelle,
    testing::Values(Fall{"a|b|c|d|e|f|g|h|i|j|k|L|M|n", "[|][0][10]|||L|M[0]||"},
                    Fall{"1|2|3|4|5|6|7|8|9|10|11|12|13|", "[|][0][10]|||12|13[0]||"},
                    Fall{"|||||||||||||", "[|][0][10]||||[0]||"},
                    // Blanks, commas, quotes and bytes of other encodings are copied unchanged.
                    Fall{"1|2|3|4|5|6|7|8|9|10|11| Köln, \"Dom\" |\xE4\xF6\xFC\xDF|x",
                         "[|][0][10]||| Köln, \"Dom\" |\xE4\xF6\xFC\xDF[0]||"},
                    // Separators after the 13th play no part.
                    Fall{"1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16", "[|][0][10]|||12|13[0]||"},
                    // Fewer than 13 separators: no record, however the separators stand.
                    Fall{"", std::nullopt}, Fall{"ohne Trenner", std::nullopt},
                    Fall{"|", std::nullopt}, Fall{"a|b|c|d|e", std::nullopt},
                    Fall{"1|2|3|4|5|6|7|8|9|10|11|12|13", std::nullopt},
                    Fall{"||||||||||||", std::nullopt}));

TEST(KonvertiereEintrag, FeldOhneGroessengrenze) {
    const std::string lang(100000, 'x');
    const std::string eintrag = "1|2|3|4|5|6|7|8|9|10|11|" + lang + "|" + lang + "|14";
    EXPECT_EQ(KonvertiereEintrag(eintrag),
              std::string(Praefix) + lang + "|" + lang + std::string(Suffix));
}

TEST(KonvertiereEintrag, SpanneZeigtInDenEintrag) {
    const std::string eintrag = "a|b|c|d|e|f|g|h|i|j|k|L|M|n";
    const auto spanne = Spanne(eintrag);
    ASSERT_TRUE(spanne.has_value());
    EXPECT_EQ(spanne->data(), eintrag.data() + 22);
    EXPECT_EQ(*spanne, "L|M");
}

} // namespace
