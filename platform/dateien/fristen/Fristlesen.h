// Reading the names in a directory that may not answer (a FUSE mount whose daemon hangs): on a
// thread of its own, waited for no longer than a deadline.
#pragma once

#include <QByteArray>

#include <chrono>
#include <vector>

// What a directory holds, as far as it could be read in time.
struct Verzeichnisinhalt {
    enum class Stand {
        Gelesen,   // `namen` are its entries, without "." and ".."
        Unlesbar,  // it cannot be opened or read (missing, closed to this user)
        Ausstehend // it has not answered within the deadline
    };
    Stand stand = Stand::Ausstehend;
    std::vector<QByteArray> namen;
};

// The entries of the directory `pfad`, read on a thread of its own and waited for up to
// `frist`. A reading that has not ended by then is left to go on alone (its thread ends when
// the directory answers, or with the process), and until it has ended, reading the same
// `pfad` again gives Ausstehend at once instead of another thread that would wait as well. The
// thread takes no signals: a signal for the process never waits on it.
Verzeichnisinhalt LiesMitFrist(const QByteArray& pfad, std::chrono::milliseconds frist);
