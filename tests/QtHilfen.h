// Helpers for the widget tests: German locale and offscreen platform before the
// application starts, and mouse work on list entries.
#pragma once

#include <QAbstractItemView>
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

// The entry of a list (of any kind) that shows exactly `text`, invalid if none or several.
inline QModelIndex Zeile(const QAbstractItemView* liste, const QString& text) {
    const QModelIndexList treffer = liste->model()->match(
        liste->model()->index(0, 0), Qt::DisplayRole, text, 2, Qt::MatchExactly);
    return treffer.size() == 1 ? treffer.front() : QModelIndex();
}

inline QStringList Zeilen(const QAbstractItemView* liste) {
    QStringList texte;
    for (int i = 0; i < liste->model()->rowCount(); ++i)
        texte << liste->model()->index(i, 0).data().toString();
    return texte;
}

inline bool Klick(QAbstractItemView* liste, const QString& text) {
    const QModelIndex zeile = Zeile(liste, text);
    if (!zeile.isValid())
        return false;
    liste->scrollTo(zeile);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(zeile).center());
    return true;
}

// As the window system delivers it: press and release (a click), double-click, release.
inline bool Doppelklick(QAbstractItemView* liste, const QString& text) {
    if (!Klick(liste, text))
        return false;
    const QPoint mitte = liste->visualRect(Zeile(liste, text)).center();
    QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, mitte);
    QTest::mouseRelease(liste->viewport(), Qt::LeftButton, {}, mitte);
    return true;
}

inline bool LegeAn(const QString& pfad, const QByteArray& inhalt = {}) {
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly) && datei.write(inhalt) == inhalt.size();
}
