// Reading a directory for the lists: its files or its subdirectories, filtered and sorted,
// and whether a directory can be read at all.
// Room verzeichnisse (directory reading): uses basis, fristen and namen.
#pragma once

#include "Dateifehler.h"
#include "Namensliste.h"

#include <QString>

#include <chrono>

enum class Eintragsart { Datei, Verzeichnis };

// Why the directory `pfad` cannot be read; no Ursache if it can.
Ursache Lesbar(const QString& pfad);

// As Lesbar, but waits at most `hoechstens` (a fifth of a second by default), handling no
// events meanwhile (for checks inside a drag and drop, and before the window is shown):
// AntwortetNicht if that was not enough.
Ursache LesbarSofort(const QString& pfad,
                     std::chrono::milliseconds hoechstens = std::chrono::milliseconds(200));

// `pfad` if it can be read, else the nearest directory above it that can ("/" at last).
QString NaechstesLesbares(const QString& pfad);

// The not hidden entries of `pfad` of the kind `art` (regular files, or directories, each
// also through a symbolic link; a link that leads nowhere or in a loop is neither) whose
// names match `muster`, in German order. Every call reads the directory, except within a
// Lesegang: there all calls for one directory share the first reading. Sorting is what
// costs: a reading whose names are byte for byte those of the previous reading of that
// directory gives the answers sorted then.
Dateifehler LiesSortiert(const QString& pfad, const QString& muster, Eintragsart art, Namen& namen);

// True the first time within the current Lesegang that the drive `laufwerk` is reported as
// not answering (always outside one): an action tells of such a drive once.
bool ErstmalsImGang(const QByteArray& laufwerk);

// One action of the window (a handler with all it sets off): while one Lesegang exists, the
// lists that show the same directory share one reading of it, a refresh too. Lesegaenge
// nest; the readings go when the outermost one ends, so that the next action reads what is
// on disk then. The window's thread only.
class Lesegang {
public:
    enum Beginn {
        Teilend,      // shares the readings the action has taken so far
        NachAenderung // the program has just changed what is on disk (a conversion wrote a
                      // file): the readings taken before are dropped, the lists show the change
    };
    explicit Lesegang(Beginn beginn = Teilend);
    ~Lesegang();
    Lesegang(const Lesegang&) = delete;
    Lesegang& operator=(const Lesegang&) = delete;
};
