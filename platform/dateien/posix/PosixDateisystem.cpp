// The file operations of a conversion run on this machine: looking at the output path,
// telling two names of one file apart, opening the input and starting the output.
#include "PosixDateisystem.h"

#include "Dateivergleich.h"
#include "Identitaet.h"
#include "Pfadtext.h"
#include "PosixAusgabe.h"
#include "PosixEingabe.h"
#include "Schreibschutz.h"
#include "Systemaufrufe.h"
#include "Temporaerdateien.h"
#include "Verknuepfungen.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Where the walk of an output path led, as Pruefe found it: the directory held open and what
// the walk found on the way. The entry's lstat in it is of that moment; the output looks again.
class PosixAusgabestelle final : public Ausgabestelle {
public:
    explicit PosixAusgabestelle(Ausgabeort gefunden) : ort(std::move(gefunden)) {}
    const Ausgabeort ort;
};

// The place `stelle` holds, with a descriptor of its own and the entry at its name looked at
// now; no Ursache on success, else why the entry cannot be looked at.
Ursache Wieder(const PosixAusgabestelle& stelle, Ausgabeort& ort) {
    ort = Ausgabeort{};
    ort.verzeichnis = Dupliziere(stelle.ort.verzeichnis);
    if (!ort.verzeichnis.Offen())
        return Ursache::Errno();
    ort.name = stelle.ort.name;
    ort.ziel = stelle.ort.ziel;
    ort.verzeichnisPfad = stelle.ort.verzeichnisPfad;
    ort.fremde = stelle.ort.fremde;
    if (::fstatat(ort.verzeichnis.Nummer(), ort.name.constData(), &ort.stand,
                  AT_SYMLINK_NOFOLLOW) == 0) {
        ort.vorhanden = true;
        return {};
    }
    return errno == ENOENT ? Ursache() : Ursache::Errno();
}

} // namespace

Fund PosixDateisystem::Pruefe(const QString& pfad) {
    const QByteArray bytes = PfadBytes(pfad);
    const auto anderes = [&](Ursache ursache) {
        return Fund{Fund::Art::Anderes, Fehlschlag(Schritt::Pruefen, ursache, bytes), {}};
    };
    // The same walk as ErzeugeAusgabe's, whose end is kept for it: the output goes where this
    // check looked, whatever the path names by then.
    Ausgabeort ort;
    if (const Ursache ursache = LoeseAuf(bytes, ort)) {
        if (ursache.Ist(ENOTDIR) || ursache.Ist(ENOENT))
            return {Fund::Art::Nichts, {}, {}};
        if (ursache == KeineGewoehnlicheDatei || ursache == FremdeVerknuepfung ||
            ursache.Ist(ELOOP) || ursache.Ist(EISDIR))
            return anderes(ursache);
        return {Fund::Art::Fehler, Fehlschlag(Schritt::Folgen, ursache, bytes), {}};
    }
    if (!ort.vorhanden)
        return {Fund::Art::Nichts, {}, {}, std::make_shared<PosixAusgabestelle>(std::move(ort))};
    if (S_ISDIR(ort.stand.st_mode))
        return anderes(Ursache::System(EISDIR));
    if (!S_ISREG(ort.stand.st_mode))
        return anderes(KeineGewoehnlicheDatei);
    // Write protection, by permissions, ACL or a read-only file system, is respected.
    if (const Ursache ursache = DarfErsetzen(ort.verzeichnis, ort.name.constData(), ort.stand))
        return anderes(ursache);
    const Dateikennung kennung = Kennung(ort.stand);
    return {Fund::Art::Datei, {}, kennung, std::make_shared<PosixAusgabestelle>(std::move(ort))};
}

// The input opened as OeffneEingabe opens it, the output reached by the walk that Pruefe and
// ErzeugeAusgabe take: the file compared is the file the conversion would read, and the one it
// would replace.
bool PosixDateisystem::Dieselbe(const QString& eingabe, const QString& ausgabe,
                                std::atomic<std::uint64_t>* verglichen) {
    const Deskriptor ein =
        Oeffne(AT_FDCWD, PfadBytes(eingabe).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    Ausgabeort ort;
    if (!ein.Offen() || LoeseAuf(PfadBytes(ausgabe), ort) || !ort.vorhanden)
        return false;
    Deskriptor aus = Oeffne(ort.verzeichnis.Nummer(), ort.name.constData(),
                            O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (!aus.Offen())
        aus = Oeffne(ort.verzeichnis.Nummer(), ort.name.constData(), O_PATH | O_NOFOLLOW);
    return aus.Offen() && EineDatei(ein.Nummer(), aus.Nummer(), verglichen);
}

Geoeffnet<Eingabe> PosixDateisystem::OeffneEingabe(const QString& pfad) {
    const QByteArray bytes = PfadBytes(pfad);
    const auto fehlschlag = [&](Ursache ursache) {
        return Geoeffnet<Eingabe>{nullptr, Fehlschlag(Schritt::Oeffnen, ursache, bytes)};
    };
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused below.
    Deskriptor fd = Oeffne(AT_FDCWD, bytes.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!fd.Offen())
        return fehlschlag(Ursache::Errno());
    struct stat eintrag {};
    if (::fstat(fd.Nummer(), &eintrag) != 0)
        return fehlschlag(Ursache::Errno());
    if (!S_ISREG(eintrag.st_mode))
        return fehlschlag(S_ISDIR(eintrag.st_mode) ? Ursache::System(EISDIR)
                                                   : KeineGewoehnlicheDatei);
    const int flags = ::fcntl(fd.Nummer(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Nummer(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fehlschlag(Ursache::Errno());
    ::posix_fadvise(fd.Nummer(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return {std::make_unique<PosixEingabe>(std::move(fd), eintrag, bytes), {}};
}

Geoeffnet<Ausgabe> PosixDateisystem::ErzeugeAusgabe(const QString& pfad,
                                                    const Ausgabestelle* stelle) {
    const auto fehlschlag = [](Schritt schritt, Ursache ursache, const QByteArray& bytes) {
        return Geoeffnet<Ausgabe>{nullptr, Fehlschlag(schritt, ursache, bytes)};
    };
    // A link at the output stays; its target gets the new content. Every name below is
    // relative to the directory the walk checked, never the path again: the walk of Pruefe,
    // where it is given, so that the output goes where the question was about.
    const QByteArray bytes = PfadBytes(pfad);
    Ausgabeort ort;
    if (const auto* gesehen = dynamic_cast<const PosixAusgabestelle*>(stelle)) {
        if (const Ursache ursache = Wieder(*gesehen, ort))
            return fehlschlag(Schritt::Pruefen, ursache, gesehen->ort.ziel);
    } else if (const Ursache ursache = LoeseAuf(bytes, ort)) {
        if (ursache.Ist(ENOENT) || ursache.Ist(ENOTDIR))
            return fehlschlag(Schritt::Oeffnen, ursache, ort.verzeichnisPfad);
        if (ursache.Ist(EISDIR))
            return fehlschlag(Schritt::Pruefen, ursache, bytes);
        return fehlschlag(Schritt::Folgen, ursache, bytes);
    }
    const QByteArray& ziel = ort.ziel;
    const QString anzeige = ziel == bytes ? pfad : PfadText(ziel);
    if (ort.vorhanden && !S_ISREG(ort.stand.st_mode))
        return fehlschlag(
            Schritt::Pruefen,
            S_ISDIR(ort.stand.st_mode) ? Ursache::System(EISDIR) : KeineGewoehnlicheDatei, ziel);
    const QByteArray& name = ort.name;
    Deskriptor verzeichnis = Verzeichnis(ort);
    if (!verzeichnis.Offen())
        return fehlschlag(Schritt::Oeffnen, Ursache::Errno(), ort.verzeichnisPfad);
    RaeumeAuf(verzeichnis);

    // Where no file stands, the output gets what any new file there gets: 0666 less the umask,
    // or the directory's default ACL. A replaced file's successor gets the old one's later.
    struct stat dort {};
    const mode_t modus =
        ::fstatat(verzeichnis.Nummer(), name.constData(), &dort, AT_SYMLINK_NOFOLLOW) != 0 &&
                errno == ENOENT
            ? 0666
            : 0600;
    QByteArray temporaer;
    Deskriptor fd = Oeffne(verzeichnis.Nummer(), ".", O_TMPFILE | O_RDWR, modus);
    if (!fd.Offen() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int versuch = 0; versuch < 100; ++versuch) {
            temporaer = Temporaername(name);
            fd = Oeffne(verzeichnis.Nummer(), temporaer.constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, modus);
            if (fd.Offen() || errno != EEXIST)
                break;
        }
    }
    if (!fd.Offen())
        return fehlschlag(Schritt::Anlegen, Ursache::Errno(), ort.verzeichnisPfad);
    // Held while the file is written; where a file system has no locks, leftovers stay.
    ::flock(fd.Nummer(), LOCK_EX | LOCK_NB);
    const qsizetype anzeigeSchnitt = anzeige.lastIndexOf(QLatin1Char('/'));
    return {std::make_unique<PosixAusgabe>(std::move(verzeichnis), std::move(fd),
                                           std::move(temporaer), name,
                                           anzeige.left(anzeigeSchnitt + 1), std::move(ort.fremde)),
            {}};
}
