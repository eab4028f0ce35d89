// The mounted volumes a user keeps files on, from the mount table and the volume labels.
#include "Laufwerke.h"

#include "Einhaengeorte.h"
#include "Pfadtext.h"
#include "Systemaufrufe.h"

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
        "proc",       "sysfs",     "devtmpfs", "devpts",      "cgroup",         "cgroup2",
        "securityfs", "pstore",    "debugfs",  "tracefs",     "configfs",       "fusectl",
        "mqueue",     "hugetlbfs", "bpf",      "binfmt_misc", "autofs",         "efivarfs",
        "rpc_pipefs", "nsfs",      "squashfs", "fuse.portal", "fuse.gvfsd-fuse"};
    return Systemarten.contains(art);
}

bool IstSystemort(const QString& wurzel) {
    for (const char* ort : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"}) {
        const QString o = QString::fromLatin1(ort);
        if (wurzel == o || wurzel.startsWith(o + QLatin1Char('/')))
            return !wurzel.startsWith(QStringLiteral("/run/media/"));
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

// The volume names by device number, from the links in /dev/disk/by-label: a volume mounted
// by any name of its device (a link in /dev/mapper, say) finds its name.
QHash<dev_t, QString> Volumennamen() {
    QHash<dev_t, QString> namen;
    const Verzeichnisstrom liste =
        AlsVerzeichnisstrom(Oeffne(AT_FDCWD, "/dev/disk/by-label", O_RDONLY | O_DIRECTORY));
    if (!liste)
        return namen;
    while (const dirent* eintrag = ::readdir(liste.get())) {
        struct stat geraet {};
        if (eintrag->d_name[0] == '.' ||
            ::fstatat(::dirfd(liste.get()), eintrag->d_name, &geraet, 0) != 0 ||
            !S_ISBLK(geraet.st_mode))
            continue;
        namen.insert(geraet.st_rdev, Etikett(QByteArray(eintrag->d_name)));
    }
    return namen;
}

} // namespace

QList<Laufwerk> LaufwerkeAus(const std::vector<Einhaengeort>& orte,
                             const QHash<dev_t, QString>& namen) {
    QList<Laufwerk> laufwerke{{QStringLiteral("/"), QString()}};
    for (const Einhaengeort& ort : orte) {
        const QString wurzel = PfadText(ort.punkt);
        if (wurzel == QStringLiteral("/") || IstSystemart(ort.art) || IstSystemort(wurzel))
            continue;
        // A place mounted twice shows once: the later mount covers the earlier.
        const auto schon = std::find_if(laufwerke.begin(), laufwerke.end(),
                                        [&](const Laufwerk& l) { return l.wurzel == wurzel; });
        const Laufwerk laufwerk{wurzel, namen.value(ort.geraet)};
        if (schon != laufwerke.end())
            *schon = laufwerk;
        else
            laufwerke.append(laufwerk);
    }
    std::sort(laufwerke.begin() + 1, laufwerke.end(),
              [](const Laufwerk& a, const Laufwerk& b) { return a.wurzel < b.wurzel; });
    return laufwerke;
}

QList<Laufwerk> SystemLaufwerke() {
    return LaufwerkeAus(EinhaengeorteDiesesProzesses(), Volumennamen());
}
