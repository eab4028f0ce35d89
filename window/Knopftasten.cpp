// Enter and the keypad's Enter on a focused push button: the button is pressed.
#include "Knopftasten.h"

#include "Listenhilfen.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Presses the button it watches on Enter. A button that is neither default nor auto-default
// lets Qt pass Enter on to its window, where nothing takes it.
class EnterDrueckt final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() != QEvent::KeyPress && ereignis->type() != QEvent::KeyRelease)
            return QObject::eventFilter(objekt, ereignis);
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        const Qt::KeyboardModifiers andere = taste->modifiers() & ~Qt::KeypadModifier;
        auto* knopf = qobject_cast<QPushButton*>(objekt);
        if (knopf == nullptr || !IstEnter(taste) || andere != Qt::NoModifier)
            return QObject::eventFilter(objekt, ereignis);
        // A held key presses once; the release belongs to the press.
        if (ereignis->type() == QEvent::KeyPress && !taste->isAutoRepeat() && knopf->isEnabled())
            knopf->click();
        return true;
    }
};

} // namespace

void DrueckenMitEnter(QPushButton* knopf) {
    knopf->installEventFilter(new EnterDrueckt(knopf));
}
