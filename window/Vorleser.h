// What a screen reader is told of the window: its role, the names of its drive lists, and
// the notices it speaks at once.
#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;

// The main window, whose class is `klasse`, is a frame to screen readers (a plain widget would
// be a filler), and a line in it a separator (not a frame). Once for the program; later calls
// change nothing.
void ZeigeAlsRahmen(const char* klasse);

// Names a drop-down list for screen readers. Qt's bridge on Unix reads a combo box's name from
// the text it shows and its label from a buddy label beside it: so the name goes into an
// unseen label whose buddy it is (read as "labelled by"), and into its name and description.
// The label adds the entry the list shows ("Laufwerk der Eingabedatei: /"), which a screen
// reader cannot read from the list itself.
void BenenneFuerVorleser(QComboBox* liste, const QString& name);

// What a screen reader hears of a drop-down list named with BenenneFuerVorleser: its name and
// the entry it shows, as the drive's readable name ("Laufwerk der Eingabedatei: /").
QString Vorlesetext(const QComboBox* liste);

// A notice for screen readers, seen by no one: an object of the notification role that shows
// anew with each text, which a screen reader speaks at once, wherever the focus is. (A change
// of a label's name or description is spoken only while the label has the focus, which a
// label never has.) The texts told in one action are spoken together, in one notice, once the
// action is over.
class Ansage final : public QWidget {
    Q_OBJECT
public:
    explicit Ansage(QWidget* eltern);
    // Tells `text` after the texts told before it in this action.
    void Sage(const QString& text);
    // Tells `text` before the texts told so far in this action.
    void SageZuerst(const QString& text);
    // Tells `text` as Sage does, but once the window is the active one again: after a dialog
    // over it has closed, so that the screen reader's words for the focus coming back to the
    // window do not cut the notice off.
    void SageImFenster(const QString& text);

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void Vormerken();
    void Sprich();
    QStringList ausstehend_;
    bool vorgemerkt_ = false;
    bool imFenster_ = false; // the notice waits for the window to be active
};
