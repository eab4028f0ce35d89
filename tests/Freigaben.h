// Network shares for tests, served by servers of their own and mounted by the clients desktop
// users have: SMB served by Samba's smbd and mounted through GVfs or smbnetfs, SFTP served by
// OpenSSH's sshd and mounted through sshfs. Servers listen on 127.0.0.1 alone, on free ports
// above 1024, or as another machine on the network (a NAS) in a network namespace of their own;
// they keep their configuration, keys, state and logs in a temporary directory of their own.
// Everything is stopped, unmounted and removed when the share goes. Also another SMB client that
// holds a file of a share open.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

enum class Freigabeart {
    GvfsSmb,  // smbd, mounted by GVfs (gvfsd, gvfsd-fuse, "gio mount"), as desktops mount it
    Smbnetfs, // smbd, mounted by smbnetfs
    Sshfs,    // sshd's SFTP, mounted by sshfs
    // sshd's SFTP, mounted by sshfs with "-o follow_symlinks": a link on the server shows as what
    // it leads to, a file or a directory, as on an SMB share, instead of as a link
    SshfsFolgtVerweisen,
};

// Where the server of a share runs.
enum class Serverort {
    // This machine, at 127.0.0.1: the program can look into the server's directory.
    DieseMaschine,
    // Another machine on the network, as a NAS is: a network namespace of its own, joined to this
    // machine by a veth pair, this machine's end at 10.213.N.1/24 and the server at 10.213.N.2 and
    // 10.213.N.3 (N one that no interface of this machine uses). The servers listen there on their
    // usual ports (SMB 445, SSH 22). Neither address is one of this machine's, so the program
    // cannot tell where the server keeps the files; the test still can (serverVerzeichnis).
    AndererRechner,
};

// The name of a kind of share in test names and messages: "GVfs-SMB", "smbnetfs", "sshfs",
// "sshfs-follow_symlinks".
const char* Freigabename(Freigabeart art);

// The name of a kind of share as a test's name takes it: its letters and digits ("GVfsSMB").
std::string Bezeichner(Freigabeart art);

// Waits until `bedingung` holds, looking every 20 ms, at most `frist` milliseconds; false if it
// never did. For what a share shows only after a while.
bool WarteBis(const std::function<bool()>& bedingung, int frist);

// Processes started for a share: each in a process group of its own (a new session, as setsid
// starts it), so that the group can be stopped, continued and killed as one without touching
// the test. A process that leaves its group (sshd gives each connection a session of its own)
// is still found among the descendants of the first one.
class Dienstgruppe {
public:
    Dienstgruppe() = default;
    Dienstgruppe(const Dienstgruppe&) = delete;
    Dienstgruppe& operator=(const Dienstgruppe&) = delete;
    // Ends the group as Beende does.
    ~Dienstgruppe();

    // Starts `befehl` (looked up in the usual directories of programs, /usr/sbin and
    // /usr/libexec among them) with `umgebung` added to this process' environment, its output
    // and errors into `protokoll`. The first call starts the group; later ones add to it. Each
    // process started here gets SIGTERM if the test process dies. Returns false, with errno set,
    // if the process could not be started.
    bool Starte(const std::vector<std::string>& befehl, const std::vector<std::string>& umgebung,
                const QString& protokoll);

    // Sends `signal` to every process of the group and to every descendant of its first
    // process.
    void Signal(int signal) const;

    // True while a process of the group or a descendant of its first process lives.
    bool Lebt() const;

    // SIGCONT, then SIGTERM, and SIGKILL to what still lives after `frist` milliseconds; waits
    // until everything has ended.
    void Beende(int frist = 3000);

    pid_t Gruppe() const { return gruppe_; }

private:
    std::vector<pid_t> Mitglieder() const;
    void Ernte();

    pid_t gruppe_ = 0;
    std::vector<pid_t> kinder_; // started here, to be waited for
};

// One share, set up by the constructor. Bereit() tells whether it is mounted; if not, `grund`
// says why, and the test fails under CI and is skipped elsewhere (KONV_FREIGABE).
//
// For a server that stops answering while the program works on the share:
// - Halte() stops every process of the server with SIGSTOP: the listening one and the ones that
//   serve connections (smbd's per-connection child; sshd's per-connection processes and
//   sftp-server, which sshd puts in sessions of their own). The client's calls on the share then
//   wait until Weiter(): a call that reaches the server blocks, one answered from the client's
//   caches does not, so wait for a call on a name not asked about before. A process whose call
//   waits cannot be killed, not even by SIGKILL (the kernel waits for the FUSE daemon's answer),
//   until the client gives up: GVfs after about 20 seconds, smbnetfs after more than a minute,
//   sshfs never. Call Weiter() before waiting for such a process to end.
// - Weiter() continues them with SIGCONT; the waiting calls complete.
// - Toete() kills them with SIGKILL, as a server that crashed or lost its power: the client's
//   calls fail (GVfs, smbnetfs: EIO or a new connection that is refused; sshfs ends, and its
//   mount answers ENOTCONN). The share stays broken; destroy it and set up a new one.
// The destructor continues a stopped server first, so that the clients can be unmounted.
//
// A server on another machine (Serverort::AndererRechner) shares one directory under two names,
// "routen" and "routen2", as NAS boxes let their users do; it follows links on the server, also
// ones that lead out of the share (smbd's `follow symlinks`, `wide links`, without the unix
// extensions). Its network namespace, with the veth pair, goes with the share; one that an earlier
// run left behind when it was killed is removed when the next one is set up.
class Freigabe {
public:
    explicit Freigabe(Freigabeart art, Serverort ort = Serverort::DieseMaschine);
    ~Freigabe();
    Freigabe(const Freigabe&) = delete;
    Freigabe& operator=(const Freigabe&) = delete;

    bool Bereit() const { return bereit_; }
    Freigabeart Art() const { return art_; }
    Serverort Ort() const { return ort_; }
    bool Smb() const { return art_ == Freigabeart::GvfsSmb || art_ == Freigabeart::Smbnetfs; }

    void Halte();
    void Weiter();
    void Toete();

    // GVfs: the data directory ($XDG_DATA_HOME) of the desktop session that mounted the share,
    // whose home trash gio shows.
    QString Datenverzeichnis() const { return Pfad(QStringLiteral("heim/.local/share")); }
    // GVfs: runs "gio ARGUMENTE" in that session; what it printed, or nothing if it failed.
    std::optional<QByteArray> Gio(const std::vector<std::string>& argumente);

    std::string grund;
    // The share as the program sees it, a directory of the client's mount.
    QString verzeichnis;
    // The same files in the server's own directory, on this machine's file system.
    QString serverVerzeichnis;
    // A second share of the same server that ignores case (smbd's `case sensitive = no`), as
    // the client sees it and on the server; empty where the server has none (sshfs).
    QString verzeichnisOhneGrossKlein;
    QString serverVerzeichnisOhneGrossKlein;
    // On another machine: the same share through the server's second address, and (SMB) the
    // same directory under its second share name, "routen2", as the client sees them; empty
    // where there is none.
    QString verzeichnisZweiteAdresse;
    QString verzeichnisZweiterName;
    // The addresses of the server as the clients name it: 127.0.0.1, or its two addresses on the
    // network.
    std::vector<std::string> adressen;
    // The port the server listens on.
    int port = 0;
    // The network namespace of a server on another machine; empty on this machine.
    std::string netzraum;

private:
    bool SetzeAuf();
    bool RichteNetzraumEin();
    void RaeumeNetzraumAb();
    // `befehl` as it is to be started for the server: inside its network namespace, if it has
    // one.
    std::vector<std::string> ImNetzraum(std::vector<std::string> befehl) const;
    bool StarteSmbd();
    bool StarteSshd();
    bool HaengeGvfsEin();
    bool HaengeSmbnetfsEin();
    bool HaengeSshfsEin();
    // Runs `befehl` to its end within `frist` milliseconds with the client's environment; true
    // if it ended with status 0.
    bool Fuehre(const std::vector<std::string>& befehl, int frist);
    QString Pfad(const QString& name) const { return tmp_.filePath(name); }

    Freigabeart art_;
    Serverort ort_;
    bool bereit_ = false;
    QTemporaryDir tmp_;
    Dienstgruppe server_;
    Dienstgruppe klient_;
    std::vector<std::string> klientUmgebung_;
    QString einhaengepunkt_;                      // the client's FUSE mount
    std::vector<QString> weitereEinhaengepunkte_; // sshfs': one more for each further address
    std::string veth_;                            // this machine's end of the veth pair
    std::vector<std::string> gvfsAdressen_;
};

// Another SMB client that holds a file of a share open, as a program on another desktop that
// has the file open does: for reading and writing, shared with others for reading alone, so that
// while it holds the file no other client can write, rename or remove it (the server answers
// with a sharing violation). Samba's client library for Python (python3-samba) opens it in a
// process of its own, as a guest; the file is closed when this goes.
class FremdeOeffnung {
public:
    // Opens the file `name`, a path in the share `freigabename` of the server of `freigabe`,
    // through the server's address `adresse`. Offen() tells whether it is held; if not, `grund`
    // says why.
    FremdeOeffnung(const Freigabe& freigabe, const std::string& adresse,
                   const std::string& freigabename, const std::string& name);
    bool Offen() const { return offen_; }
    std::string grund;

private:
    QTemporaryDir tmp_;
    Dienstgruppe klient_;
    bool offen_ = false;
};

// Lays out in the directory `verzeichnis` what shares on NAS boxes hold: a file "a.rte" with
// `inhalt` and a hard link "b.rte" to it, a link "c.rte" to "a.rte", a directory "sub" with a file
// "sub/d.rte" with `inhalt`, and a link "lnk" to "sub". False, with errno set, if any of it could
// not be made.
bool LegeNasDateienAn(const QString& verzeichnis, const QByteArray& inhalt);

// Under CI a test whose share cannot be set up fails; elsewhere it is skipped with the reason.
#define KONV_FREIGABE(freigabe)                                                                    \
    do {                                                                                           \
        if (!(freigabe).Bereit()) {                                                                \
            if (std::getenv("CI") != nullptr)                                                      \
                FAIL() << Freigabename((freigabe).Art())                                           \
                       << " nicht einrichtbar: " << (freigabe).grund;                              \
            GTEST_SKIP() << Freigabename((freigabe).Art())                                         \
                         << " nicht einrichtbar: " << (freigabe).grund;                            \
        }                                                                                          \
    } while (false)
