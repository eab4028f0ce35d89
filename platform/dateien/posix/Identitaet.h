// Whether two open files are one file: by device and inode number where the file system's
// numbers tell, else by their bytes.
#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>

// True if the open files `eingabe` and `ausgabe` are one file, as far as converting the first
// into the second would destroy it:
// - the same device and inode number are one file, on every file system;
// - two numbers on file systems the kernel keeps on its own disks or in memory (ext4, XFS,
//   Btrfs, tmpfs, FAT and exFAT through the kernel, ...) are two files, even with the same
//   bytes;
// - elsewhere (FUSE of any kind, SMB and NFS clients, overlayfs, anything unknown), where one
//   file may show under several numbers, two regular files of the same size are one if their
//   bytes are the same. They are read from the start through one buffer, up to the first
//   difference; an output that cannot be read counts as the same. A copy with the same bytes
//   is refused too: refusing costs a conversion, converting a file into itself costs the file.
// - a file on an sshfs share served by this machine is the file the share's path leads to on
//   this machine, which its client's cache can show older than it is.
// `ausgabe` may be opened with O_PATH where it cannot be read. The bytes compared so far are
// counted into `verglichen`, if given.
bool EineDatei(int eingabe, int ausgabe, std::atomic<std::uint64_t>* verglichen = nullptr);

// EineDatei for two paths, each followed through links and opened for reading. False if either
// cannot be opened.
bool EineDatei(const QByteArray& eingabe, const QByteArray& ausgabe);
