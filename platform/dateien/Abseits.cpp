// Work on a file system run on a thread of its own, and the drives whose work was left behind.
#include "Abseits.h"

#include "Einhaengeorte.h"
#include "Faeden.h"
#include "Pfadtext.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

thread_local Wartestelle* wartestelle = nullptr;

// How long a drive is given to answer a glance, when work on several has hung.
constexpr std::chrono::milliseconds Umschau(250);

// What the work and its caller share. The work ends it; the caller may leave it behind.
struct Auftrag {
    std::mutex sperre;
    std::condition_variable geendet;
    bool beendet = false;
    QStringList zurueckgelassenAuf; // the drives the work was left behind on
};

// The drives with work left behind on them, and how much. Never destroyed: work left behind
// may end while the program ends.
struct Zurueckgelassen {
    std::mutex sperre;
    std::map<QString, int> laufwerke;
};
Zurueckgelassen& Liegengeblieben() {
    static auto* liste = new Zurueckgelassen;
    return *liste;
}

bool Unter(const QString& pfad, const QString& laufwerk) {
    if (laufwerk == QStringLiteral("/"))
        return pfad.startsWith(QLatin1Char('/'));
    return pfad == laufwerk ||
           (pfad.startsWith(laufwerk) && pfad.at(laufwerk.size()) == QLatin1Char('/'));
}

// The drive with work left behind on it that holds `pfad`; empty if none.
QString HaengendesLaufwerk(const QString& pfad) {
    Zurueckgelassen& liste = Liegengeblieben();
    const std::lock_guard sperre(liste.sperre);
    for (const auto& [laufwerk, anzahl] : liste.laufwerke) {
        if (anzahl > 0 && Unter(pfad, laufwerk))
            return laufwerk;
    }
    return {};
}

// Counts the work as left behind on `laufwerke`; false if it has ended meanwhile.
bool Zuruecklassen(Auftrag& auftrag, const QStringList& laufwerke) {
    Zurueckgelassen& liste = Liegengeblieben();
    const std::lock_guard listensperre(liste.sperre);
    const std::lock_guard sperre(auftrag.sperre);
    if (auftrag.beendet)
        return false;
    auftrag.zurueckgelassenAuf = laufwerke;
    for (const QString& laufwerk : laufwerke)
        ++liste.laufwerke[laufwerk];
    return true;
}

void Beende(Auftrag& auftrag) {
    Zurueckgelassen& liste = Liegengeblieben();
    const std::lock_guard listensperre(liste.sperre);
    {
        const std::lock_guard sperre(auftrag.sperre);
        auftrag.beendet = true;
        for (const QString& laufwerk : std::as_const(auftrag.zurueckgelassenAuf)) {
            if (--liste.laufwerke[laufwerk] <= 0)
                liste.laufwerke.erase(laufwerk);
        }
    }
    auftrag.geendet.notify_all();
}

// Of `orte`, those whose drives do not answer now: each is looked at on a thread of its own,
// briefly. Empty if each answers.
QStringList Antwortlose(const QStringList& orte) {
    if (orte.size() < 2)
        return orte;
    struct Blick {
        std::mutex sperre;
        std::condition_variable geendet;
        std::vector<bool> beantwortet;
    };
    auto blick = std::make_shared<Blick>();
    blick->beantwortet.assign(static_cast<std::size_t>(orte.size()), false);
    for (qsizetype i = 0; i < orte.size(); ++i) {
        const bool gestartet = StarteLosgeloest([blick, i, pfad = PfadBytes(orte.at(i))] {
            struct stat st {};
            ::stat(pfad.constData(), &st);
            const std::lock_guard sperre(blick->sperre);
            blick->beantwortet[static_cast<std::size_t>(i)] = true;
            blick->geendet.notify_all();
        });
        if (!gestartet)
            return orte;
    }
    std::unique_lock sperre(blick->sperre);
    blick->geendet.wait_for(sperre, Umschau, [&] {
        return std::all_of(blick->beantwortet.begin(), blick->beantwortet.end(),
                           [](bool b) { return b; });
    });
    QStringList stumm;
    for (qsizetype i = 0; i < orte.size(); ++i) {
        if (!blick->beantwortet[static_cast<std::size_t>(i)])
            stumm.append(orte.at(i));
    }
    return stumm;
}

} // namespace

Wartestelle* SetzeWartestelle(Wartestelle* neue) {
    return std::exchange(wartestelle, neue);
}

bool WartetAbseits() {
    return wartestelle != nullptr;
}

std::chrono::milliseconds AktuelleFrist() {
    return wartestelle != nullptr ? wartestelle->Frist() : Antwortfrist;
}

namespace {

// Runs `arbeit` on a thread of its own and waits for it with `warte`, which gets how to wait
// for its end; true if it ended. Work given up counts as left behind if `zuruecklassen`. The
// shared part of FuehreAbseitsAus and FuehreKurzAbseitsAus.
Abseitsausgang
Abseits(std::function<void()> arbeit, const QStringList& orte,
        const std::function<bool(const std::function<bool(std::chrono::milliseconds)>&)>& warte,
        const std::function<QStringList()>& haengtAn, bool zuruecklassen) {
    QStringList haengend;
    for (const QString& ort : orte) {
        if (const QString laufwerk = HaengendesLaufwerk(ort);
            !laufwerk.isEmpty() && !haengend.contains(laufwerk))
            haengend.append(laufwerk);
    }
    if (!haengend.isEmpty())
        return {false, haengend};
    auto auftrag = std::make_shared<Auftrag>();
    // `arbeit` stays here until the thread has it, so that it can run here if there is none.
    auto uebergabe = std::make_shared<std::function<void()>>(std::move(arbeit));
    const bool gestartet = StarteLosgeloest([uebergabe, auftrag] {
        std::function<void()> eigene = std::move(*uebergabe);
        eigene();
        eigene = nullptr; // what it holds goes before the caller hears of the end
        Beende(*auftrag);
    });
    if (!gestartet) {
        // No thread to be had: the work runs here, as it would without a Wartestelle.
        (*uebergabe)();
        return {};
    }
    const auto endeNach = [&auftrag](std::chrono::milliseconds dauer) {
        std::unique_lock sperre(auftrag->sperre);
        return auftrag->geendet.wait_for(sperre, dauer, [&] { return auftrag->beendet; });
    };
    if (warte(endeNach))
        return {};
    QStringList stumm = haengtAn ? haengtAn() : Antwortlose(orte);
    if (stumm.isEmpty()) {
        // Each drive answers a glance, yet the work hangs: all are named, none is held to be
        // not answering, so that a drive that is fine is not shut off.
        stumm = orte;
        zuruecklassen = false;
    }
    QStringList laufwerke;
    for (const QString& ort : std::as_const(stumm)) {
        if (const QString laufwerk = LaufwerkVon(ort); !laufwerke.contains(laufwerk))
            laufwerke.append(laufwerk);
    }
    if (!zuruecklassen)
        return endeNach(std::chrono::milliseconds(0)) ? Abseitsausgang{}
                                                      : Abseitsausgang{false, laufwerke};
    if (!Zuruecklassen(*auftrag, laufwerke))
        return {}; // it ended after all, just as it was given up
    return {false, laufwerke};
}

} // namespace

Abseitsausgang FuehreAbseitsAus(std::function<void()> arbeit, const QStringList& orte,
                                const std::function<bool()>& takt,
                                const std::function<QStringList()>& haengtAn) {
    if (wartestelle == nullptr) {
        arbeit();
        return {};
    }
    return Abseits(
        std::move(arbeit), orte,
        [&takt](const auto& endeNach) { return wartestelle->Warte(endeNach, takt); }, haengtAn,
        true);
}

Abseitsausgang FuehreKurzAbseitsAus(std::function<void()> arbeit, const QStringList& orte,
                                    std::chrono::milliseconds hoechstens) {
    if (wartestelle == nullptr) {
        arbeit();
        return {};
    }
    return Abseits(
        std::move(arbeit), orte,
        [hoechstens](const auto& endeNach) { return endeNach(hoechstens); }, {}, false);
}

namespace {

// `pfad` with the symbolic links on its way followed, as far as the drives they lie on answer
// within a glance; the rest as written. Only the links themselves are read, never what they
// lead to: the walk stops at the first name on a drive that does not answer.
QByteArray WegUeberVerknuepfungen(const QByteArray& pfad) {
    struct Weg {
        std::mutex sperre;
        QByteArray stand; // as far as followed
    };
    auto weg = std::make_shared<Weg>();
    weg->stand = pfad;
    const Lauf lauf = StarteUndWarte(
        [weg, pfad] {
            QList<QByteArray> rest = pfad.split('/');
            rest.removeAll(QByteArray());
            QByteArray gegangen; // the part followed so far, without "/" at its end
            int verknuepfungen = 0;
            while (!rest.isEmpty()) {
                const QByteArray teil = rest.takeFirst();
                if (teil == ".")
                    continue;
                if (teil == "..") {
                    gegangen.truncate(std::max<qsizetype>(gegangen.lastIndexOf('/'), 0));
                } else {
                    const QByteArray naechster = gegangen + '/' + teil;
                    char ziel[PATH_MAX];
                    const ssize_t laenge = ::readlink(naechster.constData(), ziel, sizeof ziel);
                    if (laenge > 0 && static_cast<std::size_t>(laenge) < sizeof ziel &&
                        ++verknuepfungen <= 40) {
                        const QByteArray wohin(ziel, laenge);
                        if (wohin.startsWith('/'))
                            gegangen.clear();
                        QList<QByteArray> teile = wohin.split('/');
                        teile.removeAll(QByteArray());
                        rest = teile + rest;
                    } else {
                        gegangen = naechster;
                    }
                }
                const std::lock_guard sperre(weg->sperre);
                weg->stand = gegangen + '/' + rest.join('/');
            }
            const std::lock_guard sperre(weg->sperre);
            weg->stand = gegangen.isEmpty() ? QByteArray("/") : gegangen;
        },
        Umschau);
    if (lauf == Lauf::NichtGestartet)
        return pfad;
    const std::lock_guard sperre(weg->sperre);
    return weg->stand;
}

} // namespace

QString LaufwerkVon(const QString& pfad) {
    const QByteArray bytes = WegUeberVerknuepfungen(PfadBytes(pfad));
    QByteArray bestes = "/";
    bool gvfs = false;
    for (const Einhaengeort& ort : EinhaengeorteDiesesProzesses()) {
        const QByteArray& punkt = ort.punkt;
        if (punkt.size() <= bestes.size() || !bytes.startsWith(punkt))
            continue;
        if (bytes.size() == punkt.size() || bytes.at(punkt.size()) == '/') {
            bestes = punkt;
            gvfs = IstGvfs(ort);
        }
    }
    // GVfs shows each volume it has opened (a share, a server) as a directory of its one
    // mount: that directory is the drive.
    if (gvfs && bytes.size() > bestes.size() + 1) {
        const qsizetype ende = bytes.indexOf('/', bestes.size() + 1);
        bestes = ende < 0 ? bytes : bytes.left(ende);
    }
    return PfadText(bestes);
}

bool ArbeitLiegtZurueck() {
    Zurueckgelassen& liste = Liegengeblieben();
    const std::lock_guard sperre(liste.sperre);
    return !liste.laufwerke.empty();
}

bool AufHaengendemLaufwerk(const QString& pfad) {
    return !HaengendesLaufwerk(pfad).isEmpty();
}
