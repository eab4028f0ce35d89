// The mounted volumes a user keeps files on, without the system's own file systems.
#include "Laufwerke.h"

#include <QStorageInfo>
#include <QStringList>

#include <algorithm>

QList<Laufwerk> SystemLaufwerke() {
    static const QStringList Systemarten = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),          QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("cgroup"),         QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),  QStringLiteral("pstore"),         QStringLiteral("debugfs"),
        QStringLiteral("tracefs"),     QStringLiteral("configfs"),       QStringLiteral("fusectl"),
        QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"),      QStringLiteral("bpf"),
        QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),         QStringLiteral("efivarfs"),
        QStringLiteral("rpc_pipefs"),  QStringLiteral("nsfs"),           QStringLiteral("squashfs"),
        QStringLiteral("fuse.portal"), QStringLiteral("fuse.gvfsd-fuse")};
    const auto istSystemort = [](const QString& wurzel) {
        for (const char* ort : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"}) {
            const QString o = QString::fromLatin1(ort);
            if (wurzel == o || wurzel.startsWith(o + QLatin1Char('/')))
                return !wurzel.startsWith(QStringLiteral("/run/media/"));
        }
        return false;
    };
    QList<Laufwerk> laufwerke{{QStringLiteral("/"), QString()}};
    for (const QStorageInfo& volumen : QStorageInfo::mountedVolumes()) {
        const QString wurzel = volumen.rootPath();
        if (!volumen.isValid() || !volumen.isReady() || wurzel == QStringLiteral("/") ||
            Systemarten.contains(QString::fromLatin1(volumen.fileSystemType())) ||
            istSystemort(wurzel))
            continue;
        laufwerke.append({wurzel, volumen.name()});
    }
    std::sort(laufwerke.begin() + 1, laufwerke.end(),
              [](const Laufwerk& a, const Laufwerk& b) { return a.wurzel < b.wurzel; });
    return laufwerke;
}
