// The start directory of the lists, and the way up to a readable directory.
#include "Startort.h"

#include "Deskriptor.h"
#include "Fehlertext.h"

#include <QDir>

#include <cerrno>
#include <dirent.h>

int Lesbar(const QString& pfad) {
    DIR* verzeichnis = ::opendir(Bytes(pfad).constData());
    if (verzeichnis == nullptr)
        return errno;
    ::closedir(verzeichnis);
    return 0;
}

QString NaechstesLesbares(const QString& pfad) {
    QString hoeher = pfad;
    while (hoeher != QDir::rootPath() && Lesbar(hoeher) != 0)
        hoeher = QDir::cleanPath(hoeher + QStringLiteral("/.."));
    return hoeher;
}

Startort FindeStartort() {
    Startort ort;
    ort.arbeit = QDir::currentPath();
    if (ort.arbeit.isEmpty()) {
        // The working directory was deleted: the shell's name for it is all there is.
        ort.fehlernummer = ENOENT;
        ort.arbeit = QDir::cleanPath(qEnvironmentVariable("PWD"));
        if (!ort.arbeit.startsWith(QLatin1Char('/')))
            ort.arbeit.clear();
    } else {
        ort.fehlernummer = Lesbar(ort.arbeit);
        if (ort.fehlernummer == 0) {
            ort.verzeichnis = ort.arbeit;
            return ort;
        }
    }
    ort.verzeichnis = ort.arbeit.isEmpty() ? QString() : NaechstesLesbares(ort.arbeit);
    if (ort.verzeichnis.isEmpty() || ort.verzeichnis == QDir::rootPath()) {
        const QString heim = QDir::homePath();
        ort.verzeichnis = Lesbar(heim) == 0 ? heim : QDir::rootPath();
    }
    return ort;
}

QString Startmeldung(const Startort& ort) {
    if (ort.fehlernummer == 0)
        return {};
    const QString woanders =
        QStringLiteral("\n\nDie Listen zeigen stattdessen „%1“.").arg(ort.verzeichnis);
    if (ort.arbeit.isEmpty())
        return QStringLiteral("Das Arbeitsverzeichnis kann nicht geöffnet werden:\n%1")
                   .arg(Fehlertext(ort.fehlernummer)) +
               woanders;
    return QStringLiteral("Das Arbeitsverzeichnis „%1“ kann nicht geöffnet werden:\n%2")
               .arg(ort.arbeit, Fehlertext(ort.fehlernummer)) +
           woanders;
}
