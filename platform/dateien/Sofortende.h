// Ending the program at once, also while a thread waits on a drive that does not let it go.
#pragma once

// Ends the process with `status` at once, without tearing anything down: standard output and
// error are flushed, then every other descriptor is closed, so that the display server, the
// screen reader's bus and anyone reading from the program see it gone at once. A thread that
// waits on a network drive whose client does not let it go keeps the process itself from
// ending until the call returns; nothing of the program is left to see meanwhile.
[[noreturn]] void BeendeSofort(int status);
