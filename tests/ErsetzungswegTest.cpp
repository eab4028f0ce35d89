// Tests of the choice between renaming over an existing file and rewriting it in place.
#include "Ersetzungsweg.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(Ersetzungsweg, WasGefundenWurdeEntscheidet) {
    struct Fall {
        const char* was;
        Ersetzungsbefund befund;
        Ersetzungsweg weg;
        Ursache grund;
    };
    const Fall faelle[] = {
        {"ein Name, alles gegeben", {1, 0, {}}, Ersetzungsweg::Umbenennen, {}},
        {"weitere Namen", {2, 0, {}}, Ersetzungsweg::AnOrt, {}},
        {"weitere Namen gehen vor jedem Fehler",
         {3, EIO, Ursache::System(EIO)},
         Ersetzungsweg::AnOrt,
         {}},
        {"Besitzer nicht gebbar", {1, EPERM, {}}, Ersetzungsweg::AnOrt, {}},
        {"Besitzer scheitert anders", {1, EIO, {}}, Ersetzungsweg::Scheitern, Ursache::System(EIO)},
        {"Sicherheitsattribut nicht gebbar", {1, 0, NichtUebertragbar}, Ersetzungsweg::AnOrt, {}},
        {"Attribute scheitern anders",
         {1, 0, Ursache::System(ENOSPC)},
         Ersetzungsweg::Scheitern,
         Ursache::System(ENOSPC)},
    };
    for (const Fall& fall : faelle) {
        const Ersetzungswahl wahl = WaehleErsetzungsweg(fall.befund);
        EXPECT_EQ(wahl.weg, fall.weg) << fall.was;
        EXPECT_EQ(wahl.grund, fall.grund) << fall.was;
    }
}
