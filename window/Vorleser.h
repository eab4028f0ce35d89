// What a screen reader is told of the window: its role, the names of its drive lists, and
// the notices it speaks at once.
#pragma once

#include <QWidget>

class QComboBox;
class QString;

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

// A notice for screen readers, seen by no one: an object of the notification role that shows
// anew with each text, which a screen reader speaks at once, wherever the focus is. (A change
// of a label's name or description is spoken only while the label has the focus, which a
// label never has.)
class Ansage final : public QWidget {
    Q_OBJECT
public:
    explicit Ansage(QWidget* eltern);
    void Sage(const QString& text);
};
