// Tests of the drive lists' source: which mounts are drives, their names, the volumes opened
// through GVfs, and a start that does not wait on a mount that does not answer.
#include "Laufwerke.h"
#include "Dateihilfen.h"
#include "Pfadtext.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <sys/sysmacros.h>
#include <thread>

namespace {
QStringList Wurzeln(const QList<Laufwerk>& laufwerke) {
    QStringList wurzeln;
    for (const Laufwerk& l : laufwerke)
        wurzeln << l.wurzel;
    return wurzeln;
}

// The drives as lines "MOUNT POINT|NAME".
QStringList Zeilen(const QList<Laufwerk>& laufwerke) {
    QStringList zeilen;
    for (const Laufwerk& l : laufwerke)
        zeilen << l.wurzel + QLatin1Char('|') + l.name;
    return zeilen;
}

} // namespace

// A mount table with system mounts, sticks, shares, user mounts in a runtime directory, GVfs
// mounts and odd mount points. A volume finds its label by its device number, whatever name
// of the device it was mounted by, or by the device a FUSE daemon serves; a share or a FUSE
// mount without one is named by its source; each volume in the GVfs mount is a drive. Only the
// GVfs mounts are read: the one that answers gives its volumes, one that does not answer is a
// drive itself, one that cannot be read (another user's) gives none.
TEST(Laufwerke, AusDerEinhaengetabelle) {
    const QByteArray tabelle =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
        "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,mode=755\n"
        "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 28 0:26 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,mode=755\n"
        "31 30 0:27 / /run/user/1000 rw shared:6 - tmpfs tmpfs rw,mode=700\n"
        "32 31 0:28 / /run/user/1000/gvfs rw shared:7 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "33 31 0:29 / /run/user/1000/doc rw - fuse.portal portal rw\n"
        "34 31 0:30 / /run/user/1000/keybase/kbfs rw - fuse.kbfsfuse /dev/fuse rw\n"
        "35 31 0:31 / /run/user/1000/nas rw - fuse.sshfs anna@nas: rw\n"
        "36 30 0:32 / /run/user/1001/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "37 30 0:33 / /run/lock rw - tmpfs tmpfs rw\n"
        "38 30 0:34 / /run/netz rw - cifs //nas/routen rw\n"
        "40 28 8:17 / /run/media/anna/STICK rw shared:20 master:3 - vfat /dev/mapper/stick rw\n"
        "41 28 8:2 / /home rw,relatime shared:21 - ext4 /dev/sda2 rw\n"
        "42 41 0:40 / /home/anna/Netz\\040Laufwerk rw - fuse.sshfs anna@nas:/routen rw\n"
        "43 41 0:41 / /home/anna/fat rw - fuseblk /dev/fuse rw\n"
        "44 28 0:42 / /mnt/nas rw - cifs //nas/routen rw\n"
        "45 28 0:43 / /mnt/nas rw - nfs nas:/export/routen rw\n"
        "46 28 0:44 /unten /boot/efi rw - vfat /dev/sda3 rw\n"
        "47 28 0:45 / /media/anna/NTFS rw - fuseblk /dev/sdc1 rw\n"
        "48 28 0:46 / /var/lib/lxcfs rw - fuse.lxcfs lxcfs rw\n"
        "49 41 0:47 / /home/alt/.gvfs rw - fuse.gvfs-fuse-daemon gvfs-fuse-daemon rw\n"
        "kaputte Zeile\n";
    QList<QByteArray> gelesen;
    const auto lesen = [&](const QByteArray& pfad) {
        gelesen << pfad;
        Verzeichnisinhalt inhalt;
        if (pfad == "/run/user/1000/gvfs") {
            inhalt.stand = Verzeichnisinhalt::Stand::Gelesen;
            inhalt.namen = {"smb-share:server=nas,share=routen", "sftp:host=nas,user=anna"};
        } else if (pfad == "/run/user/1001/gvfs") {
            inhalt.stand = Verzeichnisinhalt::Stand::Unlesbar;
        }
        return inhalt;
    };
    const Volumennamen namen{
        {{makedev(8, 17), QStringLiteral("STICK")}, {makedev(8, 2), QStringLiteral("Daten")}},
        {{"/dev/sdc1", QStringLiteral("NTFS-Stick")}}};
    EXPECT_EQ(Zeilen(LaufwerkeAus(LiesEinhaengeorte(tabelle), namen, lesen)),
              QStringList({
                  QStringLiteral("/|"),
                  QStringLiteral("/home|Daten"),
                  QStringLiteral("/home/alt/.gvfs|Geöffnete Orte"),
                  QStringLiteral("/home/anna/Netz Laufwerk|routen auf nas"),
                  QStringLiteral("/home/anna/fat|"),
                  QStringLiteral("/media/anna/NTFS|NTFS-Stick"),
                  QStringLiteral("/mnt/nas|export/routen auf nas"),
                  QStringLiteral("/run/media/anna/STICK|STICK"),
                  QStringLiteral("/run/user/1000/gvfs/sftp:host=nas,user=anna|anna auf nas"),
                  QStringLiteral("/run/user/1000/gvfs/smb-share:server=nas,share=routen|"
                                 "routen auf nas"),
                  QStringLiteral("/run/user/1000/keybase/kbfs|"),
                  QStringLiteral("/run/user/1000/nas|anna auf nas"),
              }));
    EXPECT_EQ(gelesen,
              QList<QByteArray>({"/run/user/1000/gvfs", "/run/user/1001/gvfs", "/home/alt/.gvfs"}));
    // Without a way to read it, the GVfs mount is a drive of its own.
    const QList<Laufwerk> ungelesen = LaufwerkeAus(LiesEinhaengeorte(tabelle), namen);
    EXPECT_TRUE(Zeilen(ungelesen).contains(QStringLiteral("/run/user/1000/gvfs|Geöffnete Orte")))
        << Zeilen(ungelesen).join(QLatin1Char('\n')).toStdString();
}

// A FUSE mount that a user made may give any device as its source. Only a mount of the system
// takes the label of the device it names: fuseblk, which opens the device, or a mount that root
// made. A user's mount that names the device of a stick does not pose as that stick.
TEST(Laufwerke, EinhaengungEinesNutzersTraegtKeinenFremdenNamen) {
    const QByteArray tabelle =
        "28 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "47 28 0:45 / /media/anna/NTFS rw - fuseblk /dev/sdc1 rw,user_id=0,group_id=0\n"
        "48 28 0:46 / /media/anna/FAT rw - fuse.fusefat /dev/sdd1 rw,user_id=0,group_id=0\n"
        "49 28 0:47 / /home/berta/NTFS rw - fuse.ntfs-3g /dev/sdc1 rw,user_id=1001,group_id=1001\n"
        "50 28 0:48 / /tmp/stick rw - fuse /dev/sdd1 rw,user_id=1001,group_id=1001,allow_other\n";
    const Volumennamen namen{
        {},
        {{"/dev/sdc1", QStringLiteral("NTFS-Stick")}, {"/dev/sdd1", QStringLiteral("FAT-Stick")}}};
    EXPECT_EQ(Zeilen(LaufwerkeAus(LiesEinhaengeorte(tabelle), namen)),
              QStringList({QStringLiteral("/|"), QStringLiteral("/home/berta/NTFS|"),
                           QStringLiteral("/media/anna/FAT|FAT-Stick"),
                           QStringLiteral("/media/anna/NTFS|NTFS-Stick"),
                           QStringLiteral("/tmp/stick|")}));
}

// A bindfs mount made here is a drive, named by the directory it shows; the blank in its mount
// point, escaped in the mount table, is a blank again. (bindfs names a directory with a blank
// in its name by its own name only: such a mount has no name.)
TEST(Laufwerke, FuseLaufwerkMitNamen) {
    KONV_NUR_ALS_ROOT("FUSE einhängen");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString unten = tmp.filePath(QStringLiteral("Routen"));
    const QString punkt = tmp.filePath(QStringLiteral("Netz Laufwerk"));
    Einhaengung fuse;
    KONV_EINHAENGEN(fuse.Fuse(unten, punkt), fuse);
    const QStringList zeilen = Zeilen(SystemLaufwerke());
    EXPECT_TRUE(zeilen.contains(punkt + QLatin1Char('|') + unten))
        << zeilen.join(QLatin1Char('\n')).toStdString();
}

// A GVfs mount (a bindfs the mount table names as GVfs') holds a directory for each volume a
// user has opened: each is a drive with its readable name, the mount itself is none.
TEST(Laufwerke, GvfsVolumenSindLaufwerke) {
    KONV_NUR_ALS_ROOT("FUSE einhängen");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString volumen = tmp.filePath(QStringLiteral("volumen"));
    const QStringList geoeffnet = {
        QStringLiteral("smb-share:port=4450,server=127.0.0.1,share=routen%2Calt"),
        QStringLiteral("sftp:host=nas,user=anna")};
    for (const QString& v : geoeffnet)
        ASSERT_TRUE(QDir().mkpath(volumen + QLatin1Char('/') + v));
    const QString punkt = tmp.filePath(QStringLiteral("gvfs"));
    Einhaengung gvfs;
    KONV_EINHAENGEN(gvfs.Fuse(volumen, punkt, "subtype=gvfsd-fuse"), gvfs);
    // Read without the start's short deadline, which a busy machine could miss.
    const QList<Laufwerk> laufwerke =
        LaufwerkeAus(EinhaengeorteDiesesProzesses(), {}, [](const QByteArray& pfad) {
            return LiesMitFrist(pfad, std::chrono::seconds(30));
        });
    const QStringList zeilen = Zeilen(laufwerke);
    const QString wurzel = punkt + QLatin1Char('/');
    EXPECT_TRUE(
        zeilen.contains(wurzel + geoeffnet[0] + QStringLiteral("|routen,alt auf 127.0.0.1:4450")))
        << zeilen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(zeilen.contains(wurzel + geoeffnet[1] + QStringLiteral("|anna auf nas")))
        << zeilen.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Wurzeln(laufwerke).contains(punkt))
        << zeilen.join(QLatin1Char('\n')).toStdString();
}

// A GVfs mount that stops answering does not stop the drives: after the deadline it is listed
// as one drive. While its reading still waits, reading it again does not wait once more; once
// it answers again, its volumes are read.
TEST(Laufwerke, HaengendesGvfsHaeltNichtAuf) {
    KONV_NUR_ALS_ROOT("FUSE einhängen");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString volumen = tmp.filePath(QStringLiteral("volumen"));
    ASSERT_TRUE(QDir().mkpath(volumen + QStringLiteral("/sftp:host=nas,user=anna")));
    const QString punkt = tmp.filePath(QStringLiteral("gvfs"));
    Einhaengung gvfs;
    KONV_EINHAENGEN(gvfs.Fuse(volumen, punkt, "subtype=gvfsd-fuse"), gvfs);
    ASSERT_TRUE(gvfs.Anhalten()) << gvfs.grund;
    const std::optional<QByteArray> gelesen = ImKindMitFrist(
        [&] {
            QStringList bericht = Zeilen(SystemLaufwerke());
            // The first reading still waits: no second one that would wait an hour.
            const Verzeichnisinhalt nochmals =
                LiesMitFrist(PfadBytes(punkt), std::chrono::hours(1));
            bericht << QStringLiteral("nochmals: %1").arg(static_cast<int>(nochmals.stand));
            gvfs.Fortsetzen();
            QElapsedTimer uhr;
            uhr.start();
            Verzeichnisinhalt spaeter;
            while (spaeter.stand != Verzeichnisinhalt::Stand::Gelesen && uhr.elapsed() < 10000) {
                spaeter = LiesMitFrist(PfadBytes(punkt), std::chrono::seconds(1));
                if (spaeter.stand == Verzeichnisinhalt::Stand::Ausstehend)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            bericht << QStringLiteral("später: %1").arg(static_cast<int>(spaeter.stand));
            for (const QByteArray& name : spaeter.namen)
                bericht << QStringLiteral("Volumen: ") + PfadText(name);
            return bericht.join(QLatin1Char('\n')).toUtf8();
        },
        20000);
    ASSERT_TRUE(gelesen.has_value()) << "die Laufwerke warten auf das hängende GVfs";
    const QStringList bericht = QString::fromUtf8(*gelesen).split(QLatin1Char('\n'));
    EXPECT_TRUE(bericht.contains(punkt + QStringLiteral("|") + GvfsOhneAntwort))
        << gelesen->toStdString();
    EXPECT_TRUE(bericht.contains(
        QStringLiteral("nochmals: %1").arg(static_cast<int>(Verzeichnisinhalt::Stand::Ausstehend))))
        << gelesen->toStdString();
    EXPECT_TRUE(bericht.contains(
        QStringLiteral("später: %1").arg(static_cast<int>(Verzeichnisinhalt::Stand::Gelesen))))
        << gelesen->toStdString();
    EXPECT_TRUE(bericht.contains(QStringLiteral("Volumen: sftp:host=nas,user=anna")))
        << gelesen->toStdString();
}

// A FUSE mount whose daemon stops answering stays a drive, and reading the drives does not
// wait on it: the window starts as on any other day.
TEST(Laufwerke, HaengendesLaufwerkHaeltNichtAuf) {
    KONV_NUR_ALS_ROOT("FUSE einhängen");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString punkt = tmp.filePath(QStringLiteral("haengt"));
    ASSERT_TRUE(QDir().mkpath(punkt));
    Einhaengung fuse;
    KONV_EINHAENGEN(fuse.Fuse(tmp.filePath(QStringLiteral("unten")), punkt), fuse);
    ASSERT_TRUE(fuse.Anhalten()) << fuse.grund;
    const std::optional<QByteArray> gelesen = ImKindMitFrist(
        [] { return Wurzeln(SystemLaufwerke()).join(QLatin1Char('\n')).toUtf8(); }, 10000);
    fuse.Fortsetzen();
    ASSERT_TRUE(gelesen.has_value()) << "die Laufwerke warten auf den hängenden Datenträger";
    EXPECT_TRUE(QString::fromUtf8(*gelesen).split(QLatin1Char('\n')).contains(punkt))
        << gelesen->toStdString();
}
