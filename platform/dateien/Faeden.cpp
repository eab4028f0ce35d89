// Detached threads that take no signals.
#include "Faeden.h"

#include <csignal>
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
