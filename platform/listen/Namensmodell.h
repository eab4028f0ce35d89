// The model behind a file list: names kept as bytes, made into text for the rows shown.
#pragma once

#include "Namensliste.h"

#include <QAbstractListModel>

// The names of a file list for its view: each name is made into text only when it is shown.
class Namensmodell : public QAbstractListModel {
    Q_OBJECT
public:
    explicit Namensmodell(QObject* eltern);
    void Setze(Namen namen);
    int rowCount(const QModelIndex& eltern = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    Namen namen_;
};
