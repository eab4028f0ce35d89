// Tests of where an output may go: write-protected files and symbolic links that others put
// at the output path.
#include "Dateihilfen.h"
#include "Schreibschutz.h"
#include "Verknuepfungen.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Ausgabepfad : public MitEingabe<Testverzeichnis<>> {
protected:
    Ausgabepfad() : MitEingabe(100, true) {}

    // A whole run into `aus`, answering "Ja" if asked; returns the messages shown.
    std::vector<Meldung> Starte(const QString& aus) {
        AufzeichnendeMeldungen meldungen;
        meldungen.antworten = {AntwortJa};
        Fenster fenster;
        fenster.eingabe = ein;
        fenster.ausgabe = aus;
        PosixDateisystem dateien;
        FuehreKonvertierungAus(fenster, meldungen, dateien);
        return meldungen.meldungen;
    }

    static QString Abgelehnt(const QString& aus, const QString& grund) {
        return QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben werden:\n%2\n\n"
                              "Es wurde nichts geschrieben.")
            .arg(aus, grund);
    }
};

bool IstRoot() {
    return ::geteuid() == 0;
}

// A file whose mode grants writing to no one is write-protected for every user, root too, as
// rm and editors treat it; a file that only its owner or its group may write is not.
TEST_F(Ausgabepfad, SchreibgeschuetztFuerJedenNutzer) {
    struct Fall {
        mode_t modus;
        bool geschuetzt;
    };
    const Fall faelle[] = {{0444, true},  {0400, true},  {0555, true},
                           {0644, false}, {0200, false}, {0460, false}};
    const auto pruefe = [&](const char* wer) {
        for (const Fall& fall : faelle) {
            SCOPED_TRACE(std::string(wer) + ", Modus " + std::to_string(fall.modus));
            const QString aus = Pfad(QStringLiteral("aus-%1-%2.rte")
                                         .arg(QString::fromLatin1(wer))
                                         .arg(fall.modus, 0, 8));
            SchreibeDatei(aus, "alter Inhalt");
            ASSERT_EQ(::chmod(Pfadbytes(aus).constData(), fall.modus), 0);
            PosixDateisystem dateien;
            const Fund fund = dateien.Pruefe(aus);
            if (fall.geschuetzt) {
                EXPECT_EQ(fund.art, Fund::Art::Anderes);
                EXPECT_EQ(fund.fehler.ursache, Schreibgeschuetzt);
                const std::vector<Meldung> meldungen = Starte(aus);
                ASSERT_EQ(meldungen.size(), 1u);
                EXPECT_EQ(meldungen[0].prompt,
                          Abgelehnt(aus, QStringLiteral("Die Datei ist schreibgeschützt")));
                EXPECT_EQ(Lies(aus), "alter Inhalt");
            } else if (IstRoot() || (fall.modus & 0200) != 0) {
                EXPECT_EQ(fund.art, Fund::Art::Datei);
                EXPECT_EQ(fund.fehler.ursache, Ursache());
            } else {
                // Writable by its group only: not by its owner.
                EXPECT_EQ(fund.art, Fund::Art::Anderes);
                EXPECT_EQ(fund.fehler.ursache, Ursache::System(EACCES));
            }
        }
    };
    pruefe("selbst");
    AlsNutzer([&] { pruefe("niemand"); });
    EXPECT_EQ(Eintraege(tmp.path()).filter(QStringLiteral("konvertierung")), QStringList());
}

// A link at the output path is followed only if it belongs to the user running the program
// or to the owner of the directory it stands in, link after link: another user's link in a
// directory everyone may write would otherwise let that user choose which file root replaces.
TEST_F(Ausgabepfad, VerknuepfungenAndererWerdenNichtVerfolgt) {
    KONV_NUR_ALS_ROOT("Verknüpfungen anderer Besitzer (lchown)");
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("privat"))));
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("offen"))));
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("fremdes"))));
    const QString geheim = Pfad(QStringLiteral("privat/geheim.rte"));
    ASSERT_EQ(::chmod(Pfadbytes(Pfad(QStringLiteral("offen"))).constData(), 01777), 0);
    ASSERT_EQ(::chown(Pfadbytes(Pfad(QStringLiteral("fremdes"))).constData(), Niemand, Niemand), 0);

    // `link` in `verzeichnis`, pointing at `ziel`, owned by `besitzer`.
    const auto verknuepfe = [&](const QString& link, const QString& ziel, uid_t besitzer) {
        QFile::remove(link);
        ASSERT_EQ(::symlink(Pfadbytes(ziel).constData(), Pfadbytes(link).constData()), 0);
        ASSERT_EQ(::lchown(Pfadbytes(link).constData(), besitzer, besitzer), 0);
    };
    struct Fall {
        const char* name;
        std::function<void(const QString& link)> lege;
        bool folgt;
    };
    const Fall faelle[] = {
        {"fremder Link im offenen Verzeichnis",
         [&](const QString& link) { verknuepfe(link, geheim, Niemand); }, false},
        {"eigener Link im offenen Verzeichnis",
         [&](const QString& link) { verknuepfe(link, geheim, ::geteuid()); }, true},
        {"eigener Link auf einen fremden Link",
         [&](const QString& link) {
             const QString zwischen = Pfad(QStringLiteral("offen/zwischen.rte"));
             verknuepfe(zwischen, geheim, Niemand);
             verknuepfe(link, zwischen, ::geteuid());
         },
         false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        SchreibeDatei(geheim, "alter Inhalt");
        ASSERT_EQ(::chmod(Pfadbytes(geheim).constData(), 0600), 0);
        const QString link = Pfad(QStringLiteral("offen/aus.rte"));
        fall.lege(link);
        QByteArray ziel;
        const Ursache fehler = FolgeVerknuepfungen(Pfadbytes(link), ziel);
        PosixDateisystem dateien;
        const Fund fund = dateien.Pruefe(link);
        const std::vector<Meldung> meldungen = Starte(link);
        if (fall.folgt) {
            EXPECT_EQ(fehler, Ursache());
            EXPECT_EQ(ziel, Pfadbytes(geheim));
            EXPECT_EQ(fund.art, Fund::Art::Datei);
            ASSERT_FALSE(meldungen.empty());
            EXPECT_EQ(meldungen.back().prompt, Texte::Beendet);
            EXPECT_NE(Lies(geheim), "alter Inhalt");
        } else {
            EXPECT_EQ(fehler, FremdeVerknuepfung);
            EXPECT_EQ(fund.art, Fund::Art::Anderes);
            EXPECT_EQ(fund.fehler.ursache, FremdeVerknuepfung);
            ASSERT_EQ(meldungen.size(), 1u);
            EXPECT_EQ(meldungen[0].prompt,
                      Abgelehnt(link, QStringLiteral("Eine symbolische Verknüpfung, die ein "
                                                     "anderer Benutzer angelegt hat, wird nicht "
                                                     "verfolgt")));
            EXPECT_EQ(Lies(geheim), "alter Inhalt");
            // The file layer refuses it too, should the check before the run be passed by.
            PosixDateisystem direkt;
            EXPECT_EQ(direkt.ErzeugeAusgabe(link).fehler.ursache, FremdeVerknuepfung);
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }

    // A link that the directory's owner put there is that owner's choice, as long as it leads
    // to that owner's own file; to root's file it would let the owner choose what root writes.
    const QString link = Pfad(QStringLiteral("fremdes/aus.rte"));
    const QString eigenes = Pfad(QStringLiteral("fremdes/eigen.rte"));
    SchreibeDatei(eigenes, "alter Inhalt");
    ASSERT_EQ(::chown(Pfadbytes(eigenes).constData(), Niemand, Niemand), 0);
    SchreibeDatei(geheim, "alter Inhalt");
    for (const auto& [zielDatei, folgt] : {std::pair{eigenes, true}, std::pair{geheim, false}}) {
        SCOPED_TRACE(zielDatei.toStdString());
        verknuepfe(link, zielDatei, Niemand);
        QByteArray ziel;
        const Ursache fehler = FolgeVerknuepfungen(Pfadbytes(link), ziel);
        const std::vector<Meldung> meldungen = Starte(link);
        ASSERT_FALSE(meldungen.empty());
        if (folgt) {
            EXPECT_EQ(fehler, Ursache());
            EXPECT_EQ(ziel, Pfadbytes(eigenes));
            EXPECT_EQ(meldungen.back().prompt, Texte::Beendet);
            EXPECT_NE(Lies(eigenes), "alter Inhalt");
        } else {
            EXPECT_EQ(fehler, FremdeVerknuepfung);
            EXPECT_TRUE(meldungen[0].prompt.contains(QStringLiteral("anderer Benutzer")));
            EXPECT_EQ(Lies(geheim), "alter Inhalt");
        }
    }
}

// The owner rule holds for every link on the way, not only for the last component: a
// directory link in the middle of the output path is followed only if it belongs to this
// user or to the owner of its directory, and in the second case leads to that owner's things.
TEST_F(Ausgabepfad, VerzeichnisverknuepfungenImPfad) {
    KONV_NUR_ALS_ROOT("Verknüpfungen anderer Besitzer (lchown)");
    const QString privat = Pfad(QStringLiteral("privat"));
    const QString offen = Pfad(QStringLiteral("offen"));
    const QString fremdes = Pfad(QStringLiteral("fremdes"));
    const QString unter = Pfad(QStringLiteral("fremdes/unter"));
    for (const QString& v : {privat, offen, fremdes, unter})
        ASSERT_TRUE(QDir().mkpath(v));
    ASSERT_EQ(::chmod(Pfadbytes(offen).constData(), 01777), 0);
    for (const QString& v : {fremdes, unter})
        ASSERT_EQ(::chown(Pfadbytes(v).constData(), Niemand, Niemand), 0);
    const QString geheim = Pfad(QStringLiteral("privat/geheim.rte"));
    const QString seines = Pfad(QStringLiteral("fremdes/unter/seines.rte"));

    const auto verknuepfe = [&](const QString& link, const QString& ziel, uid_t besitzer) {
        ASSERT_EQ(::symlink(Pfadbytes(ziel).constData(), Pfadbytes(link).constData()), 0);
        ASSERT_EQ(::lchown(Pfadbytes(link).constData(), besitzer, besitzer), 0);
    };
    ASSERT_NO_FATAL_FAILURE(verknuepfe(offen + QStringLiteral("/d"), privat, Niemand));
    ASSERT_NO_FATAL_FAILURE(verknuepfe(offen + QStringLiteral("/e"), privat, ::geteuid()));
    ASSERT_NO_FATAL_FAILURE(verknuepfe(fremdes + QStringLiteral("/d"), privat, Niemand));
    ASSERT_NO_FATAL_FAILURE(verknuepfe(fremdes + QStringLiteral("/u"), unter, Niemand));
    // A link of the user's own at the end, through a foreign directory link in the middle.
    ASSERT_NO_FATAL_FAILURE(verknuepfe(offen + QStringLiteral("/ende.rte"),
                                       offen + QStringLiteral("/d/geheim.rte"), ::geteuid()));

    struct Fall {
        const char* aus;      // the output path below the test directory
        const QString* datei; // the file it leads to (null: a new file)
        bool folgt;
    };
    const Fall faelle[] = {
        {"offen/d/geheim.rte", &geheim, false},   // another user's link in an open directory
        {"fremdes/d/geheim.rte", &geheim, false}, // the directory's owner's link to root's
        {"fremdes/d/neu.rte", nullptr, false},    // ... and a new file in root's directory
        {"offen/ende.rte", &geheim, false},       // a foreign link behind one's own
        {"offen/e/geheim.rte", &geheim, true},    // one's own link
        {"fremdes/u/seines.rte", &seines, true},  // the owner's link to the owner's file
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.aus);
        SchreibeDatei(geheim, "alter Inhalt");
        SchreibeDatei(seines, "alter Inhalt");
        ASSERT_EQ(::chown(Pfadbytes(seines).constData(), Niemand, Niemand), 0);
        const QString aus = Pfad(QString::fromLatin1(fall.aus));
        PosixDateisystem dateien;
        const Fund fund = dateien.Pruefe(aus);
        const Geoeffnet<Ausgabe> direkt = dateien.ErzeugeAusgabe(aus);
        const std::vector<Meldung> meldungen = Starte(aus);
        ASSERT_FALSE(meldungen.empty());
        if (fall.folgt) {
            EXPECT_EQ(fund.art, Fund::Art::Datei);
            EXPECT_TRUE(direkt.datei);
            EXPECT_EQ(meldungen.back().prompt, Texte::Beendet);
            EXPECT_EQ(Lies(*fall.datei), Erwartet());
        } else {
            EXPECT_EQ(fund.art, Fund::Art::Anderes);
            EXPECT_EQ(fund.fehler.ursache, FremdeVerknuepfung);
            EXPECT_EQ(direkt.fehler.ursache, FremdeVerknuepfung);
            ASSERT_EQ(meldungen.size(), 1u);
            EXPECT_TRUE(meldungen[0].prompt.contains(QStringLiteral("anderer Benutzer")))
                << meldungen[0].prompt.toStdString();
            EXPECT_EQ(Lies(geheim), "alter Inhalt");
        }
        EXPECT_EQ(Eintraege(privat), QStringList{QStringLiteral("geheim.rte")});
    }
}

// A user exchanges a directory of their own with a link of their own to a directory of
// root's, in a loop in a second process (renameat2 with RENAME_EXCHANGE), while root converts
// into a file that the user's link leads to through that directory. Each run writes the
// user's file or is refused; the file it checked is the file it writes, and root's file stays.
TEST_F(Ausgabepfad, VerzeichnisGetauschtWaehrendDesLaufs) {
    KONV_NUR_ALS_ROOT("ein zweiter Nutzer, der tauscht");
    const QString heim = Pfad(QStringLiteral("heim"));
    const QString d = Pfad(QStringLiteral("heim/d"));
    const QString e = Pfad(QStringLiteral("heim/e"));
    const QString system = Pfad(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(d));
    ASSERT_TRUE(QDir().mkpath(system));
    const QString rootsDatei = system + QStringLiteral("/passwd");
    const QByteArray rootsInhalt = "root:x:0:0:root:/root:/bin/bash\n";
    SchreibeDatei(rootsDatei, rootsInhalt);
    SchreibeDatei(d + QStringLiteral("/passwd"), "seine Route");
    for (const QString& pfad : {heim, d, d + QStringLiteral("/passwd")})
        ASSERT_EQ(::chown(Pfadbytes(pfad).constData(), Niemand, Niemand), 0);
    const QString aus = heim + QStringLiteral("/tour.rte");
    ASSERT_EQ(::symlink("d/passwd", Pfadbytes(aus).constData()), 0);
    ASSERT_EQ(::symlink(Pfadbytes(system).constData(), Pfadbytes(e).constData()), 0);
    for (const QString& link : {aus, e})
        ASSERT_EQ(::lchown(Pfadbytes(link).constData(), Niemand, Niemand), 0);

    const QByteArray dBytes = Pfadbytes(d);
    const QByteArray eBytes = Pfadbytes(e);
    const pid_t tauscher = ::fork();
    ASSERT_GE(tauscher, 0);
    if (tauscher == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Niemand) != 0 || ::setuid(Niemand) != 0)
            ::_exit(2);
        for (;;) {
            if (::renameat2(AT_FDCWD, dBytes.constData(), AT_FDCWD, eBytes.constData(),
                            RENAME_EXCHANGE) != 0)
                ::_exit(3);
        }
    }
    // Until root's file changes, or enough runs have gone through the user's directory (most
    // meet the link and are refused), within a bound of time.
    int beendet = 0;
    int abgelehnt = 0;
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (beendet < 200 && abgelehnt < 100000 && std::chrono::steady_clock::now() < ende &&
           Lies(rootsDatei) == rootsInhalt) {
        const std::vector<Meldung> meldungen = Starte(aus);
        if (!meldungen.empty() && meldungen.back().prompt == Texte::Beendet)
            ++beendet;
        else
            ++abgelehnt;
    }
    int status = 0;
    const bool lief = ::waitpid(tauscher, &status, WNOHANG) == 0;
    ::kill(tauscher, SIGKILL);
    ::waitpid(tauscher, &status, 0);
    ASSERT_TRUE(lief) << "der Tausch endete vorzeitig: " << status;
    EXPECT_EQ(Lies(rootsDatei), rootsInhalt)
        << "nach " << beendet << " Läufen und " << abgelehnt << " Ablehnungen";
    EXPECT_EQ(Eintraege(system), QStringList{QStringLiteral("passwd")});
    // The exchange did meet the runs: some saw the link and were refused.
    EXPECT_GT(abgelehnt, 0);
}

// Links that lead nowhere or in a circle are no file to replace, and no path that does not
// exist yet is one either.
TEST_F(Ausgabepfad, VerknuepfungOhneZiel) {
    const QString tot = Pfad(QStringLiteral("tot.rte"));
    const QString kreis = Pfad(QStringLiteral("kreis.rte"));
    const QString totesVerzeichnis = Pfad(QStringLiteral("totes-verzeichnis.rte"));
    ASSERT_EQ(::symlink("nirgends", Pfadbytes(tot).constData()), 0);
    ASSERT_EQ(::symlink("fehlt/nirgends", Pfadbytes(totesVerzeichnis).constData()), 0);
    ASSERT_EQ(::symlink("kreis.rte", Pfadbytes(kreis).constData()), 0);
    QByteArray ziel;
    EXPECT_EQ(FolgeVerknuepfungen(Pfadbytes(tot), ziel), KeineGewoehnlicheDatei);
    EXPECT_EQ(FolgeVerknuepfungen(Pfadbytes(totesVerzeichnis), ziel), KeineGewoehnlicheDatei);
    EXPECT_EQ(FolgeVerknuepfungen(Pfadbytes(kreis), ziel), Ursache::System(ELOOP));
    const QString neu = Pfad(QStringLiteral("neu.rte"));
    EXPECT_EQ(FolgeVerknuepfungen(Pfadbytes(neu), ziel), Ursache());
    EXPECT_EQ(ziel, Pfadbytes(neu));
    PosixDateisystem dateien;
    EXPECT_EQ(dateien.Pruefe(kreis).art, Fund::Art::Anderes);
    EXPECT_EQ(dateien.Pruefe(tot).art, Fund::Art::Anderes);
    EXPECT_EQ(dateien.Pruefe(totesVerzeichnis).art, Fund::Art::Anderes);
    EXPECT_EQ(dateien.Pruefe(neu).art, Fund::Art::Nichts);
}

} // namespace
