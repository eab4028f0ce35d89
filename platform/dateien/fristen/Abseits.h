// File-system work run on a thread of its own, so that a file system that stops answering
// holds up that thread only, and the drives on which such work was left behind.
// Room fristen (threads with deadlines): uses basis and namen.
#pragma once

#include "Faeden.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// How a thread waits for work that runs on another thread. The window's thread installs one
// under which the window goes on painting and answering.
class Wartestelle {
public:
    virtual ~Wartestelle() = default;
    // Waits until the work has ended: `endeNach(d)` waits up to `d` for it and tells whether
    // it has. Returns true then; false if the wait was given up: without `takt` after Frist(),
    // with it when `takt`, called now and then on the waiting thread, returns false.
    virtual bool Warte(const std::function<bool(std::chrono::milliseconds)>& endeNach,
                       const std::function<bool()>& takt) = 0;
    // How long a drive may take to answer before it counts as not answering.
    virtual std::chrono::milliseconds Frist() const = 0;
};

// How long a drive may take to answer before it counts as not answering.
inline constexpr std::chrono::milliseconds Antwortfrist{10000};

// Installs how the calling thread waits (nullptr: it runs the work itself and waits as long as
// that takes), and returns the one installed before. Threads that installed none run the
// work themselves.
Wartestelle* SetzeWartestelle(Wartestelle* wartestelle);

// True if the calling thread has a Wartestelle, so that FuehreAbseitsAus runs work apart.
bool WartetAbseits();

struct Abseitsausgang {
    bool beendet = true;   // the work has ended
    QStringList laufwerke; // else: the drives (mount points) that do not answer
};

// Runs `arbeit`, which acts on the paths `orte`, on a thread of its own and waits for it as the
// calling thread's Wartestelle does: up to its Frist, or with `takt` as long as that wants.
// `arbeit` owns everything it touches: when the wait is given up, the work goes on alone,
// never waited for, and what it does is not looked at; it counts as left behind on the
// drives of `haengtAn()` (default: of all `orte`). While work left behind on a drive has not
// ended, new work on that drive is given up at once. A conversion (`art`) given up counts as
// left behind for ZurueckgelasseneKonvertierung until it ends, also where its drives answer.
Abseitsausgang FuehreAbseitsAus(std::function<void()> arbeit, const QStringList& orte,
                                const std::function<bool()>& takt = {},
                                const std::function<QStringList()>& haengtAn = {},
                                Liegengelassen art = Liegengelassen::Arbeit);

// As FuehreAbseitsAus without `takt`, but waits at most `hoechstens`, and without the
// Wartestelle: no events are handled meanwhile (for checks inside a drag and drop, which must
// not run an event loop of their own). It takes no longer than that: work given up here is
// counted as a glance left behind on the drives its paths name by their text, and until it
// has ended, the next glance there is given up at once, so that one glance at most waits on
// a drive. Other work does not count such a drive as not answering.
Abseitsausgang FuehreKurzAbseitsAus(std::function<void()> arbeit, const QStringList& orte,
                                    std::chrono::milliseconds hoechstens);

// The calling thread's Frist; Antwortfrist for threads without a Wartestelle.
std::chrono::milliseconds AktuelleFrist();

// The drive (mount point) that holds `pfad`, by the mount table's names; "/" at least. The
// symbolic links on the way count where they lead, as far as their drives answer a glance.
QString LaufwerkVon(const QString& pfad);

// True while work left behind on some drive has not ended.
bool ArbeitLiegtZurueck();

// True if `pfad` lies, by its text, on a drive with work left behind on it.
bool AufHaengendemLaufwerk(const QString& pfad);
