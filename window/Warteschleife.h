// How the window waits for file-system work that runs apart: it goes on painting and answering.
#pragma once

#include "Abseits.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QWidget;

// While the window's thread waits for work that runs apart, the window goes on painting and
// moving, but its controls take no input: only `notausgang` (Ende) and Tab on the way to it,
// closing the window, which ends the program at once through `beenden`, and other windows
// (the progress dialog, questions) do. While a conversion runs (a wait with a takt), Ende
// and closing wait too: its progress dialog's "Abbrechen" ends it first. After `zeigerNach` the
// mouse pointer shows that the program is busy.
//
// Input meant for the window meanwhile: keys that come before the pointer shows are kept, as
// typed ahead, and so is a click on Ende during a conversion, which means the same whatever
// the window shows by then. Other clicks (press, release, double-click), the wheel and context
// menus are dropped: what lay under the pointer when they were made may have changed by the
// time the window answers. Whatever comes once the pointer shows is dropped, and so is what
// was kept until then; drags are refused.
//
// What was kept is handed on once the outermost wait is over, one event at a time, each from
// an event of its own posted to this object, and only while the window is back in the event
// loop that the wait began in, with no modal window open (such as the box that closes a
// conversion, shown right after the wait), no popup, and to a control that still exists,
// shows and is enabled. Once an event cannot be handed on, it and all after it are dropped:
// kept input never reaches a control under a box or one that takes no input now, and a key
// handed on that opens a box (Return on "Konvertiere") ends what is handed on. A wait that
// begins before all was handed on (the next step of the same work, or one a key handed on
// set off) holds the rest as its own, ahead of what comes during it.
// Installed for the thread that makes it, for its lifetime.
class Warteschleife final : public QObject, public Wartestelle {
    Q_OBJECT
public:
    Warteschleife(QWidget* fenster, std::function<void()> beenden,
                  std::chrono::milliseconds frist = Antwortfrist,
                  std::chrono::milliseconds zeigerNach = std::chrono::milliseconds(500));
    // The control that takes input during a wait (Ende).
    void SetzeNotausgang(QWidget* notausgang) { notausgang_ = notausgang; }
    // The conversion waited for was cancelled ("Abbrechen"): for the moment it is given to
    // end, Ende and closing the window end the program at once, as they do in other waits.
    void LaufAbgebrochen() { abgebrochen_ = laeufe_ > 0; }
    // Drops the input held back so far: the window changed under it (its lists moved).
    void VerwirfVorgemerktes() { vorgemerkt_.clear(); }
    // True while nothing is waited for and no input held back waits to be handed on: the
    // window may change its lists by itself.
    bool Frei() const { return wartend_ == 0 && vorgemerkt_.empty(); }
    ~Warteschleife() override;
    Warteschleife(const Warteschleife&) = delete;
    Warteschleife& operator=(const Warteschleife&) = delete;

    bool Warte(const std::function<bool(std::chrono::milliseconds)>& endeNach,
               const std::function<bool()>& takt) override;
    std::chrono::milliseconds Frist() const override { return frist_; }

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    // Posts the next step of handing on what was kept, unless one is posted or nothing is kept.
    void PlaneNachholen();
    // One step: hands on the first event kept, if the window is free for it; else drops all.
    void HoleNach();

    QPointer<QWidget> fenster_;
    QPointer<QWidget> notausgang_;
    std::chrono::milliseconds frist_;
    std::chrono::milliseconds zeigerNach_;
    std::function<void()> beenden_;
    Wartestelle* vorige_;      // the thread's Wartestelle before this one
    int wartend_ = 0;          // waits under way (a question during a wait may start another)
    int laeufe_ = 0;           // of them, waits for a conversion (with a takt)
    bool abgebrochen_ = false; // the conversion waited for was cancelled
    int ebene_ = 0;            // the thread's event loop level where the outermost wait began
    // Input held back in the waits under way or still to be handed on, in order, and whether
    // the pointer has shown the wait.
    struct Vorgemerkt {
        QPointer<QWidget> ziel;
        std::unique_ptr<QEvent> ereignis;
    };
    std::deque<Vorgemerkt> vorgemerkt_;
    bool zeigerGezeigt_ = false;
    bool nachholenGeplant_ = false; // a step of handing on is posted
};
