// The drive list and its reading of the mounted volumes.
#include "Laufwerksliste.h"

#include "Einhaengeorte.h"
#include "Fokus.h"
#include "Listenhilfen.h"
#include "Pfadtext.h"
#include "Symbole.h"

#include <QDir>
#include <QSignalBlocker>

Laufwerksliste::Laufwerksliste(Laufwerksquelle quelle, QWidget* eltern)
    : Laufwerksliste(quelle, quelle(), QDir::currentPath(), eltern) {}

Laufwerksliste::Laufwerksliste(Laufwerksquelle quelle, const QList<Laufwerk>& laufwerke,
                               const QString& start, QWidget* eltern)
    : QComboBox(eltern), quelle_(std::move(quelle)) {
    ZeigeFokusAn(this);
    fuelle(laufwerke);
    zeigeLaufwerkVon(start);
    connect(this, &QComboBox::currentIndexChanged, this, &Laufwerksliste::Change);
}

void Laufwerksliste::fuelle(const QList<Laufwerk>& laufwerke) {
    const QSignalBlocker sperre(this);
    clear();
    const QIcon symbol = LaufwerkSymbol();
    for (const Laufwerk& laufwerk : laufwerke) {
        // Shown as the lists show names: bytes that are no UTF-8 as "\xE4".
        const QString wurzel = Anzeigeform(laufwerk.wurzel);
        const QString text =
            laufwerk.name.isEmpty()
                ? wurzel
                : QStringLiteral("%1  [%2]").arg(wurzel, Anzeigeform(laufwerk.name));
        addItem(symbol, text, laufwerk.wurzel);
        // A screen reader says the drive's readable name ("routen auf nas"), and its mount
        // point as the entry's description; a drive without a name is its mount point.
        const int eintrag = count() - 1;
        setItemData(eintrag, laufwerk.name.isEmpty() ? wurzel : Anzeigeform(laufwerk.name),
                    Qt::AccessibleTextRole);
        setItemData(eintrag, wurzel, Qt::AccessibleDescriptionRole);
    }
}

void Laufwerksliste::paintEvent(QPaintEvent* ereignis) {
    QComboBox::paintEvent(ereignis);
    ZeichneFokusrahmen(this);
}

void Laufwerksliste::showPopup() {
    // Volumes come and go (a stick plugged in): read them again before showing them.
    const QString vorher = drive();
    fuelle(quelle_());
    zeigeLaufwerkVon(vorher);
    QComboBox::showPopup();
}

QString Laufwerksliste::drive() const {
    return currentData().toString();
}

void Laufwerksliste::zeigeLaufwerkVon(const QString& pfad) {
    const int bester = indexVon(pfad);
    const QSignalBlocker sperre(this);
    setCurrentIndex(bester);
}

int Laufwerksliste::indexVon(const QString& pfad) const {
    const QByteArray sauber = PfadBytes(Sauber(pfad));
    int bester = -1;
    qsizetype laenge = -1;
    for (int i = 0; i < count(); ++i) {
        const QString wurzel = itemData(i).toString();
        if (LiegtUnter(sauber, PfadBytes(wurzel)) && wurzel.size() > laenge) {
            bester = i;
            laenge = wurzel.size();
        }
    }
    return bester;
}
