// Giving a replaced file's owner, group, mode, extended attributes and ACL to its successor.
#include "Metadaten.h"

#include "Dateivergleich.h"
#include "Systemaufrufe.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {
constexpr char AclName[] = "system.posix_acl_access";

// The entries of an ACL in the kernel's form: a version of 4 bytes, then per entry its kind
// (2 bytes), its rights (2 bytes) and the id (4 bytes), little-endian.
constexpr qsizetype AclKopf = 4;
constexpr qsizetype AclEintrag = 8;
constexpr std::uint16_t AclBesitzendeGruppe = 0x04;
constexpr std::uint16_t AclMaske = 0x10;

// How often a list of attributes or a value is asked for again when it grew between asking
// its size and reading it: a file whose attributes change all the time fails with ERANGE.
constexpr int Groessenversuche = 8;

// The kind of the entry at `i` of an ACL in the kernel's form, and its rights.
std::uint16_t Feld(const QByteArray& acl, qsizetype i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(acl[i]) |
                                      static_cast<unsigned char>(acl[i + 1]) << 8);
}

// The ACL `acl` with no rights for the owning group.
QByteArray OhneGruppenrechte(QByteArray acl) {
    for (qsizetype i = AclKopf; i + AclEintrag <= acl.size(); i += AclEintrag) {
        if (Feld(acl, i) == AclBesitzendeGruppe) {
            acl[i + 2] = 0;
            acl[i + 3] = 0;
        }
    }
    return acl;
}

// Reads the names of the extended attributes at `pfad` into `namen`. Returns 0 or an errno
// value; a file system without them has none.
int Namen(const char* pfad, QByteArray& namen) {
    for (int versuch = 0; versuch < Groessenversuche; ++versuch) {
        const ssize_t n = ::listxattr(pfad, nullptr, 0);
        if (n < 0)
            return NichtHaltbar(errno) || errno == ENODATA ? 0 : errno;
        namen.resize(n);
        const ssize_t m = ::listxattr(pfad, namen.data(), static_cast<std::size_t>(namen.size()));
        if (m >= 0) {
            namen.resize(m);
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
    return ERANGE;
}

// Reads the attribute `name` at `pfad` into `wert`. Returns 0, ENODATA if it is gone, or an
// errno value.
int Wert(const char* pfad, const char* name, QByteArray& wert) {
    for (int versuch = 0; versuch < Groessenversuche; ++versuch) {
        const ssize_t n = ::getxattr(pfad, name, nullptr, 0);
        if (n < 0)
            return errno;
        wert.resize(n);
        const ssize_t m =
            ::getxattr(pfad, name, wert.data(), static_cast<std::size_t>(wert.size()));
        if (m >= 0) {
            wert.resize(m);
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
    return ERANGE;
}
} // namespace

bool NichtHaltbar(int fehler) {
    return fehler == ENOSYS || fehler == EOPNOTSUPP || fehler == ENOTSUP;
}

Ursache GibBesitzer(Geliehen fd, uid_t uid, gid_t gid) {
    struct stat st {};
    if (::fstat(fd.Nummer(), &st) != 0)
        return Ursache::Errno();
    const bool uidDa = uid == static_cast<uid_t>(-1) || uid == st.st_uid;
    const bool gidDa = gid == static_cast<gid_t>(-1) || gid == st.st_gid;
    if (uidDa && gidDa)
        return {};
    if (::fchown(fd.Nummer(), uid, gid) == 0 || NichtHaltbar(errno))
        return {};
    return Ursache::Errno();
}

Ursache KopiereAttribute(Geliehen ort, const QByteArray& quelle, Geliehen datei, bool gruppe,
                         bool* acl) {
    const int verzeichnis = ort.Nummer();
    const int fd = datei.Nummer();
    if (acl != nullptr)
        *acl = false;
    const Deskriptor o = Oeffne(verzeichnis, quelle.constData(), O_PATH | O_NOFOLLOW);
    if (!o.Offen())
        return Ursache::Errno();
    const QByteArray pfad = "/proc/self/fd/" + QByteArray::number(o.Nummer());
    QByteArray namen;
    int fehler = Namen(pfad.constData(), namen);
    bool mitAcl = false;
    bool unuebertragbar = false; // a security attribute this process may not set
    QByteArray wert;
    for (qsizetype i = 0; fehler == 0 && i < namen.size();) {
        const char* name = namen.constData() + i;
        i += static_cast<qsizetype>(std::strlen(name)) + 1;
        if (const int f = Wert(pfad.constData(), name, wert); f != 0) {
            fehler = f == ENODATA || NichtHaltbar(f) ? 0 : f;
            continue;
        }
        const bool istAcl = std::strcmp(name, AclName) == 0;
        if (istAcl && !gruppe)
            wert = OhneGruppenrechte(wert);
        if (::fsetxattr(fd, name, wert.constData(), static_cast<std::size_t>(wert.size()), 0) ==
            0) {
            mitAcl = mitAcl || istAcl;
        } else if ((errno == EPERM || errno == EACCES) && std::strncmp(name, "security.", 9) == 0) {
            unuebertragbar = true;
        } else if (!NichtHaltbar(errno)) {
            fehler = errno;
        }
    }
    if (fehler != 0)
        return Ursache::System(fehler);
    // What the directory's default ACL gave the new file, the old one did not have. Only an
    // ACL that is there is removed: where the file system holds none (FAT, exFAT), removing
    // one is refused to anyone but the owner, which says nothing about the file.
    if (!mitAcl && ::fgetxattr(fd, AclName, nullptr, 0) >= 0 && ::fremovexattr(fd, AclName) != 0 &&
        errno != ENODATA && !NichtHaltbar(errno))
        return Ursache::Errno();
    if (acl != nullptr)
        *acl = mitAcl;
    return unuebertragbar ? NichtUebertragbar : Ursache();
}

mode_t Gruppenrechte(Geliehen ort, const QByteArray& name, const struct stat& alt) {
    const int verzeichnis = ort.Nummer();
    const mode_t nachModus = (alt.st_mode >> 3) & 7;
    const Deskriptor o = Oeffne(verzeichnis, name.constData(), O_PATH | O_NOFOLLOW);
    struct stat offen {};
    if (!o.Offen() || ::fstat(o.Nummer(), &offen) != 0 || !GleicheDatei(offen, alt))
        return 0; // another file by now: what it allows says nothing
    QByteArray acl;
    if (Wert(("/proc/self/fd/" + QByteArray::number(o.Nummer())).constData(), AclName, acl) != 0)
        return nachModus;
    mode_t gruppe = 7;
    mode_t maske = 7;
    for (qsizetype i = AclKopf; i + AclEintrag <= acl.size(); i += AclEintrag) {
        const auto rechte = static_cast<mode_t>(Feld(acl, i + 2) & 7);
        if (Feld(acl, i) == AclBesitzendeGruppe)
            gruppe = rechte;
        else if (Feld(acl, i) == AclMaske)
            maske = rechte;
    }
    return gruppe & maske & nachModus;
}

mode_t ModusDerKopie(mode_t alt, bool besitzer, bool gruppe, bool acl, mode_t gruppenRechte) {
    const mode_t besitzerRechte = (alt >> 6) & 7;
    mode_t sonder = alt & 07000;
    mode_t gruppenklasse = (alt >> 3) & 7;
    mode_t andere = alt & 7;
    if (!besitzer) {
        sonder &= ~mode_t{S_ISUID};
        gruppenklasse &= besitzerRechte;
        andere &= besitzerRechte;
    }
    if (!gruppe) {
        sonder &= ~mode_t{S_ISGID};
        andere &= gruppenRechte;
        if (!acl)
            gruppenklasse = 0;
    }
    return sonder | besitzerRechte << 6 | gruppenklasse << 3 | andere;
}

Ursache SetzeModus(Geliehen fd, mode_t modus) {
    // A mode the file has already is not set again: on a file system that holds no modes (FAT,
    // exFAT) every file has the one of the mount, and only its owner may try to change it.
    struct stat st {};
    if (::fstat(fd.Nummer(), &st) == 0 && (st.st_mode & 07777) == modus)
        return {};
    if (Unterbrechungsfrei([&] { return ::fchmod(fd.Nummer(), modus); }) == 0 ||
        NichtHaltbar(errno))
        return {};
    return Ursache::Errno();
}
