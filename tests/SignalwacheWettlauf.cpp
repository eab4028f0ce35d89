// The signal handlers against the thread that writes outputs, under ThreadSanitizer: outputs are
// begun, named, forgotten and rewritten in place as fast as can be while SIGTERM comes. The
// handler reads only what was published to it, and the signal is never lost: the program ends
// through the action it had before (status 0), with no report of a race (status 66).
#include "Signalwache.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {
void Vorher(int) {
    ::_exit(0);
}
} // namespace

int main() {
    struct sigaction aktion {};
    aktion.sa_handler = Vorher;
    ::sigaction(SIGTERM, &aktion, nullptr);
    char muster[] = "/tmp/konv-wache-XXXXXX";
    if (::mkdtemp(muster) == nullptr)
        return 2;
    const int verzeichnis = ::open(muster, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    wache::Beginne();
    std::atomic<bool> laeuft{false};
    std::thread([&] {
        for (int i = 0;; ++i) {
            wache::Merke(verzeichnis, QByteArray("teil-") + QByteArray::number(i % 7));
            if (i % 3 == 0)
                wache::Vergiss();
            if (i % 5 == 0) {
                wache::BeginneAnOrt();
                wache::BeendeAnOrt();
            }
            laeuft = true;
        }
    }).detach();
    while (!laeuft)
        std::this_thread::yield();
    ::usleep(20000);
    ::kill(::getpid(), SIGTERM);
    // The signal ends the program; this only waits for it.
    for (;;)
        ::pause();
}
