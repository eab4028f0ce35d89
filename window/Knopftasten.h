// Enter and the keypad's Enter press the focused push button, as Space does.
#pragma once

class QPushButton;

// Makes Enter and the keypad's Enter press `knopf` while it has the focus, as Space does,
// without making it a default button: Enter anywhere else does not reach it.
void DrueckenMitEnter(QPushButton* knopf);
