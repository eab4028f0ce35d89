// What a screen reader is told of the window: its role, and the names of its drive lists.
#pragma once

class QComboBox;
class QString;

// The main window, whose class is `klasse`, is a frame to screen readers (a plain widget would
// be a filler), and a line in it a separator (not a frame). Once for the program; later calls
// change nothing.
void ZeigeAlsRahmen(const char* klasse);

// Names a drop-down list for screen readers. Qt's bridge on Unix reads a combo box's name from
// the text it shows and its label from a buddy label beside it: so the name goes into an
// unseen label whose buddy it is (read as "labelled by"), and into its name and description.
void BenenneFuerVorleser(QComboBox* liste, const QString& name);
