// Tests which key events a box takes, judged by the display server's time and the keys held
// down when it was shown: a table of event sequences as the X server sends them.
#include "Tastenschwelle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class Art { Druck, Los, Gezeigt };

struct Schritt {
    Art art;
    std::uint8_t code;  // the key (Druck, Los)
    std::uint32_t zeit; // the server's time
    bool verworfen;     // what the box must do with it (Druck, Los)
};

struct Fall {
    std::string name;
    std::vector<std::uint8_t> gehalten; // keys held down when the box was shown
    std::vector<Schritt> schritte;
};

constexpr std::uint8_t Escape = 9;
constexpr std::uint8_t Return = 36;
constexpr std::uint8_t AltL = 64;
constexpr std::uint8_t J = 44;
constexpr std::uint32_t Vor = 0xFFFFFF00; // a time a little before the server's clock wraps

const std::vector<Fall>& Faelle() {
    static const std::vector<Fall> faelle = {
        {"vor dem Zeigen gedrückt und losgelassen: verworfen, danach gedrückt: genommen",
         {},
         {{Art::Druck, Escape, 1000, true},
          {Art::Los, Escape, 1012, true},
          {Art::Gezeigt, 0, 1100, false},
          {Art::Druck, Return, 1101, false},
          {Art::Los, Return, 1150, false}}},
        {"zur Zeit des Zeigens gedrückt: genommen",
         {},
         {{Art::Gezeigt, 0, 1100, false},
          {Art::Druck, Return, 1100, false},
          {Art::Los, Return, 1110, false}}},
        {"erst nach dem Stempel gemeldet, aber vorher gedrückt: verworfen mit Loslassen",
         {},
         {{Art::Gezeigt, 0, 1100, false},
          {Art::Druck, Escape, 1099, true},
          {Art::Los, Escape, 1105, true},
          {Art::Druck, Escape, 1300, false},
          {Art::Los, Escape, 1310, false}}},
        {"vorher gedrückt, nach dem Zeigen wiederholt und losgelassen: alles verworfen",
         {},
         {{Art::Druck, Escape, 1000, true},
          {Art::Gezeigt, 0, 1100, false},
          {Art::Los, Escape, 1200, true},
          {Art::Druck, Escape, 1200, true}, // the server's repeat: release and press at once
          {Art::Los, Escape, 1233, true},
          {Art::Druck, Escape, 1233, true},
          {Art::Los, Escape, 1250, true},
          {Art::Druck, Escape, 1400, false}, // pressed anew
          {Art::Los, Escape, 1410, false}}},
        {"beim Zeigen gehalten, ohne dass das Drücken kam: Wiederholung und Loslassen "
         "verworfen",
         {Escape},
         {{Art::Gezeigt, 0, 1100, false},
          {Art::Druck, Escape, 1150, true}, // a repeat marked as such, without a release
          {Art::Los, Escape, 1200, true},
          {Art::Druck, Escape, 1200, true},
          {Art::Los, Escape, 1260, true},
          {Art::Druck, Escape, 1500, false},
          {Art::Los, Escape, 1510, false}}},
        {"Alt vorher gehalten, J danach: J genommen",
         {AltL},
         {{Art::Gezeigt, 0, 1100, false},
          {Art::Druck, J, 1300, false},
          {Art::Los, J, 1320, false},
          {Art::Los, AltL, 1330, true},
          {Art::Druck, AltL, 1400, false},
          {Art::Druck, J, 1410, false},
          {Art::Los, J, 1420, false},
          {Art::Los, AltL, 1430, false}}},
        {"Loslassen einer vorher gedrückten Taste, deren Drücken nicht kam, vor dem Stempel",
         {},
         {{Art::Los, Return, 1050, true}, {Art::Gezeigt, 0, 1100, false}}},
        {"die Uhr des Servers läuft über: danach gedrückt genommen, davor verworfen",
         {},
         {{Art::Gezeigt, 0, Vor, false},
          {Art::Druck, Escape, Vor - 5, true},
          {Art::Druck, Return, 20, false}, // 0x114 ms after Vor, past the wrap
          {Art::Los, Return, 40, false},
          {Art::Los, Escape, 60, true}}},
    };
    return faelle;
}

class TastenschwelleTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TastenschwelleTest, NimmtNurNachDemZeigenGedrueckteTasten) {
    const Fall& fall = Faelle()[GetParam()];
    Tastenschwelle schwelle;
    EXPECT_FALSE(schwelle.Bekannt());
    for (std::size_t i = 0; i < fall.schritte.size(); ++i) {
        const Schritt& schritt = fall.schritte[i];
        if (schritt.art == Art::Gezeigt) {
            Tastenschwelle::Tastenbild bild{};
            for (const std::uint8_t code : fall.gehalten)
                bild[code / 8] |= static_cast<std::uint8_t>(1 << (code % 8));
            schwelle.Gezeigt(schritt.zeit, bild);
            EXPECT_TRUE(schwelle.Bekannt());
            continue;
        }
        EXPECT_EQ(schwelle.Verwirf(schritt.art == Art::Druck, schritt.code, schritt.zeit),
                  schritt.verworfen)
            << fall.name << ", Schritt " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Faelle, TastenschwelleTest,
                         ::testing::Range<std::size_t>(0, Faelle().size()));

} // namespace
