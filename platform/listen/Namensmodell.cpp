// The model of a file list: a list of names, a text made only for a row that is shown.
#include "Namensmodell.h"

#include "Pfadtext.h"

Namensmodell::Namensmodell(QObject* eltern)
    : QAbstractListModel(eltern), namen_(std::make_shared<Namensliste>()) {}

void Namensmodell::Setze(Namen namen) {
    beginResetModel();
    namen_ = std::move(namen);
    endResetModel();
}

int Namensmodell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(namen_->size());
}

QVariant Namensmodell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= namen_->size())
        return {};
    // Made only for the rows that are shown.
    if (rolle == NameRolle)
        return namen_->name(index.row());
    if (rolle == Qt::DisplayRole || rolle == Qt::ToolTipRole)
        return Anzeigeform(namen_->name(index.row()));
    return {};
}
