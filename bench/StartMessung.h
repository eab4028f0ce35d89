// The time from the program's start to the first paint of its window, for the start benchmarks.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// Ends the process once `fenster` has been painted for the first time: the moment the user
// sees the window.
class NachErstemBild final : public QObject {
public:
    explicit NachErstemBild(QWidget& fenster) : QObject(&fenster) {
        fenster.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::Paint && !gesehen_) {
            gesehen_ = true;
            // At once, also from inside a wait the window is in: the moment is taken, and
            // what the program would do after it does not count.
            QTimer::singleShot(0, qApp, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(objekt, ereignis);
    }

private:
    bool gesehen_ = false;
};
