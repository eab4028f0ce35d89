// The operating system's reasons for errors, in German.
#pragma once

#include <QString>

// Error number for an entry that exists but is neither a regular file nor a directory
// (a FIFO, a device, a socket, a dangling symbolic link). All other numbers are errno values.
inline constexpr int KeineGewoehnlicheDatei = -1;

// The reason for an error number, in German.
QString Fehlertext(int fehlernummer);
