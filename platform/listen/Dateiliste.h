// The file list: the regular files of one directory that match a pattern.
#pragma once

#include "Dateifehler.h"
#include "Meldungen.h"
#include "Namensmodell.h"

#include <QListView>
#include <QString>

class QKeyEvent;

// A file list: the regular, not hidden files of its path that match its pattern. A view on
// a list of names, so that a directory of many files costs little more than reading it.
class Dateiliste : public QListView {
    Q_OBJECT
public:
    // Lists `start` with the pattern `muster`.
    explicit Dateiliste(const QString& start, QString muster = QStringLiteral("*"),
                        QWidget* eltern = nullptr);

    QString path() const { return pfad_; }
    // Shows the files of another directory; the selection is cleared.
    bool setPath(const QString& pfad);
    QString pattern() const { return muster_; }
    void setPattern(const QString& muster);
    // The selected file's name without directory, empty while none is selected: as text that
    // leads back to the name's bytes (PfadText), not as shown.
    QString fileName() const;
    // Selects the file `name` (as fileName gives it) and puts the focus frame on it; false if
    // the list does not show it.
    bool waehle(const QString& name);
    // The number of files listed.
    int count() const { return modell_->rowCount(); }
    // Reads the directory again (within one action, the lists share one reading); the selected
    // file and the focus frame stay where they are if that file is still there.
    void refresh();
    void setMeldungen(Meldungen* meldungen) { meldungen_ = meldungen; }

signals:
    // A file was double-clicked or chosen with Enter.
    void DblClick();

protected:
    bool event(QEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;
    void currentChanged(const QModelIndex& aktuell, const QModelIndex& vorher) override;

private:
    // Reads and shows `pfad`; false if that failed (reported), with the reason in `ursache`.
    // `erneuern`: a new reading of the directory shown, which keeps the selection.
    bool lies(const QString& pfad, Ursache* ursache = nullptr, bool erneuern = false);
    Namensmodell* modell_; // a child of the list, so that it outlives the view's end
    QString pfad_;
    QString muster_;
    Meldungen* meldungen_ = nullptr;
};
