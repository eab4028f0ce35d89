// What the three list controls share: their error message, their form of a path, Enter.
#pragma once

#include "Dateifehler.h"

#include <QString>

class Meldungen;
class QKeyEvent;
class QWidget;

// Reports a failed list operation, naming the path and the reason.
QString Listenfehler(const QString& pfad, const Dateifehler& fehler);

// Shows `text` as an error through `meldungen`, or through a box over `fenster` if the list
// has no message service yet.
void Melde(Meldungen* meldungen, QWidget* fenster, const QString& text);

// The absolute form of `pfad`, without "." and "..".
QString Sauber(const QString& pfad);

// True for Return and the keypad's Enter.
bool IstEnter(const QKeyEvent* ereignis);
