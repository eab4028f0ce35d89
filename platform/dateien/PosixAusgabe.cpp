// Writing the output aside and putting it in place of the target: by a rename, or in place.
#include "PosixAusgabe.h"
#include "Dateivergleich.h"

#include "AnOrt.h"
#include "Benennen.h"
#include "Metadaten.h"
#include "Pfadtext.h"
#include "Schreibschutz.h"
#include "Signalwache.h"
#include "Systemaufrufe.h"
#include "Temporaerdateien.h"
#include "Verknuepfungen.h"

#include <fcntl.h>
#include <sys/stat.h>

PosixAusgabe::PosixAusgabe(Deskriptor verzeichnis, Deskriptor fd, QByteArray temporaer,
                           QByteArray name, QString verzeichnisAnzeige)
    : verzeichnis_(std::move(verzeichnis)), fd_(std::move(fd)), temporaer_(std::move(temporaer)),
      name_(std::move(name)), verzeichnisAnzeige_(std::move(verzeichnisAnzeige)) {
    wache::Beginne();
    if (!temporaer_.isEmpty())
        wache::Merke(verzeichnis_.Nummer(), temporaer_);
    // A copy that a run ended while it rewrote the target in place left there.
    for (int nummer = 1; nummer < 100; ++nummer) {
        const QByteArray kopie = Kopiename(name_, nummer);
        struct stat st {};
        if (::fstatat(verzeichnis_.Nummer(), kopie.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            fruehereKopie_ = verzeichnisAnzeige_ + PfadText(kopie);
            break;
        }
    }
}

// The file is closed first, its temporary name (if any) goes, and the directory is closed
// last, after the signal handlers no longer name a file in it.
PosixAusgabe::~PosixAusgabe() {
    fd_.Schliesse();
    if (!uebernommen_ && !temporaer_.isEmpty())
        ::unlinkat(verzeichnis_.Nummer(), temporaer_.constData(), 0);
    wache::Beende();
}

int PosixAusgabe::Schreibe(const char* daten, std::size_t laenge) {
    std::size_t geschrieben = 0;
    const int fehler = SchreibeAlles(fd_.Nummer(), daten, laenge, -1, &geschrieben);
    geschrieben_ += geschrieben;
    if (fehler != 0)
        return fehler;
    // Start writing what is written so far to disk while the conversion goes on, so
    // that the flush at the end has little left to wait for. Only a hint: errors show
    // up in that flush.
    if (geschrieben_ - angestossen_ >= Anstossblock) {
        ::sync_file_range(fd_.Nummer(), static_cast<off_t>(angestossen_),
                          static_cast<off_t>(geschrieben_ - angestossen_), SYNC_FILE_RANGE_WRITE);
        angestossen_ = geschrieben_;
    }
    return 0;
}

int PosixAusgabe::Uebernehmen(bool ersetzen) {
    if (uebernommen_)
        return 0;
    if (!gesichert_) {
        if (::fdatasync(fd_.Nummer()) != 0)
            return errno;
        gesichert_ = true;
    }
    struct stat alt {};
    if (::fstatat(verzeichnis_.Nummer(), name_.constData(), &alt, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return errno;
        // A new file keeps what it was created with, as any file created there.
        const int fehler = Platziere(name_);
        if (fehler == 0) {
            Fertig();
            return 0;
        }
        if (fehler != EEXIST)
            return fehler;
        // Another program created the file meanwhile.
        if (::fstatat(verzeichnis_.Nummer(), name_.constData(), &alt, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
    }
    if (!ersetzen)
        return EEXIST;
    if (!S_ISREG(alt.st_mode))
        return S_ISDIR(alt.st_mode) ? EISDIR : KeineGewoehnlicheDatei;
    if (const int fehler = DarfErsetzen(verzeichnis_.Nummer(), name_.constData(), alt); fehler != 0)
        return fehler;

    // A file with other names, or whose owner this process cannot give the new file, is
    // rewritten in place: every name shows the new content, the owner stays.
    bool anOrt = alt.st_nlink > 1;
    if (!anOrt) {
        const int fehler = GibBesitzer(fd_.Nummer(), alt.st_uid, alt.st_gid);
        if (fehler == EPERM)
            anOrt = true;
        else if (fehler != 0)
            return fehler;
    }
    if (anOrt)
        return SchreibeAnOrt(alt);
    if (const int fehler = KopiereAttribute(verzeichnis_.Nummer(), name_, fd_.Nummer());
        fehler != 0) {
        // A security attribute it may not give: the old file keeps it when rewritten in place.
        if (fehler == NichtUebertragbar)
            return SchreibeAnOrt(alt);
        return fehler;
    }
    if (const int fehler = SetzeModus(fd_.Nummer(), alt.st_mode & 07777); fehler != 0)
        return fehler;
    if (::fsync(fd_.Nummer()) != 0)
        return errno;
    if (temporaer_.isEmpty()) {
        int fehler = EEXIST;
        for (int versuch = 0; versuch < 100 && fehler == EEXIST; ++versuch) {
            temporaer_ = Temporaername(name_);
            wache::Merke(verzeichnis_.Nummer(), temporaer_);
            fehler = Benenne(fd_.Nummer(), verzeichnis_.Nummer(), temporaer_);
        }
        if (fehler != 0) {
            wache::Vergiss();
            temporaer_.clear();
            return fehler;
        }
    }
    if (::renameat(verzeichnis_.Nummer(), temporaer_.constData(), verzeichnis_.Nummer(),
                   name_.constData()) != 0)
        return errno;
    Fertig();
    return 0;
}

// Gives the finished file the name `ziel`, which must be free. Returns 0 or an errno value.
int PosixAusgabe::Platziere(const QByteArray& ziel) {
    if (temporaer_.isEmpty())
        return Benenne(fd_.Nummer(), verzeichnis_.Nummer(), ziel);
    const int fehler = BenenneUm(verzeichnis_.Nummer(), temporaer_, ziel);
    if (fehler == 0) {
        wache::Vergiss();
        temporaer_.clear();
    }
    return fehler;
}

// Writes the new content into the existing target. Until that is done, SIGTERM, SIGINT and
// SIGHUP wait: the copy is local and complete, so the end is near.
int PosixAusgabe::SchreibeAnOrt(const struct stat& alt) {
    wache::BeginneAnOrt();
    const int fehler = UeberschreibeMitKopie(alt);
    wache::BeendeAnOrt();
    return fehler;
}

// The complete new content first gets a visible name beside the target, with the target's
// owner, group, ACL and mode as far as this process can give them and never more, and keeps
// it until the target is rewritten and flushed: a complete copy exists at every moment, even
// after a kill or a power loss. After a failure Kopie names it.
int PosixAusgabe::UeberschreibeMitKopie(const struct stat& alt) {
    const bool gruppe = GibBesitzer(fd_.Nummer(), alt.st_uid, alt.st_gid) == 0 ||
                        GibBesitzer(fd_.Nummer(), static_cast<uid_t>(-1), alt.st_gid) == 0;
    bool acl = false;
    // The copy beside the target goes without a security attribute this process may not give.
    if (const int fehler =
            KopiereAttribute(verzeichnis_.Nummer(), name_, fd_.Nummer(), gruppe, &acl);
        fehler != 0 && fehler != NichtUebertragbar)
        return fehler;
    // Without the group, the copy's group (this process's) gets no rights: through the ACL, or
    // else through the mode.
    mode_t modus = alt.st_mode & 07777;
    if (!gruppe)
        modus &= acl ? ~mode_t{S_ISGID} : ~mode_t{S_ISGID | 070};
    if (const int fehler = SetzeModus(fd_.Nummer(), modus); fehler != 0)
        return fehler;
    if (::fsync(fd_.Nummer()) != 0)
        return errno;

    QByteArray kopie;
    int fehler = EEXIST;
    for (int nummer = 1; nummer < 100 && fehler == EEXIST; ++nummer) {
        kopie = Kopiename(name_, nummer);
        fehler = Platziere(kopie);
    }
    if (fehler != 0)
        return fehler;
    kopie_ = verzeichnisAnzeige_ + PfadText(kopie);
    if (::fsync(verzeichnis_.Nummer()) != 0)
        return errno;

    if (fehler = UeberschreibeAmOrt(verzeichnis_.Nummer(), name_, alt, fd_.Nummer(), ziel_);
        fehler != 0)
        return fehler;
    // Only the copy this run made goes: a file that another program put at its name stays.
    struct stat eigen {};
    struct stat dort {};
    if (::fstat(fd_.Nummer(), &eigen) == 0 &&
        ::fstatat(verzeichnis_.Nummer(), kopie.constData(), &dort, AT_SYMLINK_NOFOLLOW) == 0 &&
        GleicheDatei(eigen, dort))
        ::unlinkat(verzeichnis_.Nummer(), kopie.constData(), 0);
    kopie_.clear();
    Fertig();
    return 0;
}

// The new content is in place: the directory entry is made durable. A failure here loses
// nothing that is not already in place, so it is not reported.
void PosixAusgabe::Fertig() {
    uebernommen_ = true;
    wache::Vergiss();
    ::fsync(verzeichnis_.Nummer());
}
