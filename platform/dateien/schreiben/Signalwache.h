// The process's handlers for SIGTERM, SIGINT and SIGHUP while an output is written: they
// remove the temporary file of the output, then the signal ends the program as it would have;
// while an existing file is rewritten in place, the signal waits until that is done.
#pragma once

#include <QByteArray>

namespace wache {
// Installs the handlers (counted: the first call installs, the last Beende restores). While
// they are installed, SIGXFSZ is ignored, so that a file too large for the limit of this
// process is an error of the write instead of the end of the program.
void Beginne();
void Beende();
// The temporary file `temporaer` in the directory `dir` is removed if a signal comes.
void Merke(int dir, const QByteArray& temporaer);
// No temporary file to remove any more.
void Vergiss();
// While an existing file is rewritten in place (from a complete local copy), SIGTERM, SIGINT
// and SIGHUP wait: the handler, on whichever thread of the process it runs, only notes the
// signal, and BeendeAnOrt raises it once the file is whole again, as if it came only then.
void BeginneAnOrt();
void BeendeAnOrt();
} // namespace wache
