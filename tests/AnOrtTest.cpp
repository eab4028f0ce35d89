// Rewriting a file in place: the name of the copy kept beside it, a disk too full for the new
// content, and what the message says when a step of the rewrite fails.

#include "AnOrt.h"
#include "Dateihilfen.h"
#include "Systemeingriff.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QTemporaryDir>

#include <climits>

namespace {

bool IstUtf8(const QByteArray& bytes) {
    QStringDecoder dekodierer(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = dekodierer(bytes);
    return !dekodierer.hasError();
}

// NAME.neu, within the limit of a name, cut only between two characters.
TEST(Kopiename, HaengtNeuAnUndBleibtInDerGrenzeEinesNamens) {
    const QByteArray ae = "\xC3\xA4";       // ä, two bytes
    const QByteArray euro = "\xE2\x82\xAC"; // €, three bytes
    struct Fall {
        const char* was;
        QByteArray name;
        int nummer;
        QByteArray erwartet;
    };
    const Fall faelle[] = {
        {"kurz", "aus.rte", 1, "aus.rte.neu"},
        {"zweite Kopie", "aus.rte", 2, "aus.rte.neu2"},
        {"ASCII an der Grenze", QByteArray(251, 'a'), 1, QByteArray(251, 'a') + ".neu"},
        {"ASCII darüber", QByteArray(255, 'a'), 1, QByteArray(251, 'a') + ".neu"},
        {"Umlaute, Schnitt im Zeichen", ae.repeated(127), 1, ae.repeated(125) + ".neu"},
        {"Euro, Schnitt im Zeichen", euro.repeated(85), 1, euro.repeated(83) + ".neu"},
        {"Umlaute, zweite Kopie", ae.repeated(127), 2, ae.repeated(125) + ".neu2"},
        {"keine UTF-8-Zeichen", QByteArray(255, '\xB0'), 1, QByteArray(248, '\xB0') + ".neu"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const QByteArray kopie = Kopiename(fall.name, fall.nummer);
        EXPECT_EQ(kopie, fall.erwartet);
        EXPECT_LE(kopie.size(), NAME_MAX);
        EXPECT_TRUE(!IstUtf8(fall.name) || IstUtf8(kopie));
    }
}

class AnOrt : public MitEingabe<> {
protected:
    AnOrt() : MitEingabe(3 << 20) {}

    // A file `name` with a second name and the content `inhalt`, in `verzeichnis`.
    QString ZweiNamen(const QString& verzeichnis, const QString& name, const QByteArray& inhalt) {
        const QString pfad = verzeichnis + QLatin1Char('/') + name;
        SchreibeDatei(pfad, inhalt);
        EXPECT_EQ(::link(Pfadbytes(pfad).constData(),
                         Pfadbytes(verzeichnis + QStringLiteral("/zweiter Name")).constData()),
                  0);
        return pfad;
    }
};

// A file with two names whose name is so long that NAME.neu would pass the limit is rewritten
// too; longer and shorter old files end up as exactly the new content.
TEST_F(AnOrt, LangeNamenUndJedeAlteLaenge) {
    const QString umlaute = QString(127, QChar(0xE4)); // 254 bytes in UTF-8
    struct Fall {
        const char* was;
        QString name;
        QByteArray alt;
    };
    const Fall faelle[] = {
        {"langer Name", umlaute, "alter Inhalt"},
        {"alte Datei länger", QStringLiteral("lang.rte"), Routendatei(5 << 20)},
        {"alte Datei kürzer", QStringLiteral("kurz.rte"), Routendatei(1 << 20)},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const QString verzeichnis = tmp.filePath(QString::fromUtf8(fall.was));
        ASSERT_TRUE(QDir().mkpath(verzeichnis));
        const QString aus = ZweiNamen(verzeichnis, fall.name, fall.alt);
        StarteMitJa(aus);
        ASSERT_FALSE(meldungen.meldungen.empty());
        EXPECT_EQ(meldungen.meldungen.back().prompt, Texte::Beendet);
        EXPECT_TRUE(Lies(aus) == Erwartet());
        EXPECT_TRUE(Lies(verzeichnis + QStringLiteral("/zweiter Name")) == Erwartet());
        EXPECT_EQ(Eintraege(verzeichnis).size(), 2);
    }
}

// A step of the rewrite that fails: the message says what the file is, untouched, partly
// overwritten, or overwritten but not safely on the disk, and where the complete copy lies.
TEST_F(AnOrt, MeldungSagtWasDieDateiIst) {
    const QByteArray alt = Routendatei(2 << 20);
    struct Fall {
        const char* aufruf;
        int ab; // the first call that fails
        const char* text;
        bool unveraendert;
    };
    // fdatasync: the first call flushes the copy, the second the rewritten file; the copy back
    // goes by 1 MiB at a time, after three calls that copied the old content into the trash.
    const Fall faelle[] = {
        {"fallocate", 1,
         "Die Ausgabedatei „%1“ konnte nicht überschrieben werden:\nEin-/Ausgabefehler\n\nSie "
         "ist unverändert. Die vollständige Konvertierung liegt in „%2“.",
         true},
        {"copy_file_range", 5,
         "Die Ausgabedatei „%1“ konnte nicht vollständig überschrieben werden:\n"
         "Ein-/Ausgabefehler\n\nSie ist unvollständig. Die vollständige Konvertierung liegt in "
         "„%2“. Ihr bisheriger Inhalt liegt im Papierkorb: „%3“.",
         false},
        {"fdatasync", 2,
         "Die Ausgabedatei „%1“ wurde überschrieben, ließ sich aber nicht sicher auf den "
         "Datenträger schreiben:\nEin-/Ausgabefehler\n\nWas von ihr auf dem Datenträger steht, "
         "ist ungewiss. Die vollständige Konvertierung liegt in „%2“. Ihr bisheriger Inhalt liegt "
         "im Papierkorb: „%3“.",
         false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.aufruf);
        const QString verzeichnis = tmp.filePath(QString::fromUtf8(fall.aufruf));
        ASSERT_TRUE(QDir().mkpath(verzeichnis));
        const QString aus = ZweiNamen(verzeichnis, QStringLiteral("aus.rte"), alt);
        const QString kopie = aus + QStringLiteral(".neu");
        const QString daten = verzeichnis + QStringLiteral("/daten");
        ASSERT_EQ(::setenv("XDG_DATA_HOME", Pfadbytes(daten).constData(), 1), 0);
        eingriff::MitFehler(fall.aufruf, EIO, fall.ab, [&] { StarteMitJa(aus); });
        ::unsetenv("XDG_DATA_HOME");
        ASSERT_EQ(meldungen.meldungen.size(), 2u);
        const QString imKorb = daten + QStringLiteral("/Trash/files/aus.rte");
        EXPECT_EQ(meldungen.meldungen[1].prompt,
                  QString::fromUtf8(fall.text).arg(aus, kopie, imKorb));
        if (!fall.unveraendert) {
            EXPECT_TRUE(Lies(imKorb) == alt) << "der alte Inhalt fehlt im Papierkorb";
        }
        EXPECT_TRUE(Lies(kopie) == Erwartet()) << "keine vollständige Kopie";
        if (fall.unveraendert) {
            EXPECT_TRUE(Lies(aus) == alt) << "die alte Datei ist verändert";
        }
    }
}

// Where the file system cannot reserve room, the free room is looked at instead: too little
// leaves the file as it was.
TEST_F(AnOrt, OhneReservierungZaehltDerFreiePlatz) {
    Einhaengung klein;
    const QString verzeichnis = tmp.filePath(QStringLiteral("klein"));
    const qsizetype neu = Erwartet().size();
    const QByteArray groesse = "size=" + QByteArray::number(neu * 3 / 2);
    KONV_EINHAENGEN(klein.Tmpfs(verzeichnis, groesse.constData()), klein);
    const QByteArray alt = Routendatei(neu * 2 / 5);
    const QString aus = ZweiNamen(verzeichnis, QStringLiteral("aus.rte"), alt);
    eingriff::MitFehler("fallocate", EOPNOTSUPP, [&] { StarteMitJa(aus); });
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[1].prompt,
              QStringLiteral("Die Ausgabedatei „%1“ konnte nicht überschrieben werden:\nAuf dem "
                             "Datenträger ist kein Speicherplatz mehr frei\n\nSie ist unverändert. "
                             "Die vollständige Konvertierung liegt in „%2“.")
                  .arg(aus, aus + QStringLiteral(".neu")));
    EXPECT_TRUE(Lies(aus) == alt) << "die alte Datei ist verändert";
}

// A complete copy that an ended run left beside the output is named by the next run into it,
// after a complete conversion and after a failed one, and stays. After a complete conversion
// the note is only for a copy that can be one: an output file stood there, and the copy is a
// file of one name holding a conversion (or nothing, the conversion of an empty input). A run
// that fails names any file of that name where an output file stood, for it may hold what the
// output lacks; where no output file stood, a failed run has nothing to say of it.
TEST_F(AnOrt, FruehereKopieWirdGenanntUndBleibt) {
    const QString aus = tmp.filePath(QStringLiteral("aus.rte"));
    const QString kopie = aus + QStringLiteral(".neu");
    const QString zweiter = tmp.filePath(QStringLiteral("zweiter Name"));
    const QString ungueltig = tmp.filePath(QStringLiteral("ungültig.rte"));
    SchreibeDatei(ungueltig, "kein|Routeneintrag\r\n");
    const QString fehler =
        QStringLiteral("Zeile 1 der Eingabedatei „%1“ ist kein gültiger Routeneintrag: sie "
                       "enthält weniger als 13 Trennzeichen „|“.\n\nDie Datei ist keine gültige "
                       "Kelro5-Routendatei. Es wurde nichts geschrieben; eine vorhandene "
                       "Ausgabedatei ist unverändert.")
            .arg(ungueltig);
    const QString nachVollstaendiger =
        QStringLiteral(
            "Neben der Ausgabedatei „%1“ lag schon vor dieser Konvertierung „%2“. Unter diesem "
            "Namen legt die Konvertierung die vollständige neue Fassung ab, während sie eine "
            "Datei an ihrem Ort überschreibt; stammt „%2“ von einem Lauf, der dabei beendet "
            "wurde, wird es nicht mehr gebraucht: „%1“ ist jetzt vollständig neu "
            "geschrieben.\n\n„%2“ wurde weder verwendet noch gelöscht.")
            .arg(aus, kopie);
    const QString nachGescheiterter =
        QStringLiteral(
            "Neben der Ausgabedatei „%1“ liegt „%2“. Unter diesem Namen legt die Konvertierung "
            "die vollständige neue Fassung ab, während sie eine Datei an ihrem Ort überschreibt; "
            "stammt „%2“ von einem Lauf, der dabei beendet wurde, ist es dessen vollständige "
            "Konvertierung, und „%1“ kann unvollständig sein.\n\nBitte prüfen Sie „%1“; „%2“ wird "
            "von der Konvertierung weder verwendet noch gelöscht.")
            .arg(aus, kopie);
    const QByteArray konvertiert = KonvertierteRoute(Routendatei(300));
    const QByteArray text = "vollständige Konvertierung";
    struct Fall {
        const char* was;
        QString eingabe;
        QByteArray kopie;
        bool ausgabeDa;
        bool zweiterName; // the copy has a second name
        QString hinweis;  // empty: none
        QString ende;
    };
    const Fall faelle[] = {
        {"vollständig", ein, konvertiert, true, false, nachVollstaendiger, Texte::Beendet},
        {"vollständig, leere Kopie", ein, "", true, false, nachVollstaendiger, Texte::Beendet},
        {"vollständig, ohne Ausgabedatei", ein, konvertiert, false, false, {}, Texte::Beendet},
        {"vollständig, Kopie keine Konvertierung", ein, text, true, false, {}, Texte::Beendet},
        {"vollständig, Kopie ohne CR LF am Ende",
         ein,
         konvertiert.chopped(2) + "\n",
         true,
         false,
         {},
         Texte::Beendet},
        {"vollständig, Kopie zu kurz für einen Datensatz",
         ein,
         "[|][0][10]|||\r\n",
         true,
         false,
         {},
         Texte::Beendet},
        {"vollständig, Kopie mit zweitem Namen", ein, konvertiert, true, true, {}, Texte::Beendet},
        {"gescheitert", ungueltig, konvertiert, true, false, nachGescheiterter, fehler},
        {"gescheitert, Kopie keine Konvertierung", ungueltig, text, true, false, nachGescheiterter,
         fehler},
        {"gescheitert, ohne Ausgabedatei", ungueltig, konvertiert, false, false, {}, fehler},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        QFile::remove(aus);
        QFile::remove(zweiter);
        if (fall.ausgabeDa)
            SchreibeDatei(aus, "halb überschrieben");
        SchreibeDatei(kopie, fall.kopie);
        if (fall.zweiterName) {
            ASSERT_EQ(::link(Pfadbytes(kopie).constData(), Pfadbytes(zweiter).constData()), 0);
        }
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        fenster.eingabe = fall.eingabe;
        fenster.ausgabe = aus;
        FuehreKonvertierungAus(fenster, meldungen, dateien);
        QStringList erwartet;
        if (fall.ausgabeDa)
            erwartet << Texte::Existiert;
        if (!fall.hinweis.isEmpty())
            erwartet << fall.hinweis;
        erwartet << fall.ende;
        QStringList gezeigt;
        for (const Meldung& m : meldungen.meldungen)
            gezeigt << m.prompt;
        EXPECT_EQ(gezeigt, erwartet);
        if (!fall.hinweis.isEmpty() && meldungen.meldungen.size() == 3u) {
            EXPECT_EQ(meldungen.meldungen[1].titel, QStringLiteral("Hinweis"));
        }
        EXPECT_EQ(Lies(kopie), fall.kopie);
    }
}

// A copy the program leaves belongs to the output's owner or to the user who ran it: one of
// another user beside the output is no such copy, and a complete run says nothing of it.
TEST_F(AnOrt, FruehereKopieEinesAnderenNutzersWirdNichtGenannt) {
    KONV_NUR_ALS_ROOT("Dateien anderer Besitzer");
    const QString aus = tmp.filePath(QStringLiteral("aus.rte"));
    const QString kopie = aus + QStringLiteral(".neu");
    const QByteArray konvertiert = KonvertierteRoute(Routendatei(300));
    struct Fall {
        const char* was;
        uid_t ausgabe; // the owners of the output and the copy
        uid_t kopie;
        bool hinweis;
    };
    const Fall faelle[] = {
        {"beide von root", 0, 0, true},
        {"Kopie vom Besitzer der Ausgabe", Niemand, Niemand, true},
        {"Kopie von root, der den Lauf macht", Niemand, 0, true},
        {"Kopie eines anderen Nutzers", 0, Niemand, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        SchreibeDatei(aus, "halb überschrieben");
        SchreibeDatei(kopie, konvertiert);
        ASSERT_EQ(::chown(Pfadbytes(aus).constData(), fall.ausgabe, 0), 0);
        ASSERT_EQ(::chown(Pfadbytes(kopie).constData(), fall.kopie, 0), 0);
        StarteMitJa(aus);
        ErwarteBeendet();
        EXPECT_EQ(meldungen.meldungen.size(), fall.hinweis ? 3u : 2u);
        if (meldungen.meldungen.size() == 3u) {
            EXPECT_EQ(meldungen.meldungen[1].titel, QStringLiteral("Hinweis"));
            EXPECT_TRUE(meldungen.meldungen[1].prompt.contains(kopie));
        }
        EXPECT_EQ(Lies(kopie), konvertiert);
    }
}

} // namespace

// A file of another owner and group is rewritten in place by a user who can give the copy
// beside it neither: the copy gives no class of users more than the file gave those now in
// it. The members of the old group are among the copy's others, the old owner among its group
// or others. The rewrite fails at its first step here, so that the copy stays to be looked at.
TEST_F(Ersetzen, KopieGibtKeinerKlasseMehrAlsDieDatei) {
    KONV_NUR_ALS_ROOT("Dateien anderer Besitzer und Gruppen");
    struct Fall {
        gid_t gruppe;
        mode_t modus;
        mode_t kopie;
    };
    const Fall faelle[] = {
        {2345, 0606, 0600},    // the group's members could do nothing: now others cannot
        {2345, 0646, 0604},    // they could read
        {2345, 0666, 0606},    // the copy's own group gets nothing
        {2345, 0466, 0404},    // the old owner could only read
        {2345, 04646, 0604},   // no set-user-ID for a file of another owner
        {Niemand, 0666, 0666}, // the group is given: its members keep what they had
        {Niemand, 0466, 0444}, // ... but not more than the old owner, who may be one of them
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(QStringLiteral("Gruppe %1, Modus %2")
                         .arg(fall.gruppe)
                         .arg(fall.modus, 0, 8)
                         .toStdString());
        const QString verzeichnis = Pfad(QStringLiteral("%1-%2").arg(fall.gruppe).arg(fall.modus));
        ASSERT_TRUE(QDir().mkpath(verzeichnis));
        ASSERT_EQ(::chmod(Pfadbytes(verzeichnis).constData(), 0777), 0);
        const QString aus = verzeichnis + QStringLiteral("/t.rte");
        SchreibeDatei(aus, "alter Inhalt");
        ASSERT_EQ(::chown(Pfadbytes(aus).constData(), 1234, fall.gruppe), 0);
        ASSERT_EQ(::chmod(Pfadbytes(aus).constData(), fall.modus), 0);
        AlsNutzer([&] {
            eingriff::MitFehler("fallocate", EIO, [&] { StarteMitJa(aus); });
            ASSERT_EQ(meldungen.meldungen.size(), 2u);
            EXPECT_TRUE(meldungen.meldungen[1].prompt.contains(QStringLiteral("unverändert")))
                << meldungen.meldungen[1].prompt.toStdString();
        });
        const struct stat kopie = Stand(aus + QStringLiteral(".neu"));
        EXPECT_EQ(kopie.st_uid, Niemand);
        EXPECT_EQ(kopie.st_gid, Niemand);
        EXPECT_EQ(kopie.st_mode & 07777, fall.kopie)
            << std::oct << (kopie.st_mode & 07777) << " statt " << fall.kopie;
        EXPECT_EQ(Lies(aus), "alter Inhalt");
    }
}

namespace {

// Through a FUSE mount the kernel shows a file that another program puts at a name for a moment
// under the number of the file that stood there before (bindfs keeps names and attributes for
// a second), and with kernel_cache the old file's bytes too, where the size did not change. A
// hard link of the input put at the output beneath the mount while the run makes its copy is
// not rewritten: the check that it is not the input is made on the descriptor that would be
// written, past the kernel's cache, and the input stays as it was.
TEST(AnOrtUnterFuse, EingabeStattDerAusgabeWirdNichtUeberschrieben) {
    struct Fall {
        const char* was;
        std::string optionen;
        bool gleichGross; // the old output of the input's size, read through the mount before
    };
    const Fall faelle[] = {
        {"bindfs", "", false},
        {"bindfs mit kernel_cache, alte Ausgabe gleich gross", "kernel_cache", true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const auto pfad = [&](const char* name) { return tmp.filePath(QString::fromUtf8(name)); };
        Einhaengung bindfs;
        KONV_EINHAENGEN(bindfs.Fuse(pfad("unten"), pfad("oben"), fall.optionen), bindfs);
        const QByteArray route = Routendatei(64 << 10);
        const QByteArray alt = fall.gleichGross ? QByteArray(route.size(), 'x') : "alter Inhalt";
        SchreibeDatei(pfad("unten/ein.rte"), route);
        SchreibeDatei(pfad("unten/aus.rte"), alt);
        // A second name: the output is rewritten in place.
        ASSERT_EQ(::link(Pfadbytes(pfad("unten/aus.rte")).constData(),
                         Pfadbytes(pfad("unten/zweiter.rte")).constData()),
                  0);
        if (fall.gleichGross) {
            ASSERT_TRUE(Lies(pfad("oben/aus.rte")) == alt);
        }
        bool getauscht = false;
        const eingriff::OhneHalt ohneHalt;
        // Before the directory's flush once the copy has its name, just before the rewrite.
        eingriff::Halte("fsync", 2, [&] {
            getauscht = ::link(Pfadbytes(pfad("unten/ein.rte")).constData(),
                               Pfadbytes(pfad("unten/x.rte")).constData()) == 0 &&
                        ::rename(Pfadbytes(pfad("unten/x.rte")).constData(),
                                 Pfadbytes(pfad("unten/aus.rte")).constData()) == 0;
        });
        PosixDateisystem dateien;
        const Konvertierungsergebnis ergebnis =
            KonvertiereDatei(dateien, pfad("unten/ein.rte"), pfad("oben/aus.rte"), nullptr,
                             [](const Frage&) { return true; });
        ASSERT_TRUE(getauscht) << "der Tausch fand nicht statt";
        EXPECT_EQ(ergebnis.art, Konvertierungsergebnis::Art::AusgabeFehler);
        EXPECT_TRUE(ergebnis.fehler.ursache.Ist(EEXIST));
        EXPECT_TRUE(Lies(pfad("unten/ein.rte")) == route) << "die Eingabe ist überschrieben";
        EXPECT_TRUE(Lies(pfad("unten/zweiter.rte")) == alt);
    }
}

} // namespace
