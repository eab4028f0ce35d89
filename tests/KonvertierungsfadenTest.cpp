// A conversion run apart from the waiting thread: "Abbrechen" while its drive does not
// answer leaves it behind, and when the drive answers again it puts nothing in place.
#include "Dateihilfen.h"
#include "Systemeingriff.h"

#include "Abseits.h"
#include "Konvertierungsfaden.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The user presses "Abbrechen" once the conversion hangs.
class AbbruchBeiStillstand final : public Fortschrittsanzeige {
public:
    explicit AbbruchBeiStillstand(Stillstand& stillstand) : stillstand_(stillstand) {}
    bool Melde(std::uint64_t, std::uint64_t) override { return !stillstand_.Erreicht(); }
    void Schliesse() override {}

private:
    Stillstand& stillstand_;
};

bool WarteAufZurueckgelassene() {
    const auto bis = std::chrono::steady_clock::now() + 10s;
    while (!ZurueckgelasseneKonvertierung().isEmpty()) {
        if (std::chrono::steady_clock::now() >= bis)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The drive stops answering after the last piece was written, while the output is made
// ready to be put in place: "Abbrechen" then leaves the run behind without a box, and
// when the drive answers again the run puts nothing in place: a file at the output stays
// as it was (replaced by a rename or rewritten in place), a new one does not appear, and
// nothing is left beside it.
TEST_F(Ersetzen, AbgebrochenerLaufSetztNachDemStillstandNichtsAn) {
    struct Fall {
        const char* name;
        bool alt;          // a file stands at the output
        bool links;        // it has a second name, so that it is rewritten in place
        const char* haelt; // the call that does not return
    };
    // A new file is flushed first; a file at the output is asked about, and the new one then
    // gets the old one's mode.
    const Fall faelle[] = {
        {"neue Datei", false, false, "fdatasync"},
        {"ersetzt", true, false, "fchmod"},
        {"an Ort und Stelle", true, true, "fchmod"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const QString verzeichnis = Pfad(QString::fromLatin1(fall.name));
        ASSERT_TRUE(QDir().mkpath(verzeichnis));
        const QString aus = verzeichnis + QStringLiteral("/aus.rte");
        QStringList vorher;
        if (fall.alt) {
            SchreibeDatei(aus, "alt");
            vorher << QStringLiteral("aus.rte");
        }
        if (fall.links) {
            ASSERT_EQ(::link(Pfadbytes(aus).constData(),
                             Pfadbytes(verzeichnis + QStringLiteral("/zweiter.rte")).constData()),
                      0);
            vorher << QStringLiteral("zweiter.rte");
        }
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        fenster.ansagen.clear();
        Stillstand stillstand;
        const eingriff::Ende ende;
        eingriff::Halte(fall.haelt, 1, [&] { stillstand.Warte(); });
        AbbruchBeiStillstand anzeige(stillstand);
        {
            const Pruefstelle stelle;
            Starte(aus, &anzeige);
        }
        EXPECT_TRUE(stillstand.Erreicht());
        EXPECT_FALSE(ZurueckgelasseneKonvertierung().isEmpty()) << "der Lauf hing nicht";
        EXPECT_EQ(meldungen.meldungen.size(), fall.alt ? 1u : 0u) << "nur die Frage";
        // Told without a box, as any cancel is.
        EXPECT_EQ(fenster.ansagen,
                  QStringList{fall.alt ? Texte::Abgebrochen : Texte::AbgebrochenOhneAusgabe});
        stillstand.Gib();
        ASSERT_TRUE(WarteAufZurueckgelassene());
        eingriff::halt = nullptr;
        if (fall.alt) {
            EXPECT_EQ(Lies(aus), "alt");
        }
        EXPECT_EQ(Eintraege(verzeichnis), vorher);
    }
}

// Comparing the bytes of two large files on a slow share takes longer than a drive may take to
// answer: the run waits as long as the comparison goes on, and only a comparison that stops
// going on makes the drive one that does not answer.
TEST(Vergleich, WartetSolangeErVorankommt) {
    class Langsam final : public Dateisystem {
    public:
        explicit Langsam(std::chrono::milliseconds stillstandAb) : stillstandAb_(stillstandAb) {}
        Fund Pruefe(const QString&) override { return {}; }
        bool Dieselbe(const QString&, const QString&,
                      std::atomic<std::uint64_t>* verglichen = nullptr) override {
            const auto start = std::chrono::steady_clock::now();
            for (int stueck = 0; stueck < 60; ++stueck) {
                if (std::chrono::steady_clock::now() - start < stillstandAb_ && verglichen)
                    *verglichen += 1;
                std::this_thread::sleep_for(20ms);
            }
            return true;
        }
        Geoeffnet<Eingabe> OeffneEingabe(const QString&) override { return {}; }
        Geoeffnet<Ausgabe> ErzeugeAusgabe(const QString&, const Ausgabestelle* = nullptr) override {
            return {};
        }

    private:
        std::chrono::milliseconds stillstandAb_;
    };
    // The comparison takes 1.2 s or more, over twice the deadline, in steps of 20 ms.
    for (const bool stockt : {false, true}) {
        SCOPED_TRACE(stockt ? "stockt nach 100 ms" : "kommt voran");
        Langsam dateien(stockt ? 100ms : 10min);
        Fenster fenster;
        AufzeichnendeMeldungen meldungen;
        fenster.meldungen = &meldungen;
        fenster.eingabe = QStringLiteral("/ein.rte");
        fenster.ausgabe = QStringLiteral("/aus.rte");
        {
            const Pruefstelle stelle(500ms);
            FuehreKonvertierungAus(fenster, meldungen, dateien);
        }
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        if (stockt) {
            EXPECT_EQ(meldungen.meldungen[0].prompt, NichtAntwortend({QStringLiteral("/")}));
            const auto bis = std::chrono::steady_clock::now() + 10s;
            while (ArbeitLiegtZurueck() && std::chrono::steady_clock::now() < bis)
                std::this_thread::sleep_for(5ms);
            EXPECT_FALSE(ArbeitLiegtZurueck());
        } else {
            EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Identisch);
        }
    }
}

} // namespace
