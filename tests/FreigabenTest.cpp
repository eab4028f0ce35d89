// Conversions on network shares served by servers on this machine and mounted by the clients
// desktop users have: SMB through GVfs and smbnetfs, SFTP through sshfs (Freigaben.h). A new
// output, one replaced only after "Ja", runs killed at each step of replacing, one file under
// the share's name and the server's (also through a link or a second name there, and just
// after a change there), an input changed during the run, names the shares take, the modes and
// owners of a replaced file, a share that ignores case, and the fixture's server that stops
// answering.

#include "Freigaben.h"
#include "Dateihilfen.h"
#include "Pfadtext.h"
#include "Systemeingriff.h"
#include "Temporaerdateien.h"

#include <gtest/gtest.h>

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Texts in the failures as text.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

static void PrintTo(Freigabeart art, std::ostream* os) {
    *os << Freigabename(art);
}

namespace {

// The content of the file with the path `pfad` in bytes, or "<fehlt>".
QByteArray LiesBytes(const QByteArray& pfad) {
    const int fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<fehlt>";
    QByteArray inhalt;
    char puffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, puffer, sizeof puffer)) > 0)
        inhalt.append(puffer, n);
    ::close(fd);
    return n < 0 ? QByteArray("<fehlt>") : inhalt;
}

// Writes `inhalt` into a new file with the path `pfad` in bytes.
void SchreibeBytes(const QByteArray& pfad, const QByteArray& inhalt) {
    const int fd = ::open(pfad.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(::write(fd, inhalt.constData(), static_cast<std::size_t>(inhalt.size())),
              inhalt.size());
    ::close(fd);
}

// The names in the directory `verzeichnis` as bytes, hidden ones included, sorted.
QList<QByteArray> NamenIn(const QByteArray& verzeichnis) {
    QList<QByteArray> namen;
    DIR* strom = ::opendir(verzeichnis.constData());
    if (strom == nullptr)
        return {"<nicht lesbar>"};
    while (const dirent* eintrag = ::readdir(strom)) {
        const QByteArray name(eintrag->d_name);
        if (name != "." && name != "..")
            namen << name;
    }
    ::closedir(strom);
    std::sort(namen.begin(), namen.end());
    return namen;
}

// Removes the file `pfad`; returns 0 or an errno value. smbnetfs lets go of a file only a
// moment after close() returned, and until then the SMB server refuses (EBUSY).
int Entferne(const QByteArray& pfad) {
    int fehler = 0;
    WarteBis(
        [&] {
            fehler = ::unlink(pfad.constData()) == 0 ? 0 : errno;
            return fehler != EBUSY;
        },
        2000);
    return fehler;
}

// True if a file of the name `pfad` can be created (it is removed again).
bool Anlegbar(const QByteArray& pfad) {
    const int fd = ::open(pfad.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return Entferne(pfad) == 0;
}

// True if a file can be made in the directory `verzeichnis` and removed again: the share
// answers. A file made by an earlier try whose removal failed is taken again.
bool Antwortet(const QString& verzeichnis) {
    const QByteArray probe = Pfadbytes(verzeichnis + QStringLiteral("/probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return Entferne(probe) == 0;
}

QByteArray Mal(const QByteArray& stueck, int anzahl) {
    QByteArray text;
    for (int i = 0; i < anzahl; ++i)
        text += stueck;
    return text;
}

// Sets the modification time of `pfad` back by twenty minutes, beyond the Schonfrist.
bool Altere(const QString& pfad) {
    const std::time_t vorher = std::time(nullptr) - Schonfrist - 10 * 60;
    const timespec zeit[2] = {{vorher, 0}, {vorher, 0}};
    return ::utimensat(AT_FDCWD, Pfadbytes(pfad).constData(), zeit, 0) == 0;
}

// A case on one kind of share, in a directory of its own there; the share of each kind is set
// up once for all cases and taken down after the last.
class Freigaben : public Laufumgebung<PosixDateisystem, testing::TestWithParam<Freigabeart>> {
protected:
    static void TearDownTestSuite() { alle_.clear(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Laufumgebung::SetUp());
        std::unique_ptr<Freigabe>& eingerichtet = alle_[GetParam()];
        if (!eingerichtet)
            eingerichtet = std::make_unique<Freigabe>(GetParam());
        freigabe = eingerichtet.get();
        KONV_FREIGABE(*freigabe);
        const QString name =
            QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        fall = name.left(name.indexOf(QLatin1Char('/')));
        verzeichnis = freigabe->verzeichnis + QLatin1Char('/') + fall;
        server = freigabe->serverVerzeichnis + QLatin1Char('/') + fall;
        ASSERT_TRUE(QDir().mkdir(verzeichnis)) << verzeichnis.toStdString();
    }

    QString Auf(const QString& name) const { return verzeichnis + QLatin1Char('/') + name; }
    QString AufServer(const QString& name) const { return server + QLatin1Char('/') + name; }

    // A run of its own from `eingabe` into `ausgabe`, answered with `antworten`.
    void Lauf(const QString& eingabe, const QString& ausgabe, std::deque<int> antworten = {}) {
        meldungen.meldungen.clear();
        meldungen.unerwartet = 0;
        meldungen.antworten = std::move(antworten);
        Starte(eingabe, ausgabe);
    }

    Freigabe* freigabe = nullptr;
    QString fall;
    QString verzeichnis; // this case's directory on the share
    QString server;      // the same directory on the server

private:
    static inline std::map<Freigabeart, std::unique_ptr<Freigabe>> alle_;
};

// A new output on the share is the complete conversion, on the server too, and gets what any
// new file there gets.
TEST_P(Freigaben, NeueAusgabe) {
    const QByteArray probe = Pfadbytes(Auf(QStringLiteral("probe")));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    const mode_t neu = Stand(QString::fromUtf8(probe)).st_mode & 07777;
    ASSERT_EQ(Entferne(probe), 0);

    QStringList namen;
    for (const QString& art : {QStringLiteral("cp1252"), QStringLiteral("utf8")}) {
        SCOPED_TRACE(art.toStdString());
        const QString ein = QStringLiteral("ein-%1.rte").arg(art);
        const QString aus = QStringLiteral("aus-%1.rte").arg(art);
        namen << aus << ein;
        SchreibeDatei(Auf(ein), Testdatei(QStringLiteral("kelro5-%1.rte").arg(art)));
        Lauf(Auf(ein), Auf(aus));
        ErwarteBeendet();
        const QByteArray erwartet = Testdatei(QStringLiteral("kelro5-%1.kelro6").arg(art));
        EXPECT_TRUE(Lies(Auf(aus)) == erwartet);
        EXPECT_TRUE(Lies(AufServer(aus)) == erwartet) << "auf dem Server";
        EXPECT_EQ(Stand(Auf(aus)).st_mode & 07777, neu);
    }
    namen.sort();
    EXPECT_EQ(Eintraege(verzeichnis), namen);
    EXPECT_EQ(Eintraege(server), namen);
}

// An existing output stays as it is after "Nein" and is replaced by the complete conversion
// after "Ja", with nothing left beside it.
TEST_P(Freigaben, ErsetztNurNachJa) {
    const QString ein = Auf(QStringLiteral("ein.rte"));
    const QString aus = Auf(QStringLiteral("aus.rte"));
    SchreibeDatei(ein, Testdatei(QStringLiteral("kelro5-utf8.rte")));
    SchreibeDatei(aus, "alter Inhalt");
    const QStringList namen = {QStringLiteral("aus.rte"), QStringLiteral("ein.rte")};

    Lauf(ein, aus, {AntwortNein});
    ASSERT_EQ(meldungen.meldungen.size(), 1u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
    EXPECT_EQ(Lies(aus), "alter Inhalt");
    EXPECT_EQ(Lies(AufServer(QStringLiteral("aus.rte"))), "alter Inhalt");
    EXPECT_EQ(Eintraege(verzeichnis), namen);

    Lauf(ein, aus, {AntwortJa});
    ErwarteBeendet();
    const QByteArray erwartet = Testdatei(QStringLiteral("kelro5-utf8.kelro6"));
    EXPECT_TRUE(Lies(aus) == erwartet);
    EXPECT_TRUE(Lies(AufServer(QStringLiteral("aus.rte"))) == erwartet) << "auf dem Server";
    EXPECT_EQ(Eintraege(verzeichnis), namen);
    EXPECT_EQ(Eintraege(server), namen);
}

// A run killed at each step of replacing an output. Before the new content is in place the
// old file is exactly as it was, and beside it lies the run's hidden temporary file alone: the
// next run leaves it while it is young and removes it once it is older than the Schonfrist.
// Once the new content is in place nothing is left (a rename), or NAME.neu with the complete
// conversion (a rewrite in place, as on smbnetfs), which the next run names and leaves.
TEST_P(Freigaben, GetoetetBeiJedemSchrittDesErsetzens) {
    enum class Rest { Temporaer, Kopie, Nichts };
    struct Schritt {
        const char* wo;
        const char* aufruf; // halted before its `bei`-th call; none: at the second report
        int bei;
        bool neu; // the output holds the new content
        Rest rest;
        bool danach = false; // halted once that call has returned, not before it
    };
    // smbnetfs rewrites a file in place, so that the server keeps its rights; the others rename.
    const bool anOrt = GetParam() == Freigabeart::Smbnetfs;
    std::vector<Schritt> schritte = {
        {"mitten im Schreiben", nullptr, 0, false, Rest::Temporaer},
        {"vor dem Sichern", "fdatasync", 1, false, Rest::Temporaer},
        {"vor dem Umbenennen", "renameat", 1, false, Rest::Temporaer},
    };
    if (anOrt) {
        schritte.push_back({"vor dem Sichern am Ort", "fdatasync", 2, true, Rest::Kopie});
        schritte.push_back({"vor dem Entfernen der Kopie", "unlinkat", 1, true, Rest::Kopie});
    } else {
        schritte.push_back({"nach dem Umbenennen", "renameat", 1, true, Rest::Nichts, true});
    }
    const QString ein = Auf(QStringLiteral("ein.rte"));
    const QByteArray route = Routendatei(3 << 20);
    SchreibeDatei(ein, route);
    int nummer = 0;
    for (const Schritt& schritt : schritte) {
        SCOPED_TRACE(schritt.wo);
        const QString unter = QStringLiteral("schritt-%1").arg(++nummer);
        const QString dort = Auf(unter);
        ASSERT_TRUE(QDir().mkdir(dort));
        const QString aus = dort + QStringLiteral("/aus.rte");
        SchreibeDatei(aus, "alter Inhalt");
        const int status =
            schritt.aufruf == nullptr
                ? StoereMittenImSchreiben(ein, aus, SIGKILL)
                : StoereKind(
                      [&](const std::function<void()>& halt) {
                          if (schritt.danach)
                              eingriff::Danach(schritt.aufruf, schritt.bei, halt);
                          else
                              eingriff::Halte(schritt.aufruf, schritt.bei, halt);
                          PosixDateisystem echt;
                          const Konvertierungsergebnis e = KonvertiereDatei(
                              echt, ein, aus, nullptr, [](const Frage&) { return true; });
                          return e.art == Konvertierungsergebnis::Art::Fertig ? 0 : 1;
                      },
                      SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "der Lauf endete, ohne den Schritt zu erreichen: " << status;
        if (schritt.neu)
            EXPECT_TRUE(Lies(aus) == KonvertierteRoute(route)) << "nicht die neue Fassung";
        else
            EXPECT_EQ(Lies(aus), "alter Inhalt");
        QStringList neben = Eintraege(dort);
        neben.removeAll(QStringLiteral("aus.rte"));
        if (schritt.rest == Rest::Nichts) {
            EXPECT_TRUE(neben.isEmpty()) << neben.join(QLatin1Char(' ')).toStdString();
            continue;
        }
        ASSERT_EQ(neben.size(), 1) << neben.join(QLatin1Char(' ')).toStdString();
        const QString rest = neben[0];
        QStringList sortiert = {rest, QStringLiteral("aus.rte")};
        sortiert.sort();
        if (schritt.rest == Rest::Kopie) {
            EXPECT_EQ(rest, QStringLiteral("aus.rte.neu"));
            EXPECT_TRUE(Lies(dort + QStringLiteral("/aus.rte.neu")) == KonvertierteRoute(route));
            Lauf(ein, aus, {AntwortJa});
            ErwarteBeendet();
            ASSERT_EQ(meldungen.meldungen.size(), 3u);
            EXPECT_EQ(meldungen.meldungen[1].titel, Texte::TitelHinweis);
            EXPECT_TRUE(
                meldungen.meldungen[1].prompt.contains(dort + QStringLiteral("/aus.rte.neu")));
            EXPECT_EQ(Eintraege(dort), sortiert);
            continue;
        }
        EXPECT_TRUE(IstTemporaername(rest.toStdString())) << rest.toStdString();
        const QString restDort = dort + QLatin1Char('/') + rest;
        const QString restAufServer = AufServer(unter + QLatin1Char('/') + rest);
        // GVfs shows a file whose time was just set as one of 1970 for about a second.
        EXPECT_TRUE(WarteBis(
            [&] { return Stand(restDort).st_mtime == Stand(restAufServer).st_mtime; }, 5000));
        Lauf(ein, aus, {AntwortJa});
        ErwarteBeendet();
        EXPECT_TRUE(Lies(aus) == KonvertierteRoute(route));
        EXPECT_EQ(Eintraege(dort), sortiert) << "ein junger Rest blieb nicht";

        ASSERT_TRUE(Altere(restDort)) << std::strerror(errno);
        Lauf(ein, aus, {AntwortJa});
        ErwarteBeendet();
        EXPECT_EQ(Eintraege(dort), QStringList{QStringLiteral("aus.rte")});
        EXPECT_EQ(Eintraege(server + QLatin1Char('/') + unter),
                  QStringList{QStringLiteral("aus.rte")});
    }
}

// One file under its name on the share and its name on the server: as input and output it is
// refused, either way round, and stays as it was.
TEST_P(Freigaben, EineDateiUnterDemNamenDerFreigabeUndDemDesServers) {
    const QByteArray route = Routendatei(1 << 20);
    const QString freigegeben = Auf(QStringLiteral("tour.rte"));
    const QString aufServer = AufServer(QStringLiteral("tour.rte"));
    SchreibeDatei(freigegeben, route);
    ASSERT_TRUE(Lies(aufServer) == route) << "beide Namen zeigen dieselbe Datei";
    for (const auto& [a, b] :
         {std::pair(freigegeben, aufServer), std::pair(aufServer, freigegeben)}) {
        SCOPED_TRACE(a.toStdString() + " -> " + b.toStdString());
        EXPECT_TRUE(dateien.Dieselbe(a, b));
        Lauf(a, b, {AntwortJa});
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Identisch);
        EXPECT_TRUE(Lies(aufServer) == route) << "die Datei ist verändert";
        EXPECT_EQ(Eintraege(verzeichnis), QStringList{QStringLiteral("tour.rte")});
    }
    // A file of this machine's under the same name, of the same size and an hour older, that
    // differs in one byte at its end, is another file: it converts into the share.
    const QString kopie = Pfad(QStringLiteral("tour.rte"));
    SchreibeDatei(kopie, Abgewandelt(route, 1));
    const std::time_t vorher = std::time(nullptr) - 3600;
    const timespec zeit[2] = {{vorher, 0}, {vorher, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Pfadbytes(kopie).constData(), zeit, 0), 0);
    EXPECT_FALSE(dateien.Dieselbe(kopie, freigegeben));
    Lauf(kopie, freigegeben, {AntwortJa});
    ErwarteBeendet();
    EXPECT_TRUE(Lies(aufServer) == KonvertierteRoute(route));
}

// One file under two names on the server, the share showing it under one of them: through a
// link to a directory, which the server follows, and under a second name (a hard link). As input
// and output it is refused, either way round, and stays as it was.
TEST_P(Freigaben, EineDateiUnterEinemAnderenNamenDesServers) {
    const QByteArray route = Routendatei(1 << 20);
    ASSERT_TRUE(QDir().mkdir(AufServer(QStringLiteral("echt"))));
    const QString echt = AufServer(QStringLiteral("echt/tour.rte"));
    const QString zweiter = AufServer(QStringLiteral("echt/zweiter.rte"));
    SchreibeDatei(echt, route);
    ASSERT_EQ(::symlink("echt", Pfadbytes(AufServer(QStringLiteral("verweis"))).constData()), 0);
    ASSERT_EQ(::link(Pfadbytes(echt).constData(), Pfadbytes(zweiter).constData()), 0);
    struct Name {
        const char* was;
        QString freigegeben; // the file on the share
        QString aufServer;   // the same file under another name on the server
    };
    const Name namen[] = {
        {"Verweis auf ein Verzeichnis", Auf(QStringLiteral("verweis/tour.rte")), echt},
        {"zweiter Name", Auf(QStringLiteral("echt/tour.rte")), zweiter},
    };
    for (const Name& name : namen) {
        SCOPED_TRACE(name.was);
        ASSERT_TRUE(Lies(name.freigegeben) == route) << "die Freigabe zeigt die Datei nicht";
        for (const auto& [a, b] : {std::pair(name.freigegeben, name.aufServer),
                                   std::pair(name.aufServer, name.freigegeben)}) {
            SCOPED_TRACE(a.toStdString() + " -> " + b.toStdString());
            EXPECT_TRUE(dateien.Dieselbe(a, b));
            Lauf(a, b, {AntwortJa});
            ASSERT_EQ(meldungen.meldungen.size(), 1u);
            EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Identisch);
            EXPECT_TRUE(Lies(echt) == route) << "die Datei ist verändert";
        }
    }
}

// One file just changed on the server, which the client still shows as it was from its cache
// (sshfs for 20 seconds, GVfs and smbnetfs for about one): under the share's name and the
// server's it is refused as input and output, either way round, and stays as it was.
TEST_P(Freigaben, EineDateiGleichNachEinerAenderungAufDemServer) {
    const QString freigegeben = Auf(QStringLiteral("tour.rte"));
    const QString aufServer = AufServer(QStringLiteral("tour.rte"));
    SchreibeDatei(aufServer, Routendatei(1 << 20));
    ASSERT_TRUE(
        WarteBis([&] { return Stand(freigegeben).st_size == Stand(aufServer).st_size; }, 30000))
        << "die Freigabe zeigt die Datei nicht";
    QFile datei(aufServer);
    ASSERT_TRUE(datei.open(QIODevice::Append));
    ASSERT_GT(datei.write("1|P|0|N|52.5|13.4|34|0|0|0|W|Potsdam|Sanssouci|\r\n"), 0);
    datei.close();
    const QByteArray geaendert = Lies(aufServer);
    for (const auto& [a, b] :
         {std::pair(freigegeben, aufServer), std::pair(aufServer, freigegeben)}) {
        SCOPED_TRACE(a.toStdString() + " -> " + b.toStdString());
        EXPECT_TRUE(dateien.Dieselbe(a, b));
        Lauf(a, b, {AntwortJa});
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Identisch);
        EXPECT_TRUE(Lies(aufServer) == geaendert) << "die Datei ist verändert";
    }
}

// An input changed during the run, through the share by a program on this machine or on the
// server by another: the run is refused and leaves nothing, where the client tells of the
// change. smbnetfs lets no program open the file for writing while the run reads it: the
// attempt fails, and the share stops answering for seconds, the run's files included. sshfs
// answers from its cache for 20 seconds and does not tell of a change on the server.
TEST_P(Freigaben, EingabeWaehrendDesLaufsVeraendert) {
    const QString ein = Auf(QStringLiteral("ein.rte"));
    const QString aus = Auf(QStringLiteral("aus.rte"));
    for (const bool aufServer : {false, true}) {
        SCOPED_TRACE(aufServer ? "auf dem Server" : "über die Freigabe");
        const bool gesperrt = !aufServer && GetParam() == Freigabeart::Smbnetfs;
        const bool erkannt = !(aufServer && GetParam() == Freigabeart::Sshfs);
        SchreibeDatei(ein, Routendatei(3 << 20));
        Zwischendurch anzeige;
        bool geaendert = false;
        anzeige.waehrend = [&] {
            QFile datei(aufServer ? AufServer(QStringLiteral("ein.rte")) : ein);
            geaendert = datei.open(QIODevice::Append) &&
                        datei.write("1|P|0|N|52.5|13.4|34|0|0|0|W|Potsdam|Sanssouci|\r\n") > 0 &&
                        datei.flush();
        };
        PosixDateisystem echt;
        const Konvertierungsergebnis e = KonvertiereDatei(echt, ein, aus, &anzeige);
        EXPECT_EQ(geaendert, !gesperrt);
        if (gesperrt) {
            EXPECT_NE(e.art, Konvertierungsergebnis::Art::Fertig);
            EXPECT_TRUE(WarteBis([&] { return Antwortet(verzeichnis); }, 30000))
                << "die Freigabe antwortet nicht wieder";
        } else if (erkannt) {
            EXPECT_EQ(e.art, Konvertierungsergebnis::Art::EingabeVeraendert);
        } else {
            EXPECT_EQ(e.art, Konvertierungsergebnis::Art::Fertig);
            QFile::remove(aus);
        }
        EXPECT_FALSE(QFileInfo::exists(aus));
    }
}

// The names of the output the share takes, the program writes, byte for byte as the input's:
// umlauts in UTF-8, the longest names, a Windows-1252 byte. A name the share does not take gets
// a message that names the file, and nothing is left there.
TEST_P(Freigaben, Namen) {
    const QList<QByteArray> namen = {
        "St\xC3\xA4"
        "dte.rte",
        "a" + Mal("b", 250) + ".rte",
        Mal("\xC3\xA4", 125) + ".rte",
        "\xE4",
    };
    // The SMB clients take only names in UTF-8. GVfs answers others with ENOSPC, which the
    // message passes on; smbnetfs with EIO, and stops answering for seconds.
    const bool smb = GetParam() != Freigabeart::Sshfs;
    const QByteArray route = Testdatei(QStringLiteral("kelro5-cp1252.rte"));
    const QByteArray lokal = Pfadbytes(Pfad(QStringLiteral("lokal")));
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(lokal)));
    for (const QByteArray& name : namen) {
        SCOPED_TRACE(Anzeigeform(PfadText(name)).toStdString());
        const QByteArray ein = lokal + '/' + name;
        const QByteArray aus = Pfadbytes(verzeichnis) + '/' + name;
        SchreibeBytes(ein, route);
        ASSERT_TRUE(LiesBytes(ein) == route);
        const bool nimmt = !smb || QString::fromUtf8(name).toUtf8() == name;
        // smbnetfs is not asked twice: the program's run is the probe.
        const bool anlegbar = GetParam() == Freigabeart::Smbnetfs && !nimmt ? false : Anlegbar(aus);
        EXPECT_EQ(anlegbar, nimmt) << std::strerror(errno);
        Lauf(PfadText(ein), PfadText(aus));
        if (anlegbar) {
            ErwarteBeendet();
            EXPECT_TRUE(LiesBytes(aus) == Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
            EXPECT_EQ(NamenIn(Pfadbytes(verzeichnis)), QList<QByteArray>{name});
            EXPECT_EQ(NamenIn(Pfadbytes(server)), QList<QByteArray>{name}) << "auf dem Server";
            EXPECT_EQ(Entferne(aus), 0);
        } else {
            ASSERT_EQ(meldungen.meldungen.size(), 1u);
            EXPECT_TRUE(meldungen.meldungen[0].prompt.contains(Anzeigeform(PfadText(aus))))
                << meldungen.meldungen[0].prompt.toStdString();
            EXPECT_TRUE(WarteBis([&] { return Antwortet(verzeichnis); }, 30000))
                << "die Freigabe antwortet nicht wieder";
            EXPECT_EQ(NamenIn(Pfadbytes(verzeichnis)), QList<QByteArray>{});
            EXPECT_EQ(NamenIn(Pfadbytes(server)), QList<QByteArray>{}) << "auf dem Server";
        }
        ::unlink(ein.constData());
    }
}

// The modes and owners of an output replaced on the share, as the server keeps them. Where the
// client can give them (sshfs) or rewrites the file in place (smbnetfs) the file keeps them.
// GVfs writes every file anew on the server, so the replaced file gets what the server gives a
// new file, as every file saved there through GVfs does.
TEST_P(Freigaben, ModusUndBesitzerDesErsetzten) {
    struct Fall {
        const char* name;
        mode_t modus;
        uid_t besitzer;
        gid_t gruppe;
    };
    const Fall altFaelle[] = {
        {"nur-gruppe.rte", 0640, 0, 0},
        {"nur-besitzer.rte", 0600, 0, 0},
        {"fremd.rte", 0660, 1234, 1234},
        {"ausfuehrbar.rte", 0750, 0, 0},
    };
    const bool behaelt = GetParam() != Freigabeart::GvfsSmb;
    SchreibeDatei(Auf(QStringLiteral("neu.rte")), "neu");
    const struct stat neu = Stand(AufServer(QStringLiteral("neu.rte")));
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    SchreibeDatei(ein, Testdatei(QStringLiteral("kelro5-utf8.rte")));
    for (const Fall& alt : altFaelle) {
        SCOPED_TRACE(alt.name);
        const QString name = QString::fromUtf8(alt.name);
        const QByteArray dort = Pfadbytes(AufServer(name));
        SchreibeDatei(AufServer(name), "alter Inhalt");
        ASSERT_EQ(::chmod(dort.constData(), alt.modus), 0);
        ASSERT_EQ(::chown(dort.constData(), alt.besitzer, alt.gruppe), 0);
        Lauf(ein, Auf(name), {AntwortJa});
        ErwarteBeendet();
        EXPECT_TRUE(Lies(AufServer(name)) == Testdatei(QStringLiteral("kelro5-utf8.kelro6")));
        const struct stat st = Stand(AufServer(name));
        if (behaelt) {
            EXPECT_EQ(st.st_mode & 07777, alt.modus) << std::oct << (st.st_mode & 07777);
            EXPECT_EQ(st.st_uid, alt.besitzer);
            EXPECT_EQ(st.st_gid, alt.gruppe);
        } else {
            EXPECT_EQ(st.st_mode & 07777, neu.st_mode & 07777) << std::oct << (st.st_mode & 07777);
            EXPECT_EQ(st.st_uid, neu.st_uid);
            EXPECT_EQ(st.st_gid, neu.st_gid);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Freigaben, Freigaben,
                         testing::Values(Freigabeart::GvfsSmb, Freigabeart::Smbnetfs,
                                         Freigabeart::Sshfs),
                         [](const auto& art) { return Bezeichner(art.param); });

// A file that another program saves at the output on the server during the run, after "Ja"
// to the file that stood there, writing it aside and renaming it over the name, is asked about
// again: the client gives it the number the old file had, and "Nein" leaves it as it is. On
// SMB shares: sshfs answers from its cache for 20 seconds and does not tell of the new file.
// After "Ja" the old content lies in the desktop session's home trash, copied there from the
// share and from the home drive alike: gio lists each with where it stood, and restores it
// there.
class FreigabeGvfs : public Freigaben {};

TEST_P(FreigabeGvfs, AlterInhaltImPapierkorbUndZurueck) {
    const QByteArray daten = Pfadbytes(freigabe->Datenverzeichnis());
    const std::string vorher =
        std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    ASSERT_EQ(::setenv("XDG_DATA_HOME", daten.constData(), 1), 0);
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    SchreibeDatei(ein, Testdatei(QStringLiteral("kelro5-utf8.rte")));
    const QString aufFreigabe = Auf(QStringLiteral("tour.rte"));
    const QString daheim = Pfad(QStringLiteral("daheim.rte"));
    for (const QString& aus : {aufFreigabe, daheim}) {
        SchreibeDatei(aus, "alter Inhalt von " + Pfadbytes(aus));
        Lauf(ein, aus, {AntwortJa});
        ErwarteBeendet();
    }
    if (vorher.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", vorher.c_str(), 1);

    const std::optional<QByteArray> liste = freigabe->Gio({"trash", "--list"});
    ASSERT_TRUE(liste.has_value()) << "gio trash --list schlug fehl";
    for (const QString& aus : {aufFreigabe, daheim}) {
        const QString name = QFileInfo(aus).fileName();
        EXPECT_TRUE(liste->contains("trash:///" + Pfadbytes(name) + '\t' + Pfadbytes(aus) + '\n'))
            << liste->toStdString();
        ASSERT_TRUE(QFile::remove(aus));
        ASSERT_TRUE(freigabe->Gio({"trash", "--restore", "trash:///" + name.toStdString()}));
        EXPECT_EQ(Lies(aus), "alter Inhalt von " + Pfadbytes(aus));
    }
    EXPECT_EQ(Lies(AufServer(QStringLiteral("tour.rte"))),
              "alter Inhalt von " + Pfadbytes(aufFreigabe));
}

INSTANTIATE_TEST_SUITE_P(Freigaben, FreigabeGvfs, testing::Values(Freigabeart::GvfsSmb),
                         [](const auto& art) { return Bezeichner(art.param); });

class FreigabeSmb : public Freigaben {};

TEST_P(FreigabeSmb, AufDemServerGespeicherteDateiWirdErneutErfragt) {
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    SchreibeDatei(ein, Routendatei(3 << 20));
    const QString aus = Auf(QStringLiteral("aus.rte"));
    SchreibeDatei(AufServer(QStringLiteral("aus.rte")), "alter Inhalt");
    ASSERT_TRUE(WarteBis([&] { return Lies(aus) == "alter Inhalt"; }, 30000));
    Zwischendurch anzeige;
    anzeige.waehrend = [&] {
        const QString beiseite = AufServer(QStringLiteral("gespeichert"));
        SchreibeDatei(beiseite, "neu gespeichert");
        ASSERT_EQ(::rename(Pfadbytes(beiseite).constData(),
                           Pfadbytes(AufServer(QStringLiteral("aus.rte"))).constData()),
                  0);
    };
    meldungen.antworten = {AntwortJa, AntwortNein};
    Starte(ein, aus, &anzeige);
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[1].prompt, Texte::Existiert);
    EXPECT_EQ(Lies(AufServer(QStringLiteral("aus.rte"))), "neu gespeichert");
}

INSTANTIATE_TEST_SUITE_P(Freigaben, FreigabeSmb,
                         testing::Values(Freigabeart::GvfsSmb, Freigabeart::Smbnetfs),
                         [](const auto& art) { return Bezeichner(art.param); });

// A share that ignores case (smbd's `case sensitive = no`): two spellings of one name are one
// file, refused as input and output; an output spelled otherwise than the file there replaces
// that file after "Ja".
class FreigabeOhneGrossKlein : public Freigaben {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Freigaben::SetUp());
        verzeichnis = freigabe->verzeichnisOhneGrossKlein + QLatin1Char('/') + fall;
        server = freigabe->serverVerzeichnisOhneGrossKlein + QLatin1Char('/') + fall;
        ASSERT_TRUE(QDir().mkdir(verzeichnis)) << verzeichnis.toStdString();
    }
};

TEST_P(FreigabeOhneGrossKlein, ZweiSchreibweisenSindEineDatei) {
    const QByteArray route = Routendatei(1 << 20);
    const QString klein = Auf(QStringLiteral("tour.rte"));
    const QString gross = Auf(QStringLiteral("TOUR.RTE"));
    SchreibeDatei(klein, route);
    ASSERT_TRUE(Lies(gross) == route) << "die Freigabe achtet auf Groß und Klein";
    for (const auto& [a, b] : {std::pair(klein, gross), std::pair(gross, klein),
                               std::pair(AufServer(QStringLiteral("tour.rte")), gross)}) {
        SCOPED_TRACE(a.toStdString() + " -> " + b.toStdString());
        EXPECT_TRUE(dateien.Dieselbe(a, b));
        Lauf(a, b, {AntwortJa});
        ASSERT_EQ(meldungen.meldungen.size(), 1u);
        EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Identisch);
        EXPECT_TRUE(Lies(klein) == route) << "die Datei ist verändert";
    }

    const QString ein = Pfad(QStringLiteral("tour.rte"));
    SchreibeDatei(ein, Testdatei(QStringLiteral("kelro5-utf8.rte")));
    Lauf(ein, gross, {AntwortJa});
    ASSERT_EQ(meldungen.meldungen.size(), 2u);
    EXPECT_EQ(meldungen.meldungen[0].prompt, Texte::Existiert);
    ErwarteBeendet();
    EXPECT_TRUE(Lies(klein) == Testdatei(QStringLiteral("kelro5-utf8.kelro6")));
    const QStringList namen = Eintraege(server);
    ASSERT_EQ(namen.size(), 1) << namen.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(namen[0].toLower(), QStringLiteral("tour.rte"));
}

INSTANTIATE_TEST_SUITE_P(Freigaben, FreigabeOhneGrossKlein,
                         testing::Values(Freigabeart::GvfsSmb, Freigabeart::Smbnetfs),
                         [](const auto& art) { return Bezeichner(art.param); });

// The fixture's server stops answering: a call on the share that reaches it waits until the
// server goes on, and once it is killed calls fail instead of waiting. A process whose call
// waits cannot be killed meanwhile, so the server goes on before the test waits for it. On a
// share of its own, which is broken afterwards.
class FreigabeDienst : public testing::TestWithParam<Freigabeart> {};

TEST_P(FreigabeDienst, AngehaltenWartetDieFreigabeGetoetetScheitertSie) {
    Freigabe freigabe(GetParam());
    KONV_FREIGABE(freigabe);
    // A child that looks up a name not asked about before, whose call goes to the server: it
    // ends with 0 when the answer is that there is no such file.
    int nummer = 0;
    const auto frage = [&] {
        const QString pfad = freigabe.verzeichnis + QStringLiteral("/neu-%1.rte").arg(++nummer);
        const pid_t kind = ::fork();
        if (kind == 0)
            ::_exit(Lies(pfad) == "<fehlt>" ? 0 : 1);
        return kind;
    };
    const auto endet = [](pid_t kind, int frist) {
        int status = -1;
        WarteBis([&] { return ::waitpid(kind, &status, WNOHANG) == kind; }, frist);
        return status;
    };
    EXPECT_EQ(endet(frage(), 10000), 0);
    freigabe.Halte();
    const pid_t wartend = frage();
    EXPECT_EQ(endet(wartend, 500), -1) << "die Freigabe antwortet, obwohl der Server steht";
    freigabe.Weiter();
    EXPECT_EQ(endet(wartend, 10000), 0) << "keine Antwort nach Weiter";
    freigabe.Toete();
    EXPECT_EQ(endet(frage(), 10000), 0) << "die Freigabe wartet auf einen getöteten Server";
}

INSTANTIATE_TEST_SUITE_P(Freigaben, FreigabeDienst,
                         testing::Values(Freigabeart::GvfsSmb, Freigabeart::Smbnetfs,
                                         Freigabeart::Sshfs),
                         [](const auto& art) { return Bezeichner(art.param); });

} // namespace
