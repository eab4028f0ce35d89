#pragma once

// Helpers for the widget tests: German locale and offscreen platform before the
// application starts, and mouse work on list entries.

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QTest>

inline void BereiteAnwendungVor() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

inline QListWidgetItem* Eintrag(QListWidget* liste, const QString& text) {
    const QList<QListWidgetItem*> treffer = liste->findItems(text, Qt::MatchExactly);
    return treffer.size() == 1 ? treffer.front() : nullptr;
}

inline QStringList Zeilen(const QListWidget* liste) {
    QStringList texte;
    for (int i = 0; i < liste->count(); ++i)
        texte << liste->item(i)->text();
    return texte;
}

inline bool Klick(QListWidget* liste, const QString& text) {
    QListWidgetItem* eintrag = Eintrag(liste, text);
    if (eintrag == nullptr)
        return false;
    liste->scrollToItem(eintrag);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {},
                      liste->visualItemRect(eintrag).center());
    return true;
}

// As the window system delivers it: press and release (a click), double-click, release.
inline bool Doppelklick(QListWidget* liste, const QString& text) {
    if (!Klick(liste, text))
        return false;
    const QPoint mitte = liste->visualItemRect(Eintrag(liste, text)).center();
    QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, mitte);
    QTest::mouseRelease(liste->viewport(), Qt::LeftButton, {}, mitte);
    return true;
}

inline bool LegeAn(const QString& pfad, const QByteArray& inhalt = {}) {
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly) && datei.write(inhalt) == inhalt.size();
}
