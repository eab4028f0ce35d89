// Telling whether two paths name one file: by device and inode number, through the mounts
// that show another directory's files, and under spellings that a file system takes for one.
#include "Identitaet.h"

#include "Dateivergleich.h"
#include "Einhaengeorte.h"
#include "Netzfreigaben.h"
#include "Pfadtext.h"
#include "Systemaufrufe.h"

#include <QList>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

using Einhaengeorte = std::vector<Einhaengeort>;

// Mounts through mounts followed at most; beyond that two files are taken for one.
constexpr int Stufen = 8;

// An open file: what it is, the path by which the kernel names it, and the mount it is on.
struct Ort {
    Deskriptor fd;
    struct stat st {};
    QByteArray pfad;                           // from this process' root; empty if unknown
    const Einhaengeort* einhaengung = nullptr; // null if unknown
};

std::optional<Ort> OeffneOrt(const QByteArray& pfad, const Einhaengeorte& orte) {
    Ort ort;
    ort.fd = Oeffne(AT_FDCWD, pfad.constData(), O_PATH);
    if (!ort.fd.Offen() || ::fstat(ort.fd.Nummer(), &ort.st) != 0)
        return std::nullopt;
    ort.pfad = KernelPfad(ort.fd.Nummer());
    ort.einhaengung = EinhaengungVon(ort.fd.Nummer(), ort.st.st_dev, ort.pfad, orte);
    return ort;
}

// The part of `ort`'s path below its mount point, or the whole path if the mount is unknown.
QByteArray UnterPunkt(const Ort& ort) {
    const Einhaengeort* e = ort.einhaengung;
    if (e == nullptr || e->punkt == "/" || !LiegtUnter(ort.pfad, e->punkt))
        return ort.pfad;
    return ort.pfad.mid(e->punkt.size());
}

// The components of a path, without empty ones.
QList<QByteArray> Teile(const QByteArray& pfad) {
    QList<QByteArray> teile = pfad.split('/');
    teile.removeAll(QByteArray());
    return teile;
}

// True if two names could be one where case does not count: equal in upper case or case
// folded (FAT and exFAT compare in upper case, where "ı" and "i" are both "I").
bool GleichBisAufGrossKlein(const QByteArray& a, const QByteArray& b) {
    const QString ta = PfadText(a);
    const QString tb = PfadText(b);
    return ta.toUpper() == tb.toUpper() || ta.toCaseFolded() == tb.toCaseFolded();
}

// True if the directory `verzeichnis` lists both `a` and `b` as entries of their own. Where it
// cannot be read, false: the two are then taken for one.
bool ListetBeide(const QByteArray& verzeichnis, const QByteArray& a, const QByteArray& b) {
    const Verzeichnisstrom strom =
        AlsVerzeichnisstrom(Oeffne(AT_FDCWD, verzeichnis.constData(), O_RDONLY | O_DIRECTORY));
    if (!strom)
        return false;
    bool hatA = false;
    bool hatB = false;
    while (const dirent* eintrag = ::readdir(strom.get())) {
        const QByteArrayView name(eintrag->d_name);
        hatA = hatA || name == a;
        hatB = hatB || name == b;
        if (hatA && hatB)
            return true;
    }
    return false;
}

// For two files of one file system under different inode numbers: true if their paths from
// the file system's root lead to one entry, each component either the same bytes or a
// spelling equal but for case that its directory does not list beside the other. A FUSE file
// system that ignores case numbers each spelling on its own; one that counts case lists both.
bool EinWeg(const Ort& a, const Ort& b) {
    const Einhaengeort* ea = a.einhaengung;
    const Einhaengeort* eb = b.einhaengung;
    const QList<QByteArray> wurzelA = ea != nullptr ? Teile(ea->wurzel) : QList<QByteArray>();
    const QList<QByteArray> wurzelB = eb != nullptr ? Teile(eb->wurzel) : QList<QByteArray>();
    const QList<QByteArray> ta = wurzelA + Teile(UnterPunkt(a));
    const QList<QByteArray> tb = wurzelB + Teile(UnterPunkt(b));
    if (ta.size() != tb.size() || a.pfad.isEmpty() || b.pfad.isEmpty())
        return false;
    // The directory that holds component i, by a path this process can open: below the root of
    // a's mount, its mount point and the components since; above it, none.
    const QByteArray punkt = ea != nullptr && ea->punkt != "/" ? ea->punkt : QByteArray();
    QByteArray verzeichnis = punkt.isEmpty() ? QByteArray("/") : punkt;
    for (qsizetype i = 0; i < ta.size(); ++i) {
        const bool sichtbar = i >= wurzelA.size();
        if (ta[i] != tb[i]) {
            if (!GleichBisAufGrossKlein(ta[i], tb[i]))
                return false;
            if (sichtbar && ListetBeide(verzeichnis, ta[i], tb[i]))
                return false;
        }
        if (sichtbar)
            verzeichnis += (verzeichnis.endsWith('/') ? "" : "/") + ta[i];
    }
    return true;
}

// A mount that gives its files the inode numbers of the files beneath (overlayfs).
bool ZeigtNummernDarunter(const Ort& ort) {
    return ort.einhaengung != nullptr && ort.einhaengung->art == "overlay";
}

// A file system that may give one file several numbers: FUSE, and SMB shares, whose client
// makes up numbers where the server gives none; also one whose mount is unknown.
bool VielleichtFuse(const Ort& ort) {
    const Einhaengeort* e = ort.einhaengung;
    return e == nullptr || IstFuse(*e) || e->art == "fuseblk" || e->art == "cifs" ||
           e->art == "smb3";
}

// FUSE file systems that show the files of another directory, whatever their mount names as
// their source.
bool ZeigtVerzeichnis(const Einhaengeort& e) {
    static const QList<QByteArray> Arten = {"fuse.bindfs",         "fuse.mergerfs",
                                            "fuse.unionfs",        "fuse.unionfs-fuse",
                                            "fuse.fuse-overlayfs", "fuse.ciopfs"};
    return Arten.contains(e.art);
}

// What lies beneath the file `ort` shows, where its mount shows another directory's files.
struct Unten {
    std::optional<QByteArray> pfad; // the file beneath, by a path this process can open
    bool ausserSicht = false;       // the mount shows another directory, but not where
};

// Through a FUSE mount that names the directory it shows (bindfs): the path of the file
// beneath. Out of sight where the mount names no directory this process can find (a name with
// a blank, say), or one renamed or removed since it was mounted.
Unten DarunterFuse(const Ort& ort) {
    const Einhaengeort* e = ort.einhaengung;
    if (e == nullptr || !IstFuse(*e))
        return {};
    const bool zeigt = ZeigtVerzeichnis(*e);
    if (!e->quelle.startsWith('/') || ort.pfad.isEmpty() || !LiegtUnter(ort.pfad, e->punkt))
        return {std::nullopt, zeigt};
    struct stat quelle {};
    if (::stat(e->quelle.constData(), &quelle) != 0)
        return {std::nullopt, true};
    if (!S_ISDIR(quelle.st_mode))
        return {std::nullopt, zeigt}; // an image file or a device: its own file system
    return {e->quelle + (e->wurzel == "/" ? QByteArray() : e->wurzel) + UnterPunkt(ort), false};
}

// Through an overlayfs: the file in the topmost layer that holds its path, as the mount shows
// it. Out of sight where a layer cannot be found (named by a relative path, renamed since) or
// no layer holds the path (a directory renamed on the mount, which only redirects to it).
Unten DarunterSchicht(const Ort& ort) {
    if (!ZeigtNummernDarunter(ort))
        return {};
    const std::vector<QByteArray> schichten = Schichten(*ort.einhaengung);
    // A layer's path with a comma or colon in it comes escaped: out of sight, as one named by
    // a relative path.
    if (schichten.empty() || ort.pfad.isEmpty() || ort.einhaengung->optionen.contains('\\'))
        return {std::nullopt, true};
    for (const QByteArray& schicht : schichten) {
        struct stat st {};
        if (!schicht.startsWith('/') || ::stat(schicht.constData(), &st) != 0 ||
            !S_ISDIR(st.st_mode))
            return {std::nullopt, true};
        const QByteArray pfad = schicht + UnterPunkt(ort);
        if (::lstat(pfad.constData(), &st) == 0)
            return {pfad, false};
    }
    return {std::nullopt, true};
}

bool Gleich(const Ort& a, const Ort& b, const Einhaengeorte& orte, int stufen);

// True if the path `pfad` ends in the components `teil`, each spelled alike or, where its
// directory does not list both spellings, equal but for case (a share may ignore case).
bool EndetIn(const QByteArray& pfad, const QByteArray& teil) {
    const QList<QByteArray> ganz = Teile(pfad);
    const QList<QByteArray> ende = Teile(teil);
    if (ende.isEmpty() || ende.size() > ganz.size())
        return false;
    const qsizetype ab = ganz.size() - ende.size();
    QByteArray verzeichnis;
    for (qsizetype i = 0; i < ab; ++i)
        verzeichnis += '/' + ganz[i];
    for (qsizetype i = 0; i < ende.size(); ++i) {
        const QByteArray& hier = ganz[ab + i];
        if (hier != ende[i] &&
            (!GleichBisAufGrossKlein(hier, ende[i]) ||
             ListetBeide(verzeichnis.isEmpty() ? "/" : verzeichnis, hier, ende[i])))
            return false;
        verzeichnis += '/' + hier;
    }
    return true;
}

// True if the path `teil` below one of the directories above the file `anderer` leads to that
// very file, as a server that shares that directory follows it: through links to directories
// on the way, or to another name of the file.
bool UnterEinemDarueber(const Ort& anderer, const QByteArray& teil) {
    const QList<QByteArray> ganz = Teile(anderer.pfad);
    QByteArray wurzel;
    for (qsizetype i = 0; i < ganz.size(); ++i) {
        struct stat st {};
        const QByteArray pfad = wurzel + '/' + teil;
        if (::stat(pfad.constData(), &st) == 0 && GleicheDatei(st, anderer.st))
            return true;
        wurzel += '/' + ganz[i];
    }
    return false;
}

// True if the file on a share `freigegeben` and the file `anderer` have the same size and
// modification time to the second (the precision every client shows). The share's file is
// asked for them anew: a FUSE client answers from the kernel's cache for about a second after
// the file changed on the server, and asked to sync it asks its daemon.
bool GleichGross(const Ort& freigegeben, const Ort& anderer) {
    struct statx sx {};
    if (::statx(freigegeben.fd.Nummer(), "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC,
                STATX_SIZE | STATX_MTIME, &sx) != 0 ||
        (sx.stx_mask & (STATX_SIZE | STATX_MTIME)) != (STATX_SIZE | STATX_MTIME))
        return freigegeben.st.st_size == anderer.st.st_size &&
               freigegeben.st.st_mtim.tv_sec == anderer.st.st_mtim.tv_sec;
    return static_cast<off_t>(sx.stx_size) == anderer.st.st_size &&
           sx.stx_mtime.tv_sec == anderer.st.st_mtim.tv_sec;
}

// A file on a network share whose server is this machine, and a file `anderer` of this
// machine: one file where the share's path on the server leads to `anderer` (sshfs names the
// directory it shows), or, where the mount does not say which directory its share is (SMB),
// where both have the same size and modification time (GleichGross) and the path of `anderer`
// ends in the share's path below its root, or that path below a directory above `anderer`
// leads to it. sshfs answers from a cache of its own for 20 seconds, so what it shows of a
// file just changed on the server is not asked: the file the path leads to is.
bool AufDieserMaschine(const Ort& freigegeben, const Ort& anderer, const Einhaengeorte& orte,
                       int stufen) {
    if (freigegeben.einhaengung == nullptr || freigegeben.pfad.isEmpty() || anderer.pfad.isEmpty())
        return false;
    const Netzfreigabe freigabe = FreigabeUnter(*freigegeben.einhaengung, freigegeben.pfad);
    if (freigabe.klient == Netzfreigabe::Klient::Keiner || !IstDieseMaschine(freigabe.server))
        return false;
    if (freigabe.klient != Netzfreigabe::Klient::Sshfs)
        return GleichGross(freigegeben, anderer) &&
               (EndetIn(anderer.pfad, freigabe.teil) || UnterEinemDarueber(anderer, freigabe.teil));
    const QByteArray verzeichnis = LokalesVerzeichnis(freigabe);
    if (verzeichnis.isEmpty())
        return false;
    if (stufen == 0)
        return GleichGross(freigegeben, anderer);
    const std::optional<Ort> dort =
        OeffneOrt(verzeichnis + (freigabe.teil.isEmpty() ? "" : "/") + freigabe.teil, orte);
    return dort && !GleicheDatei(dort->st, freigegeben.st) &&
           Gleich(*dort, anderer, orte, stufen - 1);
}

bool Gleich(const Ort& a, const Ort& b, const Einhaengeorte& orte, int stufen) {
    if (GleicheDatei(a.st, b.st))
        return true;
    if (!S_ISREG(a.st.st_mode) || !S_ISREG(b.st.st_mode))
        return false;
    // A kernel file system gives a file one number under every name; FUSE may not.
    if (a.st.st_dev == b.st.st_dev)
        return VielleichtFuse(a) && EinWeg(a, b);
    if (AufDieserMaschine(a, b, orte, stufen) || AufDieserMaschine(b, a, orte, stufen))
        return true;
    const bool gleicheZeiten =
        a.st.st_size == b.st.st_size && GleicheZeit(a.st.st_mtim, b.st.st_mtim);
    const bool gleicheNummern = gleicheZeiten && a.st.st_ino == b.st.st_ino;
    if ((ZeigtNummernDarunter(a) || ZeigtNummernDarunter(b)) && gleicheNummern)
        return true;
    // Where the files beneath a mount are out of sight, the same number, size and time are taken
    // for one file; beneath an overlayfs, where a file copied up has a number of its own, the
    // same size and time. Refusing a conversion costs little, converting a file into itself
    // costs the file.
    bool fuseAusserSicht = false;
    bool schichtAusserSicht = false;
    for (const Ort* gezeigt : {&a, &b}) {
        const Ort& anderer = gezeigt == &a ? b : a;
        const Unten fuse = DarunterFuse(*gezeigt);
        const Unten schicht = DarunterSchicht(*gezeigt);
        fuseAusserSicht = fuseAusserSicht || fuse.ausserSicht;
        schichtAusserSicht = schichtAusserSicht || schicht.ausserSicht;
        for (const std::optional<QByteArray>& pfad : {fuse.pfad, schicht.pfad}) {
            if (!pfad)
                continue;
            if (stufen == 0)
                return true;
            const std::optional<Ort> unten = OeffneOrt(*pfad, orte);
            if (!unten || GleicheDatei(unten->st, gezeigt->st)) {
                // Gone, or the mount shows its own directory: what lies beneath is out of sight.
                (pfad == fuse.pfad ? fuseAusserSicht : schichtAusserSicht) = true;
                continue;
            }
            if (Gleich(*unten, anderer, orte, stufen - 1))
                return true;
        }
    }
    return (fuseAusserSicht && gleicheNummern) || (schichtAusserSicht && gleicheZeiten);
}

} // namespace

bool EineDatei(const QByteArray& a, const QByteArray& b) {
    const Einhaengeorte orte = EinhaengeorteDiesesProzesses();
    const std::optional<Ort> ortA = OeffneOrt(a, orte);
    const std::optional<Ort> ortB = OeffneOrt(b, orte);
    return ortA && ortB && Gleich(*ortA, *ortB, orte, Stufen);
}
