// The directory list: the chain from "/" down to the current directory, then its
// subdirectories.
#pragma once

#include "Dateifehler.h"
#include "Meldungen.h"

#include <QIcon>
#include <QListWidget>
#include <QString>

class QKeyEvent;

// A directory list: the chain of directories from "/" down to the current one, then the
// current one's subdirectories. A double-click or Enter opens an entry.
class Verzeichnisliste : public QListWidget {
    Q_OBJECT
public:
    // Starts in `start`, or where it cannot be read in the nearest directory above.
    explicit Verzeichnisliste(const QString& start, QWidget* eltern = nullptr);

    QString path() const { return pfad_; }
    // Goes to another directory. If it differs from the current one, the list is re-read
    // and Change is raised before this returns. A directory that cannot be opened is
    // reported; the path then stays as it was and false is returned.
    bool setPath(const QString& pfad);
    // Re-reads the current directory (within one action, the lists share one reading), the entry
    // with the focus frame staying where it is if it is still there. If it
    // cannot be read any more, the list moves to the nearest directory above it that can, and
    // raises Change.
    void refresh();
    void setMeldungen(Meldungen* meldungen) { meldungen_ = meldungen; }

signals:
    void Change();

protected:
    bool event(QEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;
    void currentChanged(const QModelIndex& aktuell, const QModelIndex& vorher) override;

private:
    void oeffne(QListWidgetItem* eintrag);
    // Reads and shows `pfad`; false if that failed (reported), with the reason in `ursache`.
    // `erneuern`: a new reading of the directory shown, which keeps the focus frame.
    bool lies(const QString& pfad, Ursache* ursache = nullptr, bool erneuern = false);
    QIcon ordnerOffen_;
    QIcon ordnerZu_;
    QString pfad_;
    Meldungen* meldungen_ = nullptr;
};
