// Work on a file system run on a thread of its own, and the drives whose work was left behind.
#include "Abseits.h"

#include "Einhaengeorte.h"
#include "Faeden.h"
#include "Pfadtext.h"
#include "Verknuepfungen.h"

#include <algorithm>
#include <climits>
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

// True if `pfad` lies, by its text, on the drive (mount point) `laufwerk`.
bool AufLaufwerk(const QString& pfad, const QString& laufwerk) {
    return LiegtUnter(PfadBytes(pfad), PfadBytes(laufwerk));
}

// The drive with work of kind `art` left behind on it that holds `pfad`; empty if none.
QString HaengendesLaufwerk(const QString& pfad, Liegengelassen art) {
    return Liegengeblieben(
        art, [&pfad](const QString& laufwerk) { return AufLaufwerk(pfad, laufwerk); });
}

// The drive with file work left behind on it that holds `pfad`; empty if none.
QString HaengendesLaufwerk(const QString& pfad) {
    return HaengendesLaufwerk(pfad, Liegengelassen::Arbeit);
}

// The mount point that holds `bytes` by its text, GVfs' volumes counted as drives of their own;
// "/" at least.
QByteArray LaufwerkNachText(const QByteArray& bytes) {
    QByteArray bestes = "/";
    bool gvfs = false;
    for (const Einhaengeort& ort : EinhaengeorteDiesesProzesses()) {
        if (ort.punkt.size() > bestes.size() && LiegtUnter(bytes, ort.punkt)) {
            bestes = ort.punkt;
            gvfs = IstGvfs(ort);
        }
    }
    // GVfs shows each volume it has opened (a share, a server) as a directory of its one
    // mount: that directory is the drive.
    if (gvfs && bytes.size() > bestes.size() + 1) {
        const qsizetype ende = bytes.indexOf('/', bestes.size() + 1);
        bestes = ende < 0 ? bytes : bytes.left(ende);
    }
    return bestes;
}

// Of `orte`, those whose drives do not answer now: each is looked at on a thread of its own,
// briefly. Empty if each answers.
QStringList Antwortlose(const QStringList& orte) {
    if (orte.size() < 2)
        return orte;
    std::vector<std::shared_ptr<Auftrag>> blicke;
    for (const QString& ort : orte) {
        std::function<void()> blick = [pfad = PfadBytes(ort)] {
            struct stat st {};
            ::stat(pfad.constData(), &st);
        };
        blicke.push_back(Auftrag::Starte(blick));
        if (blicke.back() == nullptr)
            return orte;
    }
    const auto frist = std::chrono::steady_clock::now() + Umschau;
    QStringList stumm;
    for (std::size_t i = 0; i < blicke.size(); ++i) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            frist - std::chrono::steady_clock::now());
        if (!blicke[i]->EndeBinnen(std::max(rest, std::chrono::milliseconds(0))))
            stumm.append(orte.at(static_cast<qsizetype>(i)));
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
// for its end; true if it ended. Work given up is left behind as `art`. The shared part of
// FuehreAbseitsAus and FuehreKurzAbseitsAus.
Abseitsausgang
Abseits(std::function<void()> arbeit, const QStringList& orte,
        const std::function<bool(const std::function<bool(std::chrono::milliseconds)>&)>& warte,
        const std::function<QStringList()>& haengtAn, Liegengelassen art) {
    QStringList haengend;
    for (const QString& ort : orte) {
        QString laufwerk = HaengendesLaufwerk(ort);
        if (laufwerk.isEmpty() && art == Liegengelassen::Blick)
            laufwerk = HaengendesLaufwerk(ort, Liegengelassen::Blick);
        if (!laufwerk.isEmpty() && !haengend.contains(laufwerk))
            haengend.append(laufwerk);
    }
    if (!haengend.isEmpty())
        return {false, haengend};
    const std::shared_ptr<Auftrag> auftrag = Auftrag::Starte(arbeit);
    if (auftrag == nullptr) {
        // No thread to be had: the work runs here, as it would without a Wartestelle.
        arbeit();
        return {};
    }
    if (warte([&auftrag](std::chrono::milliseconds dauer) { return auftrag->EndeBinnen(dauer); }))
        return {};
    QStringList laufwerke;
    if (art == Liegengelassen::Blick) {
        // A glance names its drives by the text of its paths, at once: finding where links
        // lead would wait on the drives again. A path that its text puts on the root
        // directory's drive names only itself: through a link it may lead anywhere, and the
        // root holds every other drive.
        for (const QString& ort : orte) {
            QString laufwerk = PfadText(LaufwerkNachText(PfadBytes(ort)));
            if (laufwerk == QStringLiteral("/"))
                laufwerk = ort;
            if (!laufwerke.contains(laufwerk))
                laufwerke.append(laufwerk);
        }
        if (!auftrag->LasseZurueck(art, laufwerke))
            return {};
        return {false, laufwerke};
    }
    QStringList stumm = haengtAn ? haengtAn() : Antwortlose(orte);
    bool zuruecklassen = true;
    if (stumm.isEmpty()) {
        // Each drive answers a glance, yet the work hangs: all are named, none is held to be
        // not answering, so that a drive that is fine is not shut off.
        stumm = orte;
        zuruecklassen = false;
    }
    for (const QString& ort : std::as_const(stumm)) {
        if (const QString laufwerk = LaufwerkVon(ort); !laufwerke.contains(laufwerk))
            laufwerke.append(laufwerk);
    }
    // A conversion counts as one until it has ended, on whichever drive it hangs; its drives
    // count as not answering only as other work's would.
    if (art == Liegengelassen::Konvertierung && !auftrag->LasseZurueck(art, {laufwerke.value(0)}))
        return {}; // it ended after all, just as it was given up
    if (!zuruecklassen)
        return auftrag->EndeBinnen(std::chrono::milliseconds(0)) ? Abseitsausgang{}
                                                                 : Abseitsausgang{false, laufwerke};
    if (!auftrag->LasseZurueck(Liegengelassen::Arbeit, laufwerke) &&
        art != Liegengelassen::Konvertierung)
        return {}; // it ended after all, just as it was given up
    return {false, laufwerke};
}

} // namespace

Abseitsausgang FuehreAbseitsAus(std::function<void()> arbeit, const QStringList& orte,
                                const std::function<bool()>& takt,
                                const std::function<QStringList()>& haengtAn, Liegengelassen art) {
    if (wartestelle == nullptr) {
        arbeit();
        return {};
    }
    return Abseits(
        std::move(arbeit), orte,
        [&takt](const auto& endeNach) { return wartestelle->Warte(endeNach, takt); }, haengtAn,
        art);
}

Abseitsausgang FuehreKurzAbseitsAus(std::function<void()> arbeit, const QStringList& orte,
                                    std::chrono::milliseconds hoechstens) {
    if (wartestelle == nullptr) {
        arbeit();
        return {};
    }
    return Abseits(
        std::move(arbeit), orte,
        [hoechstens](const auto& endeNach) { return endeNach(hoechstens); }, {},
        Liegengelassen::Blick);
}

namespace {

// `pfad` with the symbolic links on its way followed, as far as the drives they lie on answer
// within a glance; the rest as written. The walk is the output path's (LoeseAuf), so that a
// drive is named by the links the output would follow.
QByteArray WegUeberVerknuepfungen(const QByteArray& pfad) {
    struct Weg {
        std::mutex sperre;
        QByteArray stand; // as far as followed
    };
    auto weg = std::make_shared<Weg>();
    weg->stand = pfad;
    const Lauf lauf = StarteUndWarte(
        [weg, pfad] {
            Ausgabeort ort;
            LoeseAuf(pfad, ort, [&weg](const QByteArray& stand) {
                const std::lock_guard sperre(weg->sperre);
                weg->stand = stand;
            });
        },
        Umschau);
    if (lauf == Lauf::NichtGestartet)
        return pfad;
    const std::lock_guard sperre(weg->sperre);
    return weg->stand;
}

} // namespace

QString LaufwerkVon(const QString& pfad) {
    // A path on a drive known not to answer is not walked again: the walk would wait too.
    if (const QString laufwerk = HaengendesLaufwerk(pfad); !laufwerk.isEmpty())
        return laufwerk;
    return PfadText(LaufwerkNachText(WegUeberVerknuepfungen(PfadBytes(pfad))));
}

bool ArbeitLiegtZurueck() {
    return !Liegengeblieben(Liegengelassen::Arbeit).isEmpty();
}

bool AufHaengendemLaufwerk(const QString& pfad) {
    return !HaengendesLaufwerk(pfad).isEmpty();
}
