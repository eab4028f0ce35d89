// The end of the program that "Ende" and closing the window ask for.
#pragma once

#include "Meldungen.h"

// Ends the program at once, without taking the application down.
class QtProgrammende final : public Programmende {
public:
    void End() override;
};
