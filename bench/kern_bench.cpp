// Google Benchmark cases for the conversion core alone: one item, and the reader with the
// whole conversion on an in-memory buffer.

#include "Dateien.h"
#include "KonvertiereEintrag.h"
#include "Konvertierung.h"
#include "ZeilenLeser.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// The item holds 13 separators, so its span, fields 12 and 13, is "Lübeck, Kreis 12|Am Mühlbach
// 3", and every case converts it successfully.
const std::string Eintrag =
    "1234|RTE|3|N|49.197965|6.418210|893|0|1|0|W|Lübeck, Kreis 12|Am Mühlbach 3|4";

// Builds `zeilen` copies of the item, each ended by CR LF, as one in-memory file.
std::string Datei(int zeilen) {
    std::string daten;
    for (int i = 0; i < zeilen; ++i)
        daten += Eintrag + "\r\n";
    return daten;
}

// Feeds a string to the reader as its input. It holds only a reference, so the string must outlive
// it, and each iteration needs a new one because pos_ never goes back.
class Speicher final : public Eingabe {
public:
    explicit Speicher(const std::string& daten) : daten_(daten) {}
    Gelesen Lies(char* ziel, std::size_t max) override {
        // Returns at most what is left, so once pos_ reaches the end every read gives 0 bytes and
        // no error.
        const std::size_t n = std::min(max, daten_.size() - pos_);
        std::memcpy(ziel, daten_.data() + pos_, n);
        pos_ += n;
        return {n, {}};
    }
    std::uint64_t Groesse() const override { return daten_.size(); }
    bool Unveraendert() const override { return true; }

private:
    const std::string& daten_;
    std::size_t pos_ = 0;
};

// Counts and drops what it is given, so BM_Uebertrage times the conversion without any file
// writing.
class Verwerfen final : public Ausgabe {
public:
    std::size_t geschrieben = 0;
    Dateifehler Schreibe(const char*, std::size_t laenge) override {
        geschrieben += laenge;
        return {};
    }
    Dateifehler Uebernehmen(const Dateikennung&) override { return {}; }
};

void BM_KonvertiereEintrag(benchmark::State& state) {
    std::string ziel;
    for (auto _ : state) {
        // Clearing keeps the string's capacity, so appending the same record again does not
        // reallocate after the first round.
        ziel.clear();
        const bool gut = KonvertiereEintrag(Eintrag, ziel);
        benchmark::DoNotOptimize(gut);
        benchmark::DoNotOptimize(ziel.data());
    }
    // Throughput is counted in input bytes, not in bytes of the written record.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Eintrag.size()));
}
BENCHMARK(BM_KonvertiereEintrag);

void BM_ZeilenLeser(benchmark::State& state) {
    // Built once, outside the timed loop, so that only reading and converting are measured.
    const std::string daten = Datei(100000);
    for (auto _ : state) {
        Speicher ein(daten);
        ZeilenLeser leser(ein);
        benchmark::DoNotOptimize(leser.Beginne());
        std::string_view zeile;
        std::size_t laenge = 0;
        // Summing the line lengths keeps the loop from being optimized away; any state other than
        // Zeile ends the loop.
        while (leser.Naechste(zeile) == ZeilenLeser::Stand::Zeile)
            laenge += zeile.size();
        benchmark::DoNotOptimize(laenge);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(daten.size()));
}
BENCHMARK(BM_ZeilenLeser);

void BM_Uebertrage(benchmark::State& state) {
    const std::string daten = Datei(100000);
    for (auto _ : state) {
        Speicher ein(daten);
        ZeilenLeser leser(ein);
        benchmark::DoNotOptimize(leser.Beginne());
        Verwerfen aus;
        // Takes the same path as KonvertiereDatei, without opening files or putting the output in
        // place.
        const Konvertierungsergebnis e = Uebertrage(leser, aus);
        benchmark::DoNotOptimize(e.datensaetze);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(daten.size()));
}
BENCHMARK(BM_Uebertrage);

} // namespace

BENCHMARK_MAIN();
