// The start directory of the lists, and the way up to a readable directory.
#include "Startort.h"

#include "Fehlertext.h"
#include "Pfadtext.h"
#include "Systemaufrufe.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The working directory as text that leads back to its bytes; empty if it has none (deleted).
QString Arbeitsverzeichnis() {
    char puffer[PATH_MAX];
    if (::getcwd(puffer, sizeof puffer) != nullptr)
        return PfadText(QByteArrayView(puffer));
    // Longer than PATH_MAX: Qt's text of it is the best there is.
    return errno == ERANGE ? QDir::currentPath() : QString();
}

// A path from the environment, as text that leads back to its bytes.
QString Umgebungspfad(const char* name) {
    return QDir::cleanPath(PfadText(qgetenv(name)));
}

} // namespace

int Lesbar(const QString& pfad) {
    const Verzeichnisstrom verzeichnis =
        AlsVerzeichnisstrom(Oeffne(AT_FDCWD, PfadBytes(pfad).constData(), O_RDONLY | O_DIRECTORY));
    return verzeichnis ? 0 : errno;
}

QString NaechstesLesbares(const QString& pfad) {
    QString hoeher = pfad;
    while (hoeher != QDir::rootPath() && Lesbar(hoeher) != 0)
        hoeher = QDir::cleanPath(hoeher + QStringLiteral("/.."));
    return hoeher;
}

Startort FindeStartort() {
    Startort ort;
    ort.arbeit = Arbeitsverzeichnis();
    if (ort.arbeit.isEmpty()) {
        // The working directory was deleted: the shell's name for it is all there is.
        ort.fehlernummer = ENOENT;
        ort.arbeit = Umgebungspfad("PWD");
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
        const QString heim =
            qEnvironmentVariableIsEmpty("HOME") ? QDir::homePath() : Umgebungspfad("HOME");
        ort.verzeichnis = Lesbar(heim) == 0 ? heim : QDir::rootPath();
    }
    return ort;
}

QString Startmeldung(const Startort& ort) {
    if (ort.fehlernummer == 0)
        return {};
    const QString woanders =
        QStringLiteral("\n\nDie Listen zeigen stattdessen „%1“.").arg(Anzeigeform(ort.verzeichnis));
    if (ort.arbeit.isEmpty())
        return QStringLiteral("Das Arbeitsverzeichnis kann nicht geöffnet werden:\n%1")
                   .arg(Fehlertext(ort.fehlernummer)) +
               woanders;
    return QStringLiteral("Das Arbeitsverzeichnis „%1“ kann nicht geöffnet werden:\n%2")
               .arg(Anzeigeform(ort.arbeit), Fehlertext(ort.fehlernummer)) +
           woanders;
}
