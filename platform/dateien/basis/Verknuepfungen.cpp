// Resolving the output path component by component from descriptors, following only the links
// whose owners make them trustworthy.
#include "Verknuepfungen.h"

#include "Systemaufrufe.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int HoechstensVerknuepfungen = 40; // as many as the kernel follows

// Puts the components of `pfad` in front of `rest`, in their order; empty ones ("//") go.
void StelleVoran(const QByteArray& pfad, std::deque<QByteArray>& rest) {
    const QList<QByteArray> teile = pfad.split('/');
    for (auto teil = teile.crbegin(); teil != teile.crend(); ++teil) {
        if (!teil->isEmpty())
            rest.push_front(*teil);
    }
}

QByteArray Verbunden(const QByteArray& weg, const QByteArray& name) {
    if (weg.isEmpty())
        return name;
    return weg.endsWith('/') ? weg + name : weg + '/' + name;
}

// Where the walk starts: the root for an absolute path, else the working directory.
Deskriptor Anfang(bool absolut) {
    return Oeffne(AT_FDCWD, absolut ? "/" : ".", O_PATH | O_DIRECTORY);
}
} // namespace

Ursache LoeseAuf(const QByteArray& pfad, Ausgabeort& ort,
                 const std::function<void(const QByteArray&)>& fortschritt) {
    ort = Ausgabeort{};
    if (pfad.isEmpty())
        return Ursache::System(ENOENT);
    // The kernel's limit of a path given to it, though the walk hands it over in pieces.
    if (pfad.size() >= PATH_MAX)
        return Ursache::System(ENAMETOOLONG);
    const uid_t ich = ::geteuid();
    std::deque<QByteArray> rest;
    StelleVoran(pfad, rest);
    // "NAME/" names a directory, as for the kernel: a file there is no output.
    if (pfad.endsWith('/'))
        rest.push_back(".");
    Deskriptor hier = Anfang(pfad.startsWith('/'));
    QByteArray weg = pfad.startsWith('/') ? QByteArray("/") : QByteArray();
    const auto bisHier = [&] { ort.verzeichnisPfad = weg.isEmpty() ? QByteArray(".") : weg; };
    if (!hier.Offen())
        return bisHier(), Ursache::Errno();
    bool verfolgt = false;
    // The last component came out of a link: if nothing stands there, the link leads nowhere.
    bool endeAusVerknuepfung = false;
    // Owners of links followed only because the directory is theirs: such a link may lead to
    // their own things only, or the owner of a directory could make root write anywhere. Root's
    // own links are not among them: root may write anything anyway.
    std::vector<uid_t> fremde;
    const auto gehoertAllen = [&](uid_t besitzer) { return GehoertAllen(fremde, besitzer); };
    int verknuepfungen = 0;
    const auto melde = [&] {
        if (!fortschritt)
            return;
        QByteArray bisher = weg;
        for (const QByteArray& teil : rest)
            bisher = Verbunden(bisher, teil);
        fortschritt(bisher);
    };
    while (!rest.empty()) {
        melde();
        const QByteArray teil = rest.front();
        rest.pop_front();
        const bool letzter = rest.empty();
        if (teil == "." && !letzter)
            continue;
        Deskriptor fd = Oeffne(hier.Nummer(), teil.constData(), O_PATH | O_NOFOLLOW);
        struct stat stand {};
        if (!fd.Offen() || ::fstat(fd.Nummer(), &stand) != 0) {
            const int fehler = errno;
            bisHier();
            if (!letzter)
                ort.verzeichnisPfad = Verbunden(weg, teil);
            if (fehler == ENOENT && endeAusVerknuepfung)
                return KeineGewoehnlicheDatei;
            if (fehler != ENOENT || !letzter)
                return Ursache::System(fehler);
            // A new file: in a directory of every owner whose link led here.
            struct stat verzeichnis {};
            if (::fstat(hier.Nummer(), &verzeichnis) != 0)
                return Ursache::Errno();
            if (!gehoertAllen(verzeichnis.st_uid))
                return FremdeVerknuepfung;
            ort.verzeichnis = std::move(hier);
            ort.name = teil;
            ort.ziel = verfolgt ? Verbunden(weg, teil) : pfad;
            ort.fremde = std::move(fremde);
            return {};
        }
        if (S_ISLNK(stand.st_mode)) {
            bisHier();
            if (++verknuepfungen > HoechstensVerknuepfungen)
                return Ursache::System(ELOOP);
            // The rule the kernel applies to links in sticky directories that everyone may
            // write, here applied everywhere: a link is followed if it belongs to this user or
            // to the directory's owner, who could have put anything there anyway.
            struct stat verzeichnis {};
            if (::fstat(hier.Nummer(), &verzeichnis) != 0)
                return Ursache::Errno();
            if (stand.st_uid != ich && stand.st_uid != verzeichnis.st_uid)
                return FremdeVerknuepfung;
            if (stand.st_uid != ich && stand.st_uid != 0)
                fremde.push_back(stand.st_uid);
            // Read through the descriptor that was checked, not by its name again.
            QByteArray inhalt(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(fd.Nummer(), "", inhalt.data(), PATH_MAX);
            if (n < 0)
                return Ursache::Errno();
            if (n >= PATH_MAX)
                return Ursache::System(ENAMETOOLONG);
            inhalt.truncate(n);
            if (inhalt.startsWith('/')) {
                hier = Anfang(true);
                weg = "/";
                if (!hier.Offen())
                    return Ursache::Errno();
            }
            StelleVoran(inhalt, rest);
            endeAusVerknuepfung = endeAusVerknuepfung || letzter;
            verfolgt = true;
            continue;
        }
        if (letzter) {
            bisHier();
            if (!S_ISDIR(stand.st_mode) && !gehoertAllen(stand.st_uid))
                return FremdeVerknuepfung;
            ort.verzeichnis = std::move(hier);
            ort.name = teil;
            ort.ziel = verfolgt ? Verbunden(weg, teil) : pfad;
            ort.vorhanden = true;
            ort.stand = stand;
            ort.fremde = std::move(fremde);
            return {};
        }
        if (!S_ISDIR(stand.st_mode)) {
            weg = Verbunden(weg, teil);
            return bisHier(), Ursache::System(ENOTDIR);
        }
        hier = std::move(fd);
        weg = Verbunden(weg, teil);
    }
    // The path, or the link at its end, names a directory ("/", "a/.").
    melde();
    bisHier();
    return Ursache::System(EISDIR);
}

bool GehoertAllen(const std::vector<uid_t>& fremde, uid_t besitzer) {
    for (const uid_t f : fremde) {
        if (f != besitzer)
            return false;
    }
    return true;
}

Deskriptor Verzeichnis(const Ausgabeort& ort) {
    return Oeffne(ort.verzeichnis.Nummer(), ".", O_RDONLY | O_DIRECTORY);
}

Ursache FolgeVerknuepfungen(const QByteArray& pfad, QByteArray& ziel) {
    Ausgabeort ort;
    const Ursache ursache = LoeseAuf(pfad, ort);
    ziel = ursache ? pfad : ort.ziel;
    return ursache;
}
