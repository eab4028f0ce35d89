// Detached threads that take no signals.
#include "Faeden.h"

#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <utility>

// Blocks every signal on the calling thread, so the new thread inherits that mask. The caller's
// mask is restored afterwards, whether or not the thread started.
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
        // std::thread throws when no thread can be created. In that case `arbeit` never runs.
        gestartet = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &vorher, nullptr);
    return gestartet;
}

Lauf StarteUndWarte(std::function<void()> arbeit, std::chrono::milliseconds hoechstens) {
    struct Ende {
        std::mutex sperre;
        std::condition_variable gekommen;
        bool da = false;
    };
    // Ende is shared so that a thread still running after the wait gives up keeps it alive.
    auto ende = std::make_shared<Ende>();
    const bool gestartet = StarteLosgeloest([arbeit = std::move(arbeit), ende] {
        arbeit();
        const std::lock_guard sperre(ende->sperre);
        ende->da = true;
        ende->gekommen.notify_all();
    });
    if (!gestartet)
        return Lauf::NichtGestartet;
    std::unique_lock sperre(ende->sperre);
    // Laeuft once `hoechstens` has passed. The thread sets `da` later, with no one waiting for it.
    return ende->gekommen.wait_for(sperre, hoechstens, [&] { return ende->da; }) ? Lauf::Beendet
                                                                                 : Lauf::Laeuft;
}
