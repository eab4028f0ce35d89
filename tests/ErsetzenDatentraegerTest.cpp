// Replacing an output on file systems of its own: one without unnamed temporary files (FUSE),
// where a new file, a replaced one with its attributes and a file with a second name are
// written, and one too full to hold the new content twice.

#include "Dateihilfen.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace {

// The paths of a conversion on a file system without unnamed temporary files: a new file,
// a replaced one with its attributes, and a file with a second name.
TEST_F(Ersetzen, OhneUnbenannteDateien) {
    Einhaengung fuse;
    const QString verzeichnis = Pfad(QStringLiteral("fuse"));
    KONV_EINHAENGEN(fuse.Fuse(Pfad(QStringLiteral("unten")), verzeichnis), fuse);
    const QString neu = verzeichnis + QStringLiteral("/neu.rte");
    const QString alt = verzeichnis + QStringLiteral("/alt.rte");
    const QString zweiter = verzeichnis + QStringLiteral("/zweiter.rte");
    SchreibeDatei(alt, "alter Inhalt");
    ASSERT_EQ(::chmod(Pfadbytes(alt).constData(), 0640), 0);
    ASSERT_EQ(::setxattr(Pfadbytes(alt).constData(), "user.notiz", "Tour 7", 6, 0), 0);
    ASSERT_EQ(::link(Pfadbytes(alt).constData(), Pfadbytes(zweiter).constData()), 0);

    Starte(neu);
    ErwarteBeendet();
    meldungen.antworten = {AntwortJa};
    Starte(alt);
    ErwarteBeendet();
    EXPECT_EQ(Lies(neu), Erwartet());
    EXPECT_EQ(Lies(alt), Erwartet());
    // Read below the mount: FUSE keeps the other name's old size for a moment.
    EXPECT_EQ(Lies(Pfad(QStringLiteral("unten/zweiter.rte"))), Erwartet());
    EXPECT_EQ(Stand(alt).st_mode & 07777, 0640u);
    EXPECT_EQ(Attribut(alt, "user.notiz"), "Tour 7");
    EXPECT_EQ(Eintraege(verzeichnis),
              QStringList({Korbname(), QStringLiteral("alt.rte"), QStringLiteral("neu.rte"),
                           QStringLiteral("zweiter.rte")}));
}

// A disk too full for the new content leaves a file that is rewritten in place (one with two
// names, one of another user) byte for byte as it was; the complete new content is kept under
// a visible name beside it, and the message says both.
TEST_F(Ersetzen, VollerDatentraegerLaesstDieAmOrtZuSchreibendeDateiUnveraendert) {
    const qsizetype neu = Erwartet().size();
    const QByteArray altInhalt = Routendatei(neu * 2 / 5);
    for (const bool fremd : {false, true}) {
        SCOPED_TRACE(fremd ? "fremder Besitzer" : "zweiter Name");
        Einhaengung klein;
        const QString verzeichnis =
            Pfad(fremd ? QStringLiteral("klein-fremd") : QStringLiteral("klein"));
        // Room for the new content and the old file, not for the new content twice.
        const QByteArray groesse = "size=" + QByteArray::number(neu * 3 / 2) + ",mode=0777";
        KONV_EINHAENGEN(klein.Tmpfs(verzeichnis, groesse.constData()), klein);
        const QString aus = verzeichnis + QStringLiteral("/aus.rte");
        SchreibeDatei(aus, altInhalt);
        // The old content goes to the home trash: the drive has no room for it.
        QStringList namen = {Korbname(fremd ? Niemand : ::geteuid()), QStringLiteral("aus.rte"),
                             QStringLiteral("aus.rte.neu")};
        if (fremd) {
            ASSERT_EQ(::chmod(Pfadbytes(aus).constData(), 0666), 0);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(Pfadbytes(aus).constData(), 1234, 1234), 0);
            }
        } else {
            ASSERT_EQ(::link(Pfadbytes(aus).constData(),
                             Pfadbytes(verzeichnis + QStringLiteral("/zweiter.rte")).constData()),
                      0);
            namen << QStringLiteral("zweiter.rte");
        }
        const auto fall = [&] {
            meldungen.meldungen.clear();
            meldungen.antworten = {AntwortJa};
            Starte(aus);
            ASSERT_EQ(meldungen.meldungen.size(), 2u);
            const QString kopie = aus + QStringLiteral(".neu");
            EXPECT_EQ(meldungen.meldungen[1].prompt,
                      QStringLiteral("Die Ausgabedatei „%1“ konnte nicht überschrieben werden:\n"
                                     "Auf dem Datenträger ist kein Speicherplatz mehr frei\n\n"
                                     "Sie ist unverändert. Die vollständige Konvertierung liegt "
                                     "in „%2“.")
                          .arg(aus, kopie));
            EXPECT_TRUE(Lies(aus) == altInhalt) << "die alte Datei ist verändert";
            EXPECT_TRUE(Lies(kopie) == Erwartet()) << "die Kopie ist nicht vollständig";
        };
        if (fremd && ::geteuid() == 0)
            AlsNutzer(fall);
        else
            fall();
        EXPECT_EQ(Eintraege(verzeichnis), namen);
    }
}

} // namespace
