// The questions and messages to the user, and the end of the program, as the program sees them.
#pragma once

#include <QString>

// Styles and answers of the modal message box.
inline constexpr int StilOK = 0;                      // one button "OK"
inline constexpr int StilJaNein = 4;                  // "Ja" (default) and "Nein"
inline constexpr int StilJaNeinVorgabeNein = 4 + 256; // "Ja" and "Nein" (default)
inline constexpr int AntwortOK = 1;
inline constexpr int AntwortJa = 6;
inline constexpr int AntwortNein = 7;

// The title of every error message of the program.
inline const QString TitelFehler = QStringLiteral("Achtung Fehler");

// Every question and message to the user passes through here.
class Meldungen {
public:
    virtual ~Meldungen() = default;
    // Shows a modal message box and returns the code of the pressed button.
    virtual int MsgBox(const QString& prompt, int stil, const QString& titel) = 0;
};

// Ends the program.
class Programmende {
public:
    virtual ~Programmende() = default;
    virtual void End() = 0;
};
