// The window's wait for work that runs apart: events go on, input to the window stops, the
// pointer shows the wait, and the deadline ends it; keys typed ahead are handed on after it.
#include "Warteschleife.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {
// Most work ends well within this: the window does not even start its event loop for it.
constexpr std::chrono::milliseconds Sofort(20);
// How often the wait looks whether the work has ended.
constexpr std::chrono::milliseconds Puls(10);

bool IstEingabe(QEvent::Type art) {
    switch (art) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}
bool IstKlick(QEvent::Type art) {
    return art == QEvent::MouseButtonPress || art == QEvent::MouseButtonRelease ||
           art == QEvent::MouseButtonDblClick;
}
bool IstTab(const QEvent* ereignis) {
    if (ereignis->type() != QEvent::KeyPress && ereignis->type() != QEvent::KeyRelease)
        return false;
    const int taste = static_cast<const QKeyEvent*>(ereignis)->key();
    return taste == Qt::Key_Tab || taste == Qt::Key_Backtab;
}
} // namespace

Warteschleife::Warteschleife(QWidget* fenster, std::function<void()> beenden,
                             std::chrono::milliseconds frist, std::chrono::milliseconds zeigerNach)
    : fenster_(fenster), frist_(frist), zeigerNach_(zeigerNach), beenden_(std::move(beenden)),
      vorige_(SetzeWartestelle(this)) {}

Warteschleife::~Warteschleife() {
    SetzeWartestelle(vorige_);
}

bool Warteschleife::Warte(const std::function<bool(std::chrono::milliseconds)>& endeNach,
                          const std::function<bool()>& takt) {
    if (!takt && endeNach(Sofort))
        return true;
    QElapsedTimer uhr;
    uhr.start();
    QEventLoop schleife;
    bool beendet = false;
    bool zeiger = false;
    bool imTakt = false;
    QTimer puls;
    puls.setInterval(Puls);
    QObject::connect(&puls, &QTimer::timeout, &schleife, [&] {
        if (imTakt)
            return; // a question asked in the takt waits in a loop of its own
        if (endeNach(std::chrono::milliseconds(0))) {
            beendet = true;
            schleife.quit();
            return;
        }
        const std::chrono::milliseconds vergangen(uhr.elapsed());
        if (!takt && vergangen >= frist_) {
            schleife.quit();
            return;
        }
        if (!zeiger && vergangen >= zeigerNach_) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            zeiger = true;
            zeigerGezeigt_ = true;
            vorgemerkt_.clear();
        }
        if (takt) {
            imTakt = true;
            const bool weiter = takt();
            imTakt = false;
            if (!weiter)
                schleife.quit();
        }
    });
    if (wartend_++ == 0) {
        ebene_ = QThread::currentThread()->loopLevel();
        qApp->installEventFilter(this);
    }
    if (takt)
        ++laeufe_;
    puls.start();
    schleife.exec();
    puls.stop();
    if (takt && --laeufe_ == 0)
        abgebrochen_ = false;
    if (--wartend_ == 0) {
        qApp->removeEventFilter(this);
        zeigerGezeigt_ = false;
        // What was typed ahead goes where it was meant to, in order, once the window is free.
        PlaneNachholen();
    }
    if (zeiger)
        QApplication::restoreOverrideCursor();
    return beendet;
}

bool Warteschleife::eventFilter(QObject* objekt, QEvent* ereignis) {
    // Closing the window while it waits ends the program, as Ende does: nothing it waits for
    // holds it.
    // A conversion under way is not cut off: its dialog's "Abbrechen" ends it first, and
    // once that was pressed, the end is the user's again.
    if (ereignis->type() == QEvent::Close && objekt == fenster_) {
        if (laeufe_ > 0 && !abgebrochen_) {
            ereignis->ignore();
            return true;
        }
        if (beenden_)
            beenden_();
        return QObject::eventFilter(objekt, ereignis);
    }
    if (!IstEingabe(ereignis->type()) || !objekt->isWidgetType())
        return QObject::eventFilter(objekt, ereignis);
    auto* ziel = static_cast<QWidget*>(objekt);
    // Other windows (the progress dialog, a question) take input as ever; of the window, Ende,
    // and Tab on the way to it.
    if (ziel->window() != fenster_ || (ziel == notausgang_ && (laeufe_ == 0 || abgebrochen_)) ||
        IstTab(ereignis))
        return QObject::eventFilter(objekt, ereignis);
    switch (ereignis->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        ereignis->ignore(); // the drag's source shows that nothing would be taken
        return true;
    case QEvent::ShortcutOverride:
        ereignis->accept(); // the key stays a key, so that no shortcut acts meanwhile
        return true;
    case QEvent::Shortcut:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (!zeigerGezeigt_)
            vorgemerkt_.push_back({ziel, std::unique_ptr<QEvent>(ereignis->clone())});
        return true;
    default:
        // Of the clicks, only those on Ende during a conversion are kept.
        if (!zeigerGezeigt_ && ziel == notausgang_ && IstKlick(ereignis->type()))
            vorgemerkt_.push_back({ziel, std::unique_ptr<QEvent>(ereignis->clone())});
        return true;
    }
}

void Warteschleife::PlaneNachholen() {
    if (nachholenGeplant_ || vorgemerkt_.empty())
        return;
    nachholenGeplant_ = true;
    QMetaObject::invokeMethod(this, &Warteschleife::HoleNach, Qt::QueuedConnection);
}

void Warteschleife::HoleNach() {
    nachholenGeplant_ = false;
    // A wait under way holds what is left as its own; its end posts the next step.
    if (wartend_ > 0 || vorgemerkt_.empty())
        return;
    const QPointer<QWidget> ziel = vorgemerkt_.front().ziel;
    const bool frei = QApplication::activeModalWidget() == nullptr &&
                      QApplication::activePopupWidget() == nullptr &&
                      QThread::currentThread()->loopLevel() <= ebene_ && ziel != nullptr &&
                      ziel->isVisible() && ziel->isEnabled();
    if (!frei) {
        vorgemerkt_.clear();
        return;
    }
    const std::unique_ptr<QEvent> ereignis = std::move(vorgemerkt_.front().ereignis);
    vorgemerkt_.pop_front();
    const QPointer<Warteschleife> selbst(this);
    QCoreApplication::sendEvent(ziel, ereignis.get());
    if (selbst != nullptr)
        PlaneNachholen();
}
