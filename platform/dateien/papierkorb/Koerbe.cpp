// Finding, creating and opening the home trash and the trash at the top of a drive.
#include "Koerbe.h"

#include "Einhaengeorte.h"
#include "Systemaufrufe.h"
#include "Temporaerdateien.h"

#include <QList>

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int Verzeichnisflags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW;

// Opens the directory `name` in `oben`, created with `modus` where missing (`angelegt` tells);
// it must be no link and belong to this user.
Ursache OeffneEigenes(int oben, const char* name, mode_t modus, Deskriptor& fd,
                      bool* angelegt = nullptr) {
    fd = Oeffne(oben, name, Verzeichnisflags);
    if (!fd.Offen() && errno == ENOENT) {
        if (::mkdirat(oben, name, modus) == 0) {
            if (angelegt != nullptr)
                *angelegt = true;
        } else if (errno != EEXIST) {
            return Ursache::Errno();
        }
        fd = Oeffne(oben, name, Verzeichnisflags);
    }
    if (!fd.Offen())
        return Ursache::Errno();
    struct stat st {};
    if (::fstat(fd.Nummer(), &st) != 0)
        return Ursache::Errno();
    if (st.st_uid != ::geteuid()) {
        fd.Schliesse();
        return Ursache::System(EPERM);
    }
    return {};
}

// The trash directory `fd` must let no one else in; one that does is made so where the file
// system lets it.
Ursache NurFuerMich(Geliehen fd) {
    struct stat st {};
    if (::fstat(fd.Nummer(), &st) != 0)
        return Ursache::Errno();
    if ((st.st_mode & 077) == 0)
        return {};
    if (::fchmod(fd.Nummer(), st.st_mode & 07700) != 0 || ::fstat(fd.Nummer(), &st) != 0)
        return Ursache::Errno();
    return (st.st_mode & 077) == 0 ? Ursache() : Ursache::System(EACCES);
}

// Opens "files" and "info" in the trash directory `korbfd` into `korb`.
Ursache OeffneInnen(Geliehen korbfd, Korb& korb) {
    if (const Ursache fehler = NurFuerMich(korbfd))
        return fehler;
    if (const Ursache fehler = OeffneEigenes(korbfd.Nummer(), "files", 0700, korb.dateien))
        return fehler;
    if (const Ursache fehler = OeffneEigenes(korbfd.Nummer(), "info", 0700, korb.infos))
        return fehler;
    struct stat st {};
    if (::fstat(korb.dateien.Nummer(), &st) != 0)
        return Ursache::Errno();
    korb.geraet = st.st_dev;
    // What a copy into the trash that was killed left behind.
    RaeumeAuf(korb.dateien);
    return {};
}

// The user's home directory: $HOME, else the password database's.
QByteArray Heimverzeichnis() {
    if (const char* heim = std::getenv("HOME"); heim != nullptr && heim[0] == '/')
        return heim;
    struct passwd eintrag {};
    struct passwd* gefunden = nullptr;
    char puffer[4096];
    if (::getpwuid_r(::geteuid(), &eintrag, puffer, sizeof puffer, &gefunden) == 0 &&
        gefunden != nullptr && gefunden->pw_dir != nullptr)
        return gefunden->pw_dir;
    return {};
}

// Opens the absolute directory `pfad`, creating what is missing with mode 0700. Links on the
// way are followed: the directories above a trash may be links (a home directory on another
// disk); the trash itself and what is in it may not.
Ursache OeffnePfad(const QByteArray& pfad, Deskriptor& fd) {
    fd = Oeffne(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY);
    if (!fd.Offen())
        return Ursache::Errno();
    for (const QByteArray& teil : pfad.split('/')) {
        if (teil.isEmpty() || teil == ".")
            continue;
        Deskriptor naechstes = Oeffne(fd.Nummer(), teil.constData(), O_RDONLY | O_DIRECTORY);
        if (!naechstes.Offen() && errno == ENOENT) {
            if (::mkdirat(fd.Nummer(), teil.constData(), 0700) != 0 && errno != EEXIST)
                return Ursache::Errno();
            naechstes = Oeffne(fd.Nummer(), teil.constData(), O_RDONLY | O_DIRECTORY);
        }
        if (!naechstes.Offen())
            return Ursache::Errno();
        fd = std::move(naechstes);
    }
    return {};
}
} // namespace

Ursache OeffneHeimkorb(Korb& korb) {
    QByteArray daten;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        daten = xdg;
    else if (const QByteArray heim = Heimverzeichnis(); !heim.isEmpty())
        daten = heim + "/.local/share";
    else
        return Ursache::System(ENOENT);
    Deskriptor datenfd;
    if (const Ursache fehler = OeffnePfad(daten, datenfd))
        return fehler;
    Deskriptor korbfd;
    if (const Ursache fehler = OeffneEigenes(datenfd.Nummer(), "Trash", 0700, korbfd))
        return fehler;
    korb.oben.clear();
    korb.pfad = (daten.endsWith('/') ? daten.chopped(1) : daten) + "/Trash";
    return OeffneInnen(korbfd, korb);
}

Ursache OeffneLaufwerkskorb(Geliehen verzeichnis, Korb& korb) {
    struct stat st {};
    if (::fstat(verzeichnis.Nummer(), &st) != 0)
        return Ursache::Errno();
    const QByteArray pfad = KernelPfad(verzeichnis);
    const std::vector<Einhaengeort> orte = EinhaengeorteDiesesProzesses();
    const Einhaengeort* ort = EinhaengungVon(verzeichnis, st.st_dev, pfad, orte);
    if (ort == nullptr)
        return Ursache::System(ENOENT);
    // The top directory opened by its name must be the top of the drive the directory is on.
    Deskriptor oben = Oeffne(AT_FDCWD, ort->punkt.constData(), O_RDONLY | O_DIRECTORY);
    struct stat obenSt {};
    if (!oben.Offen() || ::fstat(oben.Nummer(), &obenSt) != 0)
        return Ursache::Errno();
    if (obenSt.st_dev != st.st_dev)
        return Ursache::System(EXDEV);
    const QByteArray uid = QByteArray::number(::geteuid());
    korb.oben = ort->punkt;
    const QByteArray vorne = ort->punkt == "/" ? QByteArray() : ort->punkt;
    // The shared trash: a directory with the sticky bit, which no one can swap for a link.
    if (Deskriptor geteilt = Oeffne(oben.Nummer(), ".Trash", Verzeichnisflags); geteilt.Offen()) {
        struct stat gs {};
        if (::fstat(geteilt.Nummer(), &gs) == 0 && (gs.st_mode & S_ISVTX) != 0) {
            Deskriptor korbfd;
            if (!OeffneEigenes(geteilt.Nummer(), uid.constData(), 0700, korbfd)) {
                korb.pfad = vorne + "/.Trash/" + uid;
                if (!OeffneInnen(korbfd, korb))
                    return {};
            }
        }
    }
    Deskriptor korbfd;
    const QByteArray eigen = ".Trash-" + uid;
    bool angelegt = false;
    if (const Ursache fehler =
            OeffneEigenes(oben.Nummer(), eigen.constData(), 0700, korbfd, &angelegt))
        return fehler;
    korb.pfad = vorne + "/" + eigen;
    const Ursache fehler = OeffneInnen(korbfd, korb);
    // A trash made just now that cannot be used (a stick whose folders are open to everyone)
    // goes again, while it is empty.
    if (fehler && angelegt)
        ::unlinkat(oben.Nummer(), eigen.constData(), AT_REMOVEDIR);
    return fehler;
}
