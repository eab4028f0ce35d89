// Tests of the lists' directory reading: links that lead nowhere, changes seen at the next
// reading whatever the directory's times say, one reading shared within an action, names
// that are no UTF-8.
#include "Verzeichnislesen.h"
#include "Pfadtext.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Bytenamen = std::vector<std::string>;

// The names LiesSortiert gives, as bytes; or the error.
Bytenamen Gelesen(const QByteArray& verzeichnis, Eintragsart art = Eintragsart::Datei,
                  const QString& muster = QStringLiteral("*")) {
    Namen namen;
    if (const Dateifehler fehler = LiesSortiert(PfadText(verzeichnis), muster, art, namen))
        return {"Fehler: " + std::string(std::strerror(fehler.ursache.Systemnummer()))};
    Bytenamen bytes;
    for (qsizetype i = 0; i < namen->size(); ++i) {
        // Each name as text leads back to its bytes.
        EXPECT_EQ(PfadBytes(namen->name(i)).toStdString(), namen->bytes(i));
        bytes.emplace_back(namen->bytes(i));
    }
    return bytes;
}

void Datei(const QByteArray& pfad) {
    const int fd = ::open(pfad.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << pfad.toStdString() << ": " << std::strerror(errno);
    ::close(fd);
}

void Verzeichnis(const QByteArray& pfad) {
    ASSERT_EQ(::mkdir(pfad.constData(), 0755), 0) << pfad.toStdString();
}

void Verknuepfung(const char* ziel, const QByteArray& pfad) {
    ASSERT_EQ(::symlink(ziel, pfad.constData()), 0) << pfad.toStdString();
}

// Removes whatever a test made, names that are no UTF-8 too (QTemporaryDir cannot); with
// `nurInhalt` the directory stays.
void Entferne(const QByteArray& pfad, bool nurInhalt = false) {
    const std::string befehl = "rm -rf '" + pfad.toStdString() + (nurInhalt ? "'/*" : "'");
    ASSERT_EQ(std::system(befehl.c_str()), 0);
}

class Verzeichnislesen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        wurzel = PfadBytes(tmp_.path());
    }
    void TearDown() override { Entferne(wurzel + "/d"); }

    QByteArray wurzel;

private:
    QTemporaryDir tmp_;
};

// `quelle` once more at `punkt` through FUSE (bindfs), showing each entry's modification
// time as its change time: a directory whose times stay when an entry is added or removed,
// as on FAT file systems under FUSE that do not touch them, and wherever an attribute cache
// gives old ones. Under CI a test that cannot mount it fails; elsewhere it is skipped.
class ZeitfesteEinhaengung {
public:
    ZeitfesteEinhaengung(const QByteArray& quelle, const QByteArray& punkt) : punkt_(punkt) {
        if (::mkdir(punkt.constData(), 0755) != 0) {
            grund = std::strerror(errno);
            return;
        }
        const std::string befehl = "bindfs --ctime-from-mtime '" + quelle.toStdString() + "' '" +
                                   punkt.toStdString() + "' >/dev/null 2>&1";
        if (std::system(befehl.c_str()) != 0) {
            grund = "bindfs ließ sich nicht einhängen";
            return;
        }
        eingehaengt_ = true;
        struct statfs fs {};
        constexpr long FuseMagie = 0x65735546;
        if (::statfs(punkt.constData(), &fs) != 0 || fs.f_type != FuseMagie)
            grund = "kein FUSE-Dateisystem";
    }
    ~ZeitfesteEinhaengung() {
        if (eingehaengt_ &&
            std::system(("fusermount -u -z '" + punkt_.toStdString() + "' 2>/dev/null").c_str()) !=
                0)
            ::umount2(punkt_.constData(), MNT_DETACH);
    }
    ZeitfesteEinhaengung(const ZeitfesteEinhaengung&) = delete;
    ZeitfesteEinhaengung& operator=(const ZeitfesteEinhaengung&) = delete;
    bool Bereit() const { return eingehaengt_ && grund.empty(); }
    std::string grund;

private:
    QByteArray punkt_;
    bool eingehaengt_ = false;
};

} // namespace

// A symbolic link that leads nowhere, or in a loop, is neither a file nor a directory: the
// directory reads as if it were not there, with no error. Links to files and directories
// count as what they lead to.
TEST_F(Verzeichnislesen, VerknuepfungenInsLeereZaehlenNicht) {
    const QByteArray d = wurzel + "/d";
    Verzeichnis(d);
    Datei(d + "/x.rte");
    Verzeichnis(d + "/unter");
    struct Verknuepft {
        const char* name;
        const char* ziel;
    };
    const Verknuepft verknuepfungen[] = {
        {"zu-datei.rte", "x.rte"},
        {"zu-verzeichnis", "unter"},
        {"nirgends.rte", "gibt-es-nicht.rte"},
        {"nirgends-ordner", "gibt-es-nicht/"},
        {"selbst.rte", "selbst.rte"},
        {"hin.rte", "her.rte"},
        {"her.rte", "hin.rte"},
        {"durch-datei.rte", "x.rte/weiter"},
    };
    for (const Verknuepft& v : verknuepfungen)
        Verknuepfung(v.ziel, d + '/' + v.name);
    ASSERT_EQ(::mkfifo((d + "/rohr.rte").constData(), 0644), 0); // no regular file either

    EXPECT_EQ(Gelesen(d), Bytenamen({"x.rte", "zu-datei.rte"}));
    EXPECT_EQ(Gelesen(d, Eintragsart::Datei, QStringLiteral("*.rte")),
              Bytenamen({"x.rte", "zu-datei.rte"}));
    EXPECT_EQ(Gelesen(d, Eintragsart::Verzeichnis), Bytenamen({"unter", "zu-verzeichnis"}));
    // Nothing but such links.
    Verzeichnis(d + "/nur-links");
    Verknuepfung("nichts", d + "/nur-links/a");
    Verknuepfung("b", d + "/nur-links/b");
    EXPECT_EQ(Gelesen(d + "/nur-links"), Bytenamen());
    EXPECT_EQ(Gelesen(d + "/nur-links", Eintragsart::Verzeichnis), Bytenamen());
}

// Whatever changes in a directory shows at the next reading, even within the same second and
// where the directory's times do not change.
TEST_F(Verzeichnislesen, AenderungenZeigenSichBeimNaechstenLesen) {
    const QByteArray quelle = wurzel + "/d";
    Verzeichnis(quelle);
    ZeitfesteEinhaengung fest(quelle, wurzel + "/fest");
    if (!fest.Bereit()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "nicht einhängbar: " << fest.grund;
        GTEST_SKIP() << "nicht einhängbar: " << fest.grund;
    }
    struct Ort {
        const char* was;
        QByteArray gelesen;    // where the lists read
        bool zeitenFestHalten; // after every change the directory gets its old times again
    };
    const Ort orte[] = {{"gewöhnliches Verzeichnis", quelle, false},
                        {"Zeiten bleiben stehen", wurzel + "/fest", true}};
    for (const Ort& ort : orte) {
        SCOPED_TRACE(ort.was);
        Entferne(quelle, true);
        // Times of an hour ago: a directory long quiet.
        const timespec alt[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        const auto aendere = [&](const std::function<void()>& aenderung) {
            aenderung();
            if (ort.zeitenFestHalten) {
                ASSERT_EQ(::utimensat(AT_FDCWD, quelle.constData(), alt, 0), 0);
            }
        };
        aendere([&] { Datei(quelle + "/a.rte"); });
        EXPECT_EQ(Gelesen(ort.gelesen), Bytenamen({"a.rte"}));
        EXPECT_EQ(Gelesen(ort.gelesen), Bytenamen({"a.rte"}));
        aendere([&] { Datei(quelle + "/b.rte"); });
        EXPECT_EQ(Gelesen(ort.gelesen), Bytenamen({"a.rte", "b.rte"}));
        aendere([&] { ASSERT_EQ(::unlink((quelle + "/a.rte").constData()), 0); });
        EXPECT_EQ(Gelesen(ort.gelesen), Bytenamen({"b.rte"}));
        // The same number of names of the same lengths: the names themselves count.
        aendere([&] {
            ASSERT_EQ(::rename((quelle + "/b.rte").constData(), (quelle + "/c.rte").constData()),
                      0);
        });
        EXPECT_EQ(Gelesen(ort.gelesen), Bytenamen({"c.rte"}));
        aendere([&] { Verzeichnis(quelle + "/neu"); });
        EXPECT_EQ(Gelesen(ort.gelesen, Eintragsart::Verzeichnis), Bytenamen({"neu"}));
        aendere([&] { ASSERT_EQ(::rmdir((quelle + "/neu").constData()), 0); });
        EXPECT_EQ(Gelesen(ort.gelesen, Eintragsart::Verzeichnis), Bytenamen());
    }
}

// Within one action the lists that show a directory share one reading of it, nested actions
// included; the next action reads it again.
TEST_F(Verzeichnislesen, EineLesungJeHandlung) {
    const QByteArray d = wurzel + "/d";
    Verzeichnis(d);
    Verzeichnis(d + "/zwei");
    Datei(d + "/a.rte");
    Datei(d + "/zwei/z.rte");
    {
        const Lesegang handlung;
        EXPECT_EQ(Gelesen(d, Eintragsart::Datei, QStringLiteral("*.rte")), Bytenamen({"a.rte"}));
        Datei(d + "/b.rte");
        Verzeichnis(d + "/unter");
        // The other lists of the action: another pattern, the directories, a nested action.
        EXPECT_EQ(Gelesen(d), Bytenamen({"a.rte"}));
        EXPECT_EQ(Gelesen(d, Eintragsart::Verzeichnis), Bytenamen({"zwei"}));
        {
            const Lesegang innen;
            EXPECT_EQ(Gelesen(d, Eintragsart::Datei, QStringLiteral("*.rte")),
                      Bytenamen({"a.rte"}));
            // Another directory has a reading of its own.
            EXPECT_EQ(Gelesen(d + "/zwei"), Bytenamen({"z.rte"}));
            Datei(d + "/zwei/y.rte");
        }
        EXPECT_EQ(Gelesen(d), Bytenamen({"a.rte"}));
        EXPECT_EQ(Gelesen(d + "/zwei"), Bytenamen({"z.rte"}));
        // The action changed the disk itself (as a conversion does): from then on it reads
        // again, and shares the new reading.
        {
            const Lesegang nachAenderung(Lesegang::NachAenderung);
            EXPECT_EQ(Gelesen(d), Bytenamen({"a.rte", "b.rte"}));
            Datei(d + "/c.rte");
            EXPECT_EQ(Gelesen(d), Bytenamen({"a.rte", "b.rte"}));
        }
        EXPECT_EQ(Gelesen(d), Bytenamen({"a.rte", "b.rte"}));
        EXPECT_EQ(Gelesen(d + "/zwei"), Bytenamen({"y.rte", "z.rte"}));
    }
    EXPECT_EQ(Gelesen(d), Bytenamen({"a.rte", "b.rte", "c.rte"}));
    EXPECT_EQ(Gelesen(d, Eintragsart::Verzeichnis), Bytenamen({"unter", "zwei"}));
    EXPECT_EQ(Gelesen(d + "/zwei"), Bytenamen({"y.rte", "z.rte"}));
    // A directory that cannot be read is no reading to share: each call tries again.
    {
        const Lesegang handlung;
        const QByteArray spaeter = d + "/spaeter";
        EXPECT_EQ(Gelesen(spaeter), Bytenamen({"Fehler: " + std::string(std::strerror(ENOENT))}));
        Verzeichnis(spaeter);
        EXPECT_EQ(Gelesen(spaeter), Bytenamen());
    }
}

// A reading with the very names of the previous one gives the answers sorted then; any other
// is sorted anew.
TEST_F(Verzeichnislesen, GleicheNamenGebenDieSortierteAntwortWieder) {
    const QByteArray d = wurzel + "/d";
    Verzeichnis(d);
    for (const char* name : {"b.rte", "A.rte", "c.txt"})
        Datei(d + '/' + name);
    const auto antwort = [&] {
        Namen namen;
        EXPECT_FALSE(LiesSortiert(PfadText(d), QStringLiteral("*.rte"), Eintragsart::Datei, namen));
        return namen;
    };
    const Namen erste = antwort();
    EXPECT_EQ(antwort().get(), erste.get());
    Datei(d + "/a.rte");
    const Namen zweite = antwort();
    ASSERT_NE(zweite.get(), erste.get());
    EXPECT_EQ(zweite->alle(), QStringList({QStringLiteral("A.rte"), QStringLiteral("a.rte"),
                                           QStringLiteral("b.rte")}));
}

// Names that are no UTF-8 (Windows-1252 from old systems and archives) are read as they are:
// each as text that leads back to its bytes, so that the directory and its files open.
TEST_F(Verzeichnislesen, NamenDieKeinUtf8SindBleibenIhreBytes) {
    const QByteArray d = wurzel + "/d";
    Verzeichnis(d);
    const QByteArray alt = d + "/Alt\xFC";
    Verzeichnis(alt);
    const Bytenamen namen = {"St\xC3\xA4"
                             "dte.rte",
                             "St\xE4"
                             "dte.rte",
                             "St\xFC"
                             "dte.rte",
                             "\xFF\xFE.rte"};
    for (const std::string& name : namen)
        Datei(alt + '/' + QByteArray::fromStdString(name));

    EXPECT_EQ(Gelesen(d, Eintragsart::Verzeichnis), Bytenamen({"Alt\xFC"}));
    Bytenamen gelesen = Gelesen(alt, Eintragsart::Datei, QStringLiteral("St*.rte"));
    ASSERT_EQ(gelesen.size(), 3u);
    Bytenamen alle = Gelesen(alt);
    std::sort(alle.begin(), alle.end());
    Bytenamen erwartet = namen;
    std::sort(erwartet.begin(), erwartet.end());
    EXPECT_EQ(alle, erwartet);
    // The path made of the texts opens the very file.
    Namen texte;
    ASSERT_FALSE(LiesSortiert(PfadText(alt), QStringLiteral("*"), Eintragsart::Datei, texte));
    for (qsizetype i = 0; i < texte->size(); ++i) {
        const QString pfad = PfadText(alt) + QLatin1Char('/') + texte->name(i);
        struct stat st {};
        EXPECT_EQ(::stat(PfadBytes(pfad).constData(), &st), 0) << texte->bytes(i);
    }
}

// A name that starts with U+FEFF (the bytes of a UTF-8 byte-order mark) is its own name, not
// the one without it: both are listed, each as text that leads back to its bytes, and the
// path made of a listed name's text opens that directory, not its namesake without U+FEFF.
TEST_F(Verzeichnislesen, NamenMitUPlusFEFFSindEigeneNamen) {
    const QByteArray d = wurzel + "/d";
    Verzeichnis(d);
    const QByteArray marke = "\xEF\xBB\xBF";
    Verzeichnis(d + "/routen");
    Verzeichnis(d + '/' + marke + "routen");
    Datei(d + "/routen/andere.rte");
    Datei(d + '/' + marke + "routen/tour.rte");
    Datei(d + '/' + marke + "routen/" + marke + "tour.rte");

    Namen verzeichnisse;
    ASSERT_FALSE(
        LiesSortiert(PfadText(d), QStringLiteral("*"), Eintragsart::Verzeichnis, verzeichnisse));
    ASSERT_EQ(verzeichnisse->size(), 2);
    std::vector<std::pair<std::string, Bytenamen>> inhalte;
    for (qsizetype i = 0; i < verzeichnisse->size(); ++i) {
        const QString pfad = PfadText(d) + QLatin1Char('/') + verzeichnisse->name(i);
        Bytenamen dateien = Gelesen(PfadBytes(pfad));
        std::sort(dateien.begin(), dateien.end());
        inhalte.emplace_back(verzeichnisse->bytes(i), dateien);
    }
    std::sort(inhalte.begin(), inhalte.end());
    EXPECT_EQ(inhalte, (std::vector<std::pair<std::string, Bytenamen>>{
                           {"routen", {"andere.rte"}},
                           {(marke + "routen").toStdString(),
                            {"tour.rte", (marke + "tour.rte").toStdString()}}}));
    EXPECT_NE(PfadText(marke + "tour.rte"), PfadText("tour.rte"));
}
