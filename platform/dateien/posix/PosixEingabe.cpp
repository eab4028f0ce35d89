// Reading the input file, telling whether it changed while it was read, and whether another
// open file is it.
#include "PosixEingabe.h"
#include "Dateivergleich.h"

#include "Identitaet.h"
#include "Systemaufrufe.h"

Eingabe::Gelesen PosixEingabe::Lies(char* ziel, std::size_t max) {
    const ssize_t n = LiesTeil(fd_, ziel, max);
    if (n < 0)
        return {0, Fehlschlag(Schritt::Lesen, errno, pfad_)};
    return {static_cast<std::size_t>(n), {}};
}

bool PosixEingabe::Unveraendert() const {
    struct stat jetzt {};
    return ::fstat(fd_.Nummer(), &jetzt) == 0 && GleicheDatei(jetzt, stand_) &&
           jetzt.st_size == stand_.st_size && GleicheZeit(jetzt.st_mtim, stand_.st_mtim) &&
           // A modification time can be set back; the status change time cannot.
           GleicheZeit(jetzt.st_ctim, stand_.st_ctim);
}

bool PosixEingabe::Ist(int fd) const {
    return EineDatei(fd_.Nummer(), fd);
}
