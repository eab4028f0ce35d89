// The progress dialog of a long conversion, with "Abbrechen".
#pragma once

#include "Konvertierungslauf.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QProgressDialog;
class QWidget;

// Shows a long conversion's progress in a modal dialog with "Abbrechen". A run shorter
// than `nach` shows nothing. While the dialog shows, the application handles its events, so
// that it stays painted; the dialog keeps every other window from taking input. Escape and
// closing the dialog cancel as "Abbrechen" does. The bar, named for screen readers, moves in
// whole per cents and at most four times a second.
class Fortschrittsdialog final : public Fortschrittsanzeige {
public:
    // `abgebrochen` is told once, when "Abbrechen" is pressed (or Escape).
    Fortschrittsdialog(QWidget* eltern, QString datei,
                       std::chrono::milliseconds nach = std::chrono::milliseconds(500),
                       std::function<void()> abgebrochen = {});
    ~Fortschrittsdialog() override;
    Fortschrittsdialog(const Fortschrittsdialog&) = delete;
    Fortschrittsdialog& operator=(const Fortschrittsdialog&) = delete;

    bool Melde(std::uint64_t gelesen, std::uint64_t gesamt) override;
    void Schliesse() override;
    void Hinweis(const QString& text) override;
    void Datei(int nummer, int anzahl, const QString& name) override;

    bool Gezeigt() const { return gezeigt_; }

private:
    QString Beschriftung() const;

    QWidget* eltern_;
    QString datei_;
    int nummer_ = 0; // in a run over several files: the file in hand, of anzahl_
    int anzahl_ = 0;
    QString hinweis_; // shown below the text, if not empty
    std::chrono::milliseconds nach_;
    std::function<void()> abgebrochen_;
    QElapsedTimer uhr_;
    QElapsedTimer takt_; // since the bar last moved
    QPointer<QProgressDialog> dialog_;
    bool gezeigt_ = false;
};
