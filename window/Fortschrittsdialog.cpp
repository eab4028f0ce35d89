// The progress dialog of a long conversion, with "Abbrechen".
#include "Fortschrittsdialog.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace {
constexpr int Schritte = 1000;
}

Fortschrittsdialog::Fortschrittsdialog(QWidget* eltern, QString datei,
                                       std::chrono::milliseconds nach)
    : eltern_(eltern), datei_(std::move(datei)), nach_(nach) {}

Fortschrittsdialog::~Fortschrittsdialog() {
    Schliesse();
}

bool Fortschrittsdialog::Melde(std::uint64_t gelesen, std::uint64_t gesamt) {
    // The time counts from the first report, when the conversion is under way: the
    // question before it is not part of it.
    if (!uhr_.isValid())
        uhr_.start();
    if (dialog_ == nullptr) {
        if (std::chrono::milliseconds(uhr_.elapsed()) < nach_)
            return true;
        dialog_ = new QProgressDialog(eltern_);
        dialog_->setObjectName(QStringLiteral("Fortschritt"));
        dialog_->setWindowTitle(QStringLiteral("Konvertierung"));
        dialog_->setLabelText(QStringLiteral("Konvertiere „%1“ …").arg(datei_));
        dialog_->setCancelButton(new QPushButton(QStringLiteral("Abbrechen"), dialog_));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, Schritte);
        // Escape and closing the dialog's window answer as "Abbrechen" does.
        QObject::connect(dialog_, &QDialog::rejected, dialog_, &QProgressDialog::cancel);
        dialog_->show();
        gezeigt_ = true;
    }
    const std::uint64_t anteil =
        gesamt == 0 ? 0 : std::min<std::uint64_t>(gelesen, gesamt) * Schritte / gesamt;
    dialog_->setValue(static_cast<int>(anteil));
    QCoreApplication::processEvents();
    return dialog_ != nullptr && !dialog_->wasCanceled();
}

void Fortschrittsdialog::Schliesse() {
    delete dialog_.data();
}
