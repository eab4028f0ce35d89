// Which network share a path lies on, from the mount table alone: the server and the path below
// the share as GVfs, smbnetfs and sshfs name them, and whether a server is this machine.
#include "Netzfreigaben.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

using Klient = Netzfreigabe::Klient;

// Each case builds a mount at the shared point with the case's type and source, then reads the
// share of the case's path from it with FreigabeUnter.
TEST(Netzfreigaben, ServerUndPfadAusDerEinhaengung) {
    // Verzeichnis and nutzer default to empty, so only the sshfs cases, which read them from the
    // mount source, need to give them.
    struct Fall {
        const char* was;
        const char* art;
        const char* quelle;
        const char* pfad;
        Klient klient;
        const char* server;
        const char* teil;
        const char* verzeichnis = "";
        const char* nutzer = "";
    };
    // All cases share this mount point, so the case "neben der Einhängung" can check that a path
    // under "gvfs2", which only begins with the same characters, is not taken as lying below it.
    const char* gvfs = "/run/user/1000/gvfs";
    const Fall faelle[] = {
        {"GVfs mit Port", "fuse.gvfsd-fuse", "gvfsd-fuse",
         "/run/user/1000/gvfs/smb-share:port=4450,server=127.0.0.1,share=routen/Touren/tour.rte",
         Klient::GvfsSmb, "127.0.0.1", "Touren/tour.rte"},
        {"GVfs mit Domäne und Nutzer", "fuse.gvfsd-fuse", "gvfsd-fuse",
         "/run/user/1000/gvfs/smb-share:domain=FIRMA,server=nas.local,share=daten,user=anna/a.rte",
         Klient::GvfsSmb, "nas.local", "a.rte"},
        {"GVfs, IPv6 maskiert", "fuse.gvfsd-fuse", "gvfsd-fuse",
         "/run/user/1000/gvfs/smb-share:server=%5B%3A%3A1%5D,share=routen/a.rte", Klient::GvfsSmb,
         "::1", "a.rte"},
        {"GVfs, keine SMB-Freigabe", "fuse.gvfsd-fuse", "gvfsd-fuse",
         "/run/user/1000/gvfs/sftp:host=127.0.0.1,user=anna/home/anna/a.rte", Klient::Keiner, "",
         ""},
        {"GVfs selbst", "fuse.gvfsd-fuse", "gvfsd-fuse", "/run/user/1000/gvfs", Klient::Keiner, "",
         ""},
        {"smbnetfs mit Port", "fuse.smbnetfs", "smbnetfs",
         "/run/user/1000/gvfs/127.0.0.1:4450/routen/a.rte", Klient::Smbnetfs, "127.0.0.1", "a.rte"},
        {"smbnetfs mit Nutzer und Kennwort", "fuse.smbnetfs", "smbnetfs",
         "/run/user/1000/gvfs/anna:geheim@localhost/routen/x/a.rte", Klient::Smbnetfs, "localhost",
         "x/a.rte"},
        {"smbnetfs unter der Arbeitsgruppe", "fuse.smbnetfs", "smbnetfs",
         "/run/user/1000/gvfs/WORKGROUP/localhost/routen/x/a.rte", Klient::Smbnetfs, "localhost",
         "x/a.rte"},
        {"smbnetfs, die Freigabe selbst", "fuse.smbnetfs", "smbnetfs",
         "/run/user/1000/gvfs/nas/routen", Klient::Smbnetfs, "nas", ""},
        {"smbnetfs, nur ein Rechner", "fuse.smbnetfs", "smbnetfs", "/run/user/1000/gvfs/nas",
         Klient::Keiner, "", ""},
        {"sshfs", "fuse.sshfs", "root@127.0.0.1:/srv/routen", "/run/user/1000/gvfs/a/b.rte",
         Klient::Sshfs, "127.0.0.1", "a/b.rte", "/srv/routen", "root"},
        {"sshfs, IPv6 und relativ", "fuse.sshfs", "anna@[::1]:routen", "/run/user/1000/gvfs/a.rte",
         Klient::Sshfs, "::1", "a.rte", "routen", "anna"},
        {"sshfs ohne Nutzer und Verzeichnis", "fuse.sshfs", "rechner:", "/run/user/1000/gvfs",
         Klient::Sshfs, "rechner", "", "", ""},
        {"sshfs, @ im Verzeichnis", "fuse.sshfs", "rechner:/srv/a@b", "/run/user/1000/gvfs/c.rte",
         Klient::Sshfs, "rechner", "c.rte", "/srv/a@b", ""},
        {"sshfs ohne Doppelpunkt", "fuse.sshfs", "rechner", "/run/user/1000/gvfs/c.rte",
         Klient::Keiner, "", ""},
        {"bindfs", "fuse.bindfs", "/srv/routen", "/run/user/1000/gvfs/a.rte", Klient::Keiner, "",
         ""},
        {"neben der Einhängung", "fuse.smbnetfs", "smbnetfs", "/run/user/1000/gvfs2/nas/r/a.rte",
         Klient::Keiner, "", ""},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        Einhaengeort e;
        e.wurzel = "/";
        e.punkt = gvfs;
        e.art = fall.art;
        e.quelle = fall.quelle;
        // FreigabeUnter gets the whole path, not a path relative to the mount point, so it has to
        // strip the mount point itself.
        const Netzfreigabe freigabe = FreigabeUnter(e, fall.pfad);
        EXPECT_EQ(freigabe.klient, fall.klient);
        // For Keiner only the kind is compared, so those cases may leave server and teil empty.
        if (fall.klient == Klient::Keiner)
            continue;
        EXPECT_EQ(freigabe.server, fall.server);
        EXPECT_EQ(freigabe.teil, fall.teil);
        EXPECT_EQ(freigabe.verzeichnis, fall.verzeichnis);
        EXPECT_EQ(freigabe.nutzer, fall.nutzer);
    }
}

// Names that must count as this machine include any 127.x.x.x address, "::1" bare, bracketed or
// v4-mapped, "localhost" in any case, a form with user and port, and the real host name in its own
// case and in upper case.
TEST(Netzfreigaben, DieseMaschine) {
    char name[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even if
    // gethostname cuts it.
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    for (const QByteArray& hier :
         {QByteArray("127.0.0.1"), QByteArray("127.1.2.3"), QByteArray("::1"), QByteArray("[::1]"),
          QByteArray("::ffff:127.0.0.1"), QByteArray("localhost"), QByteArray("LocalHost"),
          QByteArray("anna@localhost:4450"), QByteArray(name), QByteArray(name).toUpper()})
        EXPECT_TRUE(IstDieseMaschine(hier)) << hier.toStdString();
    // These are documentation addresses, a reserved name that resolves nowhere, and the empty
    // string, which must not match the local name.
    for (const QByteArray& anderswo : {QByteArray("192.0.2.1"), QByteArray("2001:db8::1"),
                                       QByteArray("nas.example.invalid"), QByteArray("")})
        EXPECT_FALSE(IstDieseMaschine(anderswo)) << anderswo.toStdString();
}

// A host names the machine of a host name: that name, its first part, or its NetBIOS name (the
// first part in upper case, cut to 15 characters), under which SMB clients that browse the
// network (GVfs, smbnetfs) reach a Samba server.
TEST(Netzfreigaben, NameDesRechners) {
    // The 15-character cases pin the NetBIOS rule. Only the exact cut of the first part matches,
    // so 14 characters, a wrong 15th character, or the cut name with a domain all fail.
    struct Fall {
        const char* host;
        const char* rechner;
        bool gleich;
    };
    const Fall faelle[] = {
        {"rechner", "rechner", true},
        {"RECHNER", "rechner", true},
        {"rechner", "rechner.example.org", true},
        {"rechner.example.org", "rechner", true},
        {"rechner.example.org", "rechner.example.org", true},
        {"rechner.example.com", "rechner.example.org", false},
        {"anderer", "rechner", false},
        {"ENTWICKLUNGSREC", "entwicklungsrechner", true},
        {"ENTWICKLUNGSREC", "entwicklungsrechner.example.org", true},
        {"entwicklungsrechner", "entwicklungsrechner", true},
        {"ENTWICKLUNGSRE", "entwicklungsrechner", false},
        {"ENTWICKLUNGSRED", "entwicklungsrechner", false},
        {"ENTWICKLUNGSREC.example.org", "entwicklungsrechner", false},
        {"", "rechner", false},
        {"rechner", "", false},
    };
    for (const Fall& fall : faelle) {
        // The host is lowered before the call and the machine name is passed as written, so
        // upper-case hosts reach NenntRechner only in lower case.
        EXPECT_EQ(NenntRechner(QByteArray(fall.host).toLower(), fall.rechner), fall.gleich)
            << fall.host << " / " << fall.rechner;
    }
}

TEST(Netzfreigaben, VerzeichnisEinerSshfsFreigabe) {
    Netzfreigabe freigabe;
    freigabe.klient = Klient::Sshfs;
    freigabe.verzeichnis = "/srv/routen";
    // With no user, an absolute directory comes back unchanged.
    EXPECT_EQ(LokalesVerzeichnis(freigabe), "/srv/routen");
    // A relative directory is resolved against the user's home from the password database, so the
    // test stops here if "root" is missing there.
    const passwd* root = ::getpwnam("root");
    ASSERT_NE(root, nullptr);
    freigabe.nutzer = "root";
    // "routen" is expected to become the home of root plus "/routen", and an empty directory the
    // home itself.
    freigabe.verzeichnis = "routen";
    EXPECT_EQ(LokalesVerzeichnis(freigabe), QByteArray(root->pw_dir) + "/routen");
    freigabe.verzeichnis.clear();
    EXPECT_EQ(LokalesVerzeichnis(freigabe), QByteArray(root->pw_dir));
    // A user the password database does not know gives an empty result.
    freigabe.nutzer = "gibt-es-nicht-7f3a";
    EXPECT_EQ(LokalesVerzeichnis(freigabe), "");
    // A kind other than sshfs gives an empty result, even with a user and a directory set.
    freigabe.klient = Klient::Smbnetfs;
    freigabe.nutzer = "root";
    EXPECT_EQ(LokalesVerzeichnis(freigabe), "");
}

} // namespace
