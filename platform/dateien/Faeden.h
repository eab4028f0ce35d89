// Threads for work that may hang on a file system: they take no signals and are never joined.
#pragma once

#include <chrono>
#include <functional>

// Starts `arbeit` on a thread of its own that is never joined. The thread starts with every
// signal blocked, so that the kernel never gives it one to handle while it hangs in a call
// that does not return for signals. False if no thread could be had (`arbeit` did not run).
bool StarteLosgeloest(std::function<void()> arbeit);

enum class Lauf {
    Beendet,       // the work has ended
    Laeuft,        // it goes on alone, never waited for again
    NichtGestartet // no thread could be had; the work did not run
};

// Starts `arbeit` as StarteLosgeloest does and waits up to `hoechstens` for its end. What the
// work leaves for the caller (owned by both, as a shared pointer) may be read once it has
// ended.
Lauf StarteUndWarte(std::function<void()> arbeit, std::chrono::milliseconds hoechstens);
