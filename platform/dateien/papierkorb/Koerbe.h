// Which trash takes a file: the home trash, or the trash at the top of the file's drive; found,
// created where missing, and opened only where it is certainly this user's alone.
// Room papierkorb (the desktop's trash): uses basis, schreiben and namen.
#pragma once

#include "Dateifehler.h"
#include "Deskriptor.h"

#include <QByteArray>

#include <sys/types.h>

// An open trash: its directory of trashed files and its directory of information files.
struct Korb {
    Deskriptor dateien; // TRASH/files
    Deskriptor infos;   // TRASH/info
    dev_t geraet = 0;   // the device its files are on
    // The directory its information files name paths from (the drive's top); empty: they
    // name them in full (the home trash).
    QByteArray oben;
    QByteArray pfad; // the trash itself, for messages
};

// The home trash, "$XDG_DATA_HOME/Trash" ("~/.local/share/Trash"), with the directories on the
// way created where missing.
Ursache OeffneHeimkorb(Korb& korb);

// The trash of the drive that the directory `verzeichnis` lies on: "TOP/.Trash/UID" where the
// drive's top directory TOP has a ".Trash" that is a directory with the sticky bit and not a
// link, else "TOP/.Trash-UID"; created where missing.
Ursache OeffneLaufwerkskorb(Geliehen verzeichnis, Korb& korb);

// A trash is used only if its own directory belongs to this user and lets no one else in
// (made so where it can be): a file put into it must not become readable by more users than
// could read it where it stood. Its "files" and "info" must be this user's and no links.
