// Test doubles for the runtime services: scripted message boxes, inputs and outputs in
// memory, and a file system that records its calls and can be made to fail.
#pragma once

#include "Abseits.h"
#include "Dateien.h"
#include "Meldungen.h"
#include "PosixDateisystem.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct Meldung {
    QString prompt;
    int stil = 0;
    QString titel;
};

// Records every message box and answers questions from a script. A question without a
// scripted answer is recorded as unexpected and answered with "Nein", the safe answer.
class AufzeichnendeMeldungen final : public Meldungen {
public:
    std::vector<Meldung> meldungen;
    std::deque<int> antworten;
    int unerwartet = 0;
    std::function<void()> beiFrage; // what another program does while a question stands

    int MsgBox(const QString& prompt, int stil, const QString& titel) override {
        meldungen.push_back({prompt, stil, titel});
        if (stil != StilJaNein && stil != StilJaNeinVorgabeNein)
            return AntwortOK;
        if (beiFrage)
            std::exchange(beiFrage, {})();
        if (antworten.empty()) {
            ++unerwartet;
            return AntwortNein;
        }
        const int antwort = antworten.front();
        antworten.pop_front();
        return antwort;
    }
};

// An input in memory that hands out at most `stueck` bytes per read and can fail with
// `fehler` once `fehlerNach` bytes have been read.
class SpeicherEingabe final : public Eingabe {
public:
    explicit SpeicherEingabe(std::string daten, std::size_t stueck = 1 << 20)
        : daten_(std::move(daten)), stueck_(stueck) {}
    std::size_t fehlerNach = std::string::npos;
    int fehler = 5; // EIO

    Gelesen Lies(char* ziel, std::size_t max) override {
        if (pos_ >= fehlerNach)
            return {0, Fehlschlag(Schritt::Lesen, fehler)};
        std::size_t n = std::min({max, stueck_, daten_.size() - pos_});
        if (fehlerNach != std::string::npos)
            n = std::min(n, fehlerNach - pos_);
        std::memcpy(ziel, daten_.data() + pos_, n);
        pos_ += n;
        return {n, {}};
    }
    std::uint64_t Groesse() const override { return daten_.size(); }
    bool Unveraendert() const override { return true; }

private:
    std::string daten_;
    std::size_t stueck_;
    std::size_t pos_ = 0;
};

// An output in memory; `uebernommen` tells whether it was put in place.
class SpeicherAusgabe final : public Ausgabe {
public:
    std::string daten;
    bool uebernommen = false;
    Dateifehler Schreibe(const char* d, std::size_t n) override {
        daten.append(d, n);
        return {};
    }
    Dateifehler Uebernehmen(const Dateikennung&) override {
        uebernommen = true;
        return {};
    }
};

// Passes every call on to the real file system and records it; can make writing fail
// with `schreibfehler` once `schreibbar` bytes have been written, and reading fail with
// `lesefehler` once `lesbar` bytes have been read. `nachPruefe`, if set, is what another
// program does right after the output path was examined.
class ProtokollDateisystem final : public Dateisystem {
public:
    QStringList aufrufe;
    std::size_t schreibbar = std::string::npos;
    int schreibfehler = 0;
    std::size_t lesbar = std::string::npos;
    int lesefehler = 0;
    std::function<void()> nachPruefe;

    Fund Pruefe(const QString& pfad) override {
        aufrufe << QStringLiteral("Pruefe");
        Fund fund = echt_.Pruefe(pfad);
        if (nachPruefe)
            std::exchange(nachPruefe, {})();
        return fund;
    }
    bool Dieselbe(const QString& a, const QString& b,
                  std::atomic<std::uint64_t>* verglichen = nullptr) override {
        aufrufe << QStringLiteral("Dieselbe");
        return echt_.Dieselbe(a, b, verglichen);
    }
    Geoeffnet<Eingabe> OeffneEingabe(const QString& pfad) override {
        aufrufe << QStringLiteral("OeffneEingabe");
        Geoeffnet<Eingabe> ein = echt_.OeffneEingabe(pfad);
        if (ein.datei && lesefehler != 0)
            ein.datei = std::make_unique<Lesefehler>(std::move(ein.datei), lesbar, lesefehler);
        return ein;
    }
    Geoeffnet<Ausgabe> ErzeugeAusgabe(const QString& pfad,
                                      const Ausgabestelle* stelle = nullptr) override {
        aufrufe << QStringLiteral("ErzeugeAusgabe");
        Geoeffnet<Ausgabe> aus = echt_.ErzeugeAusgabe(pfad, stelle);
        if (aus.datei && schreibfehler != 0)
            aus.datei =
                std::make_unique<Versagend>(std::move(aus.datei), schreibbar, schreibfehler);
        return aus;
    }

private:
    class Lesefehler final : public Eingabe {
    public:
        Lesefehler(std::unique_ptr<Eingabe> echt, std::size_t rest, int fehler)
            : echt_(std::move(echt)), rest_(rest), fehler_(fehler) {}
        Gelesen Lies(char* ziel, std::size_t max) override {
            if (rest_ == 0)
                return {0, Fehlschlag(Schritt::Lesen, fehler_)};
            Gelesen gelesen = echt_->Lies(ziel, std::min(max, rest_));
            rest_ -= gelesen.anzahl;
            return gelesen;
        }
        std::uint64_t Groesse() const override { return echt_->Groesse(); }
        bool Unveraendert() const override { return echt_->Unveraendert(); }
        bool Ist(int fd) const override { return echt_->Ist(fd); }

    private:
        std::unique_ptr<Eingabe> echt_;
        std::size_t rest_;
        int fehler_;
    };

    class Versagend final : public Ausgabe {
    public:
        Versagend(std::unique_ptr<Ausgabe> echt, std::size_t rest, int fehler)
            : echt_(std::move(echt)), rest_(rest), fehler_(fehler) {}
        Dateifehler Schreibe(const char* d, std::size_t n) override {
            const std::size_t teil = std::min(n, rest_);
            if (Dateifehler f = echt_->Schreibe(d, teil))
                return f;
            rest_ -= teil;
            return teil < n ? Fehlschlag(Schritt::Schreiben, fehler_) : Dateifehler{};
        }
        Dateifehler Uebernehmen(const Dateikennung& ersetzbar) override {
            return echt_->Uebernehmen(ersetzbar);
        }
        void Bewahre(const Eingabe& eingabe) override { echt_->Bewahre(eingabe); }
        Dateikennung Vorgefunden() const override { return echt_->Vorgefunden(); }
        void Wartet(bool wartet) override { echt_->Wartet(wartet); }
        QString Kopie() const override { return echt_->Kopie(); }
        Zielstand Ziel() const override { return echt_->Ziel(); }
        Kopiefund FruehereKopie() const override { return echt_->FruehereKopie(); }
        void OhnePapierkorb(const Dateikennung& datei) override { echt_->OhnePapierkorb(datei); }
        QString Papierkorbort() const override { return echt_->Papierkorbort(); }
        void Verwirf() override { echt_->Verwirf(); }
        Rueckstand Zurueckgelassen() const override { return echt_->Zurueckgelassen(); }

    private:
        std::unique_ptr<Ausgabe> echt_;
        std::size_t rest_;
        int fehler_;
    };

    PosixDateisystem echt_;
};

// The machine's file system, whose input reads wait while the gate is closed, as on a drive
// that has stopped answering; opening the gate lets them go on. Thread-safe: a conversion
// reads on a thread of its own.
class Torwache final : public Dateisystem {
public:
    void Schliesse() {
        const std::lock_guard sperre(tor_->sperre);
        tor_->offen = false;
    }
    void Oeffne() {
        {
            const std::lock_guard sperre(tor_->sperre);
            tor_->offen = true;
        }
        tor_->auf.notify_all();
    }
    // The reads that wait at the gate now.
    int Wartende() const { return tor_->wartende; }

    Fund Pruefe(const QString& pfad) override { return echt_.Pruefe(pfad); }
    bool Dieselbe(const QString& a, const QString& b,
                  std::atomic<std::uint64_t>* verglichen = nullptr) override {
        return echt_.Dieselbe(a, b, verglichen);
    }
    Geoeffnet<Eingabe> OeffneEingabe(const QString& pfad) override {
        Geoeffnet<Eingabe> ein = echt_.OeffneEingabe(pfad);
        if (ein.datei)
            ein.datei = std::make_unique<Angehalten>(std::move(ein.datei), tor_);
        return ein;
    }
    Geoeffnet<Ausgabe> ErzeugeAusgabe(const QString& pfad,
                                      const Ausgabestelle* stelle = nullptr) override {
        return echt_.ErzeugeAusgabe(pfad, stelle);
    }

private:
    struct Tor {
        std::mutex sperre;
        std::condition_variable auf;
        bool offen = true;
        std::atomic<int> wartende{0};
    };
    class Angehalten final : public Eingabe {
    public:
        Angehalten(std::unique_ptr<Eingabe> echt, std::shared_ptr<Tor> tor)
            : echt_(std::move(echt)), tor_(std::move(tor)) {}
        Gelesen Lies(char* ziel, std::size_t max) override {
            std::unique_lock sperre(tor_->sperre);
            ++tor_->wartende;
            tor_->auf.wait(sperre, [this] { return tor_->offen; });
            --tor_->wartende;
            sperre.unlock();
            return echt_->Lies(ziel, max);
        }
        std::uint64_t Groesse() const override { return echt_->Groesse(); }
        bool Unveraendert() const override { return echt_->Unveraendert(); }
        bool Ist(int fd) const override { return echt_->Ist(fd); }

    private:
        std::unique_ptr<Eingabe> echt_;
        std::shared_ptr<Tor> tor_;
    };

    PosixDateisystem echt_;
    std::shared_ptr<Tor> tor_ = std::make_shared<Tor>();
};

// Waits as the window does, without a window: the work runs apart, `takt` is called every few
// milliseconds, and without it the wait is given up after the deadline. Installed for the
// thread that makes it, for its lifetime.
class Pruefstelle final : public Wartestelle {
public:
    explicit Pruefstelle(std::chrono::milliseconds frist = std::chrono::milliseconds(2000))
        : frist_(frist), vorige_(SetzeWartestelle(this)) {}
    ~Pruefstelle() override { SetzeWartestelle(vorige_); }
    Pruefstelle(const Pruefstelle&) = delete;
    Pruefstelle& operator=(const Pruefstelle&) = delete;

    bool Warte(const std::function<bool(std::chrono::milliseconds)>& endeNach,
               const std::function<bool()>& takt) override {
        const auto bis = std::chrono::steady_clock::now() + Frist();
        while (!endeNach(std::chrono::milliseconds(5))) {
            if (takt ? !takt() : std::chrono::steady_clock::now() >= bis)
                return false;
        }
        return true;
    }
    std::chrono::milliseconds Frist() const override { return frist_; }

private:
    std::chrono::milliseconds frist_;
    Wartestelle* vorige_;
};

// A call of the file layer that does not return until it is let go, as on a drive whose server
// went to sleep.
struct Stillstand {
    std::mutex sperre;
    std::condition_variable los;
    bool erreicht = false;
    bool frei = false;

    void Warte() {
        std::unique_lock schutz(sperre);
        erreicht = true;
        los.wait(schutz, [this] { return frei; });
    }
    bool Erreicht() {
        const std::lock_guard schutz(sperre);
        return erreicht;
    }
    void Gib() {
        {
            const std::lock_guard schutz(sperre);
            frei = true;
        }
        los.notify_all();
    }
};
