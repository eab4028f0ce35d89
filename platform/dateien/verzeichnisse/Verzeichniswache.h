// Watching the directories the lists show, so that they follow what other programs change.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// Watches directories through the kernel (inotify) and tells, at most once in a short while,
// that something in one of them changed: a file made, saved, renamed or removed, or the
// directory itself. A watch is set on a thread of its own, one per directory, as setting it
// looks the path up and waits for its drive: a drive that does not answer holds up that
// thread only, and the watch of another directory is set meanwhile. The changes come to the
// thread that made the Verzeichniswache, through its event loop; reading them never touches
// a drive. A watch set tells of a change too: what changed between the reading of the
// directory and its watch is not missed. A directory whose drive cannot be watched (some FUSE and
// network drives) tells of nothing.
class Verzeichniswache : public QObject {
    Q_OBJECT
public:
    explicit Verzeichniswache(QObject* eltern = nullptr);
    ~Verzeichniswache() override;

    // Watches exactly the directories `pfade` (as text that leads back to their bytes) from now
    // on; those watched before and not named are no longer watched. A path named again is
    // looked up again: the directory that stands there now is watched (another one may have
    // replaced the one watched), and a watch that could not be set is tried again.
    void Beobachte(const QStringList& pfade);
    // True once every directory named last has its watch (for tests; false where a watch could
    // not be set).
    bool Bereit() const;

    struct Stand;

signals:
    // Something in a watched directory changed; a burst of changes is told once.
    void Geaendert();

private:
    void LiesEreignisse();
    std::shared_ptr<Stand> stand_;             // shared with the threads that set watches
    QSocketNotifier* melder_ = nullptr;        // changes
    QSocketNotifier* gesetztMelder_ = nullptr; // watches set
    QTimer buendel_;                           // gathers a burst of changes into one Geaendert
};
