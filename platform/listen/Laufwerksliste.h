// The drive list: "/" and the mounted volumes, read again whenever it is opened.
#pragma once

#include "Laufwerke.h"

#include <QComboBox>
#include <QList>
#include <QString>

// A drive list. Its drive is the mount point of the selected volume. Each entry shows the mount
// point and the volume's name ("/media/anna/STICK  [STICK]"); a screen reader hears the name.
class Laufwerksliste : public QComboBox {
    Q_OBJECT
public:
    // Shows the drive of the working directory.
    explicit Laufwerksliste(Laufwerksquelle quelle = SystemLaufwerke, QWidget* eltern = nullptr);
    // Starts with `laufwerke`, read from `quelle` already (several lists can share one
    // reading), showing the drive of `start`; reads `quelle` again whenever opened.
    Laufwerksliste(Laufwerksquelle quelle, const QList<Laufwerk>& laufwerke, const QString& start,
                   QWidget* eltern);

    QString drive() const;
    // Selects the volume that holds `pfad`, without a change notification.
    void zeigeLaufwerkVon(const QString& pfad);
    // The index of the volume that holds `pfad` (the one with the longest mount point), -1
    // if none does.
    int indexVon(const QString& pfad) const;

signals:
    // The user (or the program) selected another drive.
    void Change();

protected:
    void showPopup() override;
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void fuelle(const QList<Laufwerk>& laufwerke);
    Laufwerksquelle quelle_;
};
