// Reading /proc/self/mountinfo: which mount shows which file system's directory where.
#include "Einhaengeorte.h"

#include "Systemaufrufe.h"

#include <QList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A field with its octal escapes ("\040" for a blank) undone.
QByteArray Entschluesselt(QByteArrayView feld) {
    QByteArray text;
    text.reserve(feld.size());
    // A backslash counts as an escape only when three octal digits follow it within the field. The
    // bounds check in `oktal` keeps a trailing backslash, or one followed by other characters, as
    // it stands.
    for (qsizetype i = 0; i < feld.size(); ++i) {
        const auto oktal = [&](qsizetype k) {
            return k < feld.size() && feld[k] >= '0' && feld[k] <= '7';
        };
        if (feld[i] == '\\' && oktal(i + 1) && oktal(i + 2) && oktal(i + 3)) {
            // "\040" gives 0*64 + 4*8 + 0 = 32, a blank. Then `i` skips the three digits.
            text += static_cast<char>((feld[i + 1] - '0') * 64 + (feld[i + 2] - '0') * 8 +
                                      (feld[i + 3] - '0'));
            i += 3;
        } else {
            text += feld[i];
        }
    }
    return text;
}

// The fields of a line, split at blanks.
std::vector<QByteArrayView> Felder(QByteArrayView zeile) {
    std::vector<QByteArrayView> felder;
    qsizetype anfang = 0;
    // The loop runs one past the end, so the last field is taken even though no blank follows it.
    for (qsizetype i = 0; i <= zeile.size(); ++i) {
        if (i == zeile.size() || zeile[i] == ' ') {
            // Runs of blanks produce no empty fields.
            if (i > anfang)
                felder.push_back(zeile.sliced(anfang, i - anfang));
            anfang = i + 1;
        }
    }
    return felder;
}

} // namespace

std::vector<Einhaengeort> LiesEinhaengeorte(QByteArrayView text) {
    std::vector<Einhaengeort> orte;
    qsizetype anfang = 0;
    while (anfang < text.size()) {
        qsizetype ende = text.indexOf('\n', anfang);
        // A last line without a newline is still read.
        if (ende < 0)
            ende = text.size();
        const std::vector<QByteArrayView> felder = Felder(text.sliced(anfang, ende - anfang));
        anfang = ende + 1;
        // id parent major:minor root mount-point options [optional fields...] - type source ...
        std::size_t trenner = 6;
        while (trenner < felder.size() && felder[trenner] != QByteArrayView("-"))
            ++trenner;
        // A line must have its six fixed fields plus a type and a source after the "-". Otherwise
        // the line is skipped.
        if (felder.size() < 6 || trenner + 2 >= felder.size())
            continue;
        const QByteArrayView nummern = felder[2];
        const qsizetype doppelpunkt = nummern.indexOf(':');
        // A missing colon, or one with nothing before it, skips the line.
        if (doppelpunkt <= 0)
            continue;
        bool gutId = false;
        bool gutHaupt = false;
        bool gutNeben = false;
        Einhaengeort ort;
        ort.id = felder[0].toInt(&gutId);
        const unsigned haupt = nummern.first(doppelpunkt).toUInt(&gutHaupt);
        const unsigned neben = nummern.sliced(doppelpunkt + 1).toUInt(&gutNeben);
        if (!gutId || !gutHaupt || !gutNeben)
            continue;
        // `makedev` builds the same dev_t that stat reports in st_dev, so `geraet` can be compared
        // with it.
        ort.geraet = makedev(haupt, neben);
        ort.wurzel = Entschluesselt(felder[3]);
        ort.punkt = Entschluesselt(felder[4]);
        ort.art = Entschluesselt(felder[trenner + 1]);
        ort.quelle = Entschluesselt(felder[trenner + 2]);
        // The file system's options are the one field after the source that may be absent.
        if (trenner + 3 < felder.size())
            ort.optionen = Entschluesselt(felder[trenner + 3]);
        orte.push_back(std::move(ort));
    }
    return orte;
}

std::vector<Einhaengeort> EinhaengeorteDiesesProzesses() {
    const Deskriptor fd = Oeffne(AT_FDCWD, "/proc/self/mountinfo", O_RDONLY);
    if (!fd.Offen())
        return {};
    QByteArray text;
    char puffer[16384];
    for (;;) {
        const ssize_t n = LiesTeil(fd, puffer, sizeof puffer);
        // A failed read gives an empty list rather than a partial one.
        if (n < 0)
            return {};
        if (n == 0)
            break;
        text.append(puffer, n);
    }
    return LiesEinhaengeorte(text);
}

bool IstFuse(const Einhaengeort& ort) {
    // Matches the bare type and every subtype such as "fuse.sshfs".
    return ort.art == "fuse" || ort.art.startsWith("fuse.");
}

bool IstGvfs(const Einhaengeort& ort) {
    return ort.art == "fuse.gvfsd-fuse" || ort.art == "fuse.gvfs-fuse-daemon";
}

bool IstNetzwerk(const Einhaengeort& ort) {
    static const QList<QByteArray> Arten = {"cifs", "smb3", "smbfs", "nfs", "nfs4"};
    return Arten.contains(ort.art);
}

bool LiegtUnter(const QByteArray& pfad, const QByteArray& punkt) {
    // The '/' test keeps "/mnt/ab" from counting as under "/mnt/a". "/" contains every path.
    return punkt == "/" || pfad == punkt ||
           (pfad.startsWith(punkt) && pfad.size() > punkt.size() && pfad[punkt.size()] == '/');
}

QByteArray KernelPfad(Geliehen fd) {
    const QByteArray verweis = "/proc/self/fd/" + QByteArray::number(fd.Nummer());
    QByteArray pfad(PATH_MAX, '\0');
    const ssize_t n =
        ::readlink(verweis.constData(), pfad.data(), static_cast<size_t>(pfad.size()));
    // A result that fills the whole buffer may have been cut short, so it is not used.
    if (n <= 0 || n >= pfad.size())
        return {};
    pfad.truncate(n);
    // Descriptors that are not files in a directory tree, such as pipes and sockets, have link
    // texts that do not start with '/'. They yield empty.
    return pfad.startsWith('/') ? pfad : QByteArray();
}

const Einhaengeort* EinhaengungVon(Geliehen datei, dev_t geraet, const QByteArray& pfad,
                                   const std::vector<Einhaengeort>& orte) {
    const int fd = datei.Nummer();
    struct statx sx {};
    // Checking the mask matters because a kernel may not report the mount id. AT_STATX_DONT_SYNC
    // keeps a network file system from being asked to refresh.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx) == 0 &&
        (sx.stx_mask & STATX_MNT_ID) != 0) {
        for (const Einhaengeort& e : orte) {
            if (static_cast<std::uint64_t>(e.id) == sx.stx_mnt_id)
                return &e;
        }
    }
    // Without a mount id, the mount with the longest mount point of the same device that contains
    // the path wins. For a device mounted at "/" and "/media/x", the path "/media/x/a" picks
    // "/media/x". An empty path finds none.
    const Einhaengeort* tiefste = nullptr;
    for (const Einhaengeort& e : orte) {
        if (e.geraet == geraet && !pfad.isEmpty() && LiegtUnter(pfad, e.punkt) &&
            (tiefste == nullptr || e.punkt.size() > tiefste->punkt.size()))
            tiefste = &e;
    }
    return tiefste;
}
