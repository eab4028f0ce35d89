// Replacing an output while other programs act: a file put at the output during the run, the
// chosen directory renamed and its name taken by a link or by a new directory (during the run,
// and while the question stands), the input changed while it is read, a file put under the name
// of the copy while a file is rewritten in place, and files put at a name between two tries of a
// rename or removal that a network share refused for a moment, and a drive that refuses the
// rename over the old file for good.

#include "Dateihilfen.h"
#include "Systemeingriff.h"

#include <gtest/gtest.h>

#include <QDir>

#include <deque>
#include <fcntl.h>
#include <utility>
#include <vector>

namespace {

// A file that another program puts at the output during the run is replaced only after the
// question; "Nein" leaves it as that program wrote it.
TEST_F(Ersetzen, DateiDieWaehrendDesLaufsEntstehtWirdNurNachJaErsetzt) {
    for (const int antwort : {AntwortNein, AntwortJa}) {
        SCOPED_TRACE(antwort == AntwortJa ? "Ja" : "Nein");
        const QString aus = Pfad(QStringLiteral("aus.rte"));
        QFile::remove(aus);
        meldungen.meldungen.clear();
        meldungen.antworten = {antwort};
        Zwischendurch anzeige;
        anzeige.waehrend = [&] { SchreibeDatei(aus, "von einem anderen Programm"); };
        Starte(aus, &anzeige);
        ASSERT_GE(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
        if (antwort == AntwortJa) {
            ErwarteBeendet();
            EXPECT_EQ(Lies(aus), Erwartet());
        } else {
            EXPECT_EQ(meldungen.meldungen.size(), 1u);
            EXPECT_EQ(Lies(aus), "von einem anderen Programm");
        }
        EXPECT_EQ(Eintraege(tmp.path()),
                  QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
    }
}

// "Ja" is the answer about the file that stood at the output then. Another program that saves
// a new file there during the run, writing it aside and renaming it over the name as editors
// do, gets the same question about it: "Nein" leaves that program's file, "Ja" replaces it.
TEST_F(Ersetzen, NachJaGespeicherteDateiWirdErneutErfragt) {
    for (const int antwort : {AntwortNein, AntwortJa}) {
        SCOPED_TRACE(antwort == AntwortJa ? "Ja" : "Nein");
        const QString aus = Pfad(QStringLiteral("aus.rte"));
        const QString beiseite = Pfad(QStringLiteral("aus.rte.gespeichert"));
        SchreibeDatei(aus, "alter Inhalt");
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa, antwort};
        Zwischendurch anzeige;
        anzeige.waehrend = [&] {
            SchreibeDatei(beiseite, "neu gespeichert");
            ASSERT_EQ(::rename(Pfadbytes(beiseite).constData(), Pfadbytes(aus).constData()), 0);
        };
        Starte(aus, &anzeige);
        ASSERT_GE(meldungen.meldungen.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(meldungen.meldungen[i].prompt, Texte::Existiert);
            EXPECT_EQ(meldungen.meldungen[i].titel, Texte::TitelExistiert);
        }
        if (antwort == AntwortJa) {
            ErwarteBeendet();
            EXPECT_EQ(Lies(aus), Erwartet());
        } else {
            EXPECT_EQ(meldungen.meldungen.size(), 2u);
            EXPECT_EQ(Lies(aus), "neu gespeichert");
        }
        EXPECT_EQ(Eintraege(tmp.path()),
                  QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
    }
}

// The output goes into the directory the user chose even when that is renamed during the
// run and a link to another directory takes its name.
TEST_F(Ersetzen, AusgabeBleibtImGewaehltenVerzeichnis) {
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("ziel"))));
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("fremd"))));
    SchreibeDatei(Pfad(QStringLiteral("fremd/aus.rte")), "fremde Datei");
    Zwischendurch anzeige;
    anzeige.waehrend = [&] {
        ASSERT_EQ(::rename(Pfadbytes(Pfad(QStringLiteral("ziel"))).constData(),
                           Pfadbytes(Pfad(QStringLiteral("verschoben"))).constData()),
                  0);
        ASSERT_EQ(::symlink("fremd", Pfadbytes(Pfad(QStringLiteral("ziel"))).constData()), 0);
    };
    Starte(Pfad(QStringLiteral("ziel/aus.rte")), &anzeige);
    ErwarteBeendet();
    EXPECT_EQ(Lies(Pfad(QStringLiteral("verschoben/aus.rte"))), Erwartet());
    EXPECT_EQ(Lies(Pfad(QStringLiteral("fremd/aus.rte"))), "fremde Datei");
    EXPECT_EQ(Eintraege(Pfad(QStringLiteral("fremd"))), QStringList({QStringLiteral("aus.rte")}));
}

// "Ja" is the answer about the file in the directory that the check looked at. Another program
// that renames that directory and makes a new one under its name, while the question stands or
// right after the check, does not send the output into the new one: it goes into the renamed
// directory, replacing there the file that was asked about, and the new directory stays as that
// program left it. A file saved in the renamed directory after the question is asked about
// again.
TEST_F(Ersetzen, UmbenanntesVerzeichnisBleibtDasGefragte) {
    const QString ziel = Pfad(QStringLiteral("ziel"));
    const QString verschoben = Pfad(QStringLiteral("verschoben"));
    const QString aus = ziel + QStringLiteral("/aus.rte");
    const QString umbenannt = verschoben + QStringLiteral("/aus.rte");
    const QString beiseite = verschoben + QStringLiteral("/aus.rte.gespeichert");
    struct Fall {
        const char* was;
        bool vorhanden;        // a file stands at the output, asked about; else none, not asked
        QByteArray amAltenOrt; // what the other program saves at the old path; empty: nothing
        bool neuGespeichert;   // it also saves a new file at the output in the renamed directory
        std::deque<int> antworten;
        QStringList texte;   // the messages of the run
        QByteArray ergebnis; // what the renamed directory's file holds; empty: the conversion
    };
    const Fall faelle[] = {
        {"die gefragte Datei wird ersetzt",
         true,
         "neue Datei am alten Ort",
         false,
         {AntwortJa},
         {Texte::Existiert, Texte::Beendet},
         {}},
        {"eine neue Datei im geprüften Verzeichnis", false, {}, false, {}, {Texte::Beendet}, {}},
        {"eine danach gespeicherte Datei wird erfragt",
         true,
         {},
         true,
         {AntwortJa, AntwortNein},
         {Texte::Existiert, Texte::Existiert},
         "neu gespeichert"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        ASSERT_TRUE(QDir(ziel).removeRecursively() && QDir(verschoben).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(ziel));
        if (fall.vorhanden)
            SchreibeDatei(aus, "alter Inhalt");
        const auto umbenennen = [&] {
            ASSERT_EQ(::rename(Pfadbytes(ziel).constData(), Pfadbytes(verschoben).constData()), 0);
            ASSERT_TRUE(QDir().mkpath(ziel));
            if (!fall.amAltenOrt.isEmpty())
                SchreibeDatei(aus, fall.amAltenOrt);
            if (fall.neuGespeichert) {
                SchreibeDatei(beiseite, "neu gespeichert");
                ASSERT_EQ(
                    ::rename(Pfadbytes(beiseite).constData(), Pfadbytes(umbenannt).constData()), 0);
            }
        };
        ProtokollDateisystem protokoll;
        // Asked about a file, the other program acts while the question stands.
        (fall.vorhanden ? meldungen.beiFrage : protokoll.nachPruefe) = umbenennen;
        meldungen.meldungen.clear();
        meldungen.antworten = fall.antworten;
        fenster.eingabe = ein;
        fenster.ausgabe = aus;
        FuehreKonvertierungAus(fenster, meldungen, protokoll);
        QStringList texte;
        for (const Meldung& meldung : meldungen.meldungen)
            texte << meldung.prompt;
        EXPECT_EQ(texte.join(QLatin1Char('\n')).toStdString(),
                  fall.texte.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(meldungen.unerwartet, 0);
        EXPECT_EQ(Lies(umbenannt), fall.ergebnis.isEmpty() ? Erwartet() : fall.ergebnis);
        EXPECT_EQ(Eintraege(verschoben), QStringList{QStringLiteral("aus.rte")});
        if (fall.amAltenOrt.isEmpty()) {
            EXPECT_EQ(Eintraege(ziel), QStringList());
        } else {
            EXPECT_EQ(Lies(aus), fall.amAltenOrt);
            EXPECT_EQ(Eintraege(ziel), QStringList{QStringLiteral("aus.rte")});
        }
    }
}

// An input that changes while it is read is not converted: the records would match neither
// its old nor its new version.
TEST_F(Ersetzen, EingabeDieSichWaehrendDesLesensAendertWirdNichtKonvertiert) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QByteArray original = Lies(ein);
    const QByteArray a = Pfadbytes(ein);
    const std::vector<std::pair<const char*, std::function<void()>>> aenderungen = {
        {"angehängt",
         [&] {
             QFile f(ein);
             f.open(QIODevice::Append);
             f.write(Routendatei(100));
         }},
        {"gekürzt", [&] { ASSERT_EQ(::truncate(a.constData(), 1 << 20), 0); }},
        {"gleich lang neu geschrieben",
         [&] {
             QByteArray anders = original;
             anders.replace("Berlin", "Bremen");
             QFile f(ein);
             f.open(QIODevice::ReadWrite);
             f.write(anders);
         }},
        {"gleich lang neu geschrieben, Zeit zurückgesetzt",
         [&] {
             QByteArray anders = original;
             anders.replace("Berlin", "Bremen");
             QFile f(ein);
             f.open(QIODevice::ReadWrite);
             f.write(anders);
             f.close();
             const timespec zurueck[2] = {{1000000000, 0}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, a.constData(), zurueck, 0), 0);
         }},
    };
    for (const auto& [name, aendere] : aenderungen) {
        SCOPED_TRACE(name);
        SchreibeDatei(ein, original);
        // An old time stamp, so that the change gives a new one even on a coarse clock.
        const timespec alt[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, a.constData(), alt, 0), 0);
        SchreibeDatei(aus, "alter Inhalt");
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        Zwischendurch anzeige;
        anzeige.waehrend = aendere;
        Starte(aus, &anzeige);
        ASSERT_EQ(meldungen.meldungen.size(), 2u);
        EXPECT_EQ(meldungen.meldungen[1].prompt,
                  QStringLiteral("Die Eingabedatei „%1“ wurde während der Konvertierung "
                                 "verändert. Bitte konvertieren Sie sie erneut, wenn sie fertig "
                                 "gespeichert ist.\n\nEs wurde nichts geschrieben; eine "
                                 "vorhandene Ausgabedatei ist unverändert.")
                      .arg(ein));
        EXPECT_EQ(Lies(aus), "alter Inhalt");
        EXPECT_EQ(Eintraege(tmp.path()),
                  QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
    }
}

// A file that another program puts at NAME.neu while the file is rewritten in place is not
// the run's copy: it stays.
TEST_F(Ersetzen, FremdeDateiUnterDemNamenDerKopieBleibt) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString kopie = aus + QStringLiteral(".neu");
    const QString fremd = Pfad(QStringLiteral("fremd"));
    SchreibeDatei(aus, "alter Inhalt");
    ASSERT_EQ(::link(Pfadbytes(aus).constData(),
                     Pfadbytes(Pfad(QStringLiteral("zweiter.rte"))).constData()),
              0);
    SchreibeDatei(fremd, "von einem anderen Programm");
    const int status = StoereBeimZurueckkopieren(
        ein, aus, 0, [&] { ::rename(Pfadbytes(fremd).constData(), Pfadbytes(kopie).constData()); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Lies(aus) == Erwartet());
    EXPECT_EQ(Lies(kopie), "von einem anderen Programm");
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("aus.rte.neu"),
                           QStringLiteral("ein.rte"), QStringLiteral("zweiter.rte")}));
}

// An SMB server (through smbnetfs) refuses for a moment to rename or remove a file that was
// just closed (EBUSY), and the run tries again. A file that another program puts at the name
// between two tries is not the run's: it is neither removed, nor replaced without the
// question, nor taken for the run's copy and written into the target.
TEST_F(Ersetzen, FremdeDateiZwischenZweiVersuchenBleibt) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString kopie = aus + QStringLiteral(".neu");
    const QString fremd = Pfad(QStringLiteral("fremd"));
    const QString zweiter = Pfad(QStringLiteral("zweiter.rte"));
    const auto legeHin = [&](const QString& wohin) {
        SchreibeDatei(fremd, "von einem anderen Programm");
        ASSERT_EQ(::rename(Pfadbytes(fremd).constData(), Pfadbytes(wohin).constData()), 0);
    };
    struct Fall {
        const char* was;
        bool zweiNamen;     // the target is rewritten in place (else renamed over)
        bool ohneTmpfile;   // the output is written to a hidden file from the start
        const char* aufruf; // its ab-th call is refused with EBUSY
        int ab;
        int nach;      // the foreign file comes right after this call of it returned
        QString wohin; // where the foreign file is put
        std::deque<int> antworten;
        QByteArray ziel;   // what the target holds at the end; empty: the conversion
        QStringList namen; // the directory's entries at the end
    };
    const Fall faelle[] = {
        {"die Kopie wird entfernt",
         true,
         false,
         "unlinkat",
         1,
         1,
         kopie,
         {AntwortJa},
         {},
         {QStringLiteral("aus.rte"), QStringLiteral("aus.rte.neu"), QStringLiteral("ein.rte"),
          QStringLiteral("zweiter.rte")}},
        {"die Ausgabe wird umbenannt",
         false,
         false,
         "renameat",
         1,
         1,
         aus,
         {AntwortJa, AntwortNein},
         "von einem anderen Programm",
         {QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}},
        {"die Kopie bekommt ihren Namen",
         true,
         true,
         "renameat2",
         2, // the first names the old content's copy in the trash
         3,
         kopie,
         {AntwortJa},
         "alter Inhalt",
         {QStringLiteral("aus.rte"), QStringLiteral("aus.rte.neu"), QStringLiteral("ein.rte"),
          QStringLiteral("zweiter.rte")}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        for (const QString& name : Eintraege(tmp.path())) {
            if (name != QStringLiteral("ein.rte")) {
                ASSERT_TRUE(QFile::remove(Pfad(name)));
            }
        }
        SchreibeDatei(aus, "alter Inhalt");
        if (fall.zweiNamen) {
            ASSERT_EQ(::link(Pfadbytes(aus).constData(), Pfadbytes(zweiter).constData()), 0);
        }
        meldungen.meldungen.clear();
        meldungen.antworten = fall.antworten;
        {
            const eingriff::Ende ende;
            const eingriff::OhneHalt ohneDanach;
            eingriff::Setze(fall.aufruf, EBUSY, fall.ab, true);
            if (fall.ohneTmpfile)
                eingriff::Auch("O_TMPFILE", EOPNOTSUPP);
            eingriff::Danach(fall.aufruf, fall.nach, [&] { legeHin(fall.wohin); });
            Starte(aus);
        }
        // "Nein" ends the run without a message of its own.
        const bool nein = fall.antworten.back() == AntwortNein;
        EXPECT_EQ(meldungen.meldungen.size(), fall.antworten.size() + (nein ? 0 : 1));
        if (fall.ziel.isEmpty()) {
            ErwarteBeendet();
            EXPECT_TRUE(Lies(aus) == Erwartet());
        } else {
            EXPECT_EQ(Lies(aus), fall.ziel);
            if (!nein) {
                const QString text = meldungen.meldungen.back().prompt;
                EXPECT_TRUE(text.contains(aus) && text.contains(QStringLiteral("unverändert")))
                    << text.toStdString();
            }
        }
        if (fall.zweiNamen) {
            EXPECT_TRUE(Lies(zweiter) == Lies(aus));
        }
        if (fall.wohin != aus) {
            EXPECT_EQ(Lies(fall.wohin), "von einem anderen Programm");
        }
        EXPECT_EQ(Eintraege(tmp.path()), fall.namen);
    }
}

// A drive that refuses for good to rename over the file the user agreed to replace (GVfs says
// EEXIST where the SMB server will not let the file go, smbnetfs EBUSY): the run ends with a
// message that names the output and why, the old file as it was and nothing beside it, instead
// of trying, or asking about the same file, again and again.
TEST_F(Ersetzen, VerweigertesErsetzenEndetMitMeldung) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const std::pair<int, const char*> faelle[] = {
        {EEXIST, "Das Laufwerk lässt die vorhandene Datei nicht ersetzen"},
        {EBUSY, "Die Datei wird gerade benutzt"},
    };
    for (const auto& [fehler, grund] : faelle) {
        SCOPED_TRACE(grund);
        SchreibeDatei(aus, "alter Inhalt");
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        {
            const eingriff::Ende ende;
            eingriff::Setze("renameat", fehler);
            eingriff::Auch("O_TMPFILE", EOPNOTSUPP);
            Starte(aus);
        }
        ASSERT_EQ(meldungen.meldungen.size(), 2u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
        const QString text = meldungen.meldungen[1].prompt;
        EXPECT_TRUE(text.contains(aus) && text.contains(QString::fromUtf8(grund)) &&
                    text.contains(QStringLiteral("unverändert")))
            << text.toStdString();
        EXPECT_EQ(Lies(aus), "alter Inhalt");
        EXPECT_EQ(Eintraege(tmp.path()),
                  QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
    }
}

// Another program makes the output a second name of the input while the question stands (a
// link, renamed over the output): "Ja" was about the old output, and the file found there
// afterwards is asked about again; being the input, it is refused, and stays as it was.
TEST_F(Ersetzen, EingabeUnterDemNamenDerAusgabeNachDerFrageBleibt) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    const QString zweiter = Pfad(QStringLiteral("zweiter.rte"));
    const QByteArray route = Lies(ein);
    SchreibeDatei(aus, "alter Inhalt");
    meldungen.antworten = {AntwortJa, AntwortJa};
    meldungen.beiFrage = [&] {
        ASSERT_EQ(::link(Pfadbytes(ein).constData(), Pfadbytes(zweiter).constData()), 0);
        ASSERT_EQ(::rename(Pfadbytes(zweiter).constData(), Pfadbytes(aus).constData()), 0);
    };
    Starte(aus);
    ASSERT_EQ(meldungen.meldungen.size(), 3u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
    EXPECT_EQ(meldungen.meldungen[1].prompt, Texte::Existiert);
    EXPECT_EQ(meldungen.meldungen[2].prompt, Texte::Identisch);
    EXPECT_TRUE(Lies(ein) == route) << "die Eingabe ist verändert";
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
}

// A drive whose every call is interrupted (a FUSE daemon that answers EINTR) answers, so it does
// not count as one that stops answering: the run tries each call a bounded number of times and
// ends with a message, the old output as it was and nothing beside it.
TEST_F(Ersetzen, ImmerUnterbrocheneAufrufeEndenMitMeldung) {
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    SchreibeDatei(aus, "alter Inhalt");
    meldungen.antworten = {AntwortJa};
    eingriff::MitFehler("fdatasync", EINTR, [&] { Starte(aus); });
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    const QString text = meldungen.meldungen[1].prompt;
    EXPECT_TRUE(text.contains(QStringLiteral("Der Vorgang wurde unterbrochen")) &&
                text.contains(QStringLiteral("unverändert")))
        << text.toStdString();
    EXPECT_EQ(Lies(aus), "alter Inhalt");
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
}

} // namespace
