// How the window waits for file-system work that runs apart: it goes on painting and answering.
#pragma once

#include "Abseits.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// While the window's thread waits for work that runs apart, the window goes on painting and
// moving, but its controls take no input: only `notausgang` (Ende) and Tab on the way to it,
// closing the window, which ends the program at once through `beenden`, and other windows
// (the progress dialog, questions) do. While a conversion runs (a wait with a takt), Ende
// and closing wait too: its progress dialog's "Abbrechen" ends it first. After `zeigerNach` the
// mouse pointer shows that the program is busy. Keys and clicks that come before that are handed on
// once the wait is over, as typed ahead; those that come later are dropped, and drags are refused.
// Installed for the thread that makes it, for its lifetime.
class Warteschleife final : public QObject, public Wartestelle {
    Q_OBJECT
public:
    Warteschleife(QWidget* fenster, std::function<void()> beenden,
                  std::chrono::milliseconds frist = Antwortfrist,
                  std::chrono::milliseconds zeigerNach = std::chrono::milliseconds(500));
    // The control that takes input during a wait (Ende).
    void SetzeNotausgang(QWidget* notausgang) { notausgang_ = notausgang; }
    ~Warteschleife() override;
    Warteschleife(const Warteschleife&) = delete;
    Warteschleife& operator=(const Warteschleife&) = delete;

    bool Warte(const std::function<bool(std::chrono::milliseconds)>& endeNach,
               const std::function<bool()>& takt) override;
    std::chrono::milliseconds Frist() const override { return frist_; }

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    QPointer<QWidget> fenster_;
    QPointer<QWidget> notausgang_;
    std::chrono::milliseconds frist_;
    std::chrono::milliseconds zeigerNach_;
    std::function<void()> beenden_;
    Wartestelle* vorige_; // the thread's Wartestelle before this one
    int wartend_ = 0;     // waits under way (a question during a wait may start another)
    int laeufe_ = 0;      // of them, waits for a conversion (with a takt)
    // Input held back in the waits under way, and whether the pointer has shown the wait.
    struct Vorgemerkt {
        QPointer<QObject> ziel;
        std::unique_ptr<QEvent> ereignis;
    };
    std::vector<Vorgemerkt> vorgemerkt_;
    bool zeigerGezeigt_ = false;
};
