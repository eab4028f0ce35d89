// A label whose caption reads back exactly as written: the path labels of the window.
#pragma once

#include <QLabel>
#include <QString>

// A label whose caption reads back exactly as written. With `ueberallUmbrechen` a long
// caption (a path has no spaces) wraps at any character.
class Beschriftung : public QLabel {
    Q_OBJECT
public:
    explicit Beschriftung(QWidget* eltern = nullptr, bool ueberallUmbrechen = false);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

private:
    QString caption_;
    bool ueberallUmbrechen_;
};
