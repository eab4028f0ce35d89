// Threads for work that may hang on a file system: they take no signals and are never joined.
#pragma once

#include <functional>

// Starts `arbeit` on a thread of its own that is never joined. The thread starts with every
// signal blocked, so that the kernel never gives it one to handle while it hangs in a call
// that does not return for signals. False if no thread could be had (`arbeit` did not run).
bool StarteLosgeloest(std::function<void()> arbeit);
