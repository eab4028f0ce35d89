// The readable names of drives that have no volume label: the volumes GVfs shows in its FUSE
// mount, and network and FUSE mounts by what they name as their source. A rule on text, no
// system calls.
#pragma once

#include "Einhaengeorte.h"

#include <QByteArrayView>
#include <QString>

// The name of a volume GVfs shows as the directory `verzeichnis` of its FUSE mount
// ("smb-share:server=nas,share=routen" is "routen auf nas"). GVfs names the directory after
// the volume's kind and its keys and values, sorted by key, with every character of a value
// that is no letter, digit or one of "-._~$&'()*+" escaped as %XX (so a "," "=" ":" "/" or
// "%" in a value never parts the name); the values are decoded here. The name is "WAS auf
// WO": WO the server or host, with ":PORT" if the volume names a port; WAS the share (SMB), the
// volume (AFP), or else the user, if the volume names one; without one, the name is WO alone.
// An archive opened as a volume is named by its file's name. A directory in no such form
// (an older GVfs named its directories by their display names) is its own name, decoded.
QString GvfsName(QByteArrayView verzeichnis);

// The name of a network or FUSE mount `ort` from its source: "PFAD auf HOST" for a share
// ("//nas/routen", "nas:/routen", "anna@nas:routen", "https://nas/dav"), "BENUTZER auf HOST"
// for the home directory of an SSH mount ("anna@nas:"), the host alone for the whole of one
// ("nas:/"); for a FUSE mount of a directory or an image file (bindfs, fusefat) that path.
// Empty for other mounts and sources ("sshfs", "/dev/sdb1", "tmpfs"): those have a volume
// label or no name.
QString Quellenname(const Einhaengeort& ort);
