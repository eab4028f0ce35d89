// A conversion on a thread of its own, with its progress, its questions and the drive that
// holds it up brought to the caller's thread.
#include "Konvertierungsfaden.h"

#include "Abseits.h"

#include <QElapsedTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// After "Abbrechen", how long the conversion has to end before it is left behind.
constexpr std::chrono::milliseconds Nachfrist(500);

// Which side a file operation under way acts on; it chooses whether a stall is reported against
// the input path or the output path, and Nirgends means no operation is under way, so no stall is
// reported.
enum Stelle : int { Nirgends, BeiEingabe, BeiAusgabe };

// What the conversion and its caller share; the conversion owns its part, so that it may go on
// alone.
struct Kanal {
    // Written by Fernanzeige::Melde on the conversion's thread and read by takt on the caller's
    // thread, which passes them on to the real anzeige.
    std::atomic<std::uint64_t> gelesen{0};
    std::atomic<std::uint64_t> gesamt{0};
    // Set by takt when the caller's anzeige reports a cancel, or by the final exchange when the
    // conversion is left behind; read by Fernanzeige::Melde and by the output's Vorbehalt
    // predicate.
    std::atomic<bool> abgebrochen{false};
    std::atomic<int> stelle{Nirgends};      // the file the operation under way acts on
    // takt only compares this with the last value it saw. Any change restarts the stall timer.
    // Because each operation counts once at its start and once at its end, an operation that is
    // still hanging shows no change.
    std::atomic<std::uint64_t> schritte{0}; // file operations begun or ended so far

    // Guards frageOffen, frage, antwort, verlassen and ergebnis; the atomics above are read
    // without it.
    std::mutex sperre;
    std::condition_variable beantwortet;
    // True while the conversion's thread waits in its question lambda; takt answers it when it
    // sees this with no answer yet.
    bool frageOffen = false;
    Frage frage;
    std::optional<bool> antwort;
    bool verlassen = false; // the caller has stopped waiting: no answer comes
    // Stored by the conversion's thread under the lock when it ends; the caller reads it only when
    // FuehreAbseitsAus reports the work as ended.
    std::optional<Konvertierungsergebnis> ergebnis;
};
using Kanalzeiger = std::shared_ptr<Kanal>;

// One file operation under way.
class Vorgang {
public:
    // Marks the operation's side on entry and clears it in the destructor, bumping schritte both
    // times. The destructor also runs when the wrapped call leaves by an exception, so its end is
    // still counted.
    Vorgang(Kanal& kanal, Stelle stelle) : kanal_(kanal) {
        kanal_.stelle = stelle;
        ++kanal_.schritte;
    }
    ~Vorgang() {
        kanal_.stelle = Nirgends;
        ++kanal_.schritte;
    }
    Vorgang(const Vorgang&) = delete;
    Vorgang& operator=(const Vorgang&) = delete;

private:
    Kanal& kanal_;
};

// Wraps an opened input so that reading and the change check count as input operations; Groesse
// and Ist pass straight through without marking.
class BeobachteteEingabe final : public Eingabe {
public:
    BeobachteteEingabe(std::unique_ptr<Eingabe> eingabe, Kanalzeiger kanal)
        : eingabe_(std::move(eingabe)), kanal_(std::move(kanal)) {}
    Gelesen Lies(char* ziel, std::size_t max) override {
        const Vorgang vorgang(*kanal_, BeiEingabe);
        return eingabe_->Lies(ziel, max);
    }
    std::uint64_t Groesse() const override { return eingabe_->Groesse(); }
    bool Unveraendert() const override {
        const Vorgang vorgang(*kanal_, BeiEingabe);
        return eingabe_->Unveraendert();
    }
    bool Ist(int fd) const override { return eingabe_->Ist(fd); }

private:
    std::unique_ptr<Eingabe> eingabe_;
    Kanalzeiger kanal_;
};

class BeobachteteAusgabe final : public Ausgabe {
public:
    // The predicate holds its own copy of the shared pointer, so the Kanal lives as long as the
    // predicate does, even after this wrapper is gone.
    BeobachteteAusgabe(std::unique_ptr<Ausgabe> ausgabe, Kanalzeiger kanal)
        : ausgabe_(std::move(ausgabe)), kanal_(std::move(kanal)) {
        // A cancel that came while a call hung puts nothing in place when it returns: the
        // last look at the progress may lie before that call.
        ausgabe_->Vorbehalt([kanal = kanal_] { return !kanal->abgebrochen; });
    }
    // The explicit reset runs the wrapped output's destructor while the Vorgang is alive. Left to
    // member destruction, it would run only after the body, unwatched, and a hang there would go
    // unreported.
    ~BeobachteteAusgabe() override {
        const Vorgang vorgang(*kanal_, BeiAusgabe); // removes what was written
        ausgabe_.reset();
    }
    BeobachteteAusgabe(const BeobachteteAusgabe&) = delete;
    BeobachteteAusgabe& operator=(const BeobachteteAusgabe&) = delete;

    Dateifehler Schreibe(const char* daten, std::size_t laenge) override {
        const Vorgang vorgang(*kanal_, BeiAusgabe);
        return ausgabe_->Schreibe(daten, laenge);
    }
    Dateifehler Uebernehmen(const Dateikennung& ersetzbar) override {
        const Vorgang vorgang(*kanal_, BeiAusgabe);
        return ausgabe_->Uebernehmen(ersetzbar);
    }
    // These calls pass through without a Vorgang, so they neither move schritte nor set stelle.
    void Bewahre(const Eingabe& eingabe) override { ausgabe_->Bewahre(eingabe); }
    Dateikennung Vorgefunden() const override { return ausgabe_->Vorgefunden(); }
    void Wartet(bool wartet) override { ausgabe_->Wartet(wartet); }
    QString Kopie() const override { return ausgabe_->Kopie(); }
    Zielstand Ziel() const override { return ausgabe_->Ziel(); }
    Kopiefund FruehereKopie() const override { return ausgabe_->FruehereKopie(); }
    void OhnePapierkorb(const Dateikennung& datei) override { ausgabe_->OhnePapierkorb(datei); }
    QString Papierkorbort() const override { return ausgabe_->Papierkorbort(); }
    void Verwirf() override {
        const Vorgang vorgang(*kanal_, BeiAusgabe);
        ausgabe_->Verwirf();
    }
    Rueckstand Zurueckgelassen() const override { return ausgabe_->Zurueckgelassen(); }

private:
    std::unique_ptr<Ausgabe> ausgabe_;
    Kanalzeiger kanal_;
};

// The file system as the conversion uses it, each operation watched.
class BeobachtetesDateisystem final : public Dateisystem {
public:
    BeobachtetesDateisystem(Dateisystem& dateien, Kanalzeiger kanal)
        : dateien_(dateien), kanal_(std::move(kanal)) {}
    // Counted as output work whatever path it is given.
    Fund Pruefe(const QString& pfad) override {
        const Vorgang vorgang(*kanal_, BeiAusgabe);
        return dateien_.Pruefe(pfad);
    }
    bool Dieselbe(const QString& a, const QString& b,
                  std::atomic<std::uint64_t>* verglichen = nullptr) override {
        const Vorgang vorgang(*kanal_, BeiEingabe);
        return dateien_.Dieselbe(a, b, verglichen);
    }
    // The open itself is watched. A file that opened is wrapped so that its later reads are
    // watched too; a failed open, with no datei, is returned unchanged.
    Geoeffnet<Eingabe> OeffneEingabe(const QString& pfad) override {
        const Vorgang vorgang(*kanal_, BeiEingabe);
        Geoeffnet<Eingabe> geoeffnet = dateien_.OeffneEingabe(pfad);
        if (geoeffnet.datei)
            geoeffnet.datei =
                std::make_unique<BeobachteteEingabe>(std::move(geoeffnet.datei), kanal_);
        return geoeffnet;
    }
    // As with inputs: the creation is watched and a created output is wrapped. The wrapped output
    // then carries the cancel predicate from its constructor.
    Geoeffnet<Ausgabe> ErzeugeAusgabe(const QString& pfad,
                                      const Ausgabestelle* stelle = nullptr) override {
        const Vorgang vorgang(*kanal_, BeiAusgabe);
        Geoeffnet<Ausgabe> geoeffnet = dateien_.ErzeugeAusgabe(pfad, stelle);
        if (geoeffnet.datei)
            geoeffnet.datei =
                std::make_unique<BeobachteteAusgabe>(std::move(geoeffnet.datei), kanal_);
        return geoeffnet;
    }

private:
    Dateisystem& dateien_;
    Kanalzeiger kanal_;
};

// The conversion's side of the progress: it tells how far it is and hears of "Abbrechen".
class Fernanzeige final : public Fortschrittsanzeige {
public:
    explicit Fernanzeige(Kanalzeiger kanal) : kanal_(std::move(kanal)) {}
    // Only stores the numbers for takt to relay; it reports a cancel as soon as the caller's side
    // has set abgebrochen.
    bool Melde(std::uint64_t gelesen, std::uint64_t gesamt) override {
        kanal_->gelesen = gelesen;
        kanal_->gesamt = gesamt;
        return !kanal_->abgebrochen;
    }
    // Nothing to close on this side; the caller's own anzeige is never touched from the
    // conversion's thread.
    void Schliesse() override {}

private:
    Kanalzeiger kanal_;
};

} // namespace

Fadenausgang KonvertiereAbseits(Dateisystem& dateien, const QString& eingabe,
                                const QString& ausgabe, std::shared_ptr<const Ausgabestelle> stelle,
                                Fortschrittsanzeige* anzeige, const Rueckfrage& ersetzen,
                                const std::function<void(const QString&)>& stockt) {
    // When WartetAbseits() is false, the conversion runs on this thread with the caller's own
    // anzeige and question, and the result is returned with no drives and not cancelled.
    if (!WartetAbseits())
        return {KonvertiereDatei(dateien, eingabe, ausgabe, anzeige, ersetzen, stelle.get()),
                {},
                false};
    // Shared by this function, the work lambda and every wrapper; if the work is left behind, its
    // copies keep the Kanal alive after this function returns.
    auto kanal = std::make_shared<Kanal>();
    // Only whether an anzeige and a question exist crosses to the work. The pointer and the
    // Rueckfrage themselves are used only on this thread, in takt.
    const bool mitAnzeige = anzeige != nullptr;
    const bool mitFrage = static_cast<bool>(ersetzen);
    // Paths and stelle are captured by value, but dateien by reference, which is why the header
    // requires dateien to outlive a conversion left behind.
    auto arbeit = [kanal, &dateien, eingabe, ausgabe, stelle, mitAnzeige, mitFrage] {
        BeobachtetesDateisystem beobachtet(dateien, kanal);
        Fernanzeige fern(kanal);
        Rueckfrage frage;
        if (mitFrage) {
            // Posts the question and waits for takt's answer. The old antwort is reset so that an
            // answer to an earlier question cannot end this wait at once. The wait's predicate
            // also covers spurious wakeups.
            frage = [kanal](const Frage& dort) {
                std::unique_lock sperre(kanal->sperre);
                // Once the caller has stopped waiting, every question is answered "no" at once, so
                // a conversion left behind replaces nothing.
                if (kanal->verlassen)
                    return false;
                kanal->frageOffen = true;
                kanal->frage = dort;
                kanal->antwort.reset();
                kanal->beantwortet.wait(sperre, [&] { return kanal->antwort || kanal->verlassen; });
                kanal->frageOffen = false;
                return !kanal->verlassen && *kanal->antwort;
            };
        }
        Konvertierungsergebnis ergebnis = KonvertiereDatei(
            beobachtet, eingabe, ausgabe, mitAnzeige ? &fern : nullptr, frage, stelle.get());
        // A conversion cancelled while it hung replaces nothing: the check before the output
        // is put in place asked for progress, and heard of the cancel.
        const std::lock_guard sperre(kanal->sperre);
        // Stored under the lock so that the caller's read after FuehreAbseitsAus sees a complete
        // value.
        kanal->ergebnis = std::move(ergebnis);
    };

    const std::chrono::milliseconds frist = AktuelleFrist();
    QElapsedTimer abbruch;    // since "Abbrechen"
    QElapsedTimer stillstand; // since the last file operation began or ended
    stillstand.start();
    std::uint64_t schritte = 0;
    // True from a reported stall until the next step clears it, so each stall is reported once and
    // cleared once.
    bool gestockt = false;
    // Any stelle other than BeiEingabe, Nirgends included, yields the output path.
    const auto stelleNichtAntwortend = [&] {
        return kanal->stelle == BeiEingabe ? eingabe : ausgabe;
    };
    const auto takt = [&]() -> bool {
        {
            std::unique_lock sperre(kanal->sperre);
            // The lock is released while the user answers, so nothing that takes it waits on the
            // dialog. Time spent answering restarts the stall timer, and this tick checks nothing
            // else.
            if (kanal->frageOffen && !kanal->antwort) {
                const Frage dort = kanal->frage;
                sperre.unlock();
                const bool ja = ersetzen(dort);
                sperre.lock();
                kanal->antwort = ja;
                kanal->beantwortet.notify_all();
                stillstand.restart();
                return true;
            }
        }
        // Melde is no longer called once abgebrochen is set, so the cancel time is taken only
        // once.
        if (mitAnzeige && !kanal->abgebrochen && !anzeige->Melde(kanal->gelesen, kanal->gesamt)) {
            kanal->abgebrochen = true;
            abbruch.start();
        }
        // With Nachfrist 500 ms: cancelled at t=0 and still hanging in a write at t=500 ms, takt
        // returns false and the conversion is left behind.
        if (kanal->abgebrochen && std::chrono::milliseconds(abbruch.elapsed()) >= Nachfrist)
            return false;
        // Any step, the start or end of an operation, counts as progress; a stall reported earlier
        // is cleared by passing an empty string.
        if (const std::uint64_t jetzt = kanal->schritte; jetzt != schritte) {
            schritte = jetzt;
            stillstand.restart();
            if (std::exchange(gestockt, false) && stockt)
                stockt({});
        } else if (!gestockt && kanal->stelle != Nirgends &&
                   std::chrono::milliseconds(stillstand.elapsed()) >= frist) {
            // Reported only while an operation is under way. For example, with a frist of 2000 ms,
            // a write that begins and then hangs is reported as the output's drive 2000 ms after
            // its start.
            gestockt = true;
            if (stockt)
                stockt(LaufwerkVon(stelleNichtAntwortend()));
        }
        return true;
    };
    const Abseitsausgang ausgang = FuehreAbseitsAus(
        std::move(arbeit), {eingabe, ausgabe}, takt,
        [&] { return QStringList{stelleNichtAntwortend()}; }, Liegengelassen::Konvertierung);
    // Under the lock, reading the result and setting verlassen cannot interleave with the work
    // storing its result or waiting on a question.
    const std::lock_guard sperre(kanal->sperre);
    if (ausgang.beendet)
        return {std::move(kanal->ergebnis), {}, false};
    // Wakes a question that is waiting, which then returns false.
    kanal->verlassen = true;
    kanal->beantwortet.notify_all();
    // From now on the left-behind work sees a cancel, so its Vorbehalt predicate refuses to put
    // its output in place. The old value tells whether the user had cancelled, or whether the wait
    // ended on a stall.
    const bool abgebrochen = kanal->abgebrochen.exchange(true);
    return {std::nullopt, ausgang.laufwerke, abgebrochen};
}

QString ZurueckgelasseneKonvertierung() {
    return Liegengeblieben(Liegengelassen::Konvertierung);
}
