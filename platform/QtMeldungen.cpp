/*
 * Shows a prompt as an application-modal Qt dialog with plain text and German button labels,
 * either Ja and Nein or a single OK, and returns which answer was given. Before the buttons are
 * added, the helper widens the box so that its title fits beside the window buttons.
 * QtProgrammende ends the program by leaving Qt's event loop.
 */
#include "QtMeldungen.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {
// Wide enough that the window manager shows the whole title beside its buttons.
void MachePlatzFuerTitel(QMessageBox& box, const QString& titel) {
    // Added to the title's width in pixels: a title 200 wide gives a spacer 340 wide.
    constexpr int TitelleistenRand = 140;
    // If the box's layout is not a grid, no spacer is added and the width stays as Qt sets it.
    auto* gitter = qobject_cast<QGridLayout*>(box.layout());
    if (gitter == nullptr)
        return;
    const int breite = QFontMetrics(box.font()).horizontalAdvance(titel) + TitelleistenRand;
    // The spacer has no height and spans every column in a new bottom row, so it sets only the
    // box's minimum width.
    gitter->addItem(new QSpacerItem(breite, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                    gitter->rowCount(), 0, 1, gitter->columnCount());
}
} // namespace

int QtMeldungen::MsgBox(const QString& prompt, int stil, const QString& titel) {
    QMessageBox box(QMessageBox::NoIcon, titel, prompt, QMessageBox::NoButton, eltern_);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    MachePlatzFuerTitel(box, titel);
    if (stil == StilJaNein) {
        QPushButton* ja = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
        QPushButton* nein = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
        box.setDefaultButton(ja);
        box.setEscapeButton(nein);
        box.exec();
        // Every outcome except a click on Ja, including Escape, counts as AntwortNein.
        return box.clickedButton() == ja ? AntwortJa : AntwortNein;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    // AntwortOK comes back however the box was closed.
    return AntwortOK;
}

void QtProgrammende::End() {
    QCoreApplication::quit();
}
