// Drawing the focus frame and the grey selection of lists without the focus.
#include "Fokus.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>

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
    QPen stift(steuerelement->palette().color(QPalette::Active, QPalette::Highlight));
    stift.setWidth(2);
    stift.setJoinStyle(Qt::MiterJoin);
    maler.setPen(stift);
    maler.drawRect(QRectF(steuerelement->rect()).adjusted(1, 1, -1, -1));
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
