// Replacing an existing output keeps whatever it had: owner, mode, ACL, extended attributes,
// hard links and write protection; it is replaced only after "Ja", and a default ACL of the
// directory adds nothing to a new or a replaced output.

#include "Dateihilfen.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/xattr.h>

namespace {

// An ACL in the kernel's form: the owner rw, user 1234 rw, the group nothing, mask rw,
// others nothing (what "chmod 600; setfacl -m u:1234:rw" makes).
QByteArray AclMitNutzer1234() {
    return AclAus({{0x01, 6, KeineId},
                   {0x02, 6, 1234},
                   {0x04, 0, KeineId},
                   {0x10, 6, KeineId},
                   {0x20, 0, KeineId}});
}

TEST_F(Ersetzen, BehaeltBesitzerRechteAclUndAttribute) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    const QByteArray a = Pfadbytes(aus);
    ASSERT_EQ(::chmod(a.constData(), 0600), 0);
    ASSERT_EQ(::setxattr(a.constData(), "system.posix_acl_access", AclMitNutzer1234().constData(),
                         static_cast<std::size_t>(AclMitNutzer1234().size()), 0),
              0)
        << std::strerror(errno);
    ASSERT_EQ(::setxattr(a.constData(), "user.notiz", "Tour 7", 6, 0), 0) << std::strerror(errno);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(a.constData(), 1234, 4321), 0);
    }
    const struct stat vorher = Stand(aus);
    const QByteArray aclVorher = Attribut(aus, "system.posix_acl_access");

    meldungen.antworten = {AntwortJa};
    Starte(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    const struct stat nachher = Stand(aus);
    EXPECT_EQ(nachher.st_mode, vorher.st_mode); // 0660 through the ACL's mask, as before
    EXPECT_EQ(nachher.st_uid, vorher.st_uid);
    EXPECT_EQ(nachher.st_gid, vorher.st_gid);
    EXPECT_EQ(Attribut(aus, "system.posix_acl_access"), aclVorher);
    EXPECT_EQ(Attribut(aus, "user.notiz"), "Tour 7");
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
}

// Every name of a file with hard links shows the new content; it stays one file.
TEST_F(Ersetzen, HarteVerknuepfungenZeigenAlleDenNeuenInhalt) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString zweiter = Pfad(QStringLiteral("zweiter Name.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    ASSERT_EQ(::link(Pfadbytes(aus).constData(), Pfadbytes(zweiter).constData()), 0);
    const struct stat vorher = Stand(aus);
    meldungen.antworten = {AntwortJa};
    Starte(aus);
    ErwarteBeendet();
    EXPECT_EQ(Lies(aus), Erwartet());
    EXPECT_EQ(Lies(zweiter), Erwartet());
    const struct stat nachher = Stand(aus);
    EXPECT_EQ(nachher.st_ino, vorher.st_ino);
    EXPECT_EQ(nachher.st_nlink, 2u);
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte"),
                           QStringLiteral("zweiter Name.rte")}));
}

// A file this user may not write is not replaced, whether its mode or its ACL protects it;
// a file of another user that this one may write keeps its owner.
TEST_F(Ersetzen, SchreibschutzUndFremderBesitzer) {
    const QString geschuetzt = Pfad(QStringLiteral("geschützt.rte"));
    const QString perAcl = Pfad(QStringLiteral("acl.rte"));
    const QString fremd = Pfad(QStringLiteral("fremd.rte"));
    for (const QString& pfad : {geschuetzt, perAcl, fremd})
        SchreibeDatei(pfad, "alter Inhalt");
    ASSERT_EQ(::chmod(Pfadbytes(geschuetzt).constData(), 0444), 0);
    ASSERT_EQ(::chmod(Pfadbytes(fremd).constData(), 0666), 0);
    // Everyone may write it by its mode bits (0666), but its ACL gives this user read only.
    struct Eintrag {
        std::uint16_t art;
        std::uint16_t rechte;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Eintrag eintraege[] = {{0x01, 6, 0xFFFFFFFF},
                                 {0x02, 4, Niemand},
                                 {0x04, 6, 0xFFFFFFFF},
                                 {0x10, 6, 0xFFFFFFFF},
                                 {0x20, 6, 0xFFFFFFFF}};
    QByteArray acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(eintraege), sizeof eintraege);
    ASSERT_EQ(::setxattr(Pfadbytes(perAcl).constData(), "system.posix_acl_access", acl.constData(),
                         static_cast<std::size_t>(acl.size()), 0),
              0);
    ASSERT_EQ(Stand(perAcl).st_mode & 0777, 0666u);
    if (::geteuid() == 0) {
        for (const QString& pfad : {geschuetzt, perAcl, fremd})
            ASSERT_EQ(::chown(Pfadbytes(pfad).constData(), 1234, 1234), 0);
    }
    const struct stat fremdVorher = Stand(fremd);

    AlsNutzer([&] {
        for (const QString& pfad : {geschuetzt, perAcl}) {
            SCOPED_TRACE(pfad.toStdString());
            meldungen.meldungen.clear();
            Starte(pfad);
            ASSERT_EQ(meldungen.meldungen.size(), 1u);
            EXPECT_EQ(meldungen.meldungen[0].prompt,
                      QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben werden:\n"
                                     "%2\n\nEs wurde nichts geschrieben.")
                          .arg(pfad, pfad == geschuetzt
                                         ? QStringLiteral("Die Datei ist schreibgeschützt")
                                         : QStringLiteral("Zugriff verweigert")));
            EXPECT_EQ(Lies(pfad), "alter Inhalt");
        }
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        Starte(fremd);
        ErwarteBeendet();
        EXPECT_EQ(Lies(fremd), Erwartet());
    });
    const struct stat fremdNachher = Stand(fremd);
    EXPECT_EQ(fremdNachher.st_ino, fremdVorher.st_ino);
    EXPECT_EQ(fremdNachher.st_uid, fremdVorher.st_uid);
    EXPECT_EQ(fremdNachher.st_mode, fremdVorher.st_mode);
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("acl.rte"), QStringLiteral("ein.rte"),
                           QStringLiteral("fremd.rte"), QStringLiteral("geschützt.rte")}));
}

// In a directory whose default ACL gives others nothing and one user read access, a new
// output gets exactly what any file created there gets, and a replaced one exactly what the
// old file had, nothing of the directory's ACL added.
TEST_F(Ersetzen, VorgabeAclDesVerzeichnisses) {
    const QString verzeichnis = Pfad(QStringLiteral("mit-vorgabe"));
    ASSERT_TRUE(QDir().mkpath(verzeichnis));
    // d:u::rw, d:u:nobody:r, d:g::-, d:m::r, d:o::-
    const QByteArray vorgabe = AclAus({{0x01, 6, KeineId},
                                       {0x02, 4, Niemand},
                                       {0x04, 0, KeineId},
                                       {0x10, 4, KeineId},
                                       {0x20, 0, KeineId}});
    ASSERT_EQ(::setxattr(Pfadbytes(verzeichnis).constData(), "system.posix_acl_default",
                         vorgabe.constData(), static_cast<std::size_t>(vorgabe.size()), 0),
              0)
        << std::strerror(errno);
    const QString vergleich = verzeichnis + QStringLiteral("/angelegt");
    const int fd = ::open(Pfadbytes(vergleich).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const QString neu = verzeichnis + QStringLiteral("/neu.rte");
    Starte(neu);
    ErwarteBeendet();
    EXPECT_EQ(Stand(neu).st_mode, Stand(vergleich).st_mode);
    EXPECT_EQ(Acl(neu), Acl(vergleich));

    // The same for a file with two names, which is rewritten in place.
    for (const bool zweiName : {false, true}) {
        SCOPED_TRACE(zweiName ? "am Ort" : "ersetzt");
        const QString alt = verzeichnis + QStringLiteral("/alt.rte");
        const QString zweiter = verzeichnis + QStringLiteral("/zweiter.rte");
        QFile::remove(alt);
        QFile::remove(zweiter);
        SchreibeDatei(alt, "alter Inhalt");
        ASSERT_EQ(::removexattr(Pfadbytes(alt).constData(), "system.posix_acl_access"), 0);
        ASSERT_EQ(::chmod(Pfadbytes(alt).constData(), 0640), 0);
        if (zweiName) {
            ASSERT_EQ(::link(Pfadbytes(alt).constData(), Pfadbytes(zweiter).constData()), 0);
        }
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        Starte(alt);
        ErwarteBeendet();
        EXPECT_TRUE(Lies(alt) == Erwartet());
        EXPECT_EQ(Stand(alt).st_mode & 07777, 0640u);
        EXPECT_EQ(Acl(alt), "<keins>");
    }
}

} // namespace
