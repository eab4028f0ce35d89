// The file layer's texts in German: the reasons for its failures, and the message for a start
// away from the working directory.
#pragma once

#include "Startort.h"

#include <QString>

// Error number for an entry that exists but is neither a regular file nor a directory
// (a FIFO, a device, a socket, a dangling symbolic link). All other numbers are errno values.
inline constexpr int KeineGewoehnlicheDatei = -1;
// A file whose mode grants writing to no one: not replaced, not even by root.
inline constexpr int Schreibgeschuetzt = -2;
// A symbolic link at the output path that belongs neither to this user nor to the owner of
// its directory: not followed.
inline constexpr int FremdeVerknuepfung = -3;
// A security attribute of the old file (security.*) that this process may not give a new
// file: the file is rewritten in place instead, where it keeps it.
inline constexpr int NichtUebertragbar = -4;

// The reason for an error number, in German.
QString Fehlertext(int fehlernummer);

// The message for a start away from the working directory; empty if the lists start there.
QString Startmeldung(const Startort& ort);
