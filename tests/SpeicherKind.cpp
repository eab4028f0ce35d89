// Converts its first argument into its second with almost no address space left beyond what
// the process holds at start, so that the reader's buffer cannot be had. Exits with 0 if the
// conversion reported lack of memory, with 1 otherwise.

#include "Dateien.h"
#include "Konvertierung.h"
#include "PosixDateisystem.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc != 3)
        return 2;
    const QString ein = QString::fromLocal8Bit(argv[1]);
    const QString aus = QString::fromLocal8Bit(argv[2]);
    PosixDateisystem dateien;
    std::size_t seiten = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu", &seiten) != 1)
            seiten = 0;
        std::fclose(f);
    }
    rlimit grenze{};
    ::getrlimit(RLIMIT_AS, &grenze);
    grenze.rlim_cur = seiten * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + (256 << 10);
    if (seiten == 0 || ::setrlimit(RLIMIT_AS, &grenze) != 0)
        return 2;
    const Konvertierungsergebnis e = KonvertiereDatei(dateien, ein, aus);
    return e.art == Konvertierungsergebnis::Art::KeinSpeicher ? 0 : 1;
}
