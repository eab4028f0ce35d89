// Taking the process' connections out of its descriptor table, as it ends.
#pragma once

// Replaces every socket and pipe of the process, standard descriptors included, by a socket of
// its own that nobody writes to, each in one step (dup2): as the process ends a moment later,
// the display server takes its window off the screen and every reader sees it gone, also while
// a thread hangs in a call on a drive and so keeps the descriptor table. A thread that still
// waits on a connection meets no closed number and sees no error to act on. Descriptors of
// files are not touched, nor asked anything that reaches a file system. Safe in a signal
// handler.
void TrenneVerbindungen();
