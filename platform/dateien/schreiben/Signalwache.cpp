// Signal handlers that remove the temporary file of an output being written.
#include "Signalwache.h"

#include "Verbindungen.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace wache {
namespace {
// Everything a handler reads is published to it by a release store of an atomic that it
// loads with acquire: a handler may run on any thread of the process, at any moment.

// The temporary file to remove. Merke writes the slot not published last and then publishes
// it, and it writes no slot while a handler reads one: a handler never reads a slot being
// written.
struct Ziel {
    int verzeichnis = -1;
    char name[NAME_MAX + 1] = {};
};
Ziel ziele[2];
std::atomic<int> gemerkt{-1}; // the slot of the temporary file to remove, or -1
int zuletzt = 0;              // the slot Merke wrote last
std::atomic<int> lesend{0};   // handlers reading a slot now

constexpr int Signale[] = {SIGTERM, SIGINT, SIGHUP};
// The actions before the handlers, published by `installiert`.
struct sigaction vorher[std::size(Signale)];
std::atomic<bool> installiert{false};
struct sigaction vorherXfsz;
// Outputs may be written on several threads: what they alone change is changed under this
// lock, which a handler never takes.
std::mutex sperre;
int nutzer = 0; // Beginne without Beende yet

// While a file is rewritten in place, bit 0 is set and the first signal that comes meanwhile is
// noted in the bits above it (later ones add nothing: the program ends by the first). One
// word, changed by compare and exchange only: a signal is either noted before BeendeAnOrt
// takes the word, or finds the bit clear and ends the program itself.
constexpr unsigned AnOrt = 1;
std::atomic<unsigned> zustand{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<unsigned>::is_always_lock_free);

// Removes the temporary file and gives `signal` back to the action it had before. A signal
// that ends the program (its action before was the default) first takes the program's
// connections out, so that its window leaves the screen whatever waits on a drive. The file
// is removed by a child of its own, waited for a second at most: on a drive that does not
// answer, the removal waits for the drive, and the program ends meanwhile.
void Raeume(int signal) {
    const bool installiertJetzt = installiert.load(std::memory_order_acquire);
    std::size_t welches = std::size(Signale);
    for (std::size_t i = 0; i < std::size(Signale); ++i) {
        if (Signale[i] == signal)
            welches = i;
    }
    if (installiertJetzt && welches < std::size(Signale) && vorher[welches].sa_handler == SIG_DFL)
        TrenneVerbindungen();
    lesend.fetch_add(1);
    if (const int slot = gemerkt.load(); slot >= 0) {
        const pid_t kind = ::_Fork();
        if (kind == 0) {
            ::unlinkat(ziele[slot].verzeichnis, ziele[slot].name, 0);
            ::_exit(0);
        }
        if (kind < 0)
            ::unlinkat(ziele[slot].verzeichnis, ziele[slot].name, 0);
        // A drive that answers has the file gone before the program ends; one that does not
        // is given a second.
        for (int mal = 0; kind > 0 && mal < 100 && ::waitpid(kind, nullptr, WNOHANG) == 0; ++mal) {
            const timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    lesend.fetch_sub(1);
    if (installiertJetzt && welches < std::size(Signale))
        ::sigaction(signal, &vorher[welches], nullptr);
}

void Handler(int signal) {
    unsigned jetzt = zustand.load(std::memory_order_acquire);
    while ((jetzt & AnOrt) != 0) {
        if ((jetzt >> 1) != 0)
            return; // one noted already: BeendeAnOrt raises that
        if (zustand.compare_exchange_weak(jetzt, jetzt | (static_cast<unsigned>(signal) << 1),
                                          std::memory_order_acq_rel))
            return; // BeendeAnOrt raises it
    }
    Raeume(signal);
    ::raise(signal);
}
} // namespace

void Merke(int dir, const QByteArray& temporaer) {
    const std::lock_guard gesperrt(sperre);
    const int slot = 1 - zuletzt;
    // A handler that has begun reads the other slot; one that began earlier ends first.
    while (lesend.load() != 0)
        std::this_thread::yield();
    Ziel& ziel = ziele[slot];
    ziel.verzeichnis = dir;
    const std::size_t laenge =
        std::min<std::size_t>(static_cast<std::size_t>(temporaer.size()), sizeof ziel.name - 1);
    std::memcpy(ziel.name, temporaer.constData(), laenge);
    ziel.name[laenge] = '\0';
    gemerkt.store(slot);
    zuletzt = slot;
}

void Vergiss() {
    const std::lock_guard gesperrt(sperre);
    gemerkt.store(-1, std::memory_order_release);
}

void BeginneAnOrt() {
    zustand.fetch_or(AnOrt, std::memory_order_acq_rel);
}

void BeendeAnOrt() {
    const unsigned vorgemerkt = zustand.exchange(0, std::memory_order_acq_rel);
    if (const int signal = static_cast<int>(vorgemerkt >> 1); signal != 0) {
        Raeume(signal);
        // To the process, not to this thread: this one may block the signal, as the one that
        // took it did not.
        ::kill(::getpid(), signal);
    }
}

// Installs the handlers while an output exists; a file too large for the limit of this
// process is then reported as an error of the write instead of ending the program.
void Beginne() {
    const std::lock_guard gesperrt(sperre);
    if (nutzer++ > 0)
        return;
    for (std::size_t i = 0; i < std::size(Signale); ++i)
        ::sigaction(Signale[i], nullptr, &vorher[i]);
    installiert.store(true, std::memory_order_release);
    struct sigaction aktion {};
    aktion.sa_handler = Handler;
    ::sigemptyset(&aktion.sa_mask);
    for (std::size_t i = 0; i < std::size(Signale); ++i) {
        // A signal that the program was started to ignore stays ignored.
        if (vorher[i].sa_handler != SIG_IGN)
            ::sigaction(Signale[i], &aktion, nullptr);
    }
    struct sigaction ignorieren {};
    ignorieren.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignorieren, &vorherXfsz);
}

void Beende() {
    const std::lock_guard gesperrt(sperre);
    if (--nutzer > 0)
        return;
    gemerkt.store(-1, std::memory_order_release);
    for (std::size_t i = 0; i < std::size(Signale); ++i)
        ::sigaction(Signale[i], &vorher[i], nullptr);
    installiert.store(false, std::memory_order_release);
    ::sigaction(SIGXFSZ, &vorherXfsz, nullptr);
}
} // namespace wache
