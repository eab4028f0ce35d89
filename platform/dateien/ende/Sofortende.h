// Ending the program at once, also while a thread waits on a drive that does not let it go.
// Room ende (the end at once): uses basis.
#pragma once

// Ends the process with `status` at once, without tearing anything down: standard output and
// error are flushed, then every connection (socket or pipe) is taken out of the descriptor
// table (TrenneVerbindungen), so that as the process ends the display server takes the window
// off the screen and the screen reader's bus and anyone reading from the program see it gone
// at once.
// Descriptors of files are not closed here: closing one on a drive that does not answer waits
// for the drive, and the kernel closes them as the process ends, with no window left to see
// meanwhile. A thread that waits on such a drive keeps the
// process itself from ending until its call returns.
[[noreturn]] void BeendeSofort(int status);
