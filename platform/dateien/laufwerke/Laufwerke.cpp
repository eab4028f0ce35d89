// The mounted volumes a user keeps files on, from the mount table and the volume labels, and
// the volumes opened through GVfs.
#include "Laufwerke.h"

#include "Einhaengeorte.h"
#include "Laufwerksnamen.h"
#include "Pfadtext.h"
#include "Systemaufrufe.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IstSystemart(const QByteArray& art) {
    static const QList<QByteArray> Systemarten = {
        "proc",       "sysfs",     "devtmpfs", "devpts",      "cgroup",     "cgroup2",
        "securityfs", "pstore",    "debugfs",  "tracefs",     "configfs",   "fusectl",
        "mqueue",     "hugetlbfs", "bpf",      "binfmt_misc", "autofs",     "efivarfs",
        "rpc_pipefs", "nsfs",      "squashfs", "fuse.portal", "fuse.lxcfs", "fuse.snapfuse"};
    return Systemarten.contains(art);
}

bool IstSystemort(const QString& wurzel, const Einhaengeort& ort) {
    if (wurzel.startsWith(QStringLiteral("/run/media/")))
        return false;
    // /run/user/UID/... (not the runtime directory itself, a tmpfs).
    if (wurzel.startsWith(QStringLiteral("/run/user/")) && wurzel.count(QLatin1Char('/')) >= 4 &&
        (IstFuse(ort) || IstNetzwerk(ort)))
        return false;
    const QByteArray bytes = PfadBytes(wurzel);
    for (const char* systemort : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"}) {
        if (LiegtUnter(bytes, systemort))
            return true;
    }
    return false;
}

// udev writes bytes of a label that are no plain characters as \xNN.
QString Etikett(const QByteArray& name) {
    QByteArray bytes;
    for (qsizetype i = 0; i < name.size(); ++i) {
        bool gut = false;
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int wert = name.mid(i + 2, 2).toInt(&gut, 16);
            if (gut) {
                bytes += static_cast<char>(wert);
                i += 3;
                continue;
            }
        }
        bytes += name[i];
    }
    return PfadText(bytes);
}

// The volume names from the links in /dev/disk/by-label: by device number, so that a volume
// mounted by any name of its device (a link in /dev/mapper, say) finds its name, and by the
// path the link leads to, for a device a FUSE daemon serves (ntfs-3g), whose mount has a
// number of its own.
Volumennamen LiesVolumennamen() {
    Volumennamen namen;
    const char* const ordner = "/dev/disk/by-label";
    const Verzeichnisstrom liste =
        AlsVerzeichnisstrom(Oeffne(AT_FDCWD, ordner, O_RDONLY | O_DIRECTORY));
    if (!liste)
        return namen;
    while (const dirent* eintrag = ::readdir(liste.get())) {
        struct stat geraet {};
        if (eintrag->d_name[0] == '.' ||
            ::fstatat(::dirfd(liste.get()), eintrag->d_name, &geraet, 0) != 0 ||
            !S_ISBLK(geraet.st_mode))
            continue;
        const QString name = Etikett(QByteArray(eintrag->d_name));
        namen.nachGeraet.insert(geraet.st_rdev, name);
        char ziel[PATH_MAX];
        const ssize_t laenge =
            ::readlinkat(::dirfd(liste.get()), eintrag->d_name, ziel, sizeof ziel - 1);
        if (laenge > 0) {
            const QByteArray pfad = QByteArray(ordner) + '/' + QByteArray(ziel, laenge);
            namen.nachPfad.insert(PfadBytes(QDir::cleanPath(PfadText(pfad))), name);
        }
    }
    return namen;
}

// True if the source the mount `ort` names is the system's word: a mount of the kernel's own
// file systems, fuseblk (which opens the device it names) or a FUSE mount that root made. A
// user's FUSE mount names whatever source its daemon gives, any device's too; the mount table
// says whose it is ("user_id=", which fusermount sets and no user can choose).
bool VomSystem(const Einhaengeort& ort) {
    return !IstFuse(ort) || ort.optionen.split(',').contains("user_id=0");
}

// Adds `laufwerk`; a place mounted twice shows once, the later mount covering the earlier.
void Fuege(QList<Laufwerk>& laufwerke, const Laufwerk& laufwerk) {
    const auto schon = std::find_if(laufwerke.begin(), laufwerke.end(),
                                    [&](const Laufwerk& l) { return l.wurzel == laufwerk.wurzel; });
    if (schon != laufwerke.end())
        *schon = laufwerk;
    else
        laufwerke.append(laufwerk);
}

// The volumes in the GVfs mount `ort`, or the mount itself if it does not answer in time.
void FuegeGvfs(QList<Laufwerk>& laufwerke, const Einhaengeort& ort, const Verzeichnisleser& lesen) {
    const QString wurzel = PfadText(ort.punkt);
    const Verzeichnisinhalt inhalt = lesen ? lesen(ort.punkt) : Verzeichnisinhalt{};
    switch (inhalt.stand) {
    case Verzeichnisinhalt::Stand::Gelesen:
        for (const QByteArray& volumen : inhalt.namen)
            Fuege(laufwerke, {PfadText(ort.punkt + '/' + volumen), GvfsName(volumen)});
        break;
    case Verzeichnisinhalt::Stand::Ausstehend:
        Fuege(laufwerke, {wurzel, GvfsOhneAntwort});
        break;
    case Verzeichnisinhalt::Stand::Unlesbar:
        break;
    }
}

} // namespace

QList<Laufwerk> LaufwerkeAus(const std::vector<Einhaengeort>& orte, const Volumennamen& namen,
                             const Verzeichnisleser& lesen) {
    QList<Laufwerk> laufwerke{{QStringLiteral("/"), QString()}};
    for (const Einhaengeort& ort : orte) {
        const QString wurzel = PfadText(ort.punkt);
        if (wurzel == QStringLiteral("/"))
            continue;
        if (IstGvfs(ort)) {
            FuegeGvfs(laufwerke, ort, lesen);
            continue;
        }
        if (IstSystemart(ort.art) || IstSystemort(wurzel, ort))
            continue;
        QString name = namen.nachGeraet.value(ort.geraet);
        if (name.isEmpty() && ort.quelle.startsWith("/dev/") && VomSystem(ort))
            name = namen.nachPfad.value(ort.quelle);
        if (name.isEmpty())
            name = Quellenname(ort);
        Fuege(laufwerke, {wurzel, name});
    }
    std::sort(laufwerke.begin() + 1, laufwerke.end(),
              [](const Laufwerk& a, const Laufwerk& b) { return a.wurzel < b.wurzel; });
    return laufwerke;
}

QList<Laufwerk> SystemLaufwerke() {
    return LaufwerkeAus(EinhaengeorteDiesesProzesses(), LiesVolumennamen(),
                        [](const QByteArray& pfad) { return LiesMitFrist(pfad, GvfsFrist); });
}
