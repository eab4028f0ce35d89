// The drives of this machine: "/" and every mounted volume a user keeps files on, read from
// the kernel's mount table without touching any of the volumes, and the volumes a user has
// opened through GVfs.
// Room laufwerke (drives): uses basis, fristen and namen.
#pragma once

#include "Einhaengeorte.h"
#include "Fristlesen.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <sys/types.h>
#include <vector>

struct Laufwerk {
    QString wurzel; // the mount point; a directory list accepts it as a path
    QString name;   // the volume's readable name, empty if it has none
};
using Laufwerksquelle = std::function<QList<Laufwerk>()>;

// The volume labels (from /dev/disk/by-label), by the number of the device and by its path.
struct Volumennamen {
    QHash<dev_t, QString> nachGeraet;    // a volume mounted by any name of its device
    QHash<QByteArray, QString> nachPfad; // "/dev/sdb1": a device a FUSE daemon serves
};

// Reads the entries of a directory that may not answer.
using Verzeichnisleser = std::function<Verzeichnisinhalt(const QByteArray& pfad)>;

// The name of the GVfs mount as a drive of its own, when its volumes could not be read in time.
inline const QString GvfsOhneAntwort = QStringLiteral("Geöffnete Orte");

// How long the drives wait for the GVfs mount to list the volumes a user has opened.
inline constexpr std::chrono::milliseconds GvfsFrist{200};

// The drives among the mounts `orte`: "/" first, then every mount of user data sorted by its
// mount point, without the system's own file systems and places. User data are the volumes
// mounted anywhere but in the system's places (/proc, /sys, /dev, /run, /boot, /snap), and
// in /run the removable media (/run/media/USER/...) and the network and FUSE mounts in a
// user's runtime directory (/run/user/UID/...). A volume's name is its label (by device number,
// or by the device a FUSE daemon serves), else the name its source gives (Quellenname). The
// GVfs mount is not a drive itself: each directory in it is one, a volume a user has opened,
// named by GvfsName; its directory is read by `lesen`, and if it does not answer (or there is
// no `lesen`), the GVfs mount is one drive named GvfsOhneAntwort; if it cannot be read at all
// (another user's), it gives no drive.
QList<Laufwerk> LaufwerkeAus(const std::vector<Einhaengeort>& orte, const Volumennamen& namen = {},
                             const Verzeichnisleser& lesen = {});

// "/" and every mounted volume a user keeps files on. Reads only the mount table, the names
// of the volumes' devices and, for no longer than GvfsFrist and on a thread of its own, the
// directory of the GVfs mount: a volume that does not answer (a network share whose server
// sleeps, a FUSE mount whose daemon hangs) is listed too, and fails only when it is opened.
QList<Laufwerk> SystemLaufwerke();
