// The input file of a conversion, read through its descriptor.
#pragma once

#include "Dateien.h"

#include <sys/stat.h>

class PosixEingabe final : public Eingabe {
public:
    // Takes `fd`, opened for reading; `stand` is what fstat gave at opening.
    PosixEingabe(int fd, const struct stat& stand) : fd_(fd), stand_(stand) {}
    ~PosixEingabe() override;
    PosixEingabe(const PosixEingabe&) = delete;
    PosixEingabe& operator=(const PosixEingabe&) = delete;

    std::int64_t Lies(char* ziel, std::size_t max) override;
    std::uint64_t Groesse() const override { return static_cast<std::uint64_t>(stand_.st_size); }
    bool Unveraendert() const override;

private:
    int fd_;
    struct stat stand_;
};
