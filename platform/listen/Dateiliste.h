// The file list: the regular files of one directory that match a pattern.
#pragma once

#include "Dateifehler.h"
#include "Meldungen.h"
#include "Namensmodell.h"

#include <QListView>
#include <QString>
#include <QStringList>

class QKeyEvent;
class QMouseEvent;

// A file list: the regular, not hidden files of its path that match its pattern. A view on
// a list of names, so that a directory of many files costs little more than reading it.
// Several files are selected with Ctrl and Shift (mouse and arrow keys, Ctrl+Space, Ctrl+A);
// a plain click or arrow key selects one, as a double-click does.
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
    // leads back to the name's bytes (PfadText), not as shown. Of several selected, the one
    // with the focus frame, else the first.
    QString fileName() const;
    // The names of all selected files, as fileName gives them, in the list's order.
    QStringList fileNames() const;
    // Selects the file `name` (as fileName gives it), alone or, with `dazu`, beside those
    // selected, and puts the focus frame on it; false if the list does not show it.
    bool waehle(const QString& name, bool dazu = false);
    // The number of files listed.
    int count() const { return modell_->rowCount(); }
    // Reads the directory again (within one action, the lists share one reading); the selected
    // file and the focus frame stay where they are if that file is still there.
    void refresh();
    void setMeldungen(Meldungen* meldungen) { meldungen_ = meldungen; }

signals:
    // A file was double-clicked or chosen with Enter. Enter on one of several selected files
    // chooses all of them, as does a double-click with Ctrl or Shift.
    void DblClick();

protected:
    bool event(QEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override;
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
