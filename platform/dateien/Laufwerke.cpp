// The mounted volumes a user keeps files on, from /proc/self/mountinfo and the volume labels.
#include "Laufwerke.h"

#include "Pfadtext.h"
#include "Systemaufrufe.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The kernel writes space, tab, line end and backslash in the table's fields as \ooo.
QByteArray Entschluesselt(QByteArrayView feld) {
    QByteArray text;
    text.reserve(feld.size());
    for (qsizetype i = 0; i < feld.size(); ++i) {
        if (feld[i] == '\\' && i + 3 < feld.size() && feld[i + 1] >= '0' && feld[i + 1] <= '3' &&
            feld[i + 2] >= '0' && feld[i + 2] <= '7' && feld[i + 3] >= '0' && feld[i + 3] <= '7') {
            text += static_cast<char>((feld[i + 1] - '0') * 64 + (feld[i + 2] - '0') * 8 +
                                      (feld[i + 3] - '0'));
            i += 3;
        } else {
            text += feld[i];
        }
    }
    return text;
}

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

// The volume names by device path, from the links in /dev/disk/by-label.
QHash<QByteArray, QString> Volumennamen() {
    QHash<QByteArray, QString> namen;
    const char* const Ort = "/dev/disk/by-label";
    const Verzeichnisstrom liste =
        AlsVerzeichnisstrom(Oeffne(AT_FDCWD, Ort, O_RDONLY | O_DIRECTORY));
    if (!liste)
        return namen;
    while (const dirent* eintrag = ::readdir(liste.get())) {
        if (eintrag->d_name[0] == '.')
            continue;
        char ziel[PATH_MAX];
        const ssize_t n = ::readlinkat(::dirfd(liste.get()), eintrag->d_name, ziel, sizeof ziel);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof ziel))
            continue;
        // "../../sdb1": the device's name in /dev.
        const QByteArray geraet = "/dev/" + QByteArray(ziel, n).split('/').last();
        namen.insert(geraet, Etikett(QByteArray(eintrag->d_name)));
    }
    return namen;
}

// The whole of a small file of the kernel, read without a limit on its size.
QByteArray LiesGanz(const char* pfad) {
    QByteArray inhalt;
    const Deskriptor fd = Oeffne(AT_FDCWD, pfad, O_RDONLY);
    if (!fd.Offen())
        return inhalt;
    char puffer[16384];
    for (;;) {
        const ssize_t n = LiesTeil(fd.Nummer(), puffer, sizeof puffer);
        if (n <= 0)
            break;
        inhalt.append(puffer, n);
    }
    return inhalt;
}

} // namespace

QList<Laufwerk> LaufwerkeAus(const QByteArray& einhaengetabelle,
                             const QHash<QByteArray, QString>& namen) {
    QList<Laufwerk> laufwerke{{QStringLiteral("/"), QString()}};
    for (const QByteArray& zeile : einhaengetabelle.split('\n')) {
        // ID, parent, device, root, mount point, options, optional fields, "-", type, source.
        const QList<QByteArray> felder = zeile.split(' ');
        const qsizetype trenner = felder.indexOf("-");
        if (felder.size() < 5 || trenner < 6 || trenner + 2 >= felder.size())
            continue;
        const QString wurzel = PfadText(Entschluesselt(felder[4]));
        const QByteArray art = felder[trenner + 1];
        if (wurzel == QStringLiteral("/") || IstSystemart(art) || IstSystemort(wurzel))
            continue;
        // A place mounted twice shows once: the later mount covers the earlier.
        const auto schon = std::find_if(laufwerke.begin(), laufwerke.end(),
                                        [&](const Laufwerk& l) { return l.wurzel == wurzel; });
        const Laufwerk laufwerk{wurzel, namen.value(Entschluesselt(felder[trenner + 2]))};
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
    return LaufwerkeAus(LiesGanz("/proc/self/mountinfo"), Volumennamen());
}
