// The end of the program at once: its connections cut, its files left to the kernel.
#include "Sofortende.h"

#include "Verbindungen.h"

#include <cstdio>
#include <cstdlib>

void BeendeSofort(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    // The last reference to each connection goes with the threads that wait on them, as the
    // process ends; a thread that hangs in a call on a drive keeps the descriptor table, which
    // holds none of them any more.
    TrenneVerbindungen();
    std::_Exit(status);
}
