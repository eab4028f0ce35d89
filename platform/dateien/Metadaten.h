// What a replaced file had besides its content: owner, group, mode, extended attributes and
// the ACL among them, given to its successor as far as the file system holds them.
#pragma once

#include "Dateifehler.h"

#include <QByteArray>

#include <sys/types.h>

// True if `fehler` says that the file system cannot hold a property at all (FAT, some FUSE
// and network file systems): what it cannot hold, it cannot widen either.
bool NichtHaltbar(int fehler);

// Gives `fd` the owner `uid` and the group `gid` (-1: keeps that one), unless it has them.
// Returns 0, also where the file system has no owners; EPERM if this process may not give
// them; or another errno value.
int GibBesitzer(int fd, uid_t uid, gid_t gid);

// Copies the extended attributes, the ACL among them, of the file `quelle` in `verzeichnis`
// to `fd`; an ACL that `fd` inherited from its directory is removed when `quelle` has none.
// Without `gruppe` (fd could not be given the group of `quelle`), the owning group gets no
// rights in the copied ACL. `acl`, if given, tells whether an ACL was set. Attributes the file
// system cannot hold are left out. Returns no Ursache, NichtUebertragbar if a security
// attribute was refused and left out (all others are copied), or an errno value.
Ursache KopiereAttribute(int verzeichnis, const QByteArray& quelle, int fd, bool gruppe = true,
                         bool* acl = nullptr);

// Sets the permission bits of `fd`; after an ACL, since setting that changes them. Returns 0,
// also where the file system has no permissions, or an errno value.
int SetzeModus(int fd, mode_t modus);
