// What a replaced or new output gets besides its content on file systems that cannot hold a
// property (no permissions, no owners, no extended attributes): the conversion goes on; a
// refusal where the property can be held is an error; an owner it has already is not given.

#include "Dateihilfen.h"
#include "Systemeingriff.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/xattr.h>

namespace {

class Metadaten : public MitEingabe<> {
protected:
    Metadaten() : MitEingabe(64 << 10) {}
};

// A property the file system cannot hold at all cannot be widened either: new and replaced
// outputs are written.
TEST_F(Metadaten, NichtHaltbareEigenschaftenHaltenNichtAuf) {
    struct Fall {
        const char* aufruf;
        int fehler;
    };
    const Fall faelle[] = {
        {"fchmod", ENOSYS},     {"fchmod", EOPNOTSUPP},    {"fchown", ENOSYS},
        {"fchown", EOPNOTSUPP}, {"fsetxattr", EOPNOTSUPP}, {"fsetxattr", ENOSYS},
    };
    int nummer = 0;
    for (const Fall& fall : faelle) {
        for (const bool ersetzen : {false, true}) {
            SCOPED_TRACE(std::string(fall.aufruf) + ", " + std::strerror(fall.fehler) +
                         (ersetzen ? ", ersetzt" : ", neu"));
            const QString aus = tmp.filePath(QStringLiteral("aus%1.rte").arg(++nummer));
            if (ersetzen) {
                SchreibeDatei(aus, "alter Inhalt");
                const QByteArray a = Pfadbytes(aus);
                ASSERT_EQ(::setxattr(a.constData(), "user.notiz", "Tour 7", 6, 0), 0);
                // Another owner, so that it is to be given.
                if (::geteuid() == 0) {
                    ASSERT_EQ(::chown(a.constData(), 1234, 1234), 0);
                }
            }
            eingriff::MitFehler(fall.aufruf, fall.fehler, [&] { StarteMitJa(aus); });
            ASSERT_FALSE(meldungen.meldungen.empty());
            EXPECT_EQ(meldungen.meldungen.back().prompt, Texte::Beendet);
            EXPECT_TRUE(Lies(aus) == Erwartet());
        }
    }
}

// A refusal where the property can be held is an error, and the old file stays.
TEST_F(Metadaten, VerweigerteEigenschaftIstEinFehler) {
    for (const char* aufruf : {"fchmod", "fsetxattr"}) {
        SCOPED_TRACE(aufruf);
        const QString aus = tmp.filePath(QString::fromUtf8(aufruf));
        SchreibeDatei(aus, "alter Inhalt");
        ASSERT_EQ(::setxattr(Pfadbytes(aus).constData(), "user.notiz", "Tour 7", 6, 0), 0);
        eingriff::MitFehler(aufruf, EPERM, [&] { StarteMitJa(aus); });
        ASSERT_EQ(meldungen.meldungen.size(), 2u);
        EXPECT_EQ(meldungen.meldungen[1].prompt,
                  QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben werden:\nZugriff "
                                 "verweigert\n\nEs wurde nichts geschrieben; eine vorhandene "
                                 "Ausgabedatei ist unverändert.")
                      .arg(aus));
        EXPECT_EQ(Lies(aus), "alter Inhalt");
    }
}

// A security attribute that the user may not give a new file (only the kernel's privileged
// callers may set it) does not keep the user from replacing their own file: it is rewritten
// in place and keeps the attribute.
TEST_F(Metadaten, SicherheitsattributBleibtBeimUeberschreibenAmOrt) {
    KONV_NUR_ALS_ROOT("ein Attribut security.* setzen");
    ASSERT_EQ(::chmod(Pfadbytes(tmp.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(Pfadbytes(ein).constData(), 0644), 0);
    const QString aus = tmp.filePath(QStringLiteral("aus.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    ASSERT_EQ(::chown(Pfadbytes(aus).constData(), Niemand, Niemand), 0);
    ASSERT_EQ(::setxattr(Pfadbytes(aus).constData(), "security.konvertierung", "Etikett", 7, 0), 0);
    struct stat vorher {};
    ASSERT_EQ(::stat(Pfadbytes(aus).constData(), &vorher), 0);
    AlsNutzer([&] {
        StarteMitJa(aus);
        ASSERT_FALSE(meldungen.meldungen.empty());
        EXPECT_EQ(meldungen.meldungen.back().prompt, Texte::Beendet);
        EXPECT_EQ(Lies(aus), Erwartet());
    });
    struct stat nachher {};
    ASSERT_EQ(::stat(Pfadbytes(aus).constData(), &nachher), 0);
    EXPECT_EQ(nachher.st_ino, vorher.st_ino);
    char wert[16] = {};
    EXPECT_EQ(::getxattr(Pfadbytes(aus).constData(), "security.konvertierung", wert, sizeof wert),
              7);
    EXPECT_STREQ(wert, "Etikett");
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
}

// An owner and group the new file has already are not given again: a file of this user is
// replaced by a new one, even where giving an owner is refused.
TEST_F(Metadaten, VorhandenerBesitzerWirdNichtGegeben) {
    const QString aus = tmp.filePath(QStringLiteral("aus.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    struct stat vorher {};
    ASSERT_EQ(::stat(Pfadbytes(aus).constData(), &vorher), 0);
    eingriff::MitFehler("fchown", EPERM, [&] { StarteMitJa(aus); });
    ASSERT_FALSE(meldungen.meldungen.empty());
    EXPECT_EQ(meldungen.meldungen.back().prompt, Texte::Beendet);
    EXPECT_TRUE(Lies(aus) == Erwartet());
    struct stat nachher {};
    ASSERT_EQ(::stat(Pfadbytes(aus).constData(), &nachher), 0);
    EXPECT_NE(nachher.st_ino, vorher.st_ino) << "am Ort überschrieben statt ersetzt";
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
}

} // namespace
