// The file list: reading its directory through the pattern, the selected name, Enter.
#include "Dateiliste.h"

#include "Fokus.h"
#include "Listenhilfen.h"
#include "Pfadtext.h"
#include "Verzeichnislesen.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

Dateiliste::Dateiliste(const QString& start, QString muster, QWidget* eltern)
    : QListView(eltern), modell_(new Namensmodell(this)), muster_(std::move(muster)) {
    setModel(modell_);
    ZeigeFokusAn(this);
    setViewportMargins(Fokusrand, Fokusrand, Fokusrand, Fokusrand);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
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
    if (selectionModel()->isSelected(currentIndex()))
        return currentIndex().data(Namensmodell::NameRolle).toString();
    const QStringList namen = fileNames();
    return namen.isEmpty() ? QString() : namen.front();
}

QStringList Dateiliste::fileNames() const {
    QModelIndexList gewaehlt = selectionModel()->selectedRows();
    std::sort(gewaehlt.begin(), gewaehlt.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList namen;
    for (const QModelIndex& zeile : gewaehlt)
        namen << zeile.data(Namensmodell::NameRolle).toString();
    return namen;
}

void Dateiliste::refresh() {
    // A directory that cannot be read shows no files; one on a drive that does not answer
    // keeps those it showed, as the drive may answer again.
    // A file still there keeps its selection and the focus frame.
    Ursache ursache;
    if (!lies(pfad_, &ursache, true) && ursache != AntwortetNicht)
        modell_->Setze(std::make_shared<Namensliste>());
}

bool Dateiliste::lies(const QString& pfad, Ursache* ursache, bool erneuern) {
    const Lesegang gang; // lists that show this directory in the same action share its reading
    Namen namen;
    if (const Dateifehler fehler = LiesSortiert(pfad, muster_, Eintragsart::Datei, namen)) {
        MeldeLesefehler(meldungen_, window(), pfad, fehler);
        if (ursache != nullptr)
            *ursache = fehler.ursache;
        return false;
    }
    if (erneuern && pfad == pfad_) {
        modell_->Erneuere(std::move(namen));
        return true;
    }
    pfad_ = pfad;
    modell_->Setze(std::move(namen)); // one reset of the view, which clears the selection too
    return true;
}

bool Dateiliste::event(QEvent* ereignis) {
    MeldeEintragBeiFokus(this, ereignis);
    return MitFokusrahmen(this, ereignis, QListView::event(ereignis));
}

void Dateiliste::currentChanged(const QModelIndex& aktuell, const QModelIndex& vorher) {
    // Qt's list view tells screen readers that its new current entry has the focus, also when
    // the list only follows another control (a directory chosen elsewhere): a screen
    // reader then takes the focus to be here. Only a list that has the focus says so; the
    // others move their focus frame in silence, and tell the entry when the focus comes.
    if (hasFocus())
        QListView::currentChanged(aktuell, vorher);
    else
        QAbstractItemView::currentChanged(aktuell, vorher); // past the list view's focus event
}

bool Dateiliste::waehle(const QString& name, bool dazu) {
    // Rows show a name as Anzeigeform makes it; of those that look alike, the one whose name
    // it is.
    QModelIndex ab = modell_->index(0, 0);
    while (ab.isValid()) {
        const QModelIndexList treffer = modell_->match(ab, Qt::DisplayRole, Anzeigeform(name), 1,
                                                       Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (treffer.isEmpty())
            return false;
        selectionModel()->setCurrentIndex(treffer.front(),
                                          dazu ? QItemSelectionModel::Select
                                               : QItemSelectionModel::ClearAndSelect);
        if (fileName() == name) {
            scrollTo(treffer.front());
            return true;
        }
        if (dazu)
            selectionModel()->select(treffer.front(), QItemSelectionModel::Deselect);
        ab = treffer.front().siblingAtRow(treffer.front().row() + 1);
    }
    if (!dazu)
        clearSelection();
    return false;
}

void Dateiliste::mouseDoubleClickEvent(QMouseEvent* ereignis) {
    // A double-click with Ctrl chooses the selection with the file double-clicked in it, also
    // where its first click took that file out.
    const QModelIndex zeile = indexAt(ereignis->position().toPoint());
    if (zeile.isValid() && ereignis->modifiers().testFlag(Qt::ControlModifier))
        selectionModel()->select(zeile, QItemSelectionModel::Select);
    QListView::mouseDoubleClickEvent(ereignis);
}

void Dateiliste::keyPressEvent(QKeyEvent* ereignis) {
    // Enter chooses the file with the focus frame, selected or not; with the frame on one of
    // several selected files, all of them.
    if (IstEnter(ereignis)) {
        if (currentIndex().isValid()) {
            if (!selectionModel()->isSelected(currentIndex()) ||
                selectionModel()->selectedRows().size() < 2)
                selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
            emit DblClick();
        }
        return;
    }
    QListView::keyPressEvent(ereignis);
    // A key that moves the focus frame selects where it stands, also if it stays where it was
    // (Home on the first file, after Tab put the frame there without a selection); with Ctrl
    // it moves the frame alone, with Shift it selects up to it.
    if (ereignis->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        return;
    switch (ereignis->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (currentIndex().isValid() && !selectionModel()->isSelected(currentIndex()))
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        break;
    default:
        break;
    }
}
