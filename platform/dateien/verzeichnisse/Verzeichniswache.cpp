// Watching directories through inotify: watches set on threads of their own, changes read on
// the watching object's thread and told once per burst.
#include "Verzeichniswache.h"

#include "Deskriptor.h"
#include "Faeden.h"
#include "Pfadtext.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

// What changes the lists: entries made, saved, renamed, removed or changed in their kind, and
// the directory itself removed or renamed.
constexpr std::uint32_t Ereignisse = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                     IN_ONLYDIR;

constexpr int Ausstehend = -1;   // the watch is being set
constexpr int Unbeobachtet = -2; // it could not be set, or the kernel removed it

// A burst of changes (a program saving a file in steps) is told once, this long after its first.
constexpr int Buendelzeit = 150; // milliseconds

} // namespace

struct Verzeichniswache::Stand {
    std::mutex sperre; // held for moments only, never during a call that may wait on a drive
    Deskriptor inotify;
    Deskriptor gesetzt; // an eventfd: a watch has been set (after the directory was read)
    std::map<QByteArray, int> gewollt; // watched directory → watch, or Ausstehend, Unbeobachtet
    std::set<QByteArray> unterwegs;    // directories whose watch a thread is setting

    // Removes the watch `wd` unless another directory wanted has it too (one directory under
    // two names). Under the lock.
    void Entferne(int wd) {
        if (wd < 0)
            return;
        for (const auto& [pfad, anderer] : gewollt) {
            if (anderer == wd)
                return;
        }
        ::inotify_rm_watch(inotify.Nummer(), wd);
    }
};

namespace {

// Sets the watch of `pfad` on the calling thread (which it may hold until the drive answers),
// then keeps it if the directory is still wanted. The directory watched already at that path
// keeps its watch; another one standing there now has it instead.
void SetzeWache(const std::shared_ptr<Verzeichniswache::Stand>& stand, const QByteArray& pfad) {
    const int wd = ::inotify_add_watch(stand->inotify.Nummer(), pfad.constData(), Ereignisse);
    const std::lock_guard schutz(stand->sperre);
    stand->unterwegs.erase(pfad);
    const auto gewollt = stand->gewollt.find(pfad);
    if (gewollt == stand->gewollt.end()) {
        stand->Entferne(wd);
        return;
    }
    if (wd >= 0 && gewollt->second == wd)
        return;
    const int vorher = gewollt->second;
    gewollt->second = wd >= 0 ? wd : Unbeobachtet;
    stand->Entferne(vorher);
    // What changed between the reading that showed the directory and this watch is told as
    // a change, so that the lists read it again once.
    if (wd >= 0) {
        const std::uint64_t eins = 1;
        [[maybe_unused]] const ssize_t geschrieben =
            ::write(stand->gesetzt.Nummer(), &eins, sizeof eins);
    }
}

} // namespace

Verzeichniswache::Verzeichniswache(QObject* eltern)
    : QObject(eltern), stand_(std::make_shared<Stand>()) {
    stand_->inotify = Deskriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    stand_->gesetzt = Deskriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!stand_->gesetzt.Offen())
        stand_->inotify = Deskriptor();
    buendel_.setSingleShot(true);
    buendel_.setInterval(Buendelzeit);
    connect(&buendel_, &QTimer::timeout, this, &Verzeichniswache::Geaendert);
    if (stand_->inotify.Offen()) {
        melder_ = new QSocketNotifier(stand_->inotify.Nummer(), QSocketNotifier::Read, this);
        connect(melder_, &QSocketNotifier::activated, this, &Verzeichniswache::LiesEreignisse);
        gesetztMelder_ = new QSocketNotifier(stand_->gesetzt.Nummer(), QSocketNotifier::Read, this);
        connect(gesetztMelder_, &QSocketNotifier::activated, this, [this] {
            std::uint64_t anzahl = 0;
            if (::read(stand_->gesetzt.Nummer(), &anzahl, sizeof anzahl) > 0 &&
                !buendel_.isActive())
                buendel_.start();
        });
    }
}

Verzeichniswache::~Verzeichniswache() {
    // Threads still setting a watch keep the descriptor until they end; what they set then is
    // no longer wanted and goes.
    delete melder_;
    delete gesetztMelder_;
    const std::lock_guard schutz(stand_->sperre);
    stand_->gewollt.clear();
}

void Verzeichniswache::Beobachte(const QStringList& pfade) {
    if (!stand_->inotify.Offen())
        return;
    std::set<QByteArray> neu;
    for (const QString& pfad : pfade)
        neu.insert(PfadBytes(pfad));
    std::vector<QByteArray> zuSetzen;
    {
        const std::lock_guard schutz(stand_->sperre);
        for (auto alt = stand_->gewollt.begin(); alt != stand_->gewollt.end();) {
            if (neu.count(alt->first) != 0) {
                ++alt;
                continue;
            }
            const int wd = alt->second;
            alt = stand_->gewollt.erase(alt);
            stand_->Entferne(wd);
        }
        for (const QByteArray& pfad : neu) {
            // A directory watched already is looked up again, its watch staying meanwhile:
            // another one may stand at its path now (the one watched removed, even while a
            // program stands in it, or moved away), or its watch could not be set before.
            stand_->gewollt.try_emplace(pfad, Ausstehend);
            // One thread per directory at a time: one waiting on a drive sets it when it
            // answers.
            if (stand_->unterwegs.insert(pfad).second)
                zuSetzen.push_back(pfad);
        }
    }
    for (const QByteArray& pfad : zuSetzen) {
        const std::shared_ptr<Stand> stand = stand_;
        if (!StarteLosgeloest([stand, pfad] { SetzeWache(stand, pfad); })) {
            const std::lock_guard schutz(stand_->sperre);
            stand_->unterwegs.erase(pfad);
            if (const auto gewollt = stand_->gewollt.find(pfad);
                gewollt != stand_->gewollt.end() && gewollt->second == Ausstehend)
                gewollt->second = Unbeobachtet;
        }
    }
}

bool Verzeichniswache::Bereit() const {
    const std::lock_guard schutz(stand_->sperre);
    for (const auto& [pfad, wd] : stand_->gewollt) {
        if (wd < 0)
            return false;
    }
    return true;
}

void Verzeichniswache::LiesEreignisse() {
    alignas(inotify_event) char puffer[8192];
    bool geaendert = false;
    for (;;) {
        const ssize_t gelesen = ::read(stand_->inotify.Nummer(), puffer, sizeof puffer);
        if (gelesen < 0 && errno == EINTR)
            continue;
        if (gelesen <= 0)
            break;
        const std::lock_guard schutz(stand_->sperre);
        for (std::size_t ab = 0; ab < static_cast<std::size_t>(gelesen);) {
            inotify_event ereignis{};
            std::memcpy(&ereignis, puffer + ab, sizeof ereignis);
            ab += sizeof ereignis + ereignis.len;
            if ((ereignis.mask & IN_Q_OVERFLOW) != 0) {
                geaendert = true;
                continue;
            }
            // A watch the kernel removed (its directory gone, its drive unmounted) tells of a
            // change if that directory is still wanted; one removed here tells of nothing.
            bool gewollt = false;
            for (auto& [pfad, wd] : stand_->gewollt) {
                if (wd != ereignis.wd)
                    continue;
                gewollt = true;
                if ((ereignis.mask & IN_IGNORED) != 0)
                    wd = Unbeobachtet;
            }
            geaendert = geaendert || gewollt;
        }
    }
    if (geaendert && !buendel_.isActive())
        buendel_.start();
}
