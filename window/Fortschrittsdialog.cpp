// The progress dialog of a long conversion, with "Abbrechen".
#include "Fortschrittsdialog.h"

#include "Fenstertexte.h"

#include "Fokus.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include <utility>

namespace {
// The bar moves in whole per cents, and at most every quarter of a second: each move is an
// event to a screen reader, which has to keep up with them and still speak what follows the
// run at once.
constexpr int Schritte = 100;
constexpr std::chrono::milliseconds Takt(250);
} // namespace

Fortschrittsdialog::Fortschrittsdialog(QWidget* eltern, QString datei,
                                       std::chrono::milliseconds nach,
                                       std::function<void()> abgebrochen)
    : eltern_(eltern), datei_(std::move(datei)), nach_(nach), abgebrochen_(std::move(abgebrochen)) {
}

Fortschrittsdialog::~Fortschrittsdialog() {
    Schliesse();
}

bool Fortschrittsdialog::Melde(std::uint64_t gelesen, std::uint64_t gesamt) {
    // The time counts from the first report, when the conversion is under way: the
    // question before it is not part of it.
    if (!uhr_.isValid())
        uhr_.start();
    // Cancelled: the dialog is not touched again, for a new value would show it again.
    if (dialog_ != nullptr && dialog_->wasCanceled())
        return false;
    if (dialog_ == nullptr) {
        if (std::chrono::milliseconds(uhr_.elapsed()) < nach_)
            return true;
        dialog_ = new QProgressDialog(eltern_);
        dialog_->setObjectName(QStringLiteral("Fortschritt"));
        dialog_->setWindowTitle(Fenstertexte::FortschrittTitel);
        dialog_->setLabelText(Beschriftung());
        // The dialog's own button: one of its own would bring a second Escape shortcut, and
        // two make Escape ambiguous, so that neither fires.
        dialog_->setCancelButtonText(Fenstertexte::Abbrechen);
        if (auto* balken = dialog_->findChild<QProgressBar*>())
            balken->setAccessibleName(Fenstertexte::FortschrittBalken);
        if (auto* knopf = dialog_->findChild<QPushButton*>())
            ZeigeKnopffokus(knopf);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, Schritte);
        // Escape and closing the dialog's window answer as "Abbrechen" does.
        QObject::connect(dialog_, &QDialog::rejected, dialog_, &QProgressDialog::cancel);
        // Told at once, before the dialog has gone from the screen: a click on Ende that
        // follows finds the run cancelled.
        const auto sageAbbruch = [this] {
            if (abgebrochen_)
                std::exchange(abgebrochen_, nullptr)();
        };
        QObject::connect(dialog_, &QDialog::rejected, dialog_, sageAbbruch);
        QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, sageAbbruch);
        dialog_->show();
        gezeigt_ = true;
    }
    const int anteil = static_cast<int>(
        gesamt == 0 ? 0 : std::min<std::uint64_t>(gelesen, gesamt) * Schritte / gesamt);
    if (anteil != dialog_->value() && (anteil == Schritte || !takt_.isValid() ||
                                       std::chrono::milliseconds(takt_.elapsed()) >= Takt)) {
        dialog_->setValue(anteil);
        takt_.start();
    }
    QCoreApplication::processEvents();
    return dialog_ != nullptr && !dialog_->wasCanceled();
}

QString Fortschrittsdialog::Beschriftung() const {
    const QString text = anzahl_ > 0
                             ? Fenstertexte::FortschrittStapel.arg(QString::number(nummer_),
                                                                   QString::number(anzahl_), datei_)
                             : Fenstertexte::FortschrittText.arg(datei_);
    return hinweis_.isEmpty() ? text : text + QStringLiteral("\n\n") + hinweis_;
}

void Fortschrittsdialog::Hinweis(const QString& text) {
    hinweis_ = text;
    if (dialog_ != nullptr)
        dialog_->setLabelText(Beschriftung());
}

void Fortschrittsdialog::Datei(int nummer, int anzahl, const QString& name) {
    nummer_ = nummer;
    anzahl_ = anzahl;
    datei_ = name;
    if (dialog_ != nullptr && !dialog_->wasCanceled()) {
        dialog_->setLabelText(Beschriftung());
        dialog_->setValue(0);
    }
}

void Fortschrittsdialog::Schliesse() {
    delete dialog_.data();
}
