// An owned file descriptor: closed when its owner goes, moved but never copied.
#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

class Deskriptor {
public:
    Deskriptor() = default;
    // Takes `fd` (or nothing, if it is negative).
    explicit Deskriptor(int fd) noexcept : fd_(fd) {}
    Deskriptor(Deskriptor&& anderer) noexcept : fd_(std::exchange(anderer.fd_, -1)) {}
    Deskriptor& operator=(Deskriptor&& anderer) noexcept {
        if (this != &anderer) {
            Schliesse();
            fd_ = std::exchange(anderer.fd_, -1);
        }
        return *this;
    }
    Deskriptor(const Deskriptor&) = delete;
    Deskriptor& operator=(const Deskriptor&) = delete;
    // Closes the descriptor; errno stays as it was, so that a failure path can still read it.
    ~Deskriptor() {
        const int vorher = errno;
        Schliesse();
        errno = vorher;
    }

    int Nummer() const noexcept { return fd_; }
    bool Offen() const noexcept { return fd_ >= 0; }

    // Hands the descriptor to a new owner (a directory stream, say); this one holds nothing.
    [[nodiscard]] int Gib() noexcept { return std::exchange(fd_, -1); }

    // Closes now. Returns 0 or an errno value, for callers to whom a failed close means lost
    // data. close() is not retried on EINTR: on Linux the descriptor is gone either way.
    int Schliesse() noexcept {
        if (fd_ < 0)
            return 0;
        const int fehler = ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
        return fehler;
    }

private:
    int fd_ = -1;
};

// A descriptor lent for a call: its owner keeps it and closes it; the callee never does. Any
// owned Deskriptor lends itself; a bare number must be named as lent.
class Geliehen {
public:
    constexpr explicit Geliehen(int fd) noexcept : fd_(fd) {}
    Geliehen(const Deskriptor& fd) noexcept : fd_(fd.Nummer()) {} // NOLINT: lent implicitly
    constexpr int Nummer() const noexcept { return fd_; }

private:
    int fd_;
};
