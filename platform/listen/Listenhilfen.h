// What the three list controls share: their error message, their form of a path, Enter, and
// the entry a screen reader hears when the focus comes to a list.
#pragma once

#include "Dateifehler.h"

#include <QString>

class Meldungen;
class QAbstractItemView;
class QEvent;
class QKeyEvent;
class QWidget;

// Reports a failed list operation, naming the path and the reason; for a drive that does not
// answer, naming the drive.
QString Listenfehler(const QString& pfad, const Dateifehler& fehler);

// Shows the failed reading of the directory `pfad` as an error, as Melde does; a drive that
// does not answer only the first time in an action.
void MeldeLesefehler(Meldungen* meldungen, QWidget* fenster, const QString& pfad,
                     const Dateifehler& fehler);

// Shows `text` as an error through `meldungen`, or through a box over `fenster` if the list
// has no message service yet.
void Melde(Meldungen* meldungen, QWidget* fenster, const QString& text);

// The absolute form of `pfad`, without "." and "..".
QString Sauber(const QString& pfad);

// True for Return and the keypad's Enter.
bool IstEnter(const QKeyEvent* ereignis);

// Called from a list's event(): when the focus comes to the list, screen readers are told of
// its current entry after the list itself, so that they say where in the list the user is.
void MeldeEintragBeiFokus(QAbstractItemView* liste, const QEvent* ereignis);
