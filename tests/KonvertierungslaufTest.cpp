// Tests of the conversion run: reference files, checks, questions and messages.
#include "Dateihilfen.h"
#include "Dateitexte.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Fixture for whole runs. The base class provides the temporary directory `tmp`, the file system
// `dateien` that records each call's name in `aufrufe`, the recorder `meldungen` of message boxes
// and their answers, and `fenster`, which counts refreshes and collects notices.
class Lauf : public Laufumgebung<ProtokollDateisystem> {
protected:
    // Names are resolved inside the temporary directory through Pfad, so tests can pass bare names
    // such as "ein.rte" or "ziel/echt.rte".
    void Schreibe(const QString& name, const QByteArray& inhalt) const {
        SchreibeDatei(Pfad(name), inhalt);
    }

    // Every entry of the temporary directory, hidden ones included.
    QStringList Eintraege() const { return ::Eintraege(tmp.path()); }

    // Looks at every call recorded so far. A test that runs several times must clear
    // `dateien.aufrufe` first, or an open from an earlier run counts here.
    bool DateienGeoeffnet() const {
        return dateien.aufrufe.contains(QStringLiteral("OeffneEingabe")) ||
               dateien.aufrufe.contains(QStringLiteral("ErzeugeAusgabe"));
    }

    // The shape of a run stopped by an error: exactly one OK box with this prompt and title, no
    // refresh of the window and no notice. The ASSERT only leaves this helper, so the caller's
    // loop goes on to its next case.
    void ErwarteNurMeldung(const QString& prompt, const QString& titel = TitelFehler) {
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, prompt);
        EXPECT_EQ(meldungen.meldungen[0].stil, StilOK);
        EXPECT_EQ(meldungen.meldungen[0].titel, titel);
        EXPECT_EQ(fenster.aktualisiert, 0);
        EXPECT_EQ(fenster.ansagen, QStringList());
    }

    // The shape of a successful run: one OK box with Texte::Beendet under TitelEnde, and exactly
    // one refresh. meldungenVorAktualisierung being 0 means the window was refreshed before any
    // box came. Loops reset `meldungen` and `aktualisiert` each round so these counts hold per
    // run.
    void ErwarteBeendet() {
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Beendet);
        EXPECT_EQ(meldungen.meldungen[0].stil, StilOK);
        EXPECT_EQ(meldungen.meldungen[0].titel, Texte::TitelEnde);
        EXPECT_EQ(fenster.aktualisiert, 1);
        EXPECT_EQ(fenster.meldungenVorAktualisierung, 0u);
        EXPECT_EQ(fenster.ansagen, QStringList());
    }
};

// "Abbrechen" during the conversion: no box, a notice that says whether a file stood at the
// output, that file as it was, and nothing written beside it.
TEST_F(Lauf, AbbruchWirdOhneMeldungAngesagt) {
    // ausgabeDa decides both whether the existence question comes and which of the two cancel
    // notices is expected.
    struct Fall {
        const char* was;
        bool ausgabeDa; // a file stands at the output; the question is answered "Ja"
        QString ansage;
    };
    const Fall faelle[] = {
        {"ueber-alter", true, Texte::Abgebrochen},
        {"neu", false, Texte::AbgebrochenOhneAusgabe},
    };
    // The input is written once and serves both cases; each case gets its own output name from
    // `was`.
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    SchreibeDatei(ein, Routendatei(3 << 20)); // read in many pieces, each reported
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // Gives "ueber-alter.rte" and "neu.rte". Only the first is created beforehand, so only it
        // triggers the question answered by AntwortJa.
        const QString aus = Pfad(QString::fromLatin1(fall.was) + QStringLiteral(".rte"));
        if (fall.ausgabeDa)
            SchreibeDatei(aus, "alter Inhalt");
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        fenster.ansagen.clear();
        // With `abbrechen` set, the display asks the run to stop. The run must then end with a
        // notice in `fenster.ansagen` and without a box or a refresh.
        Zwischendurch anzeige;
        anzeige.abbrechen = true;
        Starte(ein, aus, &anzeige);
        EXPECT_EQ(fenster.ansagen, QStringList{fall.ansage});
        EXPECT_EQ(fenster.aktualisiert, 0);
        if (fall.ausgabeDa) {
            ASSERT_EQ(meldungen.meldungen.size(), 1u) << "nur die Frage";
            EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
            EXPECT_EQ(Lies(aus), "alter Inhalt");
        } else {
            EXPECT_TRUE(meldungen.meldungen.empty());
        }
    }
    // After both cases only the input and the untouched old output remain. The listing includes
    // hidden entries, so neither "neu.rte" nor any file beside the outputs may appear.
    EXPECT_EQ(Eintraege(),
              (QStringList{QStringLiteral("ein.rte"), QStringLiteral("ueber-alter.rte")}));
    EXPECT_EQ(meldungen.unerwartet, 0);
}

// Each reference input, one per encoding, must convert to its .kelro6 file byte for byte, and the
// input must still match its source afterwards.
TEST_F(Lauf, KonvertiertReferenzdateienByteFuerByte) {
    for (const char* name : {"kelro5-cp1252", "kelro5-utf8"}) {
        SCOPED_TRACE(name);
        meldungen.meldungen.clear();
        fenster.aktualisiert = 0;
        const QString ein = QStringLiteral("%1.rte").arg(QString::fromUtf8(name));
        Schreibe(ein, Testdatei(QString::fromUtf8(name) + QStringLiteral(".rte")));
        const QString aus = QStringLiteral("aus-%1.rte").arg(QString::fromUtf8(name));
        Starte(Pfad(ein), Pfad(aus));
        ErwarteBeendet();
        EXPECT_EQ(Lies(Pfad(aus)), Testdatei(QString::fromUtf8(name) + QStringLiteral(".kelro6")));
        EXPECT_EQ(Lies(Pfad(ein)), Testdatei(QString::fromUtf8(name) + QStringLiteral(".rte")));
    }
    EXPECT_EQ(meldungen.unerwartet, 0);
}

// Pins the order of calls: the sameness check and the look at the output come before anything is
// opened, and the input is opened before the output is created.
TEST_F(Lauf, PrueftVorDemOeffnenUndOeffnetEingabeVorAusgabe) {
    // Thirteen separators, so this is the smallest valid entry; fields 12 and 13 are "a" and "b".
    Schreibe(QStringLiteral("ein.rte"), "1|2|3|4|5|6|7|8|9|10|11|a|b|\n");
    Starte(Pfad(QStringLiteral("ein.rte")), Pfad(QStringLiteral("aus.rte")));
    ErwarteBeendet();
    EXPECT_EQ(dateien.aufrufe,
              QStringList({QStringLiteral("Dieselbe"), QStringLiteral("Pruefe"),
                           QStringLiteral("OeffneEingabe"), QStringLiteral("ErzeugeAusgabe")}));
}

// Every pair names one file: the same string, a symbolic link either way round, a hard link, and
// paths with "/./" or "//". Two empty paths also count as the same file and get Texte::Identisch,
// not the empty-path message that EinLeererPfadHatEigeneMeldung expects when only one path is
// empty.
TEST_F(Lauf, GleicheDateiUnterJedemNamenWirdAbgelehnt) {
    const QByteArray inhalt = "1|2|3|4|5|6|7|8|9|10|11|a|b|\n";
    Schreibe(QStringLiteral("ein.rte"), inhalt);
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    ASSERT_EQ(::symlink(QFile::encodeName(ein).constData(),
                        QFile::encodeName(Pfad(QStringLiteral("link.rte"))).constData()),
              0);
    ASSERT_EQ(::link(QFile::encodeName(ein).constData(),
                     QFile::encodeName(Pfad(QStringLiteral("hart.rte"))).constData()),
              0);
    const QString punkt = tmp.path() + QStringLiteral("/./ein.rte");
    const QString doppelt = tmp.path() + QStringLiteral("//ein.rte");
    const std::vector<std::pair<QString, QString>> paare = {
        {QString(), QString()},
        {ein, ein},
        {ein, Pfad(QStringLiteral("link.rte"))},
        {Pfad(QStringLiteral("link.rte")), ein},
        {ein, Pfad(QStringLiteral("hart.rte"))},
        {ein, punkt},
        {doppelt, ein},
    };
    // Calls are cleared per pair, so DateienGeoeffnet checks that this one pair opened nothing.
    for (const auto& [a, b] : paare) {
        SCOPED_TRACE((a + QStringLiteral(" / ") + b).toStdString());
        meldungen.meldungen.clear();
        dateien.aufrufe.clear();
        Starte(a, b);
        ErwarteNurMeldung(Texte::Identisch);
        EXPECT_FALSE(DateienGeoeffnet());
    }
    // None of the rejected runs may touch the shared input.
    EXPECT_EQ(Lies(ein), inhalt);
}

// On this case-sensitive file system "route.rte" and "ROUTE.rte" are two files. The expected
// output shows the record: fields 12 and 13 ("a|b") between "[|][0][10]|||" and "[0]||", ended by
// CR LF.
TEST_F(Lauf, PfadeDieSichNurImFallUnterscheidenSindVerschieden) {
    Schreibe(QStringLiteral("route.rte"), "1|2|3|4|5|6|7|8|9|10|11|a|b|\n");
    Starte(Pfad(QStringLiteral("route.rte")), Pfad(QStringLiteral("ROUTE.rte")));
    ErwarteBeendet();
    EXPECT_EQ(Lies(Pfad(QStringLiteral("ROUTE.rte"))), "[|][0][10]|||a|b[0]||\r\n");
}

// Boxes are cleared between the two runs because ErwarteNurMeldung demands exactly one box.
TEST_F(Lauf, EinLeererPfadHatEigeneMeldung) {
    Schreibe(QStringLiteral("ein.rte"), "x");
    Starte(QString(), Pfad(QStringLiteral("aus.rte")));
    ErwarteNurMeldung(Texte::KeineEingabe);
    meldungen.meldungen.clear();
    Starte(Pfad(QStringLiteral("ein.rte")), QString());
    ErwarteNurMeldung(Texte::KeineAusgabe);
    EXPECT_FALSE(DateienGeoeffnet());
}

// A hidden output name still counts as an existing file. The question is a Ja/Nein box under
// TitelExistiert, and after "Nein" not even the input has been opened.
TEST_F(Lauf, VorhandeneAusgabeBleibtBeiNeinUnveraendert) {
    Schreibe(QStringLiteral("ein.rte"), "1|2|3|4|5|6|7|8|9|10|11|a|b|\n");
    Schreibe(QStringLiteral(".aus.rte"), "alter Inhalt");
    meldungen.antworten = {AntwortNein};
    Starte(Pfad(QStringLiteral("ein.rte")), Pfad(QStringLiteral(".aus.rte")));
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
    EXPECT_EQ(meldungen.meldungen[0].stil, StilJaNein);
    EXPECT_EQ(meldungen.meldungen[0].titel, Texte::TitelExistiert);
    EXPECT_EQ(Lies(Pfad(QStringLiteral(".aus.rte"))), "alter Inhalt");
    EXPECT_FALSE(DateienGeoeffnet());
    EXPECT_EQ(fenster.aktualisiert, 0);
}

// The old content of 5000 bytes is longer than the new record, so the expected content shows that
// no tail is left. The name holds '*' and '?', which must be taken literally. The mode 0640 must
// carry over to the new file, and only the two names may remain.
TEST_F(Lauf, VorhandeneAusgabeWirdBeiJaGanzErsetztUndBehaeltIhreRechte) {
    Schreibe(QStringLiteral("ein.rte"), "1|2|3|4|5|6|7|8|9|10|11|a|b|\n");
    Schreibe(QStringLiteral("aus*?.rte"), QByteArray(5000, 'x'));
    const QByteArray aus = QFile::encodeName(Pfad(QStringLiteral("aus*?.rte")));
    ASSERT_EQ(::chmod(aus.constData(), 0640), 0);
    meldungen.antworten = {AntwortJa};
    Starte(Pfad(QStringLiteral("ein.rte")), Pfad(QStringLiteral("aus*?.rte")));
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
    EXPECT_EQ(meldungen.meldungen[1].prompt, Texte::Beendet);
    EXPECT_EQ(Lies(Pfad(QStringLiteral("aus*?.rte"))), "[|][0][10]|||a|b[0]||\r\n");
    // Masking with 07777 keeps the permission bits together with the setuid, setgid and sticky
    // bits, and drops the file type.
    struct stat st {};
    ASSERT_EQ(::stat(aus.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Eintraege(), QStringList({QStringLiteral("aus*?.rte"), QStringLiteral("ein.rte")}));
}

TEST_F(Lauf, AusgabeAlsVerknuepfungErsetztDasZielUndBleibtVerknuepfung) {
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("ziel")));
    Schreibe(QStringLiteral("ein.rte"), "1|2|3|4|5|6|7|8|9|10|11|a|b|\n");
    Schreibe(QStringLiteral("ziel/echt.rte"), "alt");
    const QByteArray link = QFile::encodeName(Pfad(QStringLiteral("link.rte")));
    // The relative target resolves against the link's own directory, which is the temporary
    // directory.
    ASSERT_EQ(::symlink("ziel/echt.rte", link.constData()), 0);
    meldungen.antworten = {AntwortJa};
    Starte(Pfad(QStringLiteral("ein.rte")), Pfad(QStringLiteral("link.rte")));
    EXPECT_EQ(Lies(Pfad(QStringLiteral("ziel/echt.rte"))), "[|][0][10]|||a|b[0]||\r\n");
    // lstat looks at the link itself: it must still be a link and not a regular file put in its
    // place, while its target holds the new content.
    struct stat st {};
    ASSERT_EQ(::lstat(link.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(QDir(Pfad(QStringLiteral("ziel"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("echt.rte")}));
}

// An empty file and a file of only CR, LF, blanks and a tab both succeed with an empty output. The
// output is removed each round so that no existence question comes.
TEST_F(Lauf, LeereEingabeErgibtLeereAusgabe) {
    for (const QByteArray& inhalt : {QByteArray(), QByteArray("\r\n\n  \r\t\n")}) {
        meldungen.meldungen.clear();
        fenster.aktualisiert = 0;
        QFile::remove(Pfad(QStringLiteral("aus.rte")));
        Schreibe(QStringLiteral("ein.rte"), inhalt);
        Starte(Pfad(QStringLiteral("ein.rte")), Pfad(QStringLiteral("aus.rte")));
        ErwarteBeendet();
        EXPECT_EQ(Lies(Pfad(QStringLiteral("aus.rte"))), QByteArray(""));
    }
}

TEST_F(Lauf, UngueltigerEintragNenntSeineZeileUndSchreibtNichts) {
    Schreibe(QStringLiteral("ein.rte"), "1|2|3|4|5|6|7|8|9|10|11|a|b|\r\n\r\nnur|drei|felder\r\n");
    Schreibe(QStringLiteral("aus.rte"), "alter Inhalt");
    meldungen.antworten = {AntwortJa};
    Starte(Pfad(QStringLiteral("ein.rte")), Pfad(QStringLiteral("aus.rte")));
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[1].prompt,
              QStringLiteral("Zeile 3 der Eingabedatei „%1“ ist kein gültiger Routeneintrag: sie "
                             "enthält weniger als 13 Trennzeichen „|“.\n\nDie Datei ist keine "
                             "gültige Kelro5-Routendatei. Es wurde nichts geschrieben; eine "
                             "vorhandene Ausgabedatei ist unverändert.")
                  .arg(Pfad(QStringLiteral("ein.rte"))));
    EXPECT_EQ(meldungen.meldungen[1].titel, TitelFehler);
    EXPECT_EQ(Lies(Pfad(QStringLiteral("aus.rte"))), "alter Inhalt");
    EXPECT_EQ(Eintraege(), QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
    EXPECT_EQ(fenster.aktualisiert, 0);
}

// The literal is split because "\xFE1" would otherwise be read as a single hex escape. The
// explicit size of 6 keeps the NUL bytes, which end a plain C string.
TEST_F(Lauf, Utf16EingabeWirdAbgelehnt) {
    Schreibe(QStringLiteral("ein.rte"), QByteArray("\xFF\xFE"
                                                   "1\0|\0",
                                                   6));
    Starte(Pfad(QStringLiteral("ein.rte")), Pfad(QStringLiteral("aus.rte")));
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_TRUE(meldungen.meldungen[0].prompt.contains(QStringLiteral("UTF-16")));
    EXPECT_EQ(meldungen.meldungen[0].titel, TitelFehler);
    EXPECT_EQ(Eintraege(), QStringList({QStringLiteral("ein.rte")}));
    // The encoding is rejected before any output is created.
    EXPECT_FALSE(dateien.aufrufe.contains(QStringLiteral("ErzeugeAusgabe")));
}

// File failures are reported with the file and the reason, and leave nothing behind.
TEST_F(Lauf, DateifehlerWerdenGemeldet) {
    Schreibe(QStringLiteral("ein.rte"), "1|2|3|4|5|6|7|8|9|10|11|a|b|\n");
    Schreibe(QStringLiteral("datei"), "keine Verzeichnis");
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("verzeichnis.rte")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pfad(QStringLiteral("fifo.rte"))).constData(), 0600), 0);
    ASSERT_EQ(::symlink("nirgends", QFile::encodeName(Pfad(QStringLiteral("tot.rte"))).constData()),
              0);
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    // `lesen` and `schreiben` end by saying an existing output is unchanged. `vorab` lacks that
    // sentence and is used only where the output path is a directory, a FIFO or a dangling link.
    const QString lesen = QStringLiteral("Die Eingabedatei „%1“ kann nicht gelesen werden:\n%2\n\n"
                                         "Es wurde nichts geschrieben; eine vorhandene "
                                         "Ausgabedatei ist unverändert.");
    const QString schreiben = QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben "
                                             "werden:\n%2\n\nEs wurde nichts geschrieben; eine "
                                             "vorhandene Ausgabedatei ist unverändert.");
    const QString vorab = QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben werden:\n"
                                         "%2\n\nEs wurde nichts geschrieben.");
    struct Fall {
        QString ein;
        QString aus;
        QString meldung;
    };
    const QString fehlt = Pfad(QStringLiteral("fehlt.rte"));
    const QString verz = Pfad(QStringLiteral("verzeichnis.rte"));
    const QString fifo = Pfad(QStringLiteral("fifo.rte"));
    const QString ohneVerz = Pfad(QStringLiteral("gibtsnicht/aus.rte"));
    const QString unterDatei = Pfad(QStringLiteral("datei/aus.rte"));
    // A symbolic link that points nowhere is reported as an output that is not a regular file, not
    // as one that is missing.
    const QString tot = Pfad(QStringLiteral("tot.rte"));
    const std::vector<Fall> faelle = {
        {fehlt, Pfad(QStringLiteral("a.rte")),
         lesen.arg(fehlt, QStringLiteral("Datei oder Verzeichnis nicht gefunden"))},
        {verz, Pfad(QStringLiteral("a.rte")),
         lesen.arg(verz, QStringLiteral("Ist ein Verzeichnis"))},
        {fifo, Pfad(QStringLiteral("a.rte")),
         lesen.arg(fifo, QStringLiteral("Keine gewöhnliche Datei"))},
        {ein, ohneVerz,
         schreiben.arg(ohneVerz, QStringLiteral("Datei oder Verzeichnis nicht gefunden"))},
        {ein, unterDatei,
         schreiben.arg(unterDatei, QStringLiteral("Ein Teil des Pfades ist kein Verzeichnis"))},
        {ein, verz, vorab.arg(verz, QStringLiteral("Ist ein Verzeichnis"))},
        {ein, fifo, vorab.arg(fifo, QStringLiteral("Keine gewöhnliche Datei"))},
        {ein, tot, vorab.arg(tot, QStringLiteral("Keine gewöhnliche Datei"))},
    };
    // Each case must leave the directory exactly as listed here. In particular, "a.rte" must not
    // be created when the input fails.
    const QStringList vorher = Eintraege();
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.meldung.toStdString());
        meldungen.meldungen.clear();
        Starte(fall.ein, fall.aus);
        ErwarteNurMeldung(fall.meldung);
        EXPECT_EQ(Eintraege(), vorher);
    }
    EXPECT_EQ(meldungen.unerwartet, 0);
}

TEST_F(Lauf, VollerDatentraegerLaesstAlteAusgabeStehen) {
    // Each record is at least 44 bytes, so 200000 of them far exceed the 3000000 set in
    // `schreibbar` below. Writing fails with ENOSPC partway through, after the existence question
    // was answered "Ja".
    QByteArray gross;
    for (int i = 0; i < 200000; ++i)
        gross += "1|2|3|4|5|6|7|8|9|10|11|Feld zwölf|Feld dreizehn|14\r\n";
    Schreibe(QStringLiteral("ein.rte"), gross);
    Schreibe(QStringLiteral("aus.rte"), "alter Inhalt");
    dateien.schreibbar = 3000000;
    dateien.schreibfehler = ENOSPC;
    meldungen.antworten = {AntwortJa};
    Starte(Pfad(QStringLiteral("ein.rte")), Pfad(QStringLiteral("aus.rte")));
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_TRUE(meldungen.meldungen[1].prompt.contains(
        QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei")));
    EXPECT_EQ(Lies(Pfad(QStringLiteral("aus.rte"))), "alter Inhalt");
    EXPECT_EQ(Lies(Pfad(QStringLiteral("ein.rte"))), gross);
    // The failed write leaves neither the new file nor any partial file beside the old output.
    EXPECT_EQ(Eintraege(), QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
}

// Reasons are German whatever the system says; a number the program does not know is shown
// as a number, without the system's English text.
TEST(Fehlertext, DeutschFuerJedenGrund) {
    // Covers reasons from network shares, removable media and encryption, plus 9999, a number
    // outside this table that must show as "Systemfehler 9999".
    const std::vector<std::pair<int, const char*>> tabelle = {
        {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
        {EEXIST, "Die Datei existiert bereits"},
        {ENOTEMPTY, "Das Verzeichnis ist nicht leer"},
        {EOPNOTSUPP, "Das Dateisystem unterstützt diesen Vorgang nicht"},
        {ESTALE, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig"},
        {ENOTCONN, "Das Laufwerk ist nicht mehr verbunden"},
        {ETIMEDOUT, "Zeitüberschreitung beim Zugriff"},
        {EHOSTDOWN, "Der Rechner ist nicht erreichbar"},
        {ENOMEDIUM, "Kein Datenträger eingelegt"},
        {EUCLEAN, "Das Dateisystem ist beschädigt und muss geprüft werden"},
        {ENOKEY, "Das Verzeichnis ist verschlüsselt und nicht entsperrt"},
        {ENOLCK, "Keine Dateisperre verfügbar"},
        {EINTR, "Der Vorgang wurde unterbrochen"},
        {9999, "Systemfehler 9999"},
    };
    for (const auto& [nummer, text] : tabelle)
        EXPECT_EQ(Fehlertext(Ursache::System(nummer)), QString::fromUtf8(text)) << nummer;
    // No reason carries the system's English words.
    for (int nummer = 1; nummer < 134; ++nummer) {
        // The system's text is decoded in the local 8-bit encoding and matched ignoring case, over
        // every number from 1 to 133.
        const QString englisch = QString::fromLocal8Bit(std::strerror(nummer));
        const QString text = Fehlertext(Ursache::System(nummer));
        EXPECT_FALSE(text.contains(englisch, Qt::CaseInsensitive))
            << nummer << ": " << text.toStdString();
    }
}

// An output that keeps finding at its target the very file the user agreed to replace, and
// never replaces it, ends the run with a message after one question: the run does not ask, nor
// try, for ever.
TEST(Uebernahme, DieselbeDateiImmerWiederEndetDenLauf) {
    // The same identity is what Pruefe reports at the output and what Vorgefunden returns after
    // each failed attempt. To the run, the file in the way is always the one the user agreed to
    // replace.
    const Dateikennung alt{1, 2, 3, 4, 5};
    // Each attempt to put the output in place is counted and fails with EEXIST at the step
    // Schritt::Pruefen.
    class Belegt final : public Ausgabe {
    public:
        explicit Belegt(int& versuche, Dateikennung kennung)
            : versuche_(versuche), kennung_(kennung) {}
        Dateifehler Schreibe(const char*, std::size_t) override { return {}; }
        Dateifehler Uebernehmen(const Dateikennung&) override {
            ++versuche_;
            return Fehlschlag(Schritt::Pruefen, EEXIST, "aus.rte");
        }
        Dateikennung Vorgefunden() const override { return kennung_; }

    private:
        int& versuche_;
        Dateikennung kennung_;
    };
    // Pruefe always reports a file at the output, so the run asks once. Dieselbe returns false, so
    // the sameness check passes. Inputs are opened from the real file system, and each created
    // output is a new Belegt.
    class Dateien final : public Dateisystem {
    public:
        explicit Dateien(int& versuche, Dateikennung kennung)
            : versuche_(versuche), kennung_(kennung) {}
        Fund Pruefe(const QString&) override { return {Fund::Art::Datei, {}, kennung_}; }
        bool Dieselbe(const QString&, const QString&,
                      std::atomic<std::uint64_t>* = nullptr) override {
            return false;
        }
        Geoeffnet<Eingabe> OeffneEingabe(const QString& pfad) override {
            return echt_.OeffneEingabe(pfad);
        }
        Geoeffnet<Ausgabe> ErzeugeAusgabe(const QString&, const Ausgabestelle* = nullptr) override {
            return {std::make_unique<Belegt>(versuche_, kennung_), {}};
        }

    private:
        int& versuche_;
        Dateikennung kennung_;
        PosixDateisystem echt_;
    };
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString ein = tmp.filePath(QStringLiteral("ein.rte"));
    SchreibeDatei(ein, "1|2|3|4|5|6|7|8|9|10|11|a|b|\n");
    int versuche = 0;
    Dateien dateien(versuche, alt);
    Fenster fenster;
    AufzeichnendeMeldungen meldungen;
    fenster.meldungen = &meldungen;
    fenster.eingabe = ein;
    fenster.ausgabe = tmp.filePath(QStringLiteral("aus.rte"));
    meldungen.antworten = {AntwortJa};
    FuehreKonvertierungAus(fenster, meldungen, dateien);
    // The run makes exactly two attempts before it gives up. It then shows one error box after the
    // single question and never refreshes the window.
    EXPECT_EQ(versuche, 2);
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
    EXPECT_TRUE(meldungen.meldungen[1].prompt.contains(
        QStringLiteral("Das Laufwerk lässt die vorhandene Datei nicht ersetzen")))
        << meldungen.meldungen[1].prompt.toStdString();
    EXPECT_EQ(fenster.aktualisiert, 0);
}

} // namespace
