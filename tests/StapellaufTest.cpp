// Tests of a run over several files: one question for the outputs that exist, each file
// converted as a single run converts it, failures that stop only their file, the cancel after
// the file in hand, and the closing message.
#include "Stapellauf.h"
#include "Dateihilfen.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace {

const QByteArray Gut = "1|2|3|4|5|6|7|8|9|10|11|a|b|\r\n";
const QByteArray GutKonvertiert = "[|][0][10]|||a|b[0]||\r\n";

class Stapellauf : public Laufumgebung<ProtokollDateisystem> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Laufumgebung::SetUp());
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("ein")));
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("aus")));
    }
    QString Ein(const QString& name = {}) const {
        return Pfad(QStringLiteral("ein")) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    QString Aus(const QString& name = {}) const {
        return Pfad(QStringLiteral("aus")) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    // The route files a.rte, b.rte and c.rte, each from its reference file or Gut.
    void DreiRouten() {
        SchreibeDatei(Ein(QStringLiteral("a.rte")), Testdatei(QStringLiteral("kelro5-cp1252.rte")));
        SchreibeDatei(Ein(QStringLiteral("b.rte")), Testdatei(QStringLiteral("kelro5-utf8.rte")));
        SchreibeDatei(Ein(QStringLiteral("c.rte")), Gut);
    }
    Stapelergebnis Starte(const QStringList& namen, Fortschrittsanzeige* anzeige = nullptr) {
        return FuehreStapellaufAus({Ein(), namen, Aus()}, fenster, meldungen, dateien, anzeige);
    }
    QStringList Meldungen() const {
        QStringList texte;
        for (const Meldung& m : meldungen.meldungen)
            texte << m.titel + QStringLiteral(": ") + m.prompt;
        return texte;
    }
    const QStringList abc = {QStringLiteral("a.rte"), QStringLiteral("b.rte"),
                             QStringLiteral("c.rte")};
};

// One question for the outputs that exist, naming them: "Ja" replaces them, "Nein" skips them
// and converts the others. Every output is the file's own conversion, nothing else is left,
// and the output side is read again before the closing message.
TEST_F(Stapellauf, EineFrageFuerDieVorhandenenAusgaben) {
    struct Fall {
        int antwort;
        QByteArray b; // aus/b.rte afterwards
        QString ende; // the closing message, title and text
    };
    const std::vector<Fall> faelle = {
        {AntwortJa, Testdatei(QStringLiteral("kelro5-utf8.kelro6")),
         QStringLiteral("Ende Konvertierung: Konvertierung beendet. 3 Dateien wurden "
                        "konvertiert.")},
        {AntwortNein, "alt",
         QStringLiteral("Ende Konvertierung: Konvertierung beendet. 2 von 3 Dateien wurden "
                        "konvertiert.\n\nÜbersprungen, da die Ausgabedatei bereits existiert: "
                        "„b.rte“")},
    };
    DreiRouten();
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.ende.toStdString());
        for (const QString& name : abc)
            QFile::remove(Aus(name));
        SchreibeDatei(Aus(QStringLiteral("b.rte")), "alt");
        meldungen = {};
        fenster.aktualisiert = 0;
        meldungen.antworten = {fall.antwort};
        Starte(abc);
        EXPECT_EQ(Meldungen(),
                  QStringList({QStringLiteral("Zieldatei existiert: 1 Ausgabedatei existiert "
                                              "bereits: „b.rte“. Überschreiben?\n\nMit „Nein“ "
                                              "wird sie übersprungen; die übrigen Dateien werden "
                                              "konvertiert."),
                               fall.ende}));
        EXPECT_EQ(meldungen.meldungen[0].stil, StilJaNein);
        EXPECT_EQ(Lies(Aus(QStringLiteral("a.rte"))),
                  Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
        EXPECT_EQ(Lies(Aus(QStringLiteral("b.rte"))), fall.b);
        EXPECT_EQ(Lies(Aus(QStringLiteral("c.rte"))), GutKonvertiert);
        EXPECT_EQ(Eintraege(Aus()), abc);
        EXPECT_EQ(fenster.aktualisiert, 1);
        EXPECT_EQ(fenster.meldungenVorAktualisierung, 1u);
        EXPECT_EQ(meldungen.unerwartet, 0);
    }
}

// Several outputs that exist are named in one question; where all files have one, "Nein"
// converts nothing and says so.
TEST_F(Stapellauf, AlleVorhandenUndNein) {
    DreiRouten();
    for (const QString& name : abc)
        SchreibeDatei(Aus(name), "alt");
    meldungen.antworten = {AntwortNein};
    Starte(abc);
    EXPECT_EQ(Meldungen(),
              QStringList({QStringLiteral("Zieldateien existieren: 3 Ausgabedateien existieren "
                                          "bereits: „a.rte“, „b.rte“, „c.rte“. Überschreiben?"),
                           QStringLiteral("Ende Konvertierung: Konvertierung beendet. 0 von 3 "
                                          "Dateien wurden konvertiert.\n\nÜbersprungen, da die "
                                          "Ausgabedatei bereits existiert: „a.rte“, „b.rte“, "
                                          "„c.rte“")}));
    for (const QString& name : abc)
        EXPECT_EQ(Lies(Aus(name)), "alt");
    EXPECT_EQ(fenster.aktualisiert, 0);
}

// A bad line and an input that cannot be read stop only their own file: the others are
// converted, the old output of the bad one stays, and the closing message names each with its
// reason.
TEST_F(Stapellauf, EinFehlerHaeltNurSeineDateiAuf) {
    SchreibeDatei(Ein(QStringLiteral("a.rte")), Gut);
    SchreibeDatei(Ein(QStringLiteral("b.rte")), Gut + "nur|drei|felder\r\n");
    SchreibeDatei(Ein(QStringLiteral("d.rte")), Gut);
    SchreibeDatei(Aus(QStringLiteral("b.rte")), "alt");
    meldungen.antworten = {AntwortJa};
    const QStringList namen = {QStringLiteral("a.rte"), QStringLiteral("b.rte"),
                               QStringLiteral("c.rte"), QStringLiteral("d.rte")};
    Starte(namen);
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[1].titel, TitelFehler);
    EXPECT_EQ(meldungen.meldungen[1].prompt,
              QStringLiteral("Konvertierung beendet. 2 von 4 Dateien wurden konvertiert.\n\n"
                             "Nicht konvertiert:\n„b.rte“: Zeile 2 der Eingabedatei „%1“ ist kein "
                             "gültiger Routeneintrag: sie enthält weniger als 13 Trennzeichen „|“. "
                             "Die Datei ist keine gültige Kelro5-Routendatei. Es wurde nichts "
                             "geschrieben; eine vorhandene Ausgabedatei ist unverändert.\n„c.rte“: "
                             "Die Eingabedatei „%2“ kann nicht gelesen werden: Datei oder "
                             "Verzeichnis nicht gefunden. Es wurde nichts geschrieben; eine "
                             "vorhandene Ausgabedatei ist unverändert.")
                  .arg(Ein(QStringLiteral("b.rte")), Ein(QStringLiteral("c.rte"))));
    EXPECT_EQ(Lies(Aus(QStringLiteral("a.rte"))), GutKonvertiert);
    EXPECT_EQ(Lies(Aus(QStringLiteral("b.rte"))), "alt");
    EXPECT_EQ(Lies(Aus(QStringLiteral("d.rte"))), GutKonvertiert);
    EXPECT_EQ(Eintraege(Aus()), QStringList({QStringLiteral("a.rte"), QStringLiteral("b.rte"),
                                             QStringLiteral("d.rte")}));
    EXPECT_EQ(fenster.aktualisiert, 1);
}

// "Abbrechen" ends the run after the file in hand, whose old output stays: spoken, with how
// many were converted, and no box. The progress names each file with its place in the run.
TEST_F(Stapellauf, AbbrechenEndetNachDerDateiInHand) {
    class BeiDerZweiten final : public Fortschrittsanzeige {
    public:
        QStringList dateien;
        bool Melde(std::uint64_t, std::uint64_t) override { return dateien.size() < 2; }
        void Schliesse() override {}
        void Datei(int nummer, int anzahl, const QString& name) override {
            dateien << QStringLiteral("%1/%2 %3").arg(nummer).arg(anzahl).arg(name);
        }
    };
    struct Fall {
        bool bDa; // an output b.rte stood there
        QString ansage;
    };
    const std::vector<Fall> faelle = {
        {true, QStringLiteral("Konvertierung abgebrochen. 1 von 3 Dateien wurde konvertiert. Die "
                              "Ausgabedatei „b.rte“ ist unverändert.")},
        {false, QStringLiteral("Konvertierung abgebrochen. 1 von 3 Dateien wurde konvertiert. "
                               "Für „b.rte“ wurde keine Ausgabedatei geschrieben.")},
    };
    DreiRouten();
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.ansage.toStdString());
        for (const QString& name : abc)
            QFile::remove(Aus(name));
        if (fall.bDa)
            SchreibeDatei(Aus(QStringLiteral("b.rte")), "alt");
        meldungen = {};
        fenster.ansagen.clear();
        fenster.aktualisiert = 0;
        meldungen.antworten = {AntwortJa};
        BeiDerZweiten anzeige;
        const Stapelergebnis ergebnis = Starte(abc, &anzeige);
        EXPECT_EQ(anzeige.dateien,
                  QStringList({QStringLiteral("1/3 a.rte"), QStringLiteral("2/3 b.rte")}));
        EXPECT_EQ(fenster.ansagen, QStringList({fall.ansage}));
        EXPECT_EQ(meldungen.meldungen.size(), fall.bDa ? 1u : 0u); // the question only
        EXPECT_TRUE(ergebnis.abgebrochen);
        EXPECT_EQ(Lies(Aus(QStringLiteral("a.rte"))),
                  Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
        EXPECT_EQ(Eintraege(Aus()),
                  fall.bDa ? QStringList({QStringLiteral("a.rte"), QStringLiteral("b.rte")})
                           : QStringList({QStringLiteral("a.rte")}));
        if (fall.bDa) {
            EXPECT_EQ(Lies(Aus(QStringLiteral("b.rte"))), "alt");
        }
        EXPECT_EQ(fenster.aktualisiert, 1);
    }
}

// An output side that stands where the input side is: one message, nothing opened.
TEST_F(Stapellauf, GleichesVerzeichnisIstEineMeldung) {
    DreiRouten();
    const Stapelergebnis ergebnis =
        FuehreStapellaufAus({Ein(), abc, Ein()}, fenster, meldungen, dateien);
    EXPECT_EQ(Meldungen(), QStringList({QStringLiteral("Achtung Fehler: Quell- und Zieldatei "
                                                       "identisch!")}));
    EXPECT_TRUE(dateien.aufrufe.isEmpty());
    EXPECT_EQ(ergebnis.konvertiert, 0);
    EXPECT_EQ(Eintraege(Ein()), abc);
}

// "Ja" is the answer about the files that stood there when the question was asked: a file that
// another program saves at an output meanwhile is asked about on its own, by name, and "Nein"
// leaves it and skips only that file.
TEST_F(Stapellauf, NeueDateiNachDerFrageWirdEigensErfragt) {
    DreiRouten();
    SchreibeDatei(Aus(QStringLiteral("b.rte")), "alt");
    meldungen.beiFrage = [this] {
        QFile::remove(Aus(QStringLiteral("b.rte")));
        SchreibeDatei(Aus(QStringLiteral("b.rte")), "neu");
    };
    meldungen.antworten = {AntwortJa, AntwortNein};
    Starte(abc);
    ASSERT_EQ(meldungen.meldungen.size(), 3u);
    EXPECT_EQ(meldungen.meldungen[1].prompt,
              QStringLiteral("Ausgabedatei „%1“ existiert bereits. Überschreiben?")
                  .arg(Aus(QStringLiteral("b.rte"))));
    EXPECT_EQ(meldungen.meldungen[1].titel, QStringLiteral("Zieldatei existiert"));
    EXPECT_EQ(meldungen.meldungen[2].prompt,
              QStringLiteral("Konvertierung beendet. 2 von 3 Dateien wurden konvertiert.\n\n"
                             "Übersprungen, da die Ausgabedatei bereits existiert: „b.rte“"));
    EXPECT_EQ(Lies(Aus(QStringLiteral("b.rte"))), "neu");
    EXPECT_EQ(Lies(Aus(QStringLiteral("c.rte"))), GutKonvertiert);
    EXPECT_EQ(Eintraege(Aus()), abc);
    EXPECT_EQ(meldungen.unerwartet, 0);
}

} // namespace
