// Whether two paths name one file, whatever names and mounts lead to it.
#pragma once

#include <QByteArray>

// True if `a` and `b` (each followed through links) are one existing regular file, or one
// file of another kind by device and inode number. Besides one device and inode number, it
// knows two more ways to one file:
// - a mount that shows another directory's files (bindfs, whose mount names the directory;
//   overlayfs, which gives its files the inode numbers of the files beneath): the file
//   there and the file it shows;
// - a file system that ignores case, under FUSE too, where each spelling can get a number of
//   its own: two paths from its root whose components are equal but for case, and where the
//   directory does not hold both spellings as two entries;
// - a network share served by this machine (Netzfreigaben.h) and the server's own directory:
//   the file there that the share's path leads to (sshfs names the directory it shows) or,
//   where the mount does not name it (SMB), a file whose path ends in the path below the share;
//   either with the same size and modification time to the second.
// Files on two devices that no such mount joins are never one file, whatever their numbers
// and times; nor are names equal but for case in a directory that lists both.
bool EineDatei(const QByteArray& a, const QByteArray& b);
