// The program's start: the application, its window and its message boxes.
#include "Anwendung.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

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
    std::fputs("konvertierung: kein Bildschirm gefunden (DISPLAY und WAYLAND_DISPLAY sind leer). "
               "Unter einem virtuellen Bildschirm starten: xvfb-run konvertierung (Debian-Paket "
               "xvfb)\n",
               stderr);
    return false;
}

Programm::Einrichtung::Einrichtung(QApplication& anwendung) {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopName));
    SprichDeutsch(anwendung);
}

Programm::Programm(QApplication& anwendung)
    : einrichtung_(anwendung), fenster_(Laufzeitdienste{meldungen_, ende_, dateien_}) {
    meldungen_.SetzeEltern(&fenster_);
}
