// The file operations a conversion run relies on: what each promises, and what remains
// after each failure.
// Room basis (the file layer's ground floor): uses nothing of the program but Qt Core.
#pragma once

#include "Dateifehler.h"

#include <QString>

#include <atomic>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

// Which file stands at a path: its device and inode number, and its size and modification
// time. Empty for none: no file has the inode number 0. A network share's client gives the file
// that another program puts at a name on the server the number the old one had there; its size
// or time tell the two apart.
struct Dateikennung {
    std::uint64_t geraet = 0;
    std::uint64_t inode = 0;
    std::int64_t groesse = 0;
    std::int64_t sekunden = 0;
    std::int64_t nanosekunden = 0;
    friend bool operator==(const Dateikennung&, const Dateikennung&) = default;
};

// Where an output path led when it was examined: the directory reached, held open, with the
// name in it and what the walk found on the way. Made by a file system's Pruefe and understood
// only by its ErzeugeAusgabe, which then starts the output in that very directory, even if it
// has been renamed and another one given its name meanwhile. Never changed once made: it may be
// handed to another thread and outlive the call that made it.
class Ausgabestelle {
public:
    virtual ~Ausgabestelle() = default;
};

// What stands at a path.
struct Fund {
    enum class Art {
        Nichts,  // no entry
        Datei,   // a regular file (also through a symbolic link)
        Anderes, // an entry that is not a regular file, or one not to replace: fehler says what
        Fehler,  // the path could not be examined: fehler says why
    };
    Art art = Art::Nichts;
    Dateifehler fehler;
    Dateikennung datei; // with Datei: which file it is
    // With Datei, and with Nichts where the directory exists: where the path led, for
    // ErzeugeAusgabe; null where the file system holds nothing.
    std::shared_ptr<const Ausgabestelle> stelle = nullptr;
};

// A file of a run that stays on the disk because the run could not remove it.
struct Rueckstand {
    QString pfad;    // where it lies, in the directory as the user named it; empty: nothing stays
    Ursache ursache; // why it could not be removed
};

// A file opened for reading, byte by byte.
class Eingabe {
public:
    virtual ~Eingabe() = default;
    struct Gelesen {
        std::size_t anzahl = 0; // bytes read; 0 at the end of the file and after a failure
        Dateifehler fehler;
    };
    // Reads up to `max` bytes into `ziel`.
    virtual Gelesen Lies(char* ziel, std::size_t max) = 0;
    // Size of the file at opening, for progress; 0 if unknown.
    virtual std::uint64_t Groesse() const = 0;
    // False if the file was changed since it was opened (its size, its modification or
    // status change time, or which file it is), so that what was read may mix two versions.
    virtual bool Unveraendert() const = 0;
    // True if the open file `fd` is this file (EineDatei says how it tells).
    virtual bool Ist(int /*fd*/) const { return false; }
};

// A file beside a target at a name under which a rewrite in place keeps the complete new
// content (NAME.neu): its path, empty for none, and whether it is of the kind that rewrite
// leaves (a regular file of one name, of the target's owner or the user running the program,
// holding a conversion or nothing); a file that only has such a name is not.
struct Kopiefund {
    QString pfad;
    bool eigeneArt = false;
};

// A file being written. Nothing appears under its name before Uebernehmen succeeds;
// an output destroyed without Uebernehmen leaves the file system as it was, but for a file that
// could not be removed (Verwirf).
class Ausgabe {
public:
    virtual ~Ausgabe() = default;
    // Writes all `laenge` bytes.
    virtual Dateifehler Schreibe(const char* daten, std::size_t laenge) = 0;
    // Puts the written file in place of the target. A file standing at the target is replaced
    // only if it is `ersetzbar` (empty: none is); another is left alone: EEXIST in the step
    // Pruefen, Vorgefunden tells which file it is, and the output can be put in place by a
    // later call. After a failure the target is unchanged, unless Kopie names where the
    // complete new content lies.
    virtual Dateifehler Uebernehmen(const Dateikennung& ersetzbar) = 0;
    // Uebernehmen asks `weiter` right before it puts anything at or beside the target; if it
    // says no, Uebernehmen gives up with ECANCELED and the target stays as it was. For a run
    // that was cancelled while one of its calls hung, and goes on alone once that returns.
    virtual void Vorbehalt(std::function<bool()> /*weiter*/) {}
    // The input, which Uebernehmen never replaces, whichever file it finds at the target:
    // one that turns out to be the input fails in the step Pruefen with DieEingabe. A file
    // that another program puts at the output after the question may be the input.
    virtual void Bewahre(const Eingabe& /*eingabe*/) {}
    // After Uebernehmen found a file at the target: which file that was.
    virtual Dateikennung Vorgefunden() const { return {}; }
    // Called with true before the run waits for an answer, with false after: meanwhile the
    // file being written shows that it is alive, so that no other run takes it for the
    // leftover of a killed one, however long the wait.
    virtual void Wartet(bool /*wartet*/) {}
    // After a failed Uebernehmen: the path of a complete copy of the new content that was
    // kept beside the target, or empty. Set only when the target could not be rewritten.
    virtual QString Kopie() const { return {}; }
    // After a failed Uebernehmen: what became of the file at the target.
    enum class Zielstand {
        Unveraendert,   // not touched: byte for byte the old file
        Unvollstaendig, // partly overwritten with the new content
        Ungesichert,    // overwritten, but the flush to the disk failed
    };
    virtual Zielstand Ziel() const { return Zielstand::Unveraendert; }
    // A complete copy that an earlier run, ended while it rewrote the target in place, left
    // beside it (found when this output was started), or none.
    virtual Kopiefund FruehereKopie() const { return {}; }
    // Uebernehmen first puts the old content of a file it replaces into the desktop's trash,
    // from where file managers restore it. Where no trash takes it, Uebernehmen fails in the
    // step Papierkorb, and Vorgefunden tells which file that was; once that file is given to
    // OhnePapierkorb, Uebernehmen replaces it without the trash, and its content is lost.
    virtual void OhnePapierkorb(const Dateikennung& /*datei*/) {}
    // After Uebernehmen replaced a file: where its old content lies in the trash, or empty.
    virtual QString Papierkorbort() const { return {}; }
    // Gives up an output that was not put in place: what was written goes at once, as when the
    // output is destroyed. Only a file that the run cannot remove (on a directory that allows
    // creating but not deleting, say) stays, and Zurueckgelassen names it.
    virtual void Verwirf() {}
    // A file of this output that stays beside the target because it could not be removed: the
    // file being written, after Verwirf, or the copy of a rewrite in place, after Uebernehmen
    // put the new content in place. Empty if nothing stays.
    virtual Rueckstand Zurueckgelassen() const { return {}; }
};

template <class T> struct Geoeffnet {
    std::unique_ptr<T> datei; // null if opening failed
    Dateifehler fehler;
};

// The file operations of a conversion run.
class Dateisystem {
public:
    virtual ~Dateisystem() = default;
    // What stands at `pfad`; "*" and "?" are ordinary characters. A file that this process
    // may not write, or that is write-protected for everyone, counts as Anderes with the
    // reason; so does a path through a link that LoeseAuf does not follow. Walks the path as
    // ErzeugeAusgabe does, and holds the directory it reached in the Fund's stelle, so that the
    // output can go where the check looked.
    virtual Fund Pruefe(const QString& pfad) = 0;
    // True if the input `eingabe` and the file at `ausgabe` (reached by the walk of Pruefe and
    // ErzeugeAusgabe) are one file: by device and inode number where the file system's numbers
    // tell, else by the same bytes (EineDatei says how it tells). Counts the bytes compared into
    // `verglichen`, if given, so that a waiting caller sees the comparison go on.
    virtual bool Dieselbe(const QString& eingabe, const QString& ausgabe,
                          std::atomic<std::uint64_t>* verglichen = nullptr) = 0;
    // Opens a regular file read-only; a FIFO or device is refused without waiting on it.
    virtual Geoeffnet<Eingabe> OeffneEingabe(const QString& pfad) = 0;
    // Starts a new file that takes the place of `pfad` on Uebernehmen. With `stelle` (from
    // Pruefe of `pfad` on this file system) in the directory the check reached, whatever the
    // path names now; else in the directory that `pfad` names now. Either way the output stays
    // in that directory even if it is renamed or swapped for a link meanwhile: the path is
    // walked once, component by component, and every symbolic link on the way is followed
    // only if it belongs to this user or to the owner of its directory (else
    // FremdeVerknuepfung). A link at `pfad` keeps pointing at its target, which gets the new
    // content. A replaced file keeps its owner, group, permissions, ACL, extended attributes
    // and hard links.
    virtual Geoeffnet<Ausgabe> ErzeugeAusgabe(const QString& pfad,
                                              const Ausgabestelle* stelle = nullptr) = 0;
};
