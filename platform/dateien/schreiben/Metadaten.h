// What a replaced file had besides its content: owner, group, mode, extended attributes and
// the ACL among them, given to its successor as far as the file system holds them.
#pragma once

#include "Dateifehler.h"
#include "Deskriptor.h"

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

// True if `fehler` says that the file system cannot hold a property at all (FAT, some FUSE
// and network file systems): what it cannot hold, it cannot widen either.
bool NichtHaltbar(int fehler);

// Gives `fd` the owner `uid` and the group `gid` (-1: keeps that one), unless it has them.
// Succeeds also where the file system has no owners; EPERM if this process may not give them.
Ursache GibBesitzer(Geliehen fd, uid_t uid, gid_t gid);

// Copies the extended attributes, the ACL among them, of the file `quelle` in `verzeichnis`
// to `fd`; an ACL that `fd` inherited from its directory is removed when `quelle` has none.
// Without `gruppe` (fd could not be given the group of `quelle`), the owning group gets no
// rights in the copied ACL. `acl`, if given, tells whether an ACL was set. Attributes the file
// system cannot hold are left out. Returns no Ursache, NichtUebertragbar if a security
// attribute was refused and left out (all others are copied), or an errno value.
Ursache KopiereAttribute(Geliehen verzeichnis, const QByteArray& quelle, Geliehen fd,
                         bool gruppe = true, bool* acl = nullptr);

// What the owning group of the file `name` in `verzeichnis`, which must still be the file of
// the stat result `alt`, may do: its ACL entry within the ACL's mask, or else its permission
// bits (as the three low bits); nothing if the name shows another file by now.
mode_t Gruppenrechte(Geliehen verzeichnis, const QByteArray& name, const struct stat& alt);

// The mode of a copy that could not be given all of the old file's owner and group, from the
// old file's mode `alt`: no class of users gets more than those now in it got on the old file.
// Without `besitzer`, the old owner is among the copy's group or others, so neither gets more
// than the old owner had, and no set-user-ID; without `gruppe`, the old group's members are
// among the copy's others, so these get no more than `gruppenRechte` (Gruppenrechte of the old
// file), and the copy's own group (this process's) gets nothing: through the mode, or with
// `acl` (the copy has the old ACL, whose owning group has no rights) through the ACL. A copy
// with both gets `alt`.
mode_t ModusDerKopie(mode_t alt, bool besitzer, bool gruppe, bool acl, mode_t gruppenRechte);

// Sets the permission bits of `fd`; after an ACL, since setting that changes them. Succeeds
// also where the file system has no permissions.
Ursache SetzeModus(Geliehen fd, mode_t modus);
