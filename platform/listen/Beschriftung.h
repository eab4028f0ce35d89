// A label whose caption reads back exactly as written: the path labels of the window.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

class QFontMetrics;

// A path as it fits `zeilen` lines of `breite` pixels, broken at any character: whole if it
// fits, else shortened in the middle ("/home/…/Archiv/tour.rte") so that its start and the
// file's name stay; a name too long even for that keeps its start and its end. The lines as
// shown, one string each.
QStringList Gekuerzt(const QString& pfad, const QFontMetrics& metrik, int breite, int zeilen);

// A label whose caption reads back exactly as written. It shows the caption in as many lines
// as its height holds (one unless `ueberallUmbrechen`; a path has no spaces, so lines break
// at any character), shortened in the middle where it does not fit, with bytes that are no
// UTF-8 as "\xE4". The full caption is its tooltip and its accessible description, so that a
// screen reader hears each new path.
class Beschriftung : public QLabel {
    Q_OBJECT
public:
    explicit Beschriftung(QWidget* eltern = nullptr, bool ueberallUmbrechen = false);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* ereignis) override;
    void changeEvent(QEvent* ereignis) override;

private:
    void zeige();
    QString caption_;
    bool ueberallUmbrechen_;
};
