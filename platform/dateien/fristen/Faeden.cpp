// Detached threads that take no signals, waited for with a deadline, and the work left behind.
#include "Faeden.h"

#include <condition_variable>
#include <csignal>
#include <list>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <utility>

bool StarteLosgeloest(std::function<void()> arbeit) {
    // The mask is the new thread's from its first instruction on: set here, inherited there.
    sigset_t alle;
    sigset_t vorher;
    ::sigfillset(&alle);
    ::pthread_sigmask(SIG_SETMASK, &alle, &vorher);
    bool gestartet = true;
    try {
        std::thread(std::move(arbeit)).detach();
    } catch (const std::system_error&) {
        gestartet = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &vorher, nullptr);
    return gestartet;
}

struct Auftrag::Zustand {
    std::condition_variable geendet;
    bool beendet = false; // under the list's lock
};

namespace {

// The work left behind. Never destroyed: work left behind may end while the program ends.
struct Eintrag {
    std::shared_ptr<Auftrag::Zustand> auftrag;
    Liegengelassen art;
    QStringList marken;
};
struct Liste {
    std::mutex sperre; // also guards each Auftrag's end
    std::list<Eintrag> eintraege;
};
Liste& Zurueckgelassen() {
    static auto* liste = new Liste;
    return *liste;
}

} // namespace

std::shared_ptr<Auftrag> Auftrag::Starte(std::function<void()>& arbeit) {
    auto zustand = std::make_shared<Zustand>();
    // `arbeit` stays with the caller until the thread has it, so that it can run there if
    // there is none.
    auto uebergabe = std::make_shared<std::function<void()>>(std::move(arbeit));
    const bool gestartet = StarteLosgeloest([uebergabe, zustand] {
        std::function<void()> eigene = std::move(*uebergabe);
        eigene();
        eigene = nullptr;
        Liste& liste = Zurueckgelassen();
        {
            const std::lock_guard sperre(liste.sperre);
            zustand->beendet = true;
            liste.eintraege.remove_if([&](const Eintrag& e) { return e.auftrag == zustand; });
        }
        zustand->geendet.notify_all();
    });
    if (!gestartet) {
        arbeit = std::move(*uebergabe);
        return nullptr;
    }
    return std::shared_ptr<Auftrag>(new Auftrag(std::move(zustand)));
}

bool Auftrag::EndeBinnen(std::chrono::milliseconds dauer) {
    Liste& liste = Zurueckgelassen();
    std::unique_lock sperre(liste.sperre);
    return zustand_->geendet.wait_for(sperre, dauer, [&] { return zustand_->beendet; });
}

bool Auftrag::LasseZurueck(Liegengelassen art, const QStringList& marken) {
    Liste& liste = Zurueckgelassen();
    const std::lock_guard sperre(liste.sperre);
    if (zustand_->beendet)
        return false;
    liste.eintraege.push_back({zustand_, art, marken});
    return true;
}

QString Liegengeblieben(Liegengelassen art, const std::function<bool(const QString&)>& passt) {
    Liste& liste = Zurueckgelassen();
    const std::lock_guard sperre(liste.sperre);
    for (const Eintrag& eintrag : liste.eintraege) {
        if (eintrag.art != art)
            continue;
        for (const QString& marke : eintrag.marken) {
            if (!passt || passt(marke))
                return marke;
        }
    }
    return {};
}

Lauf StarteUndWarte(std::function<void()> arbeit, std::chrono::milliseconds hoechstens) {
    const std::shared_ptr<Auftrag> auftrag = Auftrag::Starte(arbeit);
    if (auftrag == nullptr)
        return Lauf::NichtGestartet;
    return auftrag->EndeBinnen(hoechstens) ? Lauf::Beendet : Lauf::Laeuft;
}
