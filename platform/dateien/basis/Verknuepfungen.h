// Which symbolic links on the way to the output may be followed, and where they lead: the path
// resolved one component at a time from descriptors.
#pragma once

#include "Dateifehler.h"
#include "Deskriptor.h"

#include <QByteArray>
#include <QList>

#include <functional>

#include <sys/stat.h>
#include <vector>

// Where the output path leads: the directory the output goes into, held open, and the name in
// it. Everything later done to the output acts on this descriptor, never on the path again.
struct Ausgabeort {
    Deskriptor verzeichnis; // O_PATH: for *at calls; Verzeichnis() opens it for more
    QByteArray name;        // the last component, never a link that was followed
    QByteArray ziel;        // the path the links lead to, as text (the path itself without links)
    QByteArray verzeichnisPfad; // the directory of `ziel`, for messages
    bool vorhanden = false;     // an entry stands at `name`; `stand` is its lstat
    struct stat stand {};
    // Owners of the links followed only because their directory was theirs: the file replaced
    // at the end must belong to each of them (GehoertAllen).
    std::vector<uid_t> fremde;
};

// True if `besitzer` is each of `fremde` (true for none).
bool GehoertAllen(const std::vector<uid_t>& fremde, uid_t besitzer);

// Resolves `pfad` component by component from the root or the working directory, with
// O_PATH | O_NOFOLLOW: every symbolic link met on the way, in the middle of the path as at its
// end, is read through the descriptor that was checked, and followed only if it belongs to the
// user running the program or to the owner of the directory it stands in. A link followed for
// the second reason must lead to that owner's things: the file at the end must be theirs, and
// where no file stands yet, the directory it would be made in. A link that someone else put
// into a directory they may write is not followed, so that no user can choose what root
// writes, neither by a link nor by swapping a directory for one during the run.
// Returns no Ursache with `ort` filled in; else FremdeVerknuepfung, KeineGewoehnlicheDatei for
// a link that leads nowhere, ELOOP after 40 links, ENOTDIR or ENOENT for a directory on the
// way that is none or missing (`ort.verzeichnisPfad` then names how far it came), or another
// errno value.
// `fortschritt`, if given, is told before each step how far the walk has come: the path with the
// links met so far followed, the rest as written; the walk on a thread that may be given up
// leaves there where it came.
Ursache LoeseAuf(const QByteArray& pfad, Ausgabeort& ort,
                 const std::function<void(const QByteArray&)>& fortschritt = {});

// The directory of `ort` opened for reading and for making files in it: the same directory,
// reached through its descriptor. Empty on failure, errno set.
Deskriptor Verzeichnis(const Ausgabeort& ort);

// LoeseAuf for the path alone: `ziel` is the path the links at `pfad` lead to (`pfad` itself
// without links).
Ursache FolgeVerknuepfungen(const QByteArray& pfad, QByteArray& ziel);
