// A file into the trash as a second name or as a copy, and out again if it stayed.
#include "Papierkorb.h"

#include "AnOrt.h"
#include "Benennen.h"
#include "Einhaengeorte.h"
#include "Koerbe.h"
#include "Papierkorbinfo.h"
#include "Systemaufrufe.h"
#include "Temporaerdateien.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int Versuche = 1000;

// A second name cannot be given on this drive, or not into this trash: a copy can.
bool OhneZweitnamen(const Ursache& fehler) {
    for (const int nummer : {EXDEV, EPERM, EOPNOTSUPP, ENOSYS, EMLINK, EACCES})
        if (fehler.Ist(nummer))
            return true;
    return false;
}

// The path an information file of `korb` names for `pfad`: in full in the home trash, else
// from the drive's top.
QByteArray Infopfad(const Korb& korb, const QByteArray& pfad) {
    if (korb.oben.isEmpty() || korb.oben == "/")
        return pfad;
    if (pfad.startsWith(korb.oben + "/"))
        return pfad.mid(korb.oben.size() + 1);
    return pfad;
}

// Creates the information file of `eintrag` in `korb` with `text`, left open in `fd` to be
// flushed once its file has its name, so that a kill between the two leaves as little as can
// be; EEXIST if the name is taken.
Ursache LegeInfoAn(const Korb& korb, const QByteArray& eintrag, const QByteArray& text,
                   Deskriptor& fd) {
    const QByteArray name = Infoname(eintrag);
    fd = Oeffne(korb.infos.Nummer(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                0600);
    if (!fd.Offen())
        return Ursache::Errno();
    const Ursache fehler =
        SchreibeAlles(fd, text.constData(), static_cast<std::size_t>(text.size()));
    if (fehler) {
        fd.Schliesse();
        ::unlinkat(korb.infos.Nummer(), name.constData(), 0);
    }
    return fehler;
}

// The old file's mode for its copy: never more than it had, and not more than its owner had
// where the copy gets another owner.
mode_t Kopiemodus(const struct stat& alt) {
    const mode_t modus = alt.st_mode & 0666;
    return alt.st_uid == ::geteuid() ? modus : (modus & 0600);
}

// A flushed copy of `quelle` in `korb`'s files, without a name where the file system allows
// (a killed copy then leaves nothing), else under a hidden temporary name; `temporaer` tells
// which.
Ursache SchreibeKopie(const Korb& korb, Geliehen quelle, const struct stat& alt,
                      const QByteArray& eintrag, Deskriptor& fd, QByteArray& temporaer) {
    temporaer.clear();
    fd = Oeffne(korb.dateien.Nummer(), ".", O_TMPFILE | O_RDWR, 0600);
    if (!fd.Offen() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int versuch = 0; versuch < 100 && !fd.Offen(); ++versuch) {
            temporaer = Temporaername(eintrag);
            fd = Oeffne(korb.dateien.Nummer(), temporaer.constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            if (!fd.Offen() && errno != EEXIST)
                break;
        }
    }
    if (!fd.Offen()) {
        temporaer.clear();
        return Ursache::Errno();
    }
    Ursache fehler = KopiereInhalt(quelle, fd);
    if (!fehler) {
        ::fchmod(fd.Nummer(), Kopiemodus(alt)); // a file system without modes keeps its own
        const struct timespec zeiten[2] = {alt.st_atim, alt.st_mtim};
        ::futimens(fd.Nummer(), zeiten);
        if (Unterbrechungsfrei([&] { return ::fsync(fd.Nummer()); }) != 0)
            fehler = Ursache::Errno();
    }
    if (fehler && !temporaer.isEmpty()) {
        ::unlinkat(korb.dateien.Nummer(), temporaer.constData(), 0);
        temporaer.clear();
    }
    return fehler;
}

// The path of `name` in `verzeichnis` as the kernel names it; empty if it cannot tell.
QByteArray Ortspfad(Geliehen verzeichnis, const QByteArray& name) {
    const QByteArray ort = KernelPfad(verzeichnis);
    if (ort.isEmpty() || !ort.startsWith('/'))
        return {};
    return (ort == "/" ? QByteArray() : ort) + "/" + name;
}

// The text of the information file `name` of `korb`, or empty.
QByteArray LiesInfo(const Korb& korb, const QByteArray& name) {
    Deskriptor fd = Oeffne(korb.infos.Nummer(), name.constData(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    QByteArray text(64 * 1024, '\0');
    const ssize_t n =
        fd.Offen() ? LiesTeil(fd, text.data(), static_cast<std::size_t>(text.size())) : -1;
    return n > 0 ? text.left(n) : QByteArray();
}
} // namespace

bool Papierkorbeintrag::EntferneZweitnamen(Geliehen verzeichnis, const QByteArray& name,
                                           const struct stat& alt) {
    const QByteArray pfad = Ortspfad(verzeichnis, name);
    struct stat vst {};
    if (pfad.isEmpty() || ::fstat(verzeichnis.Nummer(), &vst) != 0)
        return false;
    // A second name is on the file's own drive: in the home trash if that is there.
    Korb korb;
    if (OeffneHeimkorb(korb) || korb.geraet != vst.st_dev) {
        korb = Korb();
        if (OeffneLaufwerkskorb(verzeichnis, korb))
            return false;
    }
    Verzeichnisstrom strom = AlsVerzeichnisstrom(Dupliziere(korb.dateien));
    if (!strom)
        return false;
    // The descriptor shares its position with the one the trash was tidied through.
    ::rewinddir(strom.get());
    const QByteArray hier = Infopfad(korb, pfad);
    bool entfernt = false;
    while (const struct dirent* eintrag = ::readdir(strom.get())) {
        if (eintrag->d_ino != alt.st_ino)
            continue;
        const QByteArray eintragsname(eintrag->d_name);
        struct stat dort {};
        if (::fstatat(korb.dateien.Nummer(), eintrag->d_name, &dort, AT_SYMLINK_NOFOLLOW) != 0 ||
            dort.st_dev != alt.st_dev || dort.st_ino != alt.st_ino || dort.st_nlink < 2 ||
            PfadAusInfo(LiesInfo(korb, Infoname(eintragsname))) != hier)
            continue;
        if (::unlinkat(korb.dateien.Nummer(), eintrag->d_name, 0) == 0) {
            ::unlinkat(korb.infos.Nummer(), Infoname(eintragsname).constData(), 0);
            entfernt = true;
        }
    }
    return entfernt;
}

Ursache Papierkorbeintrag::Lege(Geliehen verzeichnis, const QByteArray& name,
                                const struct stat& alt, bool kopieren) {
    Behalte();
    ort_.clear();
    const QByteArray pfad = Ortspfad(verzeichnis, name);
    if (pfad.isEmpty())
        return Ursache::System(ENOENT);
    struct stat vst {};
    if (::fstat(verzeichnis.Nummer(), &vst) != 0)
        return Ursache::Errno();

    // The trash of the file's drive first: the home trash if it is there.
    Korb heim;
    const Ursache heimFehler = OeffneHeimkorb(heim);
    Korb laufwerk;
    const Korb* eigener = nullptr;
    Ursache grund = heimFehler;
    if (!heimFehler && heim.geraet == vst.st_dev)
        eigener = &heim;
    else if (const Ursache fehler = OeffneLaufwerkskorb(verzeichnis, laufwerk); !fehler)
        eigener = &laufwerk;
    else if (heimFehler)
        grund = fehler;

    // Puts the file into `korb`, as a second name or a copy.
    const auto lege = [&](const Korb& korb, bool zweitname) -> Ursache {
        // A copy is complete and flushed before its information file is made: a kill while it
        // is written leaves neither.
        Deskriptor kopie;
        QByteArray temporaer;
        if (!zweitname) {
            Deskriptor quelle = Oeffne(verzeichnis.Nummer(), name.constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
            struct stat offen {};
            if (!quelle.Offen())
                return errno == ENOENT || errno == ELOOP ? Ausgetauscht : Ursache::Errno();
            if (::fstat(quelle.Nummer(), &offen) != 0)
                return Ursache::Errno();
            if (offen.st_dev != alt.st_dev || offen.st_ino != alt.st_ino)
                return Ausgetauscht;
            if (const Ursache fehler = SchreibeKopie(korb, quelle, alt, name, kopie, temporaer))
                return fehler;
        }
        const auto ohneKopie = [&] {
            if (!temporaer.isEmpty())
                ::unlinkat(korb.dateien.Nummer(), temporaer.constData(), 0);
        };
        const QByteArray text = Infotext(Infopfad(korb, pfad), std::time(nullptr));
        for (int nummer = 1; nummer <= Versuche; ++nummer) {
            const QByteArray eintrag = Eintragsname(name, nummer);
            Deskriptor info;
            if (const Ursache fehler = LegeInfoAn(korb, eintrag, text, info)) {
                if (fehler.Ist(EEXIST))
                    continue;
                ohneKopie();
                return fehler;
            }
            const auto ohneInfo = [&] {
                ::unlinkat(korb.infos.Nummer(), Infoname(eintrag).constData(), 0);
            };
            Ursache fehler;
            if (zweitname) {
                if (::linkat(verzeichnis.Nummer(), name.constData(), korb.dateien.Nummer(),
                             eintrag.constData(), 0) != 0)
                    fehler = Ursache::Errno();
            } else {
                fehler = temporaer.isEmpty() ? Benenne(kopie, korb.dateien, eintrag)
                                             : BenenneUm(korb.dateien, temporaer, eintrag);
                if (!fehler)
                    temporaer.clear();
            }
            if (fehler.Ist(EEXIST)) {
                ohneInfo();
                continue;
            }
            if (fehler) {
                ohneInfo();
                ohneKopie();
                return fehler;
            }
            struct stat dort {};
            if (::fstatat(korb.dateien.Nummer(), eintrag.constData(), &dort, AT_SYMLINK_NOFOLLOW) !=
                0) {
                fehler = Ursache::Errno();
                ohneInfo();
                return fehler;
            }
            dateien_ = Dupliziere(korb.dateien);
            infos_ = Dupliziere(korb.infos);
            ort_ = korb.pfad + "/files/" + eintrag;
            eintrag_ = eintrag;
            geraet_ = dort.st_dev;
            inode_ = dort.st_ino;
            altGeraet_ = alt.st_dev;
            altInode_ = alt.st_ino;
            // The second name must be of the file asked about: if another one stands at the
            // name now, that one may have got it, and its name goes out of the trash again. The
            // file at the name is compared, not the second name, whose number a FUSE drive
            // (sshfs) may give by its path.
            struct stat jetzt {};
            if (zweitname &&
                (::fstatat(verzeichnis.Nummer(), name.constData(), &jetzt, AT_SYMLINK_NOFOLLOW) !=
                     0 ||
                 jetzt.st_dev != alt.st_dev || jetzt.st_ino != alt.st_ino ||
                 jetzt.st_size != alt.st_size || jetzt.st_mtim.tv_sec != alt.st_mtim.tv_sec ||
                 jetzt.st_mtim.tv_nsec != alt.st_mtim.tv_nsec)) {
                altGeraet_ = jetzt.st_dev;
                altInode_ = jetzt.st_ino;
                Verwirf(verzeichnis, name);
                return Ausgetauscht;
            }
            if (Unterbrechungsfrei([&] { return ::fsync(info.Nummer()); }) != 0 ||
                info.Schliesse() != 0 ||
                Unterbrechungsfrei([&] { return ::fsync(korb.dateien.Nummer()); }) != 0 ||
                Unterbrechungsfrei([&] { return ::fsync(korb.infos.Nummer()); }) != 0) {
                fehler = Ursache::Errno();
                Verwirf(verzeichnis, name);
                return fehler;
            }
            return {};
        }
        ohneKopie();
        return Ursache::System(EEXIST);
    };

    if (eigener != nullptr) {
        Ursache fehler = kopieren ? Ursache::System(EXDEV) : lege(*eigener, true);
        if (OhneZweitnamen(fehler))
            fehler = lege(*eigener, false);
        if (!fehler || fehler == Ausgetauscht)
            return fehler;
        grund = fehler;
    }
    // No trash on the file's drive can take it: a copy in the home trash.
    if (!heimFehler && eigener != &heim) {
        const Ursache fehler = lege(heim, false);
        if (!fehler || fehler == Ausgetauscht)
            return fehler;
        grund = fehler;
    }
    return grund ? grund : Ursache::System(ENOENT);
}

void Papierkorbeintrag::Verwirf(Geliehen verzeichnis, const QByteArray& name) {
    if (eintrag_.isEmpty())
        return;
    // Only while the file is still at its place: else the entry may be all that is left of it.
    struct stat dort {};
    struct stat korb {};
    if (::fstatat(verzeichnis.Nummer(), name.constData(), &dort, AT_SYMLINK_NOFOLLOW) == 0 &&
        dort.st_dev == altGeraet_ && dort.st_ino == altInode_ &&
        ::fstatat(dateien_.Nummer(), eintrag_.constData(), &korb, AT_SYMLINK_NOFOLLOW) == 0 &&
        korb.st_dev == geraet_ && korb.st_ino == inode_ &&
        ::unlinkat(dateien_.Nummer(), eintrag_.constData(), 0) == 0) {
        ::unlinkat(infos_.Nummer(), Infoname(eintrag_).constData(), 0);
        ort_.clear();
    }
    Behalte();
}

void Papierkorbeintrag::Behalte() {
    eintrag_.clear();
    dateien_.Schliesse();
    infos_.Schliesse();
}
