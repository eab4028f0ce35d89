// Writing the output aside and putting it in place of the target: by a rename, or in place.
#include "PosixAusgabe.h"
#include "Dateivergleich.h"

#include "AnOrt.h"
#include "Benennen.h"
#include "Ersetzungsweg.h"
#include "FruehereKopie.h"
#include "Metadaten.h"
#include "Netzfreigaben.h"
#include "Pfadtext.h"
#include "Schreibschutz.h"
#include "Signalwache.h"
#include "Systemaufrufe.h"
#include "Temporaerdateien.h"
#include "Verknuepfungen.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

PosixAusgabe::PosixAusgabe(Deskriptor verzeichnis, Deskriptor fd, QByteArray temporaer,
                           QByteArray name, QString verzeichnisAnzeige, std::vector<uid_t> fremde)
    : verzeichnis_(std::move(verzeichnis)), fd_(std::move(fd)), temporaer_(std::move(temporaer)),
      name_(std::move(name)), verzeichnisAnzeige_(std::move(verzeichnisAnzeige)),
      fremde_(std::move(fremde)) {
    wache::Beginne();
    if (!temporaer_.isEmpty())
        wache::Merke(verzeichnis_.Nummer(), temporaer_);
    // A copy that a run ended while it rewrote the target in place left there.
    if (const Kopiestelle kopie = SucheFruehereKopie(verzeichnis_, name_); !kopie.name.isEmpty())
        fruehereKopie_ = {verzeichnisAnzeige_ + PfadText(kopie.name), kopie.eigeneArt};
}

namespace {

// What stands at the entry `name` of `verzeichnis`, measured against the run's file, whose stat
// `eigen` is as it was when the run let go of it: that file, of the same size (Eigen); another
// entry (Fremd: a file that another program puts at the name after the run has closed its own
// is not the run's); nothing (Frei); or unknown, with errno set.
enum class Namensstand { Eigen, Fremd, Frei, Unbekannt };
Namensstand Nennt(int verzeichnis, const QByteArray& name, const struct stat& eigen) {
    struct stat dort {};
    if (::fstatat(verzeichnis, name.constData(), &dort, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Namensstand::Frei : Namensstand::Unbekannt;
    return S_ISREG(dort.st_mode) && GleicheDatei(dort, eigen) && dort.st_size == eigen.st_size
               ? Namensstand::Eigen
               : Namensstand::Fremd;
}

// Closes the file `fd` and removes its name `name` in `verzeichnis`, tried again while an SMB
// server refuses (NachDemSchliessen), each try only while the name still names that file.
// Returns why a file of the run may still stand at the name: its removal failed, or the name
// or the file could not be looked at. Nothing once the name is gone or names another file.
Ursache SchliesseUndEntferne(Deskriptor& fd, int verzeichnis, const QByteArray& name) {
    // Without a file of its own open (another program's file took its name), the run has none
    // to look for.
    if (!fd.Offen())
        return {};
    struct stat eigen {};
    if (::fstat(fd.Nummer(), &eigen) != 0) {
        // Which file is the run's is unknown, so nothing is removed; an entry at the name may
        // be it.
        const Ursache warum = Ursache::Errno();
        fd.Schliesse();
        struct stat dort {};
        return ::fstatat(verzeichnis, name.constData(), &dort, AT_SYMLINK_NOFOLLOW) != 0 &&
                       errno == ENOENT
                   ? Ursache()
                   : warum;
    }
    fd.Schliesse();
    return NachDemSchliessen([&] {
        switch (Nennt(verzeichnis, name, eigen)) {
        case Namensstand::Eigen:
            break;
        case Namensstand::Fremd:
        case Namensstand::Frei:
            return Ursache();
        case Namensstand::Unbekannt:
            return Ursache::Errno();
        }
        return ::unlinkat(verzeichnis, name.constData(), 0) == 0 ? Ursache() : Ursache::Errno();
    });
}

} // namespace

// The directory is closed last, after the signal handlers no longer name a file in it.
PosixAusgabe::~PosixAusgabe() {
    Verwirf();
    wache::Beende();
}

// The file is closed first, then its temporary name (if any) goes. The name goes only while it
// names the run's file: where the run no longer holds that file, it stays for a later run.
void PosixAusgabe::Verwirf() {
    Wartet(false);
    if (!uebernommen_ && !temporaer_.isEmpty()) {
        if (const Ursache warum = SchliesseUndEntferne(fd_, verzeichnis_.Nummer(), temporaer_))
            rest_ = {verzeichnisAnzeige_ + PfadText(temporaer_), warum};
        wache::Vergiss();
        temporaer_.clear();
    }
    fd_.Schliesse();
}

Dateifehler PosixAusgabe::Schreibe(const char* daten, std::size_t laenge) {
    std::size_t geschrieben = 0;
    const Ursache fehler = SchreibeAlles(fd_, daten, laenge, -1, &geschrieben);
    geschrieben_ += geschrieben;
    if (fehler)
        return Fehlschlag(Schritt::Schreiben, fehler, Eigenname());
    // Start writing what is written so far to disk while the conversion goes on, so
    // that the flush at the end has little left to wait for. Only a hint: errors show
    // up in that flush.
    if (geschrieben_ - angestossen_ >= Anstossblock) {
        ::sync_file_range(fd_.Nummer(), static_cast<off_t>(angestossen_),
                          static_cast<off_t>(geschrieben_ - angestossen_), SYNC_FILE_RANGE_WRITE);
        angestossen_ = geschrieben_;
    }
    return {};
}

// A leftover is told from a live run's file by its lock, where the lock reaches the other run,
// and by its time, which a waiting run would otherwise let grow old: its time is renewed at
// once and then every Lebenszeichen while the run waits, as long as the file has a name.
void PosixAusgabe::Wartet(bool wartet) {
    if (wartet) {
        if (lebenszeichen_.joinable() || temporaer_.isEmpty())
            return;
        wartet_ = true;
        lebenszeichen_ = std::thread([this] {
            // Signals go to the run itself, whose handlers know the file.
            sigset_t alle;
            ::sigfillset(&alle);
            ::pthread_sigmask(SIG_BLOCK, &alle, nullptr);
            std::unique_lock schutz(warteschutz_);
            do
                ::futimens(fd_.Nummer(), nullptr);
            while (!warteende_.wait_for(schutz, Lebenszeichen, [this] { return !wartet_; }));
        });
        return;
    }
    if (!lebenszeichen_.joinable())
        return;
    {
        const std::lock_guard schutz(warteschutz_);
        wartet_ = false;
    }
    warteende_.notify_all();
    lebenszeichen_.join();
}

// The steps of putting the output in place: flush it; take a free name; else, if the file
// there is the one allowed and may be replaced, replace it by a rename or in place, as
// WaehleErsetzungsweg decides from what the old file has and what of it the new one can be
// given.
Dateifehler PosixAusgabe::Uebernehmen(const Dateikennung& ersetzbar) {
    if (uebernommen_)
        return {};
    if (!gesichert_) {
        if (Unterbrechungsfrei([&] { return ::fdatasync(fd_.Nummer()); }) != 0)
            return Fehlschlag(Schritt::Sichern, errno, Eigenname());
        gesichert_ = true;
    }
    struct stat alt {};
    bool frei = false;
    if (Dateifehler fehler = Ansehen(alt, frei))
        return fehler;
    if (frei) {
        if (!Weiter())
            return Fehlschlag(Schritt::Benennen, ECANCELED, name_);
        // A new file keeps what it was created with, as any file created there.
        const Ursache fehler = Platziere(name_);
        if (!fehler) {
            Fertig();
            return {};
        }
        if (!fehler.Ist(EEXIST))
            return Fehlschlag(Schritt::Benennen, fehler, name_);
        // Another program created the file meanwhile.
        if (Dateifehler weg = Ansehen(alt, frei))
            return weg;
        if (frei)
            return Fehlschlag(Schritt::Pruefen, ENOENT, name_);
    }
    // Only the file the caller was asked about: another one put there since is asked about
    // again.
    vorgefunden_ = Kennung(alt);
    if (vorgefunden_ != ersetzbar)
        return Fehlschlag(Schritt::Pruefen, EEXIST, name_);
    if (!S_ISREG(alt.st_mode))
        return Fehlschlag(Schritt::Pruefen,
                          S_ISDIR(alt.st_mode) ? Ursache::System(EISDIR) : KeineGewoehnlicheDatei,
                          name_);
    // The input under another name, as a link that another program made at the output after
    // the question: converting it into itself would destroy it.
    if (IstDieEingabe(alt))
        return Fehlschlag(Schritt::Pruefen, DieEingabe, name_);
    // A file put there since the walk must pass the owner rule as the one the walk found.
    if (!GehoertAllen(fremde_, alt.st_uid))
        return Fehlschlag(Schritt::Folgen, FremdeVerknuepfung, name_);
    if (const Ursache ursache = DarfErsetzen(verzeichnis_, name_.constData(), alt))
        return Fehlschlag(Schritt::Pruefen, ursache, name_);

    // A second name that a killed run left in the trash is no name the file is to keep.
    if (alt.st_nlink > 1 && Papierkorbeintrag::EntferneZweitnamen(verzeichnis_, name_, alt)) {
        if (Dateifehler fehler = Ansehen(alt, frei))
            return fehler;
        if (frei || Kennung(alt) != vorgefunden_)
            return Uebernehmen(ersetzbar);
    }
    Ersetzungsbefund befund;
    befund.namen = alt.st_nlink;
    befund.rechteBeimServer = rechteBeimServer_ = RechteBeimServer(verzeichnis_);
    if (WaehleErsetzungsweg(befund).weg == Ersetzungsweg::Umbenennen)
        befund.besitzer = GibBesitzer(fd_, alt.st_uid, alt.st_gid).Systemnummer();
    if (WaehleErsetzungsweg(befund).weg == Ersetzungsweg::Umbenennen)
        befund.attribute = KopiereAttribute(verzeichnis_, name_, fd_);
    const Ersetzungswahl wahl = WaehleErsetzungsweg(befund);
    if (wahl.weg == Ersetzungsweg::Scheitern)
        return Fehlschlag(Schritt::Eigenschaften, wahl.grund, Eigenname());
    return Ersetze(ersetzbar, alt, wahl.weg == Ersetzungsweg::AnOrt);
}

// Replaces the file `alt` at the target, its old content first put into the trash (unless the
// user agreed to lose it): by a rename, which leaves the old file in the trash where it has a
// second name there, or in place, after a copy of the old content went to the trash. Where
// the file stays as it was, its entry goes from the trash again.
Dateifehler PosixAusgabe::Ersetze(const Dateikennung& ersetzbar, const struct stat& alt,
                                  bool anOrt) {
    if (vorgefunden_ != endgueltig_) {
        if (!Weiter())
            return Fehlschlag(Schritt::Benennen, ECANCELED, name_);
        const Ursache fehler = papierkorb_.Lege(verzeichnis_, name_, alt, anOrt);
        // Another file at the target meanwhile: looked at, and asked about, afresh.
        if (fehler == Ausgetauscht && ++ausgetauscht_ < 10)
            return Uebernehmen(ersetzbar);
        if (fehler == Ausgetauscht)
            return Fehlschlag(Schritt::Pruefen, EEXIST, name_);
        if (fehler)
            return Fehlschlag(Schritt::Papierkorb, fehler, name_);
    }
    Dateifehler fehler = anOrt ? SchreibeAnOrt(alt) : BenenneUeber(alt);
    if (fehler && (!anOrt || ziel_ == Zielstand::Unveraendert))
        papierkorb_.Verwirf(verzeichnis_, name_);
    else
        papierkorb_.Behalte();
    return fehler;
}

QString PosixAusgabe::Papierkorbort() const {
    return PfadText(papierkorb_.Ort());
}

// True if the file at the target, whose lstat is `alt`, is the input (Bewahre); it is opened
// for reading where it can be.
bool PosixAusgabe::IstDieEingabe(const struct stat& alt) const {
    if (eingabe_ == nullptr)
        return false;
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    Deskriptor ziel = Oeffne(verzeichnis_.Nummer(), name_.constData(), O_RDONLY | Flags);
    if (!ziel.Offen())
        ziel = Oeffne(verzeichnis_.Nummer(), name_.constData(), O_PATH | Flags);
    // Gone or another file since: the steps that follow find that out before they act, and
    // ask about that file again.
    struct stat dort {};
    return ziel.Offen() && ::fstat(ziel.Nummer(), &dort) == 0 && GleicheDatei(dort, alt) &&
           eingabe_->Ist(ziel.Nummer());
}

// What stands at the target: `alt` is its lstat, or `frei` tells that nothing does.
Dateifehler PosixAusgabe::Ansehen(struct stat& alt, bool& frei) const {
    frei = false;
    // A FUSE client (a network share's) answers from the kernel's cache for a while after the
    // file changed on the server; asked to sync, it asks its daemon, and the cache is fresh.
    struct statx frisch {};
    ::statx(verzeichnis_.Nummer(), name_.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
            STATX_BASIC_STATS, &frisch);
    if (::fstatat(verzeichnis_.Nummer(), name_.constData(), &alt, AT_SYMLINK_NOFOLLOW) == 0)
        return {};
    if (errno != ENOENT)
        return Fehlschlag(Schritt::Pruefen, errno, name_);
    frei = true;
    return {};
}

// Renames the finished file, which has the old file's owner, group and attributes, over it,
// after giving it the old file's mode.
Dateifehler PosixAusgabe::BenenneUeber(const struct stat& alt) {
    if (const Ursache fehler = SetzeModus(fd_, alt.st_mode & 07777))
        return Fehlschlag(Schritt::Eigenschaften, fehler, Eigenname());
    if (Unterbrechungsfrei([&] { return ::fsync(fd_.Nummer()); }) != 0)
        return Fehlschlag(Schritt::Sichern, errno, Eigenname());
    if (temporaer_.isEmpty()) {
        Ursache fehler = Ursache::System(EEXIST);
        for (int versuch = 0; versuch < 100 && fehler.Ist(EEXIST); ++versuch) {
            temporaer_ = Temporaername(name_);
            wache::Merke(verzeichnis_.Nummer(), temporaer_);
            fehler = Benenne(fd_, verzeichnis_, temporaer_);
        }
        if (fehler) {
            wache::Vergiss();
            const QByteArray temporaer = std::exchange(temporaer_, {});
            return Fehlschlag(Schritt::Benennen, fehler, temporaer);
        }
    }
    if (!Weiter())
        return Fehlschlag(Schritt::Benennen, ECANCELED, name_);
    // Each try replaces only the file that was asked about: one that another program put there
    // meanwhile is asked about again. A file system that refuses the rename over the file asked
    // about with EEXIST (GVfs, where the SMB server will not let the file go) refuses it, and
    // asking again would ask about the same file for ever.
    struct stat dort {};
    bool anders = false;
    const Ursache fehler = Umbenannt(name_, [&] {
        if (::fstatat(verzeichnis_.Nummer(), name_.constData(), &dort, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return Ursache::Errno();
        } else if (Kennung(dort) != vorgefunden_) {
            anders = true;
            return Ursache::System(EEXIST);
        }
        return ::renameat(verzeichnis_.Nummer(), temporaer_.constData(), verzeichnis_.Nummer(),
                          name_.constData()) == 0
                   ? Ursache()
                   : Ursache::Errno();
    });
    if (fehler.Ist(EEXIST) && anders) {
        vorgefunden_ = Kennung(dort);
        return Fehlschlag(Schritt::Pruefen, EEXIST, name_);
    }
    if (fehler.Ist(EEXIST))
        return Fehlschlag(Schritt::Benennen, NichtErsetzbar, name_);
    if (fehler)
        return Fehlschlag(Schritt::Benennen, fehler, name_);
    Fertig();
    return {};
}

// Gives the finished file the name `ziel`, which must be free.
Ursache PosixAusgabe::Platziere(const QByteArray& ziel) {
    if (temporaer_.isEmpty())
        return Benenne(fd_, verzeichnis_, ziel);
    const Ursache fehler =
        Umbenannt(ziel, [&] { return BenenneUm(verzeichnis_, temporaer_, ziel); });
    if (!fehler) {
        wache::Vergiss();
        temporaer_.clear();
    }
    return fehler;
}

// Renames the file being written from its temporary name to `neu` by `umbenennen`. An SMB
// server refuses to rename a file that is open without
// leave to do so (smbnetfs passes that on as EBUSY): the file is then closed and renamed again
// once the client has let go of it, and opened under the name it has now for what follows. Only a
// run killed in between leaves it unlocked, and it is too young then for another run to take it for
// a leftover. What is opened must be the file that was closed: if another program has put a file
// at that name meanwhile, the run's file is gone from it and ENOENT is returned, with nothing
// open.
Ursache PosixAusgabe::Umbenannt(const QByteArray& neu, const std::function<Ursache()>& umbenennen) {
    const Ursache fehler = umbenennen();
    if (!fehler.Ist(EBUSY))
        return fehler;
    struct stat eigen {};
    if (::fstat(fd_.Nummer(), &eigen) != 0)
        return Ursache::Errno();
    fd_.Schliesse();
    const Ursache wieder = NachDemSchliessen(umbenennen);
    const QByteArray& jetzt = !wieder ? neu : temporaer_;
    fd_ = Oeffne(verzeichnis_.Nummer(), jetzt.constData(),
                 O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat offen {};
    if (fd_.Offen() && (::fstat(fd_.Nummer(), &offen) != 0 || !GleicheDatei(offen, eigen) ||
                        offen.st_size != eigen.st_size))
        fd_.Schliesse();
    if (!wieder && !fd_.Offen()) {
        // Renamed, but no longer there: its temporary name is free, and not the run's to remove.
        wache::Vergiss();
        temporaer_.clear();
        return Ursache::System(ENOENT);
    }
    if (wieder && fd_.Offen())
        ::flock(fd_.Nummer(), LOCK_EX | LOCK_NB);
    return wieder;
}

// Writes the new content into the existing target. Until that is done, SIGTERM, SIGINT and
// SIGHUP wait: the copy is local and complete, so the end is near.
Dateifehler PosixAusgabe::SchreibeAnOrt(const struct stat& alt) {
    wache::BeginneAnOrt();
    Dateifehler fehler = UeberschreibeMitKopie(alt);
    wache::BeendeAnOrt();
    return fehler;
}

// The complete new content first gets a visible name beside the target, with the target's
// owner, group, ACL and mode as far as this process can give them and never more, and keeps
// it until the target is rewritten and flushed: a complete copy exists at every moment, even
// after a kill or a power loss. After a failure Kopie names it.
Dateifehler PosixAusgabe::UeberschreibeMitKopie(const struct stat& alt) {
    const bool besitzer = !GibBesitzer(fd_, alt.st_uid, alt.st_gid);
    const bool gruppe = besitzer || !GibBesitzer(fd_, static_cast<uid_t>(-1), alt.st_gid);
    bool acl = false;
    // The copy beside the target goes without a security attribute this process may not give.
    // On a share whose server keeps the file's rights the client can give the copy none of
    // them (and smbnetfs loses its connection when asked to list them).
    if (const Ursache ursache = rechteBeimServer_
                                    ? Ursache()
                                    : KopiereAttribute(verzeichnis_, name_, fd_, gruppe, &acl);
        ursache && ursache != NichtUebertragbar)
        return Fehlschlag(Schritt::Eigenschaften, ursache, Eigenname());
    // Without the owner or the group, no one gets more from the copy than from the old file.
    const mode_t modus = ModusDerKopie(alt.st_mode & 07777, besitzer, gruppe, acl,
                                       Gruppenrechte(verzeichnis_, name_, alt));
    if (const Ursache fehler = SetzeModus(fd_, modus))
        return Fehlschlag(Schritt::Eigenschaften, fehler, Eigenname());
    if (Unterbrechungsfrei([&] { return ::fsync(fd_.Nummer()); }) != 0)
        return Fehlschlag(Schritt::Sichern, errno, Eigenname());

    if (!Weiter())
        return Fehlschlag(Schritt::Benennen, ECANCELED, name_);
    QByteArray kopie;
    Ursache fehler = Ursache::System(EEXIST);
    for (int nummer = 1; nummer < 100 && fehler.Ist(EEXIST); ++nummer) {
        kopie = Kopiename(name_, nummer);
        fehler = Platziere(kopie);
    }
    if (fehler)
        return Fehlschlag(Schritt::Benennen, fehler, kopie);
    kopie_ = verzeichnisAnzeige_ + PfadText(kopie);
    if (Unterbrechungsfrei([&] { return ::fsync(verzeichnis_.Nummer()); }) != 0)
        return Fehlschlag(Schritt::Sichern, errno, kopie);

    // Only the copy this run made goes: a file that another program put at its name stays. It
    // is closed first: an SMB server does not remove a file that is open.
    const auto entferneKopie = [&] {
        if (const Ursache warum = SchliesseUndEntferne(fd_, verzeichnis_.Nummer(), kopie))
            rest_ = {kopie_, warum};
        kopie_.clear();
    };
    if (!Weiter()) {
        entferneKopie();
        return Fehlschlag(Schritt::Benennen, ECANCELED, name_);
    }
    if ((fehler = UeberschreibeAmOrt(verzeichnis_, name_, alt, fd_, ziel_, eingabe_)))
        return Fehlschlag(Schritt::Ueberschreiben, fehler, name_);
    entferneKopie();
    Fertig();
    return {};
}

// The new content is in place: the directory entry is made durable. A failure here loses
// nothing that is not already in place, so it is not reported.
void PosixAusgabe::Fertig() {
    uebernommen_ = true;
    wache::Vergiss();
    Unterbrechungsfrei([&] { return ::fsync(verzeichnis_.Nummer()); });
}
