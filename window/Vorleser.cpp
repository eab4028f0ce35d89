// The window as a frame to screen readers, and the drive lists named through buddy labels.
#include "Vorleser.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QString>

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

} // namespace

void ZeigeAlsRahmen(const char* klasse) {
    if (Rahmenklasse != nullptr)
        return;
    Rahmenklasse = klasse;
    QAccessible::installFactory(AlsRahmen);
    QAccessible::installFactory(AlsTrenner);
}

void BenenneFuerVorleser(QComboBox* liste, const QString& name) {
    auto* beschriftung = new QLabel(name, liste->parentWidget());
    beschriftung->setObjectName(liste->objectName() + QStringLiteral("Name"));
    beschriftung->setBuddy(liste);
    beschriftung->setFocusPolicy(Qt::NoFocus);
    beschriftung->hide(); // the window shows no label there; the screen reader reads it
    liste->setAccessibleName(name);
    liste->setAccessibleDescription(name);
}
