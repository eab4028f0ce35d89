#pragma once

#include "Meldungen.h"

class QWidget;

// Message boxes as modal Qt dialogs over a parent window.
class QtMeldungen final : public Meldungen {
public:
    explicit QtMeldungen(QWidget* eltern = nullptr) : eltern_(eltern) {}
    void SetzeEltern(QWidget* eltern) { eltern_ = eltern; }
    int MsgBox(const QString& prompt, int stil, const QString& titel) override;

private:
    QWidget* eltern_;
};

// Ends the program by leaving the application's event loop.
class QtProgrammende final : public Programmende {
public:
    void End() override;
};
