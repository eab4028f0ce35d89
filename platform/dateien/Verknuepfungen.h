// Which symbolic links at the output path may be followed, and where they lead.
#pragma once

#include "Dateifehler.h"

#include <QByteArray>

// Follows the symbolic links at `pfad` (its last part, link after link) as long as each one
// belongs to the user running the program or to the owner of the directory it stands in,
// and in the second case leads to a file of that owner; a link that someone else put into a
// directory they may write is not followed. Returns no Ursache, with the path the links lead
// to in `ziel` (`pfad` itself if it is no link); else FremdeVerknuepfung,
// KeineGewoehnlicheDatei for a link that leads nowhere, or an errno value.
Ursache FolgeVerknuepfungen(const QByteArray& pfad, QByteArray& ziel);
