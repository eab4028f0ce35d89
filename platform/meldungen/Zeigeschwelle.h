// Keeps a box on an X display from taking keys pressed before it was shown.
#pragma once

#include "Tastenschwelle.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

class QWidget;

// A key pressed just before a box appears is meant for what was there before it (Escape for
// the progress dialog), yet it may reach the box: the display server gives the box the focus
// as it maps it, while the window's thread may still be busy and keys wait for it. So each
// time the box is shown, its key events are judged as they come from the X server
// (Tastenschwelle): from the box's showing until it has been drawn, none is taken; once its
// first picture has gone to the server, a request stamps that moment with the server's time
// and asks for the keys held down then, and from its answer on the box takes every key
// pressed after that moment, at once. Key events that another program sent (with a time of
// its own) are taken once the box is drawn. All key events of the program pass through it
// while the box is shown: the box is modal, other windows take no keys meanwhile.
//
// Only on X11, where key events carry the server's time: under Wayland the compositor gives
// the box the keyboard only once it has drawn it, and without a display server there are no
// keys pressed by hand.
class Zeigeschwelle final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // For the box `box` (its child), if the program runs on X11; else none.
    static Zeigeschwelle* Fuer(QWidget& box);
    ~Zeigeschwelle() override;
    Zeigeschwelle(const Zeigeschwelle&) = delete;
    Zeigeschwelle& operator=(const Zeigeschwelle&) = delete;

    // Whether the box, shown, takes keys: it has been drawn and the server's time of that is
    // known.
    bool NimmtTasten() const;

    bool nativeEventFilter(const QByteArray& art, void* ereignis, qintptr* ergebnis) override;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    explicit Zeigeschwelle(QWidget& box);
    void Beginne();
    void Stemple();
    void Ende();

    QWidget& box_;
    bool gezeigt_ = false;          // the box is shown: its keys are judged
    bool gestempelt_ = false;       // the stamp is asked for
    unsigned int mal_ = 0;          // how many times the box was shown
    std::uint32_t merkfenster_ = 0; // a window of its own, not shown, that takes the stamp
    unsigned int tastenfrage_ = 0;  // the request for the keys held down, not yet answered
    Tastenschwelle schwelle_;
};
