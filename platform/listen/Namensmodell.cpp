// The model of a file list: a list of names, a text made only for a row that is shown.
#include "Namensmodell.h"

#include "Pfadtext.h"

#include <QHash>

Namensmodell::Namensmodell(QObject* eltern)
    : QAbstractListModel(eltern), namen_(std::make_shared<Namensliste>()) {}

void Namensmodell::Setze(Namen namen) {
    beginResetModel();
    namen_ = std::move(namen);
    endResetModel();
}

void Namensmodell::Erneuere(Namen namen) {
    // A change of the rows' layout, not a reset: the selection model and the view keep their
    // indices, each moved to the row of its name, or dropped with a name that went.
    emit layoutAboutToBeChanged();
    const QModelIndexList vorher = persistentIndexList();
    QHash<QByteArray, int> neueZeile;
    for (const QModelIndex& index : vorher) {
        if (index.isValid() && index.row() < namen_->size()) {
            const std::string_view name = namen_->bytes(index.row());
            neueZeile.insert(QByteArray(name.data(), static_cast<qsizetype>(name.size())), -1);
        }
    }
    for (qsizetype i = 0; i < namen->size() && !neueZeile.isEmpty(); ++i) {
        const std::string_view name = namen->bytes(i);
        const auto treffer = neueZeile.find(
            QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
        if (treffer != neueZeile.end())
            *treffer = static_cast<int>(i);
    }
    QModelIndexList nachher;
    nachher.reserve(vorher.size());
    for (const QModelIndex& index : vorher) {
        int zeile = -1;
        if (index.isValid() && index.row() < namen_->size()) {
            const std::string_view name = namen_->bytes(index.row());
            zeile =
                neueZeile.value(QByteArray(name.data(), static_cast<qsizetype>(name.size())), -1);
        }
        nachher.append(zeile >= 0 ? createIndex(zeile, 0) : QModelIndex());
    }
    namen_ = std::move(namen);
    changePersistentIndexList(vorher, nachher);
    emit layoutChanged();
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
