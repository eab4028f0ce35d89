// The lists' error message, their form of a path, the Enter key, and the current entry told to
// screen readers on focus.
#include "Listenhilfen.h"

#include "Dateitexte.h"
#include "Meldungen.h"
#include "Pfadtext.h"
#include "QtMeldungen.h"
#include "Verzeichnislesen.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>

QString Listenfehler(const QString& pfad, const Dateifehler& fehler) {
    if (fehler.ursache == AntwortetNicht)
        return QStringLiteral("Das Laufwerk „%1“ antwortet nicht.")
            .arg(Anzeigeform(PfadText(fehler.pfad)));
    return QStringLiteral("Das Verzeichnis „%1“ kann nicht geöffnet werden:\n%2")
        .arg(Anzeigeform(pfad), Fehlertext(fehler.ursache));
}

void Melde(Meldungen* meldungen, QWidget* fenster, const QString& text) {
    if (meldungen != nullptr) {
        meldungen->MsgBox(text, StilOK, TitelFehler);
        return;
    }
    QtMeldungen eigene(fenster);
    eigene.MsgBox(text, StilOK, TitelFehler);
}

void MeldeLesefehler(Meldungen* meldungen, QWidget* fenster, const QString& pfad,
                     const Dateifehler& fehler) {
    if (fehler.ursache != AntwortetNicht || ErstmalsImGang(fehler.pfad))
        Melde(meldungen, fenster, Listenfehler(pfad, fehler));
}

QString Sauber(const QString& pfad) {
    return QDir::cleanPath(QDir(pfad).absolutePath());
}

bool IstEnter(const QKeyEvent* ereignis) {
    return ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter;
}

void MeldeEintragBeiFokus(QAbstractItemView* liste, const QEvent* ereignis) {
    if (ereignis->type() != QEvent::FocusIn || !QAccessible::isActive())
        return;
    // The focus event of the list itself goes out after this one: the entry follows it, as the
    // event of a key that moves in the list would. A list has one column and no headers, so an
    // entry's place among the list's children is its row.
    QTimer::singleShot(0, liste, [liste] {
        const QModelIndex aktuell = liste->currentIndex();
        if (!liste->hasFocus() || !aktuell.isValid())
            return;
        QAccessibleEvent fokus(liste, QAccessible::Focus);
        fokus.setChild(aktuell.row());
        QAccessible::updateAccessibility(&fokus);
    });
}
