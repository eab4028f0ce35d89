// The end of the program at once, as the window asks for it.
#include "QtProgrammende.h"

#include "Sofortende.h"

void QtProgrammende::End() {
    // At once, also while a drive holds up a reading or a display server the teardown: every
    // output is on the disk before its run says it ended, and nothing else is kept open.
    BeendeSofort(0);
}
