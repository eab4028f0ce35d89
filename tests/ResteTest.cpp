// Tests of the files a run could not remove: on a directory where files can be made but not
// removed, and where the removal fails with a chosen error, the messages name what stays and
// where, and say that nothing was written only where that is true.
#include "Dateihilfen.h"
#include "Systemeingriff.h"
#include "Temporaerdateien.h"

#include <gtest/gtest.h>

#include <QDir>

#include <deque>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

namespace {

class Reste : public Ersetzen {
protected:
    // The messages of the last run, one text each.
    QStringList Meldetexte() const {
        QStringList texte;
        for (const Meldung& meldung : meldungen.meldungen)
            texte << meldung.prompt;
        return texte;
    }

    // The entries of `verzeichnis` that are temporary files of a run.
    static QStringList Temporaere(const QString& verzeichnis) {
        QStringList namen;
        for (const QString& name : Eintraege(verzeichnis)) {
            if (IstTemporaername(Pfadbytes(name).toStdString()))
                namen << name;
        }
        return namen;
    }
};

// The removal of a file the run wrote fails (unlinkat, as on a share that refuses to delete, a
// full disk, a broken connection). A failed or cancelled run whose file has a name leaves it,
// and its message names it with the reason instead of saying that nothing was written; a file
// without a name leaves nothing, and the message says so. A rewrite in place that succeeded
// but could not remove its copy NAME.neu says so in a note before "Konvertierung beendet".
TEST_F(Reste, NichtEntfernbareDateiWirdGenannt) {
    enum class Rest { Nichts, Temporaer, Kopie };
    struct Fall {
        const char* was;
        bool ohneTmpfile; // the output is written to a hidden file from the start
        int fehler;       // unlinkat fails with this
        bool ungueltig;   // the input holds a line that is no route item
        bool abbrechen;   // "Abbrechen" during the conversion
        bool zweiNamen;   // an output with a second name stands: rewritten in place
        Rest rest;
        QString grund; // the reason the message gives
    };
    const Fall faelle[] = {
        {"ungültige Zeile, verborgene Datei", true, EPERM, true, false, false, Rest::Temporaer,
         QStringLiteral("Zugriff verweigert")},
        {"abgebrochen, verborgene Datei", true, ENOSPC, false, true, false, Rest::Temporaer,
         QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei")},
        {"ungültige Zeile, Datei ohne Namen", false, EPERM, true, false, false, Rest::Nichts, {}},
        {"am Ort umgeschrieben, Kopie bleibt", false, EIO, false, false, true, Rest::Kopie,
         QStringLiteral("Ein-/Ausgabefehler")},
    };
    const QString kaputt = Pfad(QStringLiteral("kaputt.rte"));
    SchreibeDatei(kaputt, "1|2|3\r\n");
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const QString dort = Pfad(QString::fromUtf8(fall.was));
        ASSERT_TRUE(QDir().mkpath(dort));
        const QString aus = dort + QStringLiteral("/aus.rte");
        if (fall.zweiNamen) {
            SchreibeDatei(aus, "alter Inhalt");
            ASSERT_EQ(::link(Pfadbytes(aus).constData(),
                             Pfadbytes(dort + QStringLiteral("/zweiter.rte")).constData()),
                      0);
        }
        meldungen.meldungen.clear();
        meldungen.antworten = {AntwortJa};
        fenster.ansagen.clear();
        Zwischendurch anzeige;
        anzeige.abbrechen = fall.abbrechen;
        {
            const eingriff::Ende ende;
            eingriff::Setze("unlinkat", fall.fehler);
            if (fall.ohneTmpfile)
                eingriff::Auch("O_TMPFILE", EOPNOTSUPP);
            Laufumgebung::Starte(fall.ungueltig ? kaputt : ein, aus, &anzeige);
        }
        QStringList neben = Eintraege(dort);
        neben.removeAll(QStringLiteral("aus.rte"));
        neben.removeAll(QStringLiteral("zweiter.rte"));
        const QStringList texte = Meldetexte();
        const QString zuletzt = texte.value(texte.size() - 1);
        // The box names what stays; nothing is told besides it.
        EXPECT_EQ(fenster.ansagen, QStringList());
        switch (fall.rest) {
        case Rest::Nichts:
            EXPECT_EQ(neben, QStringList());
            ASSERT_EQ(texte.size(), 1);
            EXPECT_TRUE(zuletzt.endsWith(QStringLiteral(
                "Es wurde nichts geschrieben; eine vorhandene Ausgabedatei ist unverändert.")))
                << zuletzt.toStdString();
            break;
        case Rest::Temporaer: {
            ASSERT_EQ(neben.size(), 1);
            EXPECT_EQ(Temporaere(dort), neben);
            ASSERT_EQ(texte.size(), 1);
            EXPECT_EQ(meldungen.meldungen[0].titel, TitelFehler);
            const QString liegt = dort + QLatin1Char('/') + neben[0];
            EXPECT_TRUE(zuletzt.contains(QStringLiteral("„%1“").arg(liegt)) &&
                        zuletzt.contains(fall.grund) &&
                        zuletzt.contains(fall.abbrechen ? QStringLiteral("abgebrochen")
                                                        : QStringLiteral("Zeile 1")) &&
                        !zuletzt.contains(QStringLiteral("nichts geschrieben")))
                << zuletzt.toStdString();
            break;
        }
        case Rest::Kopie: {
            EXPECT_EQ(neben, QStringList{QStringLiteral("aus.rte.neu")});
            EXPECT_EQ(Lies(aus), Erwartet());
            EXPECT_EQ(Lies(aus + QStringLiteral(".neu")), Erwartet());
            ASSERT_EQ(texte.size(), 3);
            EXPECT_EQ(texte[0], Texte::Existiert);
            EXPECT_EQ(meldungen.meldungen[1].titel, Texte::TitelHinweis);
            EXPECT_TRUE(texte[1].contains(QStringLiteral("„%1.neu“").arg(aus)) &&
                        texte[1].contains(fall.grund))
                << texte[1].toStdString();
            EXPECT_EQ(texte[2], Texte::Beendet);
            break;
        }
        }
        EXPECT_EQ(meldungen.unerwartet, 0);
    }
}

// A directory where files can be made but none removed or renamed (the append-only attribute,
// as `chattr +a` sets it): a new output is made there as anywhere; an output replaced by a
// rename cannot be, and the message names the output's hidden file, which stays, with the old
// file as it was; a rewrite in place succeeds, and a note names its copy NAME.neu, which stays.
TEST_F(Reste, VerzeichnisOhneLoeschen) {
    KONV_NUR_ALS_ROOT("das Attribut „nur anhängen“");
    Einhaengung tmpfs;
    const QString punkt = Pfad(QStringLiteral("nur-anhaengen"));
    KONV_EINHAENGEN(tmpfs.Tmpfs(punkt, "size=64m"), tmpfs);
    struct Fall {
        const char* was;
        bool vorhanden; // an output stands
        bool zweiNamen; // with a second name: rewritten in place
        QStringList texte;
        QStringList neben; // what stays beside the output; ".tmp": a temporary file
    };
    const QString verweigert = QStringLiteral("Zugriff verweigert");
    const Fall faelle[] = {
        {"neu", false, false, {Texte::Beendet}, {}},
        {"umbenannt", true, false, {Texte::Existiert, {}}, {QStringLiteral(".tmp")}},
        {"am Ort",
         true,
         true,
         {Texte::Existiert, {}, Texte::Beendet},
         {QStringLiteral("aus.rte.neu")}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const QString dort = punkt + QLatin1Char('/') + QString::fromUtf8(fall.was);
        const QString aus = dort + QStringLiteral("/aus.rte");
        ASSERT_TRUE(QDir().mkpath(dort));
        if (fall.vorhanden)
            SchreibeDatei(aus, "alter Inhalt");
        if (fall.zweiNamen) {
            ASSERT_EQ(::link(Pfadbytes(aus).constData(),
                             Pfadbytes(dort + QStringLiteral("/zweiter.rte")).constData()),
                      0);
        }
        {
            const Deskriptor verzeichnis(
                ::open(Pfadbytes(dort).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            int attribute = 0;
            ASSERT_EQ(::ioctl(verzeichnis.Nummer(), FS_IOC_GETFLAGS, &attribute), 0);
            attribute |= FS_APPEND_FL;
            ASSERT_EQ(::ioctl(verzeichnis.Nummer(), FS_IOC_SETFLAGS, &attribute), 0)
                << std::strerror(errno);
        }
        StarteMitJa(aus);
        const QStringList texte = Meldetexte();
        ASSERT_EQ(texte.size(), fall.texte.size()) << texte.join(QLatin1Char('\n')).toStdString();
        QStringList neben = Eintraege(dort);
        neben.removeAll(QStringLiteral("aus.rte"));
        neben.removeAll(QStringLiteral("zweiter.rte"));
        ASSERT_EQ(neben.size(), fall.neben.size()) << neben.join(QLatin1Char(' ')).toStdString();
        for (qsizetype i = 0; i < texte.size(); ++i) {
            if (!fall.texte[i].isEmpty()) {
                EXPECT_EQ(texte[i], fall.texte[i]);
            }
        }
        if (fall.neben.isEmpty()) {
            EXPECT_EQ(Lies(aus), Erwartet());
            continue;
        }
        const QString liegt = dort + QLatin1Char('/') + neben[0];
        const QString text = texte[1];
        EXPECT_TRUE(text.contains(QStringLiteral("„%1“").arg(liegt)) && text.contains(verweigert))
            << text.toStdString();
        if (fall.zweiNamen) {
            EXPECT_EQ(neben, fall.neben);
            EXPECT_EQ(Lies(aus), Erwartet());
            EXPECT_EQ(Lies(liegt), Erwartet());
        } else {
            EXPECT_EQ(Temporaere(dort), neben);
            EXPECT_EQ(Lies(aus), "alter Inhalt");
            EXPECT_TRUE(text.contains(QStringLiteral("unverändert")) &&
                        !text.contains(QStringLiteral("nichts geschrieben")))
                << text.toStdString();
        }
    }
}

} // namespace
