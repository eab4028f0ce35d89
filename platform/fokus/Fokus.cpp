// Drawing the focus frame on lists and buttons, and the grey selection of lists without the
// focus.
#include "Fokus.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QWidget>

namespace {

// Two pixels in the highlight colour along the inner edge of `rand`.
void Rahmen(QPainter& maler, const QRect& rand, const QPalette& palette) {
    QPen stift(palette.color(QPalette::Active, QPalette::Highlight));
    stift.setWidth(2);
    stift.setJoinStyle(Qt::MiterJoin);
    maler.save();
    maler.setPen(stift);
    maler.setBrush(Qt::NoBrush);
    maler.drawRect(QRectF(rand).adjusted(1, 1, -1, -1));
    maler.restore();
}

// Draws a push button as the application's style does, then the frame if it has the focus.
class Knopfstil final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* maler,
                     const QWidget* steuerelement) const override {
        QProxyStyle::drawControl(element, option, maler, steuerelement);
        if (element == CE_PushButton && option->state.testFlag(State_HasFocus))
            Rahmen(*maler, option->rect, option->palette);
    }
};

} // namespace

// Focus that can be seen: a list without the focus draws its selection in the inactive
// colours (grey instead of the highlight), and a control with the focus gets a frame in the
// highlight colour, drawn after the control itself.
void ZeigeFokusAn(QWidget* steuerelement) {
    QPalette palette = steuerelement->palette();
    const QColor grund = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    // Half way between the list's background and its text: a selection that stays visible
    // but does not look like the one that follows the keys.
    const QColor grau((grund.red() * 3 + text.red()) / 4, (grund.green() * 3 + text.green()) / 4,
                      (grund.blue() * 3 + text.blue()) / 4);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, grau);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    steuerelement->setPalette(palette);
}

void ZeichneFokusrahmen(QWidget* steuerelement) {
    if (!steuerelement->hasFocus())
        return;
    QPainter maler(steuerelement);
    Rahmen(maler, steuerelement->rect(), steuerelement->palette());
}

void ZeigeKnopffokus(QPushButton* knopf) {
    // One style for every button, owned by the application.
    static QPointer<Knopfstil> stil;
    if (stil == nullptr) {
        stil = new Knopfstil;
        stil->setParent(qApp);
    }
    knopf->setStyle(stil);
}

// For the lists: the frame goes around the viewport, on the list's own border widened by a
bool MitFokusrahmen(QWidget* liste, QEvent* ereignis, bool behandelt) {
    switch (ereignis->type()) {
    case QEvent::Paint:
        ZeichneFokusrahmen(liste);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        liste->update();
        break;
    default:
        break;
    }
    return behandelt;
}
