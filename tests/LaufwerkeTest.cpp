// Tests of the drive lists' source: which mounts are drives, their names, and a start that
// does not wait on a mount that does not answer.
#include "Laufwerke.h"
#include "Dateihilfen.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <sys/sysmacros.h>

namespace {
QStringList Wurzeln(const QList<Laufwerk>& laufwerke) {
    QStringList wurzeln;
    for (const Laufwerk& l : laufwerke)
        wurzeln << l.wurzel;
    return wurzeln;
}
} // namespace

// A mount table with system mounts, sticks, a share and odd mount points; a volume finds its
// name by its device number, whatever name of the device it was mounted by.
TEST(Laufwerke, AusDerEinhaengetabelle) {
    const QByteArray tabelle =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
        "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,mode=755\n"
        "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 28 0:26 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,mode=755\n"
        "31 30 0:27 / /run/user/1000 rw shared:6 - tmpfs tmpfs rw,mode=700\n"
        "32 31 0:28 / /run/user/1000/gvfs rw shared:7 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "40 28 8:17 / /run/media/anna/STICK rw shared:20 master:3 - vfat /dev/mapper/stick rw\n"
        "41 28 8:2 / /home rw,relatime shared:21 - ext4 /dev/sda2 rw\n"
        "42 41 0:40 / /home/anna/Netz\\040Laufwerk rw - fuse.sshfs anna@nas:/routen rw\n"
        "43 41 0:41 / /home/anna/fat rw - fuseblk /dev/fuse rw\n"
        "44 28 0:42 / /mnt/nas rw - cifs //nas/routen rw\n"
        "45 28 0:43 / /mnt/nas rw - nfs nas:/routen rw\n"
        "46 28 0:44 /unten /boot/efi rw - vfat /dev/sda3 rw\n"
        "kaputte Zeile\n";
    const QList<Laufwerk> laufwerke =
        LaufwerkeAus(LiesEinhaengeorte(tabelle),
                     QHash<dev_t, QString>{{makedev(8, 17), QStringLiteral("STICK")},
                                           {makedev(8, 2), QStringLiteral("Daten")}});
    EXPECT_EQ(
        Wurzeln(laufwerke),
        QStringList({QStringLiteral("/"), QStringLiteral("/home"),
                     QStringLiteral("/home/anna/Netz Laufwerk"), QStringLiteral("/home/anna/fat"),
                     QStringLiteral("/mnt/nas"), QStringLiteral("/run/media/anna/STICK")}));
    EXPECT_EQ(laufwerke[1].name, QStringLiteral("Daten"));
    EXPECT_EQ(laufwerke.back().name, QStringLiteral("STICK"));
    EXPECT_TRUE(laufwerke[2].name.isEmpty());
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
