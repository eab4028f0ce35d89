// The input file of a conversion, read through its descriptor.
#pragma once

#include "Dateien.h"
#include "Deskriptor.h"

#include <QByteArray>

#include <sys/stat.h>

class PosixEingabe final : public Eingabe {
public:
    // Takes `fd`, opened for reading from `pfad`; `stand` is what fstat gave at opening.
    PosixEingabe(Deskriptor fd, const struct stat& stand, QByteArray pfad)
        : fd_(std::move(fd)), stand_(stand), pfad_(std::move(pfad)) {}

    Gelesen Lies(char* ziel, std::size_t max) override;
    std::uint64_t Groesse() const override { return static_cast<std::uint64_t>(stand_.st_size); }
    bool Unveraendert() const override;
    bool Ist(int fd) const override;

private:
    Deskriptor fd_;
    struct stat stand_;
    QByteArray pfad_;
};
