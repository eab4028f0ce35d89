// The model behind a file list: names kept as bytes, made into text for the rows shown.
#pragma once

#include "Namensliste.h"

#include <QAbstractListModel>

// The names of a file list for its view: each name is made into text only when it is shown.
// The display role shows a name (bytes that are no UTF-8 as "\xE4"); NameRolle gives the
// name as text that leads back to its bytes, for opening it.
class Namensmodell : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int NameRolle = Qt::UserRole;
    explicit Namensmodell(QObject* eltern);
    // Shows `namen` instead of the names shown: a new list, nothing of the old one kept.
    void Setze(Namen namen);
    // Shows `namen`, a new reading of the same directory: a name shown before that is still
    // there keeps its selection and the focus frame, and nothing is reset.
    void Erneuere(Namen namen);
    int rowCount(const QModelIndex& eltern = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    Namen namen_;
};
