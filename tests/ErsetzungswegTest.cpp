// Tests of the choice between renaming over an existing file and rewriting it in place.
#include "Ersetzungsweg.h"

#include <gtest/gtest.h>

#include <cerrno>

// Checks WaehleErsetzungsweg against a table of rankings: a second name, or rights held by the
// server, chooses rewriting in place whatever error is also found. EPERM for the owner, or an
// attribute that cannot be given, also chooses AnOrt. Any other error ends in Scheitern and
// carries that cause.
TEST(Ersetzungsweg, WasGefundenWurdeEntscheidet) {
    struct Fall {
        const char* was;
        Ersetzungsbefund befund;
        Ersetzungsweg weg;
        Ursache grund;
    };
    // By the case names, a befund holds the names found, the owner's errno, the attributes' cause
    // and whether the server holds the rights. For example, {1, EIO, {}, false} gives Scheitern
    // with Ursache::System(EIO).
    const Fall faelle[] = {
        {"ein Name, alles gegeben", {1, 0, {}, false}, Ersetzungsweg::Umbenennen, {}},
        {"weitere Namen", {2, 0, {}, false}, Ersetzungsweg::AnOrt, {}},
        {"weitere Namen gehen vor jedem Fehler",
         {3, EIO, Ursache::System(EIO), false},
         Ersetzungsweg::AnOrt,
         {}},
        {"Besitzer nicht gebbar", {1, EPERM, {}, false}, Ersetzungsweg::AnOrt, {}},
        {"Besitzer scheitert anders",
         {1, EIO, {}, false},
         Ersetzungsweg::Scheitern,
         Ursache::System(EIO)},
        {"Sicherheitsattribut nicht gebbar",
         {1, 0, NichtUebertragbar, false},
         Ersetzungsweg::AnOrt,
         {}},
        {"Attribute scheitern anders",
         {1, 0, Ursache::System(ENOSPC), false},
         Ersetzungsweg::Scheitern,
         Ursache::System(ENOSPC)},
        {"Rechte beim Server", {1, 0, {}, true}, Ersetzungsweg::AnOrt, {}},
        {"Rechte beim Server gehen vor jedem Fehler",
         {1, EIO, Ursache::System(EIO), true},
         Ersetzungsweg::AnOrt,
         {}},
    };
    for (const Fall& fall : faelle) {
        const Ersetzungswahl wahl = WaehleErsetzungsweg(fall.befund);
        // Streaming `was` names the failing row, since this loop has no SCOPED_TRACE.
        EXPECT_EQ(wahl.weg, fall.weg) << fall.was;
        EXPECT_EQ(wahl.grund, fall.grund) << fall.was;
    }
}
