// Work run apart: what a wait that is given up leaves behind, and what later work on the same
// drive does meanwhile.
#include "Doubles.h"

#include "Abseits.h"

#include <gtest/gtest.h>

#include <QDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool WarteBisFrei() {
    const auto bis = std::chrono::steady_clock::now() + 10s;
    while (ArbeitLiegtZurueck()) {
        if (std::chrono::steady_clock::now() > bis)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

} // namespace

// Given up after the deadline, the work is left behind on its drive: later work there gives
// up at once, work elsewhere runs, and once the work has ended, its drive is free again.
TEST(Abseits, ZurueckgelasseneArbeitSperrtIhrLaufwerk) {
    const Pruefstelle stelle(100ms);
    auto riegel = std::make_shared<Stillstand>();
    const QString ort = QDir::rootPath() + QStringLiteral("proc/self");
    const QString laufwerk = LaufwerkVon(ort);
    ASSERT_EQ(laufwerk, QStringLiteral("/proc"));

    const Abseitsausgang haengt = FuehreAbseitsAus([riegel] { riegel->Warte(); }, {ort});
    EXPECT_FALSE(haengt.beendet);
    EXPECT_EQ(haengt.laufwerke, QStringList{laufwerk});
    EXPECT_TRUE(ArbeitLiegtZurueck());

    bool gelaufen = false;
    const Abseitsausgang nochmal =
        FuehreAbseitsAus([&gelaufen] { gelaufen = true; }, {ort + QStringLiteral("/fd")});
    EXPECT_FALSE(nochmal.beendet);
    EXPECT_EQ(nochmal.laufwerke, QStringList{laufwerk});
    EXPECT_FALSE(gelaufen) << "Arbeit auf dem hängenden Laufwerk wurde noch einmal begonnen";

    auto anderswo = std::make_shared<bool>(false);
    EXPECT_TRUE(FuehreAbseitsAus([anderswo] { *anderswo = true; }, {QDir::tempPath()}).beendet);
    EXPECT_TRUE(*anderswo);

    riegel->Gib();
    ASSERT_TRUE(WarteBisFrei());
    auto spaeter = std::make_shared<bool>(false);
    EXPECT_TRUE(FuehreAbseitsAus([spaeter] { *spaeter = true; }, {ort}).beendet);
    EXPECT_TRUE(*spaeter);
}

// A short look that is given up (during a drag) leaves nothing behind: a drive slow for a
// moment does not count as not answering.
TEST(Abseits, KurzerBlickLaesstNichtsZurueck) {
    const Pruefstelle stelle(100ms);
    auto riegel = std::make_shared<Stillstand>();
    const QString ort = QDir::rootPath() + QStringLiteral("proc/self");
    const Abseitsausgang kurz = FuehreKurzAbseitsAus([riegel] { riegel->Warte(); }, {ort}, 20ms);
    EXPECT_FALSE(kurz.beendet);
    EXPECT_FALSE(ArbeitLiegtZurueck());
    auto danach = std::make_shared<bool>(false);
    EXPECT_TRUE(FuehreAbseitsAus([danach] { *danach = true; }, {ort}).beendet);
    EXPECT_TRUE(*danach);
    riegel->Gib();
}

// Without a Wartestelle the work runs on the calling thread, as ever.
TEST(Abseits, OhneWartestelleLaeuftDieArbeitHier) {
    const std::thread::id hier = std::this_thread::get_id();
    std::thread::id dort;
    EXPECT_TRUE(FuehreAbseitsAus([&dort] { dort = std::this_thread::get_id(); }, {QDir::rootPath()})
                    .beendet);
    EXPECT_TRUE(dort == hier);
}
