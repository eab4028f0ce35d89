// Failures of the file system and hostile names: whatever fails, the input is unchanged,
// an existing output is unchanged or wholly new, nothing else is left behind, and a German
// message says what happened.

#include "Dateihilfen.h"
#include "Pfadtext.h"
#include "PosixDateisystem.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Ausfall : public Laufumgebung<ProtokollDateisystem> {
protected:
    void Schreibe(const QString& pfad, const QByteArray& inhalt) const {
        SchreibeDatei(pfad, inhalt);
    }

    Einhaengung einhaengung;
};

const QString NichtsGeaendert =
    QStringLiteral("Es wurde nichts geschrieben; eine vorhandene Ausgabedatei ist unverändert.");

// The process killed in the middle of writing: the output path holds the old file, or
// nothing, never part of the new one; and no temporary file is left.
TEST_F(Ausfall, SigkillMittenImSchreiben) {
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    Schreibe(ein, Routendatei(6 << 20));
    const QByteArray vorher = Pruefsumme(ein);
    for (const bool mitAlterDatei : {true, false}) {
        SCOPED_TRACE(mitAlterDatei ? "alte Ausgabe vorhanden" : "keine alte Ausgabe");
        const QString aus = Pfad(QStringLiteral("ziel/aus.rte"));
        ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("ziel"))));
        QFile::remove(aus);
        if (mitAlterDatei)
            Schreibe(aus, "alter Inhalt");

        // Stops for good at the third report, with megabytes already written.
        const int status = StoereMittenImSchreiben(ein, aus, SIGKILL, 3);
        ASSERT_TRUE(WIFSIGNALED(status));

        if (mitAlterDatei) {
            EXPECT_EQ(Lies(aus), "alter Inhalt");
            EXPECT_EQ(Eintraege(Pfad(QStringLiteral("ziel"))),
                      QStringList({QStringLiteral("aus.rte")}));
        } else {
            EXPECT_EQ(Eintraege(Pfad(QStringLiteral("ziel"))), QStringList());
        }
        EXPECT_EQ(Pruefsumme(ein), vorher);
    }
}

TEST_F(Ausfall, LesefehlerMittenInDerEingabe) {
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    const QString aus = Pfad(QStringLiteral("aus.rte"));
    Schreibe(ein, Routendatei(3 << 20));
    Schreibe(aus, "alter Inhalt");
    const QByteArray vorher = Pruefsumme(ein);
    dateien.lesbar = 1 << 20;
    dateien.lesefehler = EIO;
    meldungen.antworten = {AntwortJa};
    Starte(ein, aus);
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[1].prompt,
              QStringLiteral("Die Eingabedatei „%1“ kann nicht gelesen werden:\n"
                             "Ein-/Ausgabefehler\n\n%2")
                  .arg(ein, NichtsGeaendert));
    EXPECT_EQ(Lies(aus), "alter Inhalt");
    EXPECT_EQ(Pruefsumme(ein), vorher);
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("aus.rte"), QStringLiteral("ein.rte")}));
}

TEST_F(Ausfall, EchterVollerDatentraeger) {
    KONV_EINHAENGEN(einhaengung.Tmpfs(Pfad(QStringLiteral("klein")), "size=256k"), einhaengung);
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    const QString aus = Pfad(QStringLiteral("klein/aus.rte"));
    Schreibe(ein, Routendatei(2 << 20));
    Schreibe(aus, "alter Inhalt");
    const QByteArray vorher = Pruefsumme(ein);
    meldungen.antworten = {AntwortJa};
    Starte(ein, aus);
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[1].prompt,
              QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben werden:\n"
                             "Auf dem Datenträger ist kein Speicherplatz mehr frei\n\n%2")
                  .arg(aus, NichtsGeaendert));
    EXPECT_EQ(Lies(aus), "alter Inhalt");
    EXPECT_EQ(Pruefsumme(ein), vorher);
    EXPECT_EQ(Eintraege(Pfad(QStringLiteral("klein"))), QStringList({QStringLiteral("aus.rte")}));

    // The space is free again: a small conversion into the same file system succeeds.
    meldungen.meldungen.clear();
    meldungen.antworten = {AntwortJa};
    Schreibe(ein, Routendatei(1000));
    Starte(ein, aus);
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[1].prompt, Texte::Beendet);
}

TEST_F(Ausfall, NurLesbaresAusgabeverzeichnis) {
    KONV_EINHAENGEN(einhaengung.Tmpfs(Pfad(QStringLiteral("nurlesbar")), "size=64k", MS_RDONLY),
                    einhaengung);
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    const QString aus = Pfad(QStringLiteral("nurlesbar/aus.rte"));
    Schreibe(ein, Routendatei(1000));
    Starte(ein, aus);
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_EQ(meldungen.meldungen[0].prompt,
              QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben werden:\n"
                             "Das Dateisystem ist nur lesbar\n\n%2")
                  .arg(aus, NichtsGeaendert));
}

// Permissions hold only for a user without the right to override them: the cases run as one.
TEST_F(Ausfall, OhneRechte) {
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0777), 0);
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    const QString unlesbar = Pfad(QStringLiteral("unlesbar.rte"));
    Schreibe(ein, Routendatei(1000));
    Schreibe(unlesbar, Routendatei(1000));
    ASSERT_EQ(::chmod(QFile::encodeName(ein).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(unlesbar).constData(), 0), 0);
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("gesperrt"))));
    ASSERT_EQ(::chmod(QFile::encodeName(Pfad(QStringLiteral("gesperrt"))).constData(), 0555), 0);
    AlsNutzer([&] {
        Starte(unlesbar, Pfad(QStringLiteral("aus.rte")));
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt,
                  QStringLiteral("Die Eingabedatei „%1“ kann nicht gelesen werden:\n"
                                 "Zugriff verweigert\n\n%2")
                      .arg(unlesbar, NichtsGeaendert));

        meldungen.meldungen.clear();
        const QString aus = Pfad(QStringLiteral("gesperrt/aus.rte"));
        Starte(ein, aus);
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt,
                  QStringLiteral("Die Ausgabedatei „%1“ kann nicht geschrieben werden:\n"
                                 "Zugriff verweigert\n\n%2")
                      .arg(aus, NichtsGeaendert));
    });
    EXPECT_EQ(Eintraege(tmp.path()),
              QStringList({QStringLiteral("ein.rte"), QStringLiteral("gesperrt"),
                           QStringLiteral("unlesbar.rte")}));
    EXPECT_EQ(Eintraege(Pfad(QStringLiteral("gesperrt"))), QStringList());
}

TEST_F(Ausfall, GeraetAlsEingabe) {
    Starte(QStringLiteral("/dev/null"), Pfad(QStringLiteral("aus.rte")));
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_EQ(meldungen.meldungen[0].prompt,
              QStringLiteral("Die Eingabedatei „/dev/null“ kann nicht gelesen werden:\n"
                             "Keine gewöhnliche Datei\n\n%1")
                  .arg(NichtsGeaendert));
    EXPECT_EQ(Eintraege(tmp.path()), QStringList());
}

// Names are names: nothing in them is a pattern or an option.
TEST_F(Ausfall, FeindlicheNamen) {
    const QStringList namen = {
        QStringLiteral("mit leerzeichen.rte"),
        QStringLiteral("stern*.rte"),
        QStringLiteral("frage?.rte"),
        QStringLiteral("an\"führung'.rte"),
        QStringLiteral("-rf.rte"),
        QStringLiteral("--help"),
        QStringLiteral("Ümläutß.RTE"),
        QString(240, QLatin1Char('l')) + QStringLiteral(".rte"),
    };
    ASSERT_TRUE(QDir().mkpath(Pfad(QStringLiteral("ziel"))));
    const QByteArray inhalt = Routendatei(500);
    for (const QString& name : namen) {
        SCOPED_TRACE(name.toStdString());
        meldungen.meldungen.clear();
        Schreibe(Pfad(name), inhalt);
        Starte(Pfad(name), Pfad(QStringLiteral("ziel/") + name));
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Beendet);
        EXPECT_EQ(Lies(Pfad(QStringLiteral("ziel/") + name)).count('\n'), inhalt.count('\n'));
    }
    EXPECT_EQ(Eintraege(Pfad(QStringLiteral("ziel"))).size(), namen.size());
}

// Names that are no UTF-8 (Windows-1252 bytes from old systems) are converted as they are:
// the paths as the lists hand them on lead back to their bytes, and the output gets its name
// byte for byte.
TEST_F(Ausfall, NameOhneGueltigesUtf8) {
    const QByteArray verzeichnis = QFile::encodeName(tmp.path()) + "/Alt\xFC";
    ASSERT_EQ(::mkdir(verzeichnis.constData(), 0755), 0);
    const QByteArray ein = verzeichnis + "/route\xFF\xFE.rte";
    const QByteArray aus = verzeichnis + "/St\xE4"
                                         "dte.rte";
    const QByteArray inhalt = Routendatei(1000);
    const int fd = ::open(ein.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, inhalt.constData(), static_cast<std::size_t>(inhalt.size())),
              inhalt.size());
    ::close(fd);
    Starte(PfadText(ein), PfadText(aus));
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Beendet);
    // Read by their bytes: the input unchanged, the output its conversion.
    const auto lies = [](const QByteArray& pfad) {
        QFile datei;
        const int lesbar = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
        if (lesbar < 0 || !datei.open(lesbar, QIODevice::ReadOnly, QFile::AutoCloseHandle))
            return QByteArray("<fehlt>");
        return datei.readAll();
    };
    EXPECT_EQ(lies(ein), inhalt);
    EXPECT_EQ(lies(aus), QByteArray("[|][0][10]|||Berlin, Mitte|Brandenburger Tor[0]||\r\n")
                             .repeated(inhalt.count('\n')));
    // The temporary directory cannot remove names it cannot decode.
    EXPECT_EQ(::unlink(ein.constData()), 0);
    EXPECT_EQ(::unlink(aus.constData()), 0);
    EXPECT_EQ(::rmdir(verzeichnis.constData()), 0);
}

TEST_F(Ausfall, PfadeAnDerLaengengrenze) {
    // Nested directories until the path is 250 bytes under the system's limit.
    QString tief = tmp.path();
    while (tief.size() < PATH_MAX - 250) {
        const qsizetype rest = PATH_MAX - 250 - tief.size() - 1;
        tief += QLatin1Char('/') + QString(rest > 250 ? 200 : rest, QLatin1Char('v'));
        ASSERT_EQ(::mkdir(QFile::encodeName(tief).constData(), 0755), 0) << std::strerror(errno);
    }
    const QString ein =
        tief + QLatin1Char('/') + QString(60, QLatin1Char('e')) + QStringLiteral(".rte");
    Schreibe(ein, Routendatei(1000));
    // Output paths up to the longest the system takes (PATH_MAX - 1 bytes), both as new
    // files and replacing old ones.
    for (const qsizetype laenge : {qsizetype{PATH_MAX} - 7, qsizetype{PATH_MAX} - 1}) {
        const qsizetype name = laenge - tief.size() - 1;
        ASSERT_GT(name, 4);
        ASSERT_LE(name, 255);
        const QString aus =
            tief + QLatin1Char('/') + QString(name - 4, QLatin1Char('a')) + QStringLiteral(".rte");
        ASSERT_EQ(QFile::encodeName(aus).size(), laenge);
        for (const int antwort : {0, AntwortJa}) {
            meldungen.meldungen.clear();
            meldungen.antworten = {antwort};
            Starte(ein, aus);
            ASSERT_FALSE(meldungen.meldungen.empty());
            EXPECT_EQ(meldungen.meldungen.back().prompt, Texte::Beendet);
        }
    }
    meldungen.antworten.clear();

    // Past the limit: a clear message, nothing written.
    meldungen.meldungen.clear();
    const QString zuLang = tief + QLatin1Char('/') + QString(250, QLatin1Char('z')) +
                           QLatin1Char('/') + QString(250, QLatin1Char('z')) +
                           QStringLiteral(".rte");
    Starte(ein, zuLang);
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_TRUE(meldungen.meldungen[0].prompt.contains(QStringLiteral("Der Name ist zu lang")))
        << meldungen.meldungen[0].prompt.toStdString();
}

#if !defined(__SANITIZE_ADDRESS__)
// Memory that runs out is reported as such, not as a fault of the input. (The address
// sanitizer reserves more address space than any limit here leaves.)
TEST_F(Ausfall, ZuWenigArbeitsspeicher) {
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    Schreibe(ein, Routendatei(1000));
    const QByteArray e = Pfadbytes(ein);
    const QByteArray a = Pfadbytes(Pfad(QStringLiteral("aus.rte")));
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::execl(KONV_SPEICHERKIND, KONV_SPEICHERKIND, e.constData(), a.constData(), nullptr);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Eintraege(tmp.path()), QStringList({QStringLiteral("ein.rte")}));

    Konvertierungsergebnis ergebnis;
    ergebnis.art = Konvertierungsergebnis::Art::KeinSpeicher;
    EXPECT_EQ(Fehlermeldung(ergebnis, ein, QString()),
              QStringLiteral("Für die Konvertierung von „%1“ ist nicht genug Arbeitsspeicher "
                             "frei.\n\n%2")
                  .arg(ein, NichtsGeaendert));
}
#endif

} // namespace
