// The window run in a child process for cases where a drive stops answering: it reports what
// it saw as "name=value" lines, and its end is watched from outside.
#pragma once

#include "Dateihilfen.h"
#include "QtHilfen.h"

#include "Abseits.h"
#include "Konvertierungsfaden.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QProgressDialog>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// How long the window gives a drive in these cases.
inline constexpr int Frist = 1500;

// What a child saw, one "name=value" per line.
using Bericht = QMap<QString, QString>;

inline Bericht AlsBericht(const std::optional<QByteArray>& text) {
    Bericht bericht;
    if (!text)
        return bericht;
    for (const QString& zeile : QString::fromUtf8(*text).split(QLatin1Char('\n'))) {
        const qsizetype gleich = zeile.indexOf(QLatin1Char('='));
        if (gleich > 0)
            bericht.insert(
                zeile.left(gleich),
                zeile.mid(gleich + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    }
    return bericht;
}

inline QByteArray AlsText(const Bericht& bericht) {
    QString text;
    for (auto it = bericht.begin(); it != bericht.end(); ++it)
        text += it.key() + QLatin1Char('=') +
                QString(it.value()).replace(QLatin1Char('\n'), QStringLiteral("\\n")) +
                QLatin1Char('\n');
    return text.toUtf8();
}

// Waits in the event loop until `bedingung` holds; false after ten seconds.
inline bool WarteBis(const std::function<bool()>& bedingung) {
    QElapsedTimer uhr;
    uhr.start();
    while (!bedingung()) {
        if (uhr.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The window in this (child) process, started in `start`, with the message boxes recorded.
struct Fensterlauf {
    explicit Fensterlauf(const QString& start, Programmende* echtesEnde = nullptr)
        : anwendung(argc, argv) {
        SprichDeutsch(anwendung);
        QDir::setCurrent(start);
        fenster = std::make_unique<Hauptmaske>(Laufzeitdienste{
            meldungen, echtesEnde != nullptr ? *echtesEnde : ende, dateien, SystemLaufwerke,
            std::chrono::milliseconds(0), std::chrono::milliseconds(Frist)});
        fenster->show();
        sichtbar = QTest::qWaitForWindowExposed(fenster.get());
    }
    // The texts of the message boxes shown so far, in order, joined by "|".
    QString Meldungstexte() const {
        QStringList texte;
        for (const Meldung& m : meldungen.meldungen)
            texte << m.prompt;
        return texte.join(QLatin1Char('|'));
    }

    int argc = 1;
    char name[16] = "konvertierung";
    char* argv[2] = {name, nullptr};
    QApplication anwendung;
    AufzeichnendeMeldungen meldungen;
    ZaehlendesEnde ende;
    PosixDateisystem dateien;
    std::unique_ptr<Hauptmaske> fenster;
    bool sichtbar = false;
};

// Runs `lauf` on the window started in `start` in a child process and gives back what it
// reported; empty if the child has not ended within `frist` milliseconds (it is killed).
inline Bericht ImFenster(const QString& start,
                         const std::function<void(Fensterlauf&, Hauptmaske&, Bericht&)>& lauf,
                         int frist) {
    return AlsBericht(ImKindMitFrist(
        [&] {
            Fensterlauf fensterlauf(start);
            Bericht bericht;
            lauf(fensterlauf, *fensterlauf.fenster, bericht);
            return AlsText(bericht);
        },
        frist));
}

// Opens the directory list's entry `name` with a double-click and gives the time it took.
inline qint64 Oeffne(QListWidget* liste, const QString& name) {
    QElapsedTimer uhr;
    uhr.start();
    if (!Doppelklick(liste, name))
        return -1;
    return uhr.elapsed();
}

// How a window run in a child ended: after how many milliseconds everything it had open was
// closed (-1: not within 20 s), and its exit status (-1: none, it was killed).
struct Ausgang {
    qint64 weg = -1;
    int status = -1;
};

// Runs the window with the real end in a child started in `start`, lets `beenden` act on it
// 300 ms into `warten` (which waits on a drive), and watches the end from here; `nachEnde` is
// called once everything the child had open was closed (or that did not happen in time).
inline Ausgang BeendeImKind(const QString& start, const std::function<void(Hauptmaske&)>& beenden,
                            const std::function<void(Hauptmaske&)>& warten,
                            const std::function<void()>& nachEnde = {}) {
    int rohr[2];
    if (::pipe(rohr) != 0)
        return {};
    QElapsedTimer uhr;
    uhr.start();
    std::fflush(nullptr); // what this process has buffered is not written again by the child
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(rohr[0]);
        QtProgrammende echt;
        Fensterlauf lauf(start, &echt);
        QTimer::singleShot(300, [&] { beenden(*lauf.fenster); });
        warten(*lauf.fenster);
        ::_exit(3); // the wait ended by itself: the end did not end the program
    }
    ::close(rohr[1]);
    Ausgang ausgang;
    pollfd offen{rohr[0], POLLIN, 0};
    char zeichen = 0;
    if (kind > 0 && ::poll(&offen, 1, 20000) == 1 && ::read(rohr[0], &zeichen, 1) == 0)
        ausgang.weg = uhr.elapsed();
    ::close(rohr[0]);
    // A thread that waits on a network drive which does not let it go keeps the process from
    // ending until its call returns: `nachEnde` can let the drive answer.
    if (nachEnde)
        nachEnde();
    int status = -1;
    while (kind > 0 && ::waitpid(kind, &status, WNOHANG) == 0 && uhr.elapsed() < 30000)
        ::usleep(10000);
    if (kind > 0 && uhr.elapsed() >= 30000) {
        ::kill(kind, SIGKILL);
        ::waitpid(kind, &status, 0);
        return ausgang;
    }
    ausgang.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ausgang;
}
