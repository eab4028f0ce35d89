// The hidden temporary files of outputs being written, and the removal of those that runs
// which were killed left behind.
#pragma once

#include <QByteArray>

#include <string_view>

// A new hidden name for a temporary file beside the file `name`.
QByteArray Temporaername(const QByteArray& name);

// True if `name` has the form of Temporaername.
bool IstTemporaername(std::string_view name);

// Removes the temporary files that runs of this program left in the directory `verzeichnis`
// when they were killed: those that no live run holds locked. Nothing else is touched.
void RaeumeAuf(int verzeichnis);
