// The program's start: the application, its window and its message boxes.
#include "Anwendung.h"

#include "Fenstertexte.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler vorigeAusgabe = nullptr;

QByteArray Wert(const char* variable) {
    return qgetenv(variable);
}

// While the application connects to its display: Qt's fatal message is the failed connection.
// The program leaves at once, as it would have without a display; nothing is open yet.
void BeimBildschirmstart(QtMsgType art, const QMessageLogContext& kontext, const QString& text) {
    if (art != QtFatalMsg) {
        vorigeAusgabe(art, kontext, text);
        return;
    }
    std::fprintf(stderr, Fenstertexte::BildschirmNichtErreichbar, Wert("DISPLAY").constData(),
                 Wert("WAYLAND_DISPLAY").constData(), Wert("QT_QPA_PLATFORM").constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void SprichDeutsch(QApplication& anwendung) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* uebersetzer = new QTranslator(&anwendung);
    if (uebersetzer->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(uebersetzer);
}

bool BildschirmVorhanden() {
    // A platform chosen explicitly (offscreen, for instance) needs no display.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    std::fputs(Fenstertexte::KeinBildschirm, stderr);
    return false;
}

void BeginneBildschirmstart() {
    vorigeAusgabe = qInstallMessageHandler(BeimBildschirmstart);
}

void BeendeBildschirmstart() {
    qInstallMessageHandler(vorigeAusgabe);
}

Programm::Einrichtung::Einrichtung(QApplication& anwendung) {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopName));
    SprichDeutsch(anwendung);
}

Programm::Programm(QApplication& anwendung)
    : einrichtung_(anwendung), fenster_(Laufzeitdienste{meldungen_, ende_, dateien_}) {
    meldungen_.SetzeEltern(&fenster_);
}
