// Which two paths name one file, on the file systems where names and numbers mislead: FAT and
// exFAT under FUSE, which number each spelling of a name on its own; bindfs and overlayfs,
// which show another directory's files; fresh file systems, whose first files all get the same
// inode number. One file is refused as input and output and stays as it was; two files convert,
// unless a FUSE driver numbers them and they hold the same bytes.

#include "Identitaet.h"
#include "Dateihilfen.h"
#include "Einhaengeorte.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

// Texts in the failures as text.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Where the files of a case lie: 0/, 1/ and 2/ in the temporary directory.
enum class Traeger {
    Verzeichnis,     // 1/ is a directory where case counts
    Fat,             // 1/ is a fresh FAT file system under fusefat
    Exfat,           // 1/ is a fresh exFAT file system under exfat-fuse
    ZweiFat,         // 1/ and 2/ are two fresh FAT file systems (two sticks)
    ZweiExfat,       // 1/ and 2/ are two fresh exFAT file systems
    ZweiTmpfs,       // 1/ and 2/ are two fresh tmpfs
    Bindfs,          // 1/ shows the directory 0/ through bindfs
    BindfsUndTmpfs,  // 1/ shows a fresh tmpfs at 0/ through bindfs; 2/ is another fresh tmpfs
    Overlay,         // 1/ is an overlayfs with 0/ beneath
    BindfsUeberFat,  // 1/ shows a fresh FAT file system at 0/ through bindfs
    BindfsUmbenannt, // 1/ shows 0/ through bindfs, and 0/ is then renamed to 0b/
    BindfsUeberSich, // bindfs shows 1/ at 1/ itself
    BindGrossKlein,  // 1/ is a fresh tmpfs with Tour/ and tour/; 2/ shows 1/Tour by a bind mount
    BindfsBlank,     // 1/ shows "mit Blank/" through bindfs, whose mount then names no directory
    OverlayObenUmbenannt, // 1/ is an overlayfs with 0/ beneath, its upper layer renamed to oben2/
    OverlayRelativ,       // 1/ is an overlayfs whose layers the mount names by relative paths
};

struct Fall {
    const char* was;
    Traeger traeger;
    // Made in this order, each with the same size and times; each after the first differs from
    // the first in one byte at its end, unless gleicheBytes.
    std::vector<const char*> dateien;
    const char* a;
    const char* b;
    bool eine;                          // one file: refused as input and output
    bool gleicheNummern;                // two files with the same inode number, size and times
    const char* hochkopieren = nullptr; // a file whose mode is changed once all are made
    bool gleicheBytes = false;          // all files with the same bytes
};

void PrintTo(const Fall& fall, std::ostream* os) {
    *os << fall.was;
}

std::string Name(const testing::TestParamInfo<Fall>& info) {
    std::string name;
    for (const char c : std::string(info.param.was)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            name += c;
    }
    return name;
}

const std::vector<Fall> Faelle = {
    // One file, whatever the spelling of its directories and its name.
    {"fusefat Verzeichnis in zwei Schreibungen",
     Traeger::Fat,
     {"1/routen/tour.rte"},
     "1/routen/tour.rte",
     "1/ROUTEN/tour.rte",
     true,
     false},
    {"exfat-fuse Verzeichnis in zwei Schreibungen",
     Traeger::Exfat,
     {"1/routen/tour.rte"},
     "1/routen/tour.rte",
     "1/ROUTEN/tour.rte",
     true,
     false},
    {"fusefat jeder Teil anders geschrieben",
     Traeger::Fat,
     {"1/Karten/routen/tour.rte"},
     "1/karten/Routen/tour.rte",
     "1/KARTEN/ROUTEN/TOUR.RTE",
     true,
     false},
    {"exfat-fuse Umlaute in zwei Schreibungen",
     Traeger::Exfat,
     {"1/Städte/tour.rte"},
     "1/städte/Tour.rte",
     "1/STÄDTE/TOUR.rte",
     true,
     false},
    {"fusefat Name in zwei Schreibungen",
     Traeger::Fat,
     {"1/klein.rte"},
     "1/klein.rte",
     "1/KLEIN.RTE",
     true,
     false},
    {"exfat-fuse Name in zwei Schreibungen",
     Traeger::Exfat,
     {"1/klein.rte"},
     "1/klein.rte",
     "1/KLEIN.RTE",
     true,
     false},
    {"bindfs darunter und darin",
     Traeger::Bindfs,
     {"0/routen/tour.rte"},
     "0/routen/tour.rte",
     "1/routen/tour.rte",
     true,
     false},
    {"bindfs ueber tmpfs darunter und darin",
     Traeger::BindfsUndTmpfs,
     {"0/tour.rte"},
     "1/tour.rte",
     "0/tour.rte",
     true,
     false},
    {"bindfs ueber fusefat Verzeichnis in zwei Schreibungen",
     Traeger::BindfsUeberFat,
     {"0/routen/tour.rte"},
     "1/routen/tour.rte",
     "0/ROUTEN/tour.rte",
     true,
     false},
    {"overlayfs untere Schicht und Einhaengung",
     Traeger::Overlay,
     {"0/tour.rte"},
     "0/tour.rte",
     "1/tour.rte",
     true,
     false},
    {"bindfs dessen Quelle umbenannt wurde",
     Traeger::BindfsUmbenannt,
     {"1/tour.rte"},
     "1/tour.rte",
     "0b/tour.rte",
     true,
     false},
    {"overlayfs obere Schicht nach dem Hochkopieren",
     Traeger::Overlay,
     {"0/tour.rte"},
     "1/tour.rte",
     "oben/tour.rte",
     true,
     false,
     "1/tour.rte"},
    {"bindfs eines Verzeichnisses mit Blank",
     Traeger::BindfsBlank,
     {"mit Blank/tour.rte"},
     "1/tour.rte",
     "mit Blank/tour.rte",
     true,
     false},
    {"overlayfs obere Schicht umbenannt",
     Traeger::OverlayObenUmbenannt,
     {"0/tour.rte"},
     "1/tour.rte",
     "oben2/tour.rte",
     true,
     false,
     "1/tour.rte"},
    {"overlayfs mit relativen Schichten",
     Traeger::OverlayRelativ,
     {"0/tour.rte"},
     "1/tour.rte",
     "oben/tour.rte",
     true,
     false,
     "1/tour.rte"},
    // Two files, however alike their numbers, times and names.
    {"bindfs ueber sich selbst und eine andere Datei",
     Traeger::BindfsUeberSich,
     {"1/tour.rte", "2/tour.rte"},
     "1/tour.rte",
     "2/tour.rte",
     false,
     false},
    {"Bind-Einhaengung von Tour neben tour",
     Traeger::BindGrossKlein,
     {"1/Tour/x.rte", "1/tour/x.rte"},
     "2/x.rte",
     "1/tour/x.rte",
     false,
     false},
    {"zwei FAT-Sticks Kopien mit denselben Zeiten",
     Traeger::ZweiFat,
     {"1/tour.rte", "2/tour.rte"},
     "1/tour.rte",
     "2/tour.rte",
     false,
     true},
    // Copies with the same bytes: two files where the kernel keeps the numbers, one where a
    // FUSE driver makes them up; refusing the copy is what makes one file under two numbers safe.
    {"zwei neue tmpfs gleiche Kopien",
     Traeger::ZweiTmpfs,
     {"1/tour.rte", "2/tour.rte"},
     "1/tour.rte",
     "2/tour.rte",
     false,
     true,
     nullptr,
     true},
    {"zwei FAT-Sticks gleiche Kopien",
     Traeger::ZweiFat,
     {"1/tour.rte", "2/tour.rte"},
     "1/tour.rte",
     "2/tour.rte",
     true,
     true,
     nullptr,
     true},
    {"bindfs tour.rte und eine gleiche Kopie TOUR.RTE",
     Traeger::Bindfs,
     {"0/tour.rte", "0/TOUR.RTE"},
     "1/tour.rte",
     "1/TOUR.RTE",
     true,
     false,
     nullptr,
     true},
    {"zwei exFAT-Sticks Kopien mit denselben Zeiten",
     Traeger::ZweiExfat,
     {"1/tour.rte", "2/tour.rte"},
     "1/tour.rte",
     "2/tour.rte",
     false,
     true},
    {"zwei neue tmpfs Kopien mit denselben Nummern",
     Traeger::ZweiTmpfs,
     {"1/tour.rte", "2/tour.rte"},
     "1/tour.rte",
     "2/tour.rte",
     false,
     true},
    {"bindfs und ein anderes tmpfs mit denselben Nummern",
     Traeger::BindfsUndTmpfs,
     {"0/tour.rte", "2/tour.rte"},
     "1/tour.rte",
     "2/tour.rte",
     false,
     true},
    {"tour.rte und TOUR.RTE wo Gross und Klein zaehlt",
     Traeger::Verzeichnis,
     {"1/tour.rte", "1/TOUR.RTE"},
     "1/tour.rte",
     "1/TOUR.RTE",
     false,
     false},
    {"routen und ROUTEN wo Gross und Klein zaehlt",
     Traeger::Verzeichnis,
     {"1/routen/tour.rte", "1/ROUTEN/tour.rte"},
     "1/routen/tour.rte",
     "1/ROUTEN/tour.rte",
     false,
     false},
    {"bindfs tour.rte und TOUR.RTE wo Gross und Klein zaehlt",
     Traeger::Bindfs,
     {"0/tour.rte", "0/TOUR.RTE"},
     "1/tour.rte",
     "1/TOUR.RTE",
     false,
     false},
    {"fusefat zwei Namen",
     Traeger::Fat,
     {"1/routen/a.rte", "1/ROUTEN/b.rte"},
     "1/routen/a.rte",
     "1/ROUTEN/b.rte",
     false,
     false},
};

class Identitaet : public Laufumgebung<PosixDateisystem, testing::TestWithParam<Fall>> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Laufumgebung::SetUp());
        const auto ort = [&](const char* name) { return Pfad(QString::fromLatin1(name)); };
        auto& [erste, zweite, dritte] = einhaengungen;
        switch (GetParam().traeger) {
        case Traeger::Verzeichnis:
            ASSERT_TRUE(QDir().mkpath(ort("1")));
            break;
        case Traeger::Fat:
            KONV_EINHAENGEN(erste.Fat(ort("1.img"), ort("1")), erste);
            break;
        case Traeger::Exfat:
            KONV_EINHAENGEN(erste.Exfat(ort("1.img"), ort("1")), erste);
            break;
        case Traeger::ZweiFat:
            KONV_EINHAENGEN(erste.Fat(ort("1.img"), ort("1")), erste);
            KONV_EINHAENGEN(zweite.Fat(ort("2.img"), ort("2")), zweite);
            break;
        case Traeger::ZweiExfat:
            KONV_EINHAENGEN(erste.Exfat(ort("1.img"), ort("1")), erste);
            KONV_EINHAENGEN(zweite.Exfat(ort("2.img"), ort("2")), zweite);
            break;
        case Traeger::ZweiTmpfs:
            KONV_EINHAENGEN(erste.Tmpfs(ort("1"), "size=8m"), erste);
            KONV_EINHAENGEN(zweite.Tmpfs(ort("2"), "size=8m"), zweite);
            break;
        case Traeger::Bindfs:
            KONV_EINHAENGEN(erste.Fuse(ort("0"), ort("1")), erste);
            break;
        case Traeger::BindfsUndTmpfs:
            KONV_EINHAENGEN(erste.Tmpfs(ort("0"), "size=8m"), erste);
            KONV_EINHAENGEN(zweite.Fuse(ort("0"), ort("1")), zweite);
            KONV_EINHAENGEN(dritte.Tmpfs(ort("2"), "size=8m"), dritte);
            break;
        case Traeger::BindfsUeberFat:
            KONV_EINHAENGEN(erste.Fat(ort("0.img"), ort("0")), erste);
            KONV_EINHAENGEN(zweite.Fuse(ort("0"), ort("1")), zweite);
            break;
        case Traeger::Overlay:
            KONV_EINHAENGEN(erste.Overlay(ort("0"), ort("oben"), ort("arbeit"), ort("1")), erste);
            break;
        case Traeger::BindfsUmbenannt:
            KONV_EINHAENGEN(erste.Fuse(ort("0"), ort("1")), erste);
            ASSERT_TRUE(QDir().rename(ort("0"), ort("0b")));
            break;
        case Traeger::BindfsBlank:
            KONV_EINHAENGEN(erste.Fuse(ort("mit Blank"), ort("1")), erste);
            break;
        case Traeger::OverlayObenUmbenannt:
            KONV_EINHAENGEN(erste.Overlay(ort("0"), ort("oben"), ort("arbeit"), ort("1")), erste);
            ASSERT_TRUE(QDir().rename(ort("oben"), ort("oben2")));
            break;
        case Traeger::OverlayRelativ:
            KONV_EINHAENGEN(erste.Overlay(ort("0"), ort("oben"), ort("arbeit"), ort("1"), true),
                            erste);
            break;
        case Traeger::BindfsUeberSich:
            KONV_EINHAENGEN(erste.Fuse(ort("1"), ort("1")), erste);
            break;
        case Traeger::BindGrossKlein:
            KONV_EINHAENGEN(erste.Tmpfs(ort("1"), "size=8m"), erste);
            ASSERT_TRUE(QDir().mkpath(ort("1/Tour")) && QDir().mkpath(ort("1/tour")));
            KONV_EINHAENGEN(zweite.Bind(ort("1/Tour"), ort("2")), zweite);
            break;
        }
    }

    // Mounted in this order, taken away in the reverse one.
    std::array<Einhaengung, 3> einhaengungen;
};

TEST_P(Identitaet, EineDateiIstEineUndZweiSindZwei) {
    const Fall& fall = GetParam();
    const QByteArray route = Routendatei(64 << 10);
    const std::time_t zeit = 1700000000; // even: FAT keeps times in steps of two seconds
    for (std::size_t i = 0; i < fall.dateien.size(); ++i) {
        const char* datei = fall.dateien[i];
        const QString pfad = Pfad(QString::fromUtf8(datei));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pfad).path())) << datei;
        ASSERT_NO_FATAL_FAILURE(SchreibeDatei(
            pfad, fall.gleicheBytes ? route : Abgewandelt(route, static_cast<int>(i))));
        const timespec zeiten[2] = {{zeit, 0}, {zeit, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Pfadbytes(pfad).constData(), zeiten, 0), 0) << datei;
    }
    if (fall.hochkopieren != nullptr) {
        // A change of the mode copies a file of overlayfs' lower layer up to the upper one.
        ASSERT_EQ(::chmod(Pfadbytes(Pfad(QString::fromUtf8(fall.hochkopieren))).constData(), 0640),
                  0);
    }
    const QString a = Pfad(QString::fromUtf8(fall.a));
    const QString b = Pfad(QString::fromUtf8(fall.b));
    const struct stat sa = Stand(a);
    const struct stat sb = Stand(b);
    if (fall.gleicheNummern) {
        // What once passed for one file: the same inode number, size and time, on two devices.
        ASSERT_NE(sa.st_dev, sb.st_dev);
        ASSERT_EQ(sa.st_ino, sb.st_ino);
        ASSERT_EQ(sa.st_size, sb.st_size);
        ASSERT_TRUE(GleicheZeit(sa.st_mtim, sb.st_mtim));
    }
    EXPECT_EQ(dateien.Dieselbe(a, b), fall.eine);
    EXPECT_EQ(dateien.Dieselbe(b, a), fall.eine);

    // What a file holds afterwards, in words.
    const auto inhalt = [&](const QString& pfad) -> std::string {
        if (!QFileInfo::exists(pfad))
            return "fehlt";
        const QByteArray daten = Lies(pfad);
        if (daten == route)
            return "die Route";
        if (daten == KonvertierteRoute(route))
            return "ihre Konvertierung";
        return "anderes: " + std::to_string(daten.size()) + " Bytes";
    };
    meldungen.antworten = {AntwortJa};
    Starte(a, b);
    if (fall.eine) {
        EXPECT_EQ(meldungen.meldungen.size(), 1u);
        if (!meldungen.meldungen.empty()) {
            EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Identisch);
        }
        EXPECT_EQ(inhalt(a), "die Route");
    } else {
        ErwarteBeendet();
        EXPECT_EQ(inhalt(a), "die Route");
        EXPECT_EQ(inhalt(b), "ihre Konvertierung");
    }
}

INSTANTIATE_TEST_SUITE_P(Faelle, Identitaet, testing::ValuesIn(Faelle), Name);

// Through a FUSE mount two files of one size are compared to their last byte, beyond the
// first piece read: a difference there makes them two; no difference, one.
TEST(EineDatei, BytesBisZumLetzten) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Einhaengung einhaengung;
    KONV_EINHAENGEN(
        einhaengung.Fuse(tmp.filePath(QStringLiteral("0")), tmp.filePath(QStringLiteral("1"))),
        einhaengung);
    const QByteArray route = Routendatei(1 << 20);
    const auto pfad = [&](const char* name) { return tmp.filePath(QString::fromUtf8(name)); };
    ASSERT_NO_FATAL_FAILURE(SchreibeDatei(pfad("0/a.rte"), route));
    ASSERT_NO_FATAL_FAILURE(SchreibeDatei(pfad("0/b.rte"), Abgewandelt(route, 1)));
    ASSERT_NO_FATAL_FAILURE(SchreibeDatei(pfad("0/c.rte"), route));
    PosixDateisystem dateien;
    EXPECT_FALSE(dateien.Dieselbe(pfad("1/a.rte"), pfad("1/b.rte")));
    EXPECT_FALSE(dateien.Dieselbe(pfad("0/a.rte"), pfad("1/b.rte")));
    EXPECT_TRUE(dateien.Dieselbe(pfad("1/a.rte"), pfad("1/c.rte")));
    EXPECT_TRUE(dateien.Dieselbe(pfad("1/a.rte"), pfad("0/a.rte")));
}

// The comparison reads no further than the size the files claim: procfs says 0 bytes for files
// that hold more, as a FUSE file may that never ends. Such files are taken for two, and the
// comparison ends.
TEST(EineDatei, VergleichEndetBeiDerGenanntenGroesse) {
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/cmdline", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    ASSERT_FALSE(Lies(QStringLiteral("/proc/self/cmdline")).isEmpty());
    EXPECT_FALSE(EineDatei("/proc/self/cmdline", "/proc/thread-self/cmdline"));
}

// Paths that no file has are no file.
TEST(EineDatei, FehlendeDateienSindKeine) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray da = Pfadbytes(tmp.filePath(QStringLiteral("da.rte")));
    ASSERT_NO_FATAL_FAILURE(SchreibeDatei(QString::fromUtf8(da), "x"));
    const QByteArray fehlt = Pfadbytes(tmp.filePath(QStringLiteral("fehlt.rte")));
    EXPECT_TRUE(EineDatei(da, da));
    EXPECT_FALSE(EineDatei(da, fehlt));
    EXPECT_FALSE(EineDatei(fehlt, fehlt));
}

} // namespace

namespace {

// The lines of /proc/self/mountinfo as the kernel writes them: optional fields before "-",
// blanks and backslashes in paths escaped; a line that is cut off is left out.
TEST(Einhaengeorte, ZeilenDerEinhaengetabelle) {
    const QByteArray text =
        "46 28 0:41 / /tmp/probe/b rw,nosuid - fuse /tmp/unten rw,user_id=0\n"
        "47 28 0:42 /sub /mnt/mit\\040Blank\\134x rw shared:1 master:2 - fuse.fusefat fusefat rw\n"
        "51 28 259:3 / / rw,relatime - overlay overlay rw,lowerdir=l,upperdir=u\n"
        "52 28 0:44 / /abgeschnitten rw\n"
        "53 28 0:45 / /mnt/ov rw - overlay overlay rw,lowerdir=/a:/b,upperdir=/o,workdir=/w\n"
        "kein Eintrag\n";
    const std::vector<Einhaengeort> orte = LiesEinhaengeorte(text);
    ASSERT_EQ(orte.size(), 4u);
    EXPECT_EQ(orte[0].id, 46);
    EXPECT_EQ(orte[0].geraet, makedev(0, 41));
    EXPECT_EQ(orte[0].wurzel, "/");
    EXPECT_EQ(orte[0].punkt, "/tmp/probe/b");
    EXPECT_EQ(orte[0].art, "fuse");
    EXPECT_EQ(orte[0].quelle, "/tmp/unten");
    EXPECT_EQ(orte[1].wurzel, "/sub");
    EXPECT_EQ(orte[1].punkt, "/mnt/mit Blank\\x");
    EXPECT_EQ(orte[1].art, "fuse.fusefat");
    EXPECT_EQ(orte[1].quelle, "fusefat");
    EXPECT_EQ(orte[2].geraet, makedev(259, 3));
    EXPECT_EQ(orte[2].art, "overlay");
    EXPECT_EQ(orte[3].punkt, "/mnt/ov");
}

// This process' own table holds the mount of "/" and the mount of every open file.
TEST(Einhaengeorte, EigeneTabelle) {
    const std::vector<Einhaengeort> orte = EinhaengeorteDiesesProzesses();
    struct stat wurzel {};
    ASSERT_EQ(::stat("/", &wurzel), 0);
    EXPECT_TRUE(std::any_of(orte.begin(), orte.end(), [&](const Einhaengeort& ort) {
        return ort.punkt == "/" && ort.geraet == wurzel.st_dev;
    }));
}

} // namespace
