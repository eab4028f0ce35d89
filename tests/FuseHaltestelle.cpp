// A library preloaded into a FUSE daemon (bindfs) that stops the daemon at a chosen call: the
// first write of file data, fsync or rename that it makes on its source, as KONV_HALTE_BEI
// ("write", "fsync", "rename") names it. The daemon stops itself (SIGSTOP) just before making
// the call, so that the drive stops answering at that very step; SIGCONT lets it go on and
// make the call.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Stops the process the first time the call `name` comes, if it is the one to stop at.
void Halte(const char* name) {
    static std::atomic<bool> gehalten{false};
    const char* bei = std::getenv("KONV_HALTE_BEI");
    if (bei == nullptr || std::strcmp(bei, name) != 0 || gehalten.exchange(true))
        return;
    ::raise(SIGSTOP);
}

template <typename F> F Echt(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t pwrite64(int fd, const void* daten, size_t anzahl, off64_t stelle) {
    using F = ssize_t (*)(int, const void*, size_t, off64_t);
    static const F echt = Echt<F>("pwrite64");
    Halte("write");
    return echt(fd, daten, anzahl, stelle);
}

extern "C" int fsync(int fd) {
    using F = int (*)(int);
    static const F echt = Echt<F>("fsync");
    Halte("fsync");
    return echt(fd);
}

extern "C" int rename(const char* von, const char* nach) {
    using F = int (*)(const char*, const char*);
    static const F echt = Echt<F>("rename");
    Halte("rename");
    return echt(von, nach);
}
