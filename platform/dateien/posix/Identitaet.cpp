// Telling whether two open files are one: by device and inode number where a file system's
// numbers can be trusted, by their bytes where they cannot.
#include "Identitaet.h"

#include "Dateivergleich.h"
#include "Einhaengeorte.h"
#include "Netzfreigaben.h"
#include "Systemaufrufe.h"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// File systems the kernel keeps itself, on its own block devices or in memory: a file has one
// inode number there, under every name and through every bind mount, and two numbers are two
// files. Every other kind (FUSE, network clients, overlayfs, whatever comes next) compares bytes.
constexpr std::array<unsigned long, 19> VerlaesslicheArten = {
    0xEF53,     // ext2, ext3, ext4
    0x58465342, // XFS
    0x9123683E, // Btrfs
    0x01021994, // tmpfs
    0x858458F6, // ramfs
    0xF2F52010, // F2FS
    0x4D44,     // FAT (vfat, msdos)
    0x2011BAB0, // exFAT
    0x7366746E, // NTFS (ntfs3)
    0x5346544E, // NTFS (ntfs)
    0x482B,     // HFS+
    0x9660,     // ISO 9660
    0x15013346, // UDF
    0x3153464A, // JFS
    0x52654973, // ReiserFS
    0x3434,     // NILFS
    0x73717368, // SquashFS
    0xE0F5E1E2, // EROFS
    0xCA451A4E, // bcachefs
};

bool NummernVerlaesslich(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    const auto art = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
    for (const unsigned long verlaesslich : VerlaesslicheArten) {
        if (art == verlaesslich)
            return true;
    }
    return false;
}

// The size of the open file `fd`, asked anew: a FUSE client answers from the kernel's cache
// for a while after the file changed on a server; asked to sync, it asks its daemon.
off_t FrischeGroesse(int fd, const struct stat& st) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &sx) == 0 &&
        (sx.stx_mask & STATX_SIZE) != 0)
        return static_cast<off_t>(sx.stx_size);
    return st.st_size;
}

// Reads from offset `ab` until `laenge` bytes are in `ziel` or the file ends, counting each
// piece into `verglichen` as it comes. Returns the number read, or -1 on failure.
ssize_t LiesBei(int fd, char* ziel, std::size_t laenge, off_t ab,
                std::atomic<std::uint64_t>* verglichen) {
    std::size_t gelesen = 0;
    while (gelesen < laenge) {
        const ssize_t n = Unterbrechungsfrei([&] {
            return ::pread(fd, ziel + gelesen, laenge - gelesen, ab + static_cast<off_t>(gelesen));
        });
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        gelesen += static_cast<std::size_t>(n);
        if (verglichen != nullptr)
            *verglichen += static_cast<std::uint64_t>(n);
    }
    return static_cast<ssize_t>(gelesen);
}

// True if the two open files of `groesse` bytes hold the same bytes from the start to their
// ends, read through one buffer up to the first difference. An input that cannot be read is
// another file (the conversion then names why it cannot be read); an output that cannot be
// read is the same. A file that goes on beyond its size is changing: another file, so that
// the comparison ends.
bool GleicheBytes(int eingabe, int ausgabe, off_t groesse, std::atomic<std::uint64_t>* verglichen) {
    // A FUSE file system that lets the kernel keep a file's bytes (kernel_cache) shows the bytes
    // of the file that stood at a name before, where another one of the same size was put there
    // since: they are read anew from the file system.
    ::posix_fadvise(eingabe, 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(ausgabe, 0, 0, POSIX_FADV_DONTNEED);
    constexpr std::size_t Haelfte = std::size_t{128} << 10;
    const std::unique_ptr<char[]> puffer(new char[2 * Haelfte]);
    char* const ein = puffer.get();
    char* const aus = puffer.get() + Haelfte;
    for (off_t ab = 0;;) {
        if (ab > groesse)
            return false;
        const ssize_t n = LiesBei(eingabe, ein, Haelfte, ab, verglichen);
        if (n < 0)
            return false;
        const ssize_t m = LiesBei(ausgabe, aus, Haelfte, ab, verglichen);
        if (m < 0)
            return true;
        if (n != m || std::memcmp(ein, aus, static_cast<std::size_t>(n)) != 0)
            return false;
        if (n == 0)
            return ab == groesse;
        ab += n;
    }
}

// The file on this machine that the open file `fd` shows, where `fd` lies on an sshfs share
// whose server is this machine: sshfs names the directory it shows, and answers from a cache of
// its own for 20 seconds, so that what it shows of a file just changed there may be older than
// the file. Empty elsewhere.
Deskriptor AufDieserMaschine(int fd, const struct stat& st) {
    const std::vector<Einhaengeort> orte = EinhaengeorteDiesesProzesses();
    const QByteArray pfad = KernelPfad(Geliehen(fd));
    const Einhaengeort* e = EinhaengungVon(Geliehen(fd), st.st_dev, pfad, orte);
    if (e == nullptr || pfad.isEmpty())
        return {};
    const Netzfreigabe freigabe = FreigabeUnter(*e, pfad);
    if (freigabe.klient != Netzfreigabe::Klient::Sshfs || !IstDieseMaschine(freigabe.server))
        return {};
    const QByteArray verzeichnis = LokalesVerzeichnis(freigabe);
    if (verzeichnis.isEmpty())
        return {};
    const QByteArray dort = verzeichnis + (freigabe.teil.isEmpty() ? "" : "/") + freigabe.teil;
    return Oeffne(AT_FDCWD, dort.constData(), O_PATH);
}

// True if `fd` is on an sshfs share of this machine and shows the file `anderer` is the stat of.
bool ZeigtAufDieserMaschine(int fd, const struct stat& st, const struct stat& anderer) {
    const Deskriptor dort = AufDieserMaschine(fd, st);
    struct stat hier {};
    return dort.Offen() && ::fstat(dort.Nummer(), &hier) == 0 && GleicheDatei(hier, anderer);
}

} // namespace

bool EineDatei(int eingabe, int ausgabe, std::atomic<std::uint64_t>* verglichen) {
    struct stat ein {};
    struct stat aus {};
    if (::fstat(eingabe, &ein) != 0 || ::fstat(ausgabe, &aus) != 0)
        return false;
    if (GleicheDatei(ein, aus))
        return true;
    if (!S_ISREG(ein.st_mode) || !S_ISREG(aus.st_mode))
        return false;
    // Before the mount table is read: sshfs is never among these.
    if (NummernVerlaesslich(eingabe) && NummernVerlaesslich(ausgabe))
        return false;
    if (ZeigtAufDieserMaschine(eingabe, ein, aus) || ZeigtAufDieserMaschine(ausgabe, aus, ein))
        return true;
    const off_t groesse = FrischeGroesse(eingabe, ein);
    if (groesse != FrischeGroesse(ausgabe, aus))
        return false;
    return GleicheBytes(eingabe, ausgabe, groesse, verglichen);
}

bool EineDatei(const QByteArray& eingabe, const QByteArray& ausgabe) {
    const Deskriptor ein = Oeffne(AT_FDCWD, eingabe.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    const Deskriptor aus = Oeffne(AT_FDCWD, ausgabe.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    return ein.Offen() && aus.Offen() && EineDatei(ein.Nummer(), aus.Nummer());
}
