// Signal handlers that remove the temporary file of an output being written.
#include "Signalwache.h"

#include <algorithm>
#include <atomic>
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
// Shared with handlers that may run on any thread, hence atomic (and free of locks).
std::atomic<int> anOrt{0};        // 1 while a file is rewritten in place
std::atomic<int> aufgeschoben{0}; // the signal that came meanwhile, or 0
static_assert(std::atomic<int>::is_always_lock_free);

// Removes the temporary file and gives `signal` back to the action it had before.
void Raeume(int signal) {
    if (aktiv != 0)
        ::unlinkat(verzeichnis, name, 0);
    for (std::size_t i = 0; i < std::size(Signale); ++i) {
        if (Signale[i] == signal)
            ::sigaction(signal, &vorher[i], nullptr);
    }
}

void Handler(int signal) {
    if (anOrt.load() != 0) {
        aufgeschoben.store(signal);
        return;
    }
    Raeume(signal);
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

void BeginneAnOrt() {
    anOrt.store(1);
}

void BeendeAnOrt() {
    anOrt.store(0);
    // A signal that comes after this load finds anOrt 0 and ends the program itself.
    if (const int signal = aufgeschoben.exchange(0); signal != 0) {
        Raeume(signal);
        // To the process, not to this thread: this one may block the signal, as the one that
        // took it did not.
        ::kill(::getpid(), signal);
    }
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
