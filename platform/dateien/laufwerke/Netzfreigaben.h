// Network shares as their clients mount them: which client serves a file, from which server,
// where below the share it lies, and whether the server is this machine.
#pragma once

#include "Deskriptor.h"
#include "Einhaengeorte.h"

#include <QByteArray>

struct Netzfreigabe {
    enum class Klient {
        Keiner,   // no network share this program knows
        GvfsSmb,  // an SMB share in GVfs' FUSE directory: "smb-share:server=HOST,share=NAME"
        Smbnetfs, // smbnetfs: HOST/SHARE (or WORKGROUP/HOST/SHARE) below its mount point
        Sshfs,    // sshfs, mounted from [USER@]HOST:DIRECTORY
    };
    Klient klient = Klient::Keiner;
    QByteArray server; // the host as the mount names it, without user, password and port
    QByteArray teil;   // the path below the share's root ("Touren/tour.rte"), empty for the root
    // sshfs: the directory on the server that the mount shows, as an absolute path where the
    // mount names one; a relative one (or none) lies in the home of `nutzer` there.
    QByteArray verzeichnis;
    QByteArray nutzer; // sshfs: the user on the server, empty for this process' own
};

// The share that the path `pfad` (from the root, as the kernel names it) on the mount `e`
// lies on; Klient::Keiner if the mount is no network share of a client this program knows, or
// the path does not lie below its mount point.
Netzfreigabe FreigabeUnter(const Einhaengeort& e, const QByteArray& pfad);

// True if `server` names this machine: "localhost", an address of the loopback network (IPv4
// 127.0.0.0/8, IPv6 ::1, also in brackets), this machine's host name, or an address of one of
// its network interfaces. Names are not looked up.
bool IstDieseMaschine(const QByteArray& server);

// True if the host `host` (in lower case, without user and port) names the machine whose host
// name is `rechner`: that name, its first part where one of the two has no domain, or its
// NetBIOS name, the first part cut to 15 characters, which SMB clients that browse the network
// show.
bool NenntRechner(const QByteArray& host, const QByteArray& rechner);

// The directory of this machine that an sshfs share from this machine shows: its directory, or
// the server user's home with it; empty if there is none or the user is unknown.
QByteArray LokalesVerzeichnis(const Netzfreigabe& freigabe);

// True if the open file or directory `fd` lies on a share whose server keeps each file's
// permissions, owner and ACL while its client neither shows them nor can give them to a new
// file, and that can rewrite a file in place (SMB through smbnetfs): a new file there gets what
// the server gives every new file, and only a file that stays keeps its own. Through GVfs, which
// writes every file anew on the server, even a file rewritten in place would not.
bool RechteBeimServer(Geliehen fd);
