// Telling from two stat results whether they are of one file, and whether two times agree.
#pragma once

#include "Dateien.h"

#include <ctime>
#include <sys/stat.h>

// True if two time stamps of the file system are the same to the nanosecond.
inline bool GleicheZeit(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Which file a stat result is of, and which version of it.
inline Dateikennung Kennung(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

// True if two stat results are of the same file (device and inode).
inline bool GleicheDatei(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
