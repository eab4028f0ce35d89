// Message boxes built as QMessageBox over the window.
#include "QtMeldungen.h"

#include "Fokus.h"
#include "Zeigeschwelle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpacerItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// Wide enough that the window manager shows the whole title beside its buttons.
void MachePlatzFuerTitel(QMessageBox& box, const QString& titel) {
    constexpr int TitelleistenRand = 140;
    auto* gitter = qobject_cast<QGridLayout*>(box.layout());
    if (gitter == nullptr)
        return;
    const int breite = QFontMetrics(box.font()).horizontalAdvance(titel) + TitelleistenRand;
    gitter->addItem(new QSpacerItem(breite, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                    gitter->rowCount(), 0, 1, gitter->columnCount());
}

// A text taller than half the screen scrolls in a pane of that height, so that the box and its
// buttons stay on the screen; a shorter one is shown as it is.
void MacheTextRollbar(QMessageBox& box, const QWidget* eltern) {
    auto* gitter = qobject_cast<QGridLayout*>(box.layout());
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* schirm = eltern != nullptr ? eltern->screen() : QGuiApplication::primaryScreen();
    if (gitter == nullptr || text == nullptr || schirm == nullptr)
        return;
    const QRect platz = schirm->availableGeometry();
    const int hoehe = platz.height() / 2;
    // As wide as the box lets a text grow before it is wrapped.
    const int breite = std::clamp(platz.width() - 480, 300, 1000);
    if (QFontMetrics(text->font())
            .boundingRect(QRect(0, 0, breite, 0), Qt::TextWordWrap, text->text())
            .height() <= hoehe)
        return;
    int zeile = 0, spalte = 0, zeilen = 0, spalten = 0;
    gitter->getItemPosition(gitter->indexOf(text), &zeile, &spalte, &zeilen, &spalten);
    gitter->removeWidget(text);
    text->setWordWrap(true);
    auto* rolle = new QScrollArea(&box);
    rolle->setObjectName(QStringLiteral("Meldungstext"));
    rolle->setFrameShape(QFrame::NoFrame);
    rolle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolle->setWidgetResizable(true);
    rolle->setWidget(text);
    rolle->setFixedSize(breite, hoehe);
    gitter->addWidget(rolle, zeile, spalte, zeilen, spalten);
}

// The window a box without a parent of its own opens over: the active one, else the
// program's main window that is shown.
QWidget* Programmfenster() {
    if (QWidget* aktiv = QApplication::activeWindow(); aktiv != nullptr)
        return aktiv;
    for (QWidget* fenster : QApplication::topLevelWidgets()) {
        if (fenster->isVisible() && fenster->windowType() == Qt::Window)
            return fenster;
    }
    return nullptr;
}
} // namespace

std::unique_ptr<QMessageBox> BaueMeldung(const QString& prompt, int stil, const QString& titel,
                                         QWidget* eltern) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, titel, prompt,
                                             QMessageBox::NoButton, eltern);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    MachePlatzFuerTitel(*box, titel);
    MacheTextRollbar(*box, eltern);
    if (stil == StilJaNein || stil == StilJaNeinVorgabeNein) {
        // With access keys, as Qt's own German texts have them: J and N answer without Alt.
        QPushButton* ja = box->addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        QPushButton* nein = box->addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        box->setDefaultButton(stil == StilJaNein ? ja : nein);
        box->setEscapeButton(nein);
    } else {
        QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    for (QAbstractButton* knopf : box->buttons()) {
        if (auto* druckknopf = qobject_cast<QPushButton*>(knopf))
            ZeigeKnopffokus(druckknopf);
    }
    // A key pressed before the box was drawn was meant for what was there before it.
    Zeigeschwelle::Fuer(*box);
    return box;
}

int Antwort(QMessageBox& box) {
    if (box.buttons().size() == 1)
        return AntwortOK;
    // Closing the box counts as its Escape button, "Nein".
    QAbstractButton* gedrueckt = box.clickedButton();
    return gedrueckt != nullptr && box.buttonRole(gedrueckt) == QMessageBox::YesRole ? AntwortJa
                                                                                     : AntwortNein;
}

int QtMeldungen::MsgBox(const QString& prompt, int stil, const QString& titel) {
    const std::unique_ptr<QMessageBox> box =
        BaueMeldung(prompt, stil, titel, eltern_ != nullptr ? eltern_ : Programmfenster());
    box->exec();
    return Antwort(*box);
}
