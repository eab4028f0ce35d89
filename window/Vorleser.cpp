// The window as a frame to screen readers, the drive lists named through buddy labels, and
// the notices.
#include "Vorleser.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

const char* Rahmenklasse = nullptr;

QAccessibleInterface* AlsRahmen(const QString& klasse, QObject* objekt) {
    if (Rahmenklasse == nullptr || objekt == nullptr || !objekt->isWidgetType() ||
        klasse != QLatin1String(Rahmenklasse))
        return nullptr;
    auto* fenster = static_cast<QWidget*>(objekt);
    return fenster->isWindow() ? new QAccessibleWidget(fenster, QAccessible::Window) : nullptr;
}

// A line that parts the window is a separator, not a frame of its own.
QAccessibleInterface* AlsTrenner(const QString& klasse, QObject* objekt) {
    auto* linie = klasse == QLatin1String("QFrame") ? qobject_cast<QFrame*>(objekt) : nullptr;
    if (linie == nullptr ||
        (linie->frameShape() != QFrame::HLine && linie->frameShape() != QFrame::VLine))
        return nullptr;
    return new QAccessibleWidget(linie, QAccessible::Separator);
}

// A notice is a notification, its text its name.
QAccessibleInterface* AlsAnsage(const QString& klasse, QObject* objekt) {
    auto* ansage = klasse == QLatin1String("Ansage") ? qobject_cast<Ansage*>(objekt) : nullptr;
    return ansage != nullptr ? new QAccessibleWidget(ansage, QAccessible::Notification) : nullptr;
}

// Calls `tun` when the object it watches gets the focus, before the focus is told to screen
// readers.
class BeiFokus final : public QObject {
public:
    BeiFokus(QObject* eltern, std::function<void()> tun) : QObject(eltern), tun_(std::move(tun)) {}

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::FocusIn)
            tun_();
        return QObject::eventFilter(objekt, ereignis);
    }

private:
    std::function<void()> tun_;
};

} // namespace

void ZeigeAlsRahmen(const char* klasse) {
    if (Rahmenklasse != nullptr)
        return;
    Rahmenklasse = klasse;
    QAccessible::installFactory(AlsRahmen);
    QAccessible::installFactory(AlsTrenner);
    QAccessible::installFactory(AlsAnsage);
}

void BenenneFuerVorleser(QComboBox* liste, const QString& name) {
    auto* beschriftung = new QLabel(name, liste->parentWidget());
    beschriftung->setObjectName(liste->objectName() + QStringLiteral("Name"));
    beschriftung->setBuddy(liste);
    beschriftung->setFocusPolicy(Qt::NoFocus);
    beschriftung->hide(); // the window shows no label there; the screen reader reads it
    liste->setAccessibleName(name);
    liste->setAccessibleDescription(name);
    // A screen reader that comes to the list reads its label, and cannot read the text it
    // shows through Qt's bridge (that has no selection for a combo box's entries): so the
    // label says the drive too, as it is when the focus comes.
    const auto bezeichne = [beschriftung, liste] { beschriftung->setText(Vorlesetext(liste)); };
    bezeichne();
    QObject::connect(liste, &QComboBox::currentTextChanged, beschriftung, bezeichne);
    liste->installEventFilter(new BeiFokus(beschriftung, bezeichne));
}

QString Vorlesetext(const QComboBox* liste) {
    // The entry as a screen reader hears it in the list: a drive's readable name.
    const QString gehoert = liste->currentData(Qt::AccessibleTextRole).toString();
    const QString eintrag = gehoert.isEmpty() ? liste->currentText() : gehoert;
    const QString name = liste->accessibleName();
    return eintrag.isEmpty() ? name : QStringLiteral("%1: %2").arg(name, eintrag);
}

Ansage::Ansage(QWidget* eltern) : QWidget(eltern) {
    setObjectName(QStringLiteral("Ansage"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Ansage::Sage(const QString& text) {
    ausstehend_.append(text);
    Vormerken();
}

void Ansage::SageZuerst(const QString& text) {
    ausstehend_.prepend(text);
    Vormerken();
}

void Ansage::SageImFenster(const QString& text) {
    imFenster_ = true;
    Sage(text);
}

void Ansage::Vormerken() {
    if (!std::exchange(vorgemerkt_, true))
        QTimer::singleShot(0, this, &Ansage::Sprich);
}

void Ansage::Sprich() {
    vorgemerkt_ = false;
    if (ausstehend_.isEmpty())
        return;
    if (imFenster_ && !window()->isActiveWindow()) {
        // Once the window is active again, and its focus has been told.
        window()->installEventFilter(this);
        return;
    }
    imFenster_ = false;
    // Hidden and shown again, so that the same text twice is spoken twice.
    hide();
    setAccessibleName(ausstehend_.join(QLatin1Char(' ')));
    ausstehend_.clear();
    show();
}

bool Ansage::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == window() && ereignis->type() == QEvent::WindowActivate) {
        window()->removeEventFilter(this);
        Vormerken();
    }
    return QWidget::eventFilter(objekt, ereignis);
}
