// Threads for work that may hang on a file system: they take no signals, are never joined,
// and what is given up on is kept in one list of work left behind.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

// Starts `arbeit` on a thread of its own that is never joined. The thread starts with every
// signal blocked, so that the kernel never gives it one to handle while it hangs in a call
// that does not return for signals. False if no thread could be had (`arbeit` did not run).
bool StarteLosgeloest(std::function<void()> arbeit);

// Why work was left behind; each kind is asked for on its own.
enum class Liegengelassen {
    Arbeit,        // file work on drives (marks: mount points)
    Konvertierung, // a conversion (marks: mount points)
    Blick,         // a glance of at most a moment (marks: mount points by the path's text)
    Lesung,        // the reading of a directory (marks: the directory's path)
};

// Work on a thread of its own (StarteLosgeloest), whose end can be waited for, and which can be
// left behind: then it counts, under marks its caller gives, until it ends.
class Auftrag {
public:
    // Starts `arbeit`; nullptr if no thread could be had, and `arbeit` is left as it was, so
    // that the caller may run it itself. What `arbeit` holds goes before its end is told.
    static std::shared_ptr<Auftrag> Starte(std::function<void()>& arbeit);
    // Waits up to `dauer` (0: not at all) for the end; true if the work has ended.
    bool EndeBinnen(std::chrono::milliseconds dauer);
    // Counts the work as left behind as `art` under `marken` until it ends; false if it has
    // ended meanwhile (it is not counted then).
    bool LasseZurueck(Liegengelassen art, const QStringList& marken);

    struct Zustand;

private:
    explicit Auftrag(std::shared_ptr<Zustand> zustand) : zustand_(std::move(zustand)) {}
    std::shared_ptr<Zustand> zustand_;
};

// Of the marks under which work of kind `art` is left behind, the first that `passt` accepts
// (any, without it); empty if there is none.
QString Liegengeblieben(Liegengelassen art, const std::function<bool(const QString&)>& passt = {});

enum class Lauf {
    Beendet,       // the work has ended
    Laeuft,        // it goes on alone, never waited for again
    NichtGestartet // no thread could be had; the work did not run
};

// Starts `arbeit` as an Auftrag and waits up to `hoechstens` for its end. What the work leaves
// for the caller (owned by both, as a shared pointer) may be read once it has ended.
Lauf StarteUndWarte(std::function<void()> arbeit, std::chrono::milliseconds hoechstens);
