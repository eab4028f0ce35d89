// Opening a large directory in the window: Dir1 moves into the directory given as argument
// (as a double-click does), and every list that follows it reads it, until the window is
// painted again; against a bare read of the same directory. Prints the medians in ms and the
// first opening, the only one that sorts the names: "oeffnen lesen erstes". The window starts
// in the directory's parent.

#include "Anwendung.h"
#include "Hauptmaske.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> werte) {
    std::sort(werte.begin(), werte.end());
    return werte[werte.size() / 2];
}

template <class F> double Millisekunden(F&& schritt) {
    const auto anfang = std::chrono::steady_clock::now();
    schritt();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - anfang)
        .count();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("Aufruf: oeffnen-bench VERZEICHNIS\n", stderr);
        return 2;
    }
    const QString gross = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QByteArray grossBytes = QFile::encodeName(gross);
    QDir::setCurrent(QDir::cleanPath(gross + QStringLiteral("/..")));
    QApplication anwendung(argc, argv);
    Programm programm(anwendung);
    Hauptmaske& fenster = programm.Fenster();
    fenster.show();
    if (!QTest::qWaitForWindowExposed(&fenster))
        return 1;

    std::vector<double> oeffnen;
    std::vector<double> lesen;
    const QString zurueck = fenster.Dir1->path();
    for (int runde = 0; runde < 11; ++runde) {
        lesen.push_back(Millisekunden([&] {
            std::vector<std::string> namen;
            DIR* d = ::opendir(grossBytes.constData());
            while (const dirent* eintrag = ::readdir(d))
                namen.emplace_back(eintrag->d_name);
            ::closedir(d);
        }));
        oeffnen.push_back(Millisekunden([&] {
            fenster.Dir1->setPath(gross);
            fenster.repaint();
        }));
        if (fenster.File1->count() == 0 || fenster.File2->count() <= fenster.File1->count()) {
            std::fprintf(stderr, "Listen unvollständig: %d, %d\n", fenster.File1->count(),
                         fenster.File2->count());
            return 1;
        }
        fenster.Dir1->setPath(zurueck);
    }
    std::printf("%.1f %.1f %.1f\n", Median(oeffnen), Median(lesen), oeffnen.front());
    return 0;
}
