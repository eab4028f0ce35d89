// Putting the old content of a replaced file into the desktop's trash, where file managers show
// it and restore it to where it stood, and taking it out again when the file was not replaced.
// Room papierkorb (the desktop's trash): uses basis, schreiben and namen.
#pragma once

#include "Dateifehler.h"
#include "Deskriptor.h"

#include <QByteArray>

#include <sys/stat.h>

// One file put into a trash, until the file at its place is replaced or stays.
class Papierkorbeintrag {
public:
    Papierkorbeintrag() = default;
    Papierkorbeintrag(Papierkorbeintrag&&) = default;
    Papierkorbeintrag& operator=(Papierkorbeintrag&&) = default;

    // Puts the file `name` in `verzeichnis`, which must still be the file of the stat result
    // `alt`, into a trash, its information file naming where it stands; it stays where it is
    // too. Into the trash of its own drive (the home trash where that is on the drive) as a
    // second name of the same file, so that nothing is copied and the rename that replaces it
    // leaves it in the trash; where the drive cannot give a second name, or with `kopieren`
    // (the file is about to be rewritten in place), as a flushed copy of its bytes; where the
    // drive has no trash this user can use, as such a copy in the home trash. Both the copy and
    // its information file are durable before Lege returns. Fails with Ausgetauscht if another
    // file stands at the name by now, else with the reason the last trash tried gave.
    Ursache Lege(Geliehen verzeichnis, const QByteArray& name, const struct stat& alt,
                 bool kopieren);

    // The file stayed at its place unchanged: its entry goes from the trash again, but only
    // while `name` in `verzeichnis` is still that file, and only what Lege made.
    void Verwirf(Geliehen verzeichnis, const QByteArray& name);

    // The file at its place was replaced: the entry stays, and this one forgets it.
    void Behalte();

    // A run killed after Lege gave the file `name` in `verzeichnis` (the stat result `alt`) a
    // second name in the trash, before the rename, left that name there: the file has two
    // names since, and the next rewrite would change the trash entry too. A second name of that
    // very file in the trash of its drive, whose information file names this place, goes; the
    // file stays at its place. True if one went.
    static bool EntferneZweitnamen(Geliehen verzeichnis, const QByteArray& name,
                                   const struct stat& alt);

    bool Belegt() const { return !eintrag_.isEmpty(); }
    // Where the old content lies, TRASH/files/NAME, also after Behalte; empty if nowhere.
    const QByteArray& Ort() const { return ort_; }

private:
    Deskriptor dateien_;
    Deskriptor infos_;
    QByteArray ort_;
    QByteArray eintrag_; // the name in TRASH/files; empty: none
    dev_t geraet_ = 0;   // the file under that name
    ino_t inode_ = 0;
    dev_t altGeraet_ = 0; // the file trashed
    ino_t altInode_ = 0;
};
