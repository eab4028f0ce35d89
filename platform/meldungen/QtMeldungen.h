// Message boxes as modal Qt dialogs.
#pragma once

#include "Meldungen.h"

#include <memory>

class QMessageBox;
class QWidget;

// The box MsgBox shows: no icon; style 0 with "OK", style 4 with "Ja" (the default, also J)
// and "Nein" (also N, and the Escape key's answer). Centred over `eltern`. On an X display it
// takes no key pressed before it was drawn (Zeigeschwelle).
std::unique_ptr<QMessageBox> BaueMeldung(const QString& prompt, int stil, const QString& titel,
                                         QWidget* eltern);
// The code of the button pressed in a box made by BaueMeldung.
int Antwort(QMessageBox& box);

// Message boxes as modal Qt dialogs over a parent window; without one, over the active window.
class QtMeldungen final : public Meldungen {
public:
    explicit QtMeldungen(QWidget* eltern = nullptr) : eltern_(eltern) {}
    void SetzeEltern(QWidget* eltern) { eltern_ = eltern; }
    int MsgBox(const QString& prompt, int stil, const QString& titel) override;

private:
    QWidget* eltern_;
};
