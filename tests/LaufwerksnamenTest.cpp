// Tests of the readable names of drives (GVfs volumes, network and FUSE mounts by their
// source) and of reading a directory with a deadline.
#include "Laufwerksnamen.h"
#include "Fristlesen.h"
#include "Pfadtext.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {
// A name as the lists show it: bytes that are no UTF-8 as "\xE4".
std::string Gezeigt(const QString& name) {
    return Anzeigeform(name).toStdString();
}
} // namespace

// Each kind of volume GVfs shows, named "WAS auf WO"; values with escaped characters,
// characters GVfs leaves as they are, and names in no such form.
TEST(Laufwerksnamen, GvfsVolumen) {
    struct Fall {
        const char* verzeichnis;
        const char* name;
    };
    const Fall faelle[] = {
        {"smb-share:server=nas,share=routen", "routen auf nas"},
        {"smb-share:port=4450,server=127.0.0.1,share=routen", "routen auf 127.0.0.1:4450"},
        {"smb-share:domain=WG,server=nas,share=routen,user=anna", "routen auf nas"},
        // ',' '=' '%' ':' '/' and a blank in a value, escaped; UTF-8 as it is.
        {"smb-share:server=nas,share=Routen%2C%3D%25%3A%2Falt%20neu", "Routen,=%:/alt neu auf nas"},
        {"smb-share:server=nas,share=\xC3\x9C"
         "bergabe",
         "\xC3\x9C"
         "bergabe auf nas"},
        {"smb-share:server=nas,share=%c3%bc%E4", "\xC3\xBC\\xE4 auf nas"},
        {"smb-share:server=nas,share=100%", "100% auf nas"},
        {"smb-share:server=nas,share=a%2", "a%2 auf nas"},
        {"smb-server:server=nas", "nas"},
        {"sftp:host=nas,user=anna", "anna auf nas"},
        {"sftp:host=nas", "nas"},
        {"sftp:host=nas,port=2222,user=anna", "anna auf nas:2222"},
        {"sftp:host=%3A%3A1,port=2222", "[::1]:2222"},
        {"sftp:host=%5B%3A%3A1%5D,port=2222", "[::1]:2222"},
        {"dav:host=cloud.example.org,ssl=true,user=anna,prefix=%2Fremote.php%2Fwebdav",
         "anna auf cloud.example.org"},
        {"ftp:host=ftp.example.org", "ftp.example.org"},
        {"afp-volume:host=mac,user=anna,volume=Daten", "Daten auf mac"},
        {"google-drive:host=gmail.com,user=anna", "anna auf gmail.com"},
        {"mtp:host=Google_Pixel_5_0A1B2C", "Google_Pixel_5_0A1B2C"},
        {"gphoto2:host=%5Busb%3A001%2C004%5D", "[usb:001,004]"},
        {"archive:host=file%253A%252F%252F%252Fhome%252Fanna%252Frouten%2520alt.zip",
         "routen alt.zip"},
        // Not in the form of kind and keys: the directory's own name, decoded.
        {"routen auf nas", "routen auf nas"},
        {"Routen%20alt", "Routen alt"},
        {"smb-share:server=nas,kaputt", "smb-share:server=nas,kaputt"},
        {"Smb:server=nas", "Smb:server=nas"},
        {"trash:", "trash:"},
    };
    for (const Fall& fall : faelle) {
        EXPECT_EQ(Gezeigt(GvfsName(QByteArrayView(fall.verzeichnis))), fall.name)
            << fall.verzeichnis;
    }
}

// Network and FUSE mounts named by their source; sources that name no share, and mounts of
// other kinds, give no name.
TEST(Laufwerksnamen, NachQuelle) {
    struct Fall {
        const char* art;
        const char* quelle;
        const char* name;
    };
    const Fall faelle[] = {
        {"cifs", "//nas/routen", "routen auf nas"},
        {"smb3", "//nas/routen/2024/", "routen/2024 auf nas"},
        {"cifs", "\\\\nas\\routen", "routen auf nas"},
        {"cifs", "//nas", "nas"},
        {"nfs", "nas:/srv/routen", "srv/routen auf nas"},
        {"nfs4", "nas:/", "nas"},
        {"nfs", "[fe80::1]:/export", "export auf [fe80::1]"},
        {"nfs", "nas:/r\xE4", "r\\xE4 auf nas"},
        {"fuse.sshfs", "anna@nas:/home/anna/routen", "home/anna/routen auf nas"},
        {"fuse.sshfs", "anna@nas:", "anna auf nas"},
        {"fuse.sshfs", "nas:", "nas"},
        {"fuse.sshfs", "anna@[::1]:routen", "routen auf [::1]"},
        {"fuse.rclone", "gdrive:Routen", "Routen auf gdrive"},
        {"fuse", "https://anna:geheim@cloud.example.org/remote.php/dav%20x",
         "remote.php/dav x auf cloud.example.org"},
        {"fuse.bindfs", "/home/anna/daten", "/home/anna/daten"},
        {"fuse.fusefat", "/tmp/stick.img", "/tmp/stick.img"},
        {"fuse.mergerfs", "/mnt/a:/mnt/b", "/mnt/a:/mnt/b"},
        // No share named: a label or no name.
        {"fuse.exfat-fuse", "/dev/sdb1", ""},
        {"fuseblk", "/dev/sdb1", ""},
        {"fuse.smbnetfs", "smbnetfs", ""},
        {"fuse.s3fs", "s3fs", ""},
        {"fuse.sshfs", "/:x", "/:x"},
        {"fuse.sshfs", "[::1", ""},
        {"fuse.sshfs", ":routen", ""},
        {"cifs", "//", ""},
        {"tmpfs", "nas:/routen", ""},
        {"ext4", "/dev/sda1", ""},
        {"overlay", "overlay", ""},
    };
    for (const Fall& fall : faelle) {
        Einhaengeort ort;
        ort.art = fall.art;
        ort.quelle = fall.quelle;
        EXPECT_EQ(Gezeigt(Quellenname(ort)), fall.name) << fall.art << ' ' << fall.quelle;
    }
}

// A directory that answers is read in full, one that is missing is unreadable; the same
// directory read again after its reading ended is read anew.
TEST(Laufwerksnamen, LesenMitFrist) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QStringList erwartet;
    for (int i = 0; i < 300; ++i)
        erwartet << QStringLiteral("smb-share:server=nas%1,share=routen").arg(i);
    for (const QString& name : erwartet)
        ASSERT_TRUE(QDir(tmp.path()).mkdir(name));
    erwartet.sort();
    const QByteArray pfad = PfadBytes(tmp.path());
    for (int runde = 0; runde < 2; ++runde) {
        const Verzeichnisinhalt inhalt = LiesMitFrist(pfad, std::chrono::seconds(30));
        ASSERT_EQ(inhalt.stand, Verzeichnisinhalt::Stand::Gelesen);
        QStringList namen;
        for (const QByteArray& name : inhalt.namen)
            namen << PfadText(name);
        namen.sort();
        EXPECT_EQ(namen, erwartet);
    }
    EXPECT_EQ(LiesMitFrist(pfad + "/fehlt", std::chrono::seconds(30)).stand,
              Verzeichnisinhalt::Stand::Unlesbar);
    QFile datei(tmp.filePath(QStringLiteral("datei")));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    EXPECT_EQ(LiesMitFrist(pfad + "/datei", std::chrono::seconds(30)).stand,
              Verzeichnisinhalt::Stand::Unlesbar);
}
