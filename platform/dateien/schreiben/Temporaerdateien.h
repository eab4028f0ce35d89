// The hidden temporary files of outputs being written, and the removal of those that runs
// which were killed left behind.
// Room schreiben (writing and replacing): uses basis and namen.
#pragma once

#include "Deskriptor.h"

#include <QByteArray>

#include <chrono>
#include <ctime>
#include <string_view>

// A temporary file is named "." + the start of the target's name + ".konvertierung-" + 16
// random letters and digits + 4 that check them + ".tmp": at most 255 bytes, the limit of
// the strictest usual file system, and cut only between two characters of the target's name.
QByteArray Temporaername(const QByteArray& name);

// True if `name` has the form Temporaername gives, check characters included; a name a person
// chose has it by chance once in about fifteen million.
bool IstTemporaername(std::string_view name);

// A leftover younger than this is kept: it may be the file of a live run that has just
// created it and not yet locked it, or of a run whose lock does not reach here (on another
// machine, or through another mount of the directory); such a run writes its file
// continuously, and renews its time while it waits for an answer, so its time stays fresh.
inline constexpr std::time_t Schonfrist = 10 * 60;

// How often a run that waits for an answer renews its temporary file's time, far within the
// Schonfrist: the file stays young while the run lives.
inline constexpr std::chrono::seconds Lebenszeichen{10};

// Removes from the directory `verzeichnis` what runs of this program that were killed left
// there, and only what is certainly such a leftover: an entry with a name of the form of
// Temporaername that is a regular file of one name, owned by the user this process runs as,
// locked by no one, and not changed for the Schonfrist. Before a file goes, its name is looked
// at once more, so that only the very file that was checked is removed.
void RaeumeAuf(Geliehen verzeichnis);
