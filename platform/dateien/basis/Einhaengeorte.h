// The mounts this process sees, as /proc/self/mountinfo lists them.
#pragma once

#include "Deskriptor.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>
#include <vector>

// One mount: which directory of which file system it shows where.
struct Einhaengeort {
    int id = -1;         // the mount's number (statx' stx_mnt_id)
    dev_t geraet = 0;    // the device number its files have
    QByteArray wurzel;   // the directory of the file system it shows, "/" for all of it
    QByteArray punkt;    // where it is mounted
    QByteArray art;      // "ext4", "vfat", "fuse", "fuse.fusefat", "overlay", ...
    QByteArray quelle;   // what was mounted: a device, a directory (bindfs), a name
    QByteArray optionen; // the file system's own options ("lowerdir=...,upperdir=...")
};

// A file system served by a FUSE daemon ("fuse", "fuse.bindfs", "fuse.sshfs", ...).
bool IstFuse(const Einhaengeort& ort);

// The FUSE mount of GVfs, whose directories are the volumes a user has opened (older GVfs
// mounted it under another name).
bool IstGvfs(const Einhaengeort& ort);

// A file system of the kernel's network clients: SMB and NFS shares.
bool IstNetzwerk(const Einhaengeort& ort);

// The mounts in the text of a mountinfo file; lines that cannot be read are left out. The
// escapes of blanks, tabs, newlines and backslashes ("\040") are undone.
std::vector<Einhaengeort> LiesEinhaengeorte(QByteArrayView text);

// The mounts of this process; empty if /proc/self/mountinfo cannot be read.
std::vector<Einhaengeort> EinhaengeorteDiesesProzesses();

// True if `pfad` is `punkt` or lies below it.
bool LiegtUnter(const QByteArray& pfad, const QByteArray& punkt);

// The path from this process' root by which the kernel names the open file `fd`, or empty.
QByteArray KernelPfad(Geliehen fd);

// The mount of `orte` that the open file `fd` is on, of the device `geraet`, at the kernel's
// path `pfad` (KernelPfad): by the mount's number, else the deepest mount of that device above
// the path; null if none is found.
const Einhaengeort* EinhaengungVon(Geliehen fd, dev_t geraet, const QByteArray& pfad,
                                   const std::vector<Einhaengeort>& orte);
