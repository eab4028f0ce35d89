// The start directory of the lists.
#include "Startort.h"

#include "Pfadtext.h"
#include "Verzeichnislesen.h"

#include <QDir>

#include <cerrno>
#include <climits>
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

namespace {

Startort Finde(bool sofort, const QString& bekannt) {
    Startort ort;
    ort.arbeit = Arbeitsverzeichnis();
    if (ort.arbeit.isEmpty()) {
        // The working directory was deleted: the shell's name for it is all there is. Where
        // the lists go instead is looked for once the window is shown: the directories above
        // it may lie on a drive that does not answer.
        ort.arbeit = bekannt.isEmpty() ? Umgebungspfad("PWD") : bekannt;
        if (sofort) {
            ort.verzeichnis = QDir::rootPath();
            ort.ausstehend = true;
            return ort;
        }
        ort.ursache = Ursache::System(ENOENT);
        if (!ort.arbeit.startsWith(QLatin1Char('/')))
            ort.arbeit.clear();
    } else {
        // Before the window is shown, a glance as short as the wait for any reading that the
        // window does not even start its event loop for.
        ort.ursache =
            sofort ? LesbarSofort(ort.arbeit, std::chrono::milliseconds(20)) : Lesbar(ort.arbeit);
        if (sofort && ort.ursache == AntwortetNicht) {
            ort.ursache = {};
            ort.verzeichnis = QDir::rootPath();
            ort.ausstehend = true;
            return ort;
        }
        if (!ort.ursache) {
            ort.verzeichnis = ort.arbeit;
            return ort;
        }
    }
    ort.verzeichnis = ort.arbeit.isEmpty() ? QString() : NaechstesLesbares(ort.arbeit);
    if (ort.verzeichnis.isEmpty() || ort.verzeichnis == QDir::rootPath()) {
        const QString heim =
            qEnvironmentVariableIsEmpty("HOME") ? QDir::homePath() : Umgebungspfad("HOME");
        ort.verzeichnis = !Lesbar(heim) ? heim : QDir::rootPath();
    }
    return ort;
}

} // namespace

Startort FindeStartort(const QString& bekannt) {
    return Finde(false, bekannt);
}

Startort FindeStartortSofort() {
    return Finde(true, {});
}
