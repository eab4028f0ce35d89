// The file list: reading its directory through the pattern, the selected name, Enter.
#include "Dateiliste.h"

#include "Fokus.h"
#include "Listenhilfen.h"
#include "Verzeichnislesen.h"

#include <QKeyEvent>

Dateiliste::Dateiliste(const QString& start, QString muster, QWidget* eltern)
    : QListView(eltern), modell_(new Namensmodell(this)), muster_(std::move(muster)) {
    setModel(modell_);
    ZeigeFokusAn(this);
    setViewportMargins(Fokusrand, Fokusrand, Fokusrand, Fokusrand);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::doubleClicked, this, &Dateiliste::DblClick);
    lies(start);
}

bool Dateiliste::setPath(const QString& pfad) {
    return lies(Sauber(pfad));
}

void Dateiliste::setPattern(const QString& muster) {
    muster_ = muster;
    refresh();
}

QString Dateiliste::fileName() const {
    const QModelIndexList gewaehlt = selectionModel()->selectedIndexes();
    return gewaehlt.isEmpty() ? QString()
                              : gewaehlt.front().data(Namensmodell::NameRolle).toString();
}

void Dateiliste::refresh() {
    if (!lies(pfad_))
        modell_->Setze(std::make_shared<Namensliste>());
}

bool Dateiliste::lies(const QString& pfad) {
    const Lesegang gang; // lists that show this directory in the same action share its reading
    Namen namen;
    if (const int fehler = LiesSortiert(pfad, muster_, Eintragsart::Datei, namen); fehler != 0) {
        Melde(meldungen_, window(), Listenfehler(pfad, fehler));
        return false;
    }
    pfad_ = pfad;
    modell_->Setze(std::move(namen)); // one reset of the view, which clears the selection too
    return true;
}

bool Dateiliste::event(QEvent* ereignis) {
    return MitFokusrahmen(this, ereignis, QListView::event(ereignis));
}

void Dateiliste::keyPressEvent(QKeyEvent* ereignis) {
    if (IstEnter(ereignis) && !fileName().isEmpty()) {
        emit DblClick();
        return;
    }
    QListView::keyPressEvent(ereignis);
}
