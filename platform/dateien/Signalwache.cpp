// Signal handlers that remove the temporary file of an output being written.
#include "Signalwache.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace wache {
namespace {
volatile sig_atomic_t aktiv = 0;
int verzeichnis = -1;
char name[NAME_MAX + 1];
constexpr int Signale[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction vorher[std::size(Signale)];
struct sigaction vorherXfsz;
int nutzer = 0;

void Handler(int signal) {
    if (aktiv != 0)
        ::unlinkat(verzeichnis, name, 0);
    for (std::size_t i = 0; i < std::size(Signale); ++i) {
        if (Signale[i] == signal)
            ::sigaction(signal, &vorher[i], nullptr);
    }
    ::raise(signal);
}
} // namespace

void Merke(int dir, const QByteArray& temporaer) {
    aktiv = 0;
    verzeichnis = dir;
    std::memcpy(name, temporaer.constData(),
                std::min<std::size_t>(static_cast<std::size_t>(temporaer.size()) + 1, sizeof name));
    name[sizeof name - 1] = '\0';
    aktiv = 1;
}

void Vergiss() {
    aktiv = 0;
}

// Installs the handlers while an output exists; a file too large for the limit of this
// process is then reported as an error of the write instead of ending the program.
void Beginne() {
    if (nutzer++ > 0)
        return;
    struct sigaction aktion {};
    aktion.sa_handler = Handler;
    ::sigemptyset(&aktion.sa_mask);
    for (std::size_t i = 0; i < std::size(Signale); ++i) {
        // A signal that the program was started to ignore stays ignored.
        ::sigaction(Signale[i], nullptr, &vorher[i]);
        if (vorher[i].sa_handler != SIG_IGN)
            ::sigaction(Signale[i], &aktion, nullptr);
    }
    struct sigaction ignorieren {};
    ignorieren.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignorieren, &vorherXfsz);
}

void Beende() {
    if (--nutzer > 0)
        return;
    aktiv = 0;
    for (std::size_t i = 0; i < std::size(Signale); ++i)
        ::sigaction(Signale[i], &vorher[i], nullptr);
    ::sigaction(SIGXFSZ, &vorherXfsz, nullptr);
}
} // namespace wache
