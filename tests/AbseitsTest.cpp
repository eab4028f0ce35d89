// Work run apart: what a wait that is given up leaves behind, and what later work on the same
// drive does meanwhile.
#include "Doubles.h"

#include "Abseits.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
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

// A short look that is given up (during a drag) holds up other work nowhere: a drive slow for
// a moment does not count as not answering. But until it has ended, later looks at that drive
// are given up at once, without a thread of their own that would wait as well; looks at other
// drives go on, and once the first has ended, the drive is looked at as ever.
TEST(Abseits, KurzerBlickWartetHoechstensEinmalProLaufwerk) {
    const Pruefstelle stelle(100ms);
    auto riegel = std::make_shared<Stillstand>();
    auto begonnen = std::make_shared<std::atomic<int>>(0);
    const QString ort = QDir::rootPath() + QStringLiteral("proc/self");
    const auto blick = [&] {
        return FuehreKurzAbseitsAus(
            [riegel, begonnen] {
                ++*begonnen;
                riegel->Warte();
            },
            {ort}, 20ms);
    };
    const Abseitsausgang kurz = blick();
    EXPECT_FALSE(kurz.beendet);
    EXPECT_EQ(kurz.laufwerke, QStringList{QStringLiteral("/proc")});
    for (int i = 0; i < 10; ++i) {
        const Abseitsausgang wieder = blick();
        EXPECT_FALSE(wieder.beendet);
        EXPECT_EQ(wieder.laufwerke, QStringList{QStringLiteral("/proc")});
    }
    EXPECT_EQ(begonnen->load(), 1) << "jeder Blick begann einen Faden, der auch wartet";

    EXPECT_FALSE(ArbeitLiegtZurueck());
    auto danach = std::make_shared<bool>(false);
    EXPECT_TRUE(FuehreAbseitsAus([danach] { *danach = true; }, {ort}).beendet);
    EXPECT_TRUE(*danach);
    auto anderswo = std::make_shared<bool>(false);
    EXPECT_TRUE(
        FuehreKurzAbseitsAus([anderswo] { *anderswo = true; }, {QDir::tempPath()}, 5000ms).beendet);
    EXPECT_TRUE(*anderswo);

    riegel->Gib();
    const auto bis = std::chrono::steady_clock::now() + 10s;
    Abseitsausgang spaeter;
    while (!(spaeter = FuehreKurzAbseitsAus([] {}, {ort}, 5000ms)).beendet &&
           std::chrono::steady_clock::now() < bis)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(spaeter.beendet);
}

// A glance given up on a path whose text lies on the root directory (a symbolic link there
// into a drive that does not answer) holds up glances at that path only, which it names: a
// glance at another drive, which lies below the root by its text but is a drive of its own,
// runs.
TEST(Abseits, KurzerBlickAufDieWurzelSperrtAndereLaufwerkeNicht) {
    const Pruefstelle stelle(100ms);
    auto riegel = std::make_shared<Stillstand>();
    const QString verknuepfung = QDir::rootPath() + QStringLiteral("konvertierung-verweis/x.rte");
    const Abseitsausgang haengt =
        FuehreKurzAbseitsAus([riegel] { riegel->Warte(); }, {verknuepfung}, 20ms);
    EXPECT_FALSE(haengt.beendet);
    EXPECT_EQ(haengt.laufwerke, QStringList{verknuepfung});

    auto anderswo = std::make_shared<bool>(false);
    const Abseitsausgang proc = FuehreKurzAbseitsAus(
        [anderswo] { *anderswo = true; }, {QDir::rootPath() + QStringLiteral("proc/self")}, 5000ms);
    EXPECT_TRUE(proc.beendet) << proc.laufwerke.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(*anderswo) << "ein Blick auf /proc wurde nach dem auf die Wurzel aufgegeben";

    riegel->Gib();
    const auto bis = std::chrono::steady_clock::now() + 10s;
    while (!FuehreKurzAbseitsAus([] {}, {verknuepfung}, 5000ms).beendet &&
           std::chrono::steady_clock::now() < bis)
        std::this_thread::sleep_for(5ms);
}

// Without a Wartestelle the work runs on the calling thread, as ever.
TEST(Abseits, OhneWartestelleLaeuftDieArbeitHier) {
    const std::thread::id hier = std::this_thread::get_id();
    std::thread::id dort;
    EXPECT_TRUE(FuehreAbseitsAus([&dort] { dort = std::this_thread::get_id(); }, {QDir::rootPath()})
                    .beendet);
    EXPECT_TRUE(dort == hier);
}
