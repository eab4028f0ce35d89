// The end of the program at once: descriptors closed, no teardown.
#include "Sofortende.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void BeendeSofort(int status) {
    std::fflush(nullptr);
    // The descriptors go with the last thread of the process; one that hangs in a call on a
    // drive would keep them, and with them the window, open.
    if (::close_range(3, ~0U, 0) != 0) {
        const long hoechster = ::sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < hoechster; ++fd)
            ::close(static_cast<int>(fd));
    }
    std::_Exit(status);
}
