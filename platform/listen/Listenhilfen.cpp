// The lists' error message, their form of a path, and the Enter key.
#include "Listenhilfen.h"

#include "Dateitexte.h"
#include "Meldungen.h"
#include "Pfadtext.h"
#include "QtMeldungen.h"

#include <QDir>
#include <QKeyEvent>

QString Listenfehler(const QString& pfad, const Dateifehler& fehler) {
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

QString Sauber(const QString& pfad) {
    return QDir::cleanPath(QDir(pfad).absolutePath());
}

bool IstEnter(const QKeyEvent* ereignis) {
    return ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter;
}
