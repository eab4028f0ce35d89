// One file under two names on a NAS, another machine on the network whose directories the
// program cannot look into (Freigaben.h, Serverort::AndererRechner), through GVfs SMB, smbnetfs,
// sshfs and sshfs with follow_symlinks: a hard link, a link to the file, a link to a directory,
// one directory under two share names, the NAS under two addresses; and one file under a mergerfs
// or unionfs-fuse mount and in the directory beneath. Each pair is refused as input and output,
// and the NAS's files stay as they were. Two files that differ in their last byte alone still
// convert; an output that another SMB client holds open ends the run with a message and stays
// as it was. Every run has a deadline: one that does not end fails the test instead of hanging.

#include "Dateihilfen.h"
#include "Freigaben.h"
#include "Temporaerdateien.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// Texts in the failures as text.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

static void PrintTo(Freigabeart art, std::ostream* os) {
    *os << Freigabename(art);
}

namespace {

// A route file as the NAS holds it.
const QByteArray Route = Routendatei(256 << 10);

// What became of a file that held Route, for the failures of cases that must leave it as it was.
std::string Befund(const QString& pfad) {
    const QByteArray inhalt = Lies(pfad);
    if (inhalt == Route)
        return "unverändert";
    if (inhalt == KonvertierteRoute(Route))
        return "in sich selbst konvertiert";
    if (inhalt == "<fehlt>")
        return "nicht mehr lesbar";
    return "anders verändert (" + std::to_string(inhalt.size()) + " Bytes)";
}

// What the directory `verzeichnis` holds, looked at without following links, one line for each
// entry below it, sorted: a link with its target, a directory, a file with its content's hash,
// its size and its number of names, and which lines name one file ("#1"): a hard link that was
// broken, a link replaced by a file or a file changed or added shows.
QStringList Abbild(const QString& verzeichnis) {
    QStringList zeilen;
    std::map<std::pair<dev_t, ino_t>, int> dateien;
    const std::function<void(const QString&)> gehe = [&](const QString& unter) {
        const QString hier = unter.isEmpty() ? verzeichnis : verzeichnis + QLatin1Char('/') + unter;
        for (const QString& name : Eintraege(hier)) {
            const QString relativ = unter.isEmpty() ? name : unter + QLatin1Char('/') + name;
            const QString pfad = verzeichnis + QLatin1Char('/') + relativ;
            struct stat st {};
            if (::lstat(Pfadbytes(pfad).constData(), &st) != 0) {
                zeilen << relativ + QStringLiteral(" <weg>");
            } else if (S_ISLNK(st.st_mode)) {
                char ziel[4096];
                const ssize_t n = ::readlink(Pfadbytes(pfad).constData(), ziel, sizeof ziel);
                zeilen << relativ + QStringLiteral(" -> ") +
                              QString::fromUtf8(ziel, n < 0 ? 0 : static_cast<qsizetype>(n));
            } else if (S_ISDIR(st.st_mode)) {
                zeilen << relativ + QLatin1Char('/');
                gehe(relativ);
            } else {
                const int nummer =
                    dateien
                        .try_emplace({st.st_dev, st.st_ino}, static_cast<int>(dateien.size()) + 1)
                        .first->second;
                zeilen << QStringLiteral("%1 #%2 %3 Bytes, %4 Namen, %5")
                              .arg(relativ)
                              .arg(nummer)
                              .arg(st.st_size)
                              .arg(st.st_nlink)
                              .arg(QString::fromLatin1(Pruefsumme(pfad).toHex().left(16)));
            }
        }
    };
    gehe(QString());
    return zeilen;
}

// Children of runs that did not end by their deadline and could not be waited for, as they wait
// in a call on a share; waited for once the shares are gone.
std::vector<pid_t>& Verwaiste() {
    static std::vector<pid_t> kinder;
    return kinder;
}

void ErnteVerwaiste() {
    for (const pid_t kind : Verwaiste())
        WarteBis([&] { return ::waitpid(kind, nullptr, WNOHANG) != 0; }, 10000);
    Verwaiste().clear();
}

using Uhr = std::chrono::steady_clock;

// How long a run may take before the test takes it for hung.
constexpr std::chrono::seconds Laufgrenze{60};

// A run going on in a child process: the child, and the pipe on which it reports its messages.
struct Kindlauf {
    pid_t kind = -1;
    int bericht = -1;
};

// The fixture of runs with a deadline: each run goes on in a child process, which is killed if it
// has not ended by then, and the messages it showed are taken over. The runs of a table start
// side by side and end under one deadline, so that runs that all hang cost the deadline once.
template <class Parameter>
class LaufMitFrist : public Laufumgebung<PosixDateisystem, testing::TestWithParam<Parameter>> {
protected:
    // Starts a run from `eingabe` into `ausgabe`, answered with `antworten`, in a child process.
    Kindlauf Beginne(const QString& eingabe, const QString& ausgabe, std::deque<int> antworten) {
        AufzeichnendeMeldungen& aufgezeichnet = this->meldungen;
        aufgezeichnet.meldungen.clear();
        aufgezeichnet.unerwartet = 0;
        aufgezeichnet.antworten = std::move(antworten);
        int rohr[2];
        if (::pipe2(rohr, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "keine Röhre: " << std::strerror(errno);
            return {};
        }
        const pid_t kind = ::fork();
        if (kind == 0) {
            ::close(rohr[0]);
            this->Starte(eingabe, ausgabe);
            QByteArray bericht;
            QDataStream strom(&bericht, QIODevice::WriteOnly);
            strom << qint32(aufgezeichnet.unerwartet) << qint32(aufgezeichnet.meldungen.size());
            for (const Meldung& m : aufgezeichnet.meldungen)
                strom << m.prompt << qint32(m.stil) << m.titel;
            GibAnElternUndEnde(rohr[1], bericht);
        }
        ::close(rohr[1]);
        if (kind < 0) {
            ::close(rohr[0]);
            ADD_FAILURE() << "kein Kindprozess: " << std::strerror(errno);
            return {};
        }
        return {kind, rohr[0]};
    }

    // Waits for the run `lauf` until `bis` and takes its messages into `meldungen`. False, with a
    // failure, if it has not ended by then: it is killed. A child that waits in a call on a share
    // ends only once the client answers; it is not waited for long.
    bool Ende(Kindlauf& lauf, Uhr::time_point bis) {
        AufzeichnendeMeldungen& aufgezeichnet = this->meldungen;
        aufgezeichnet.meldungen.clear();
        aufgezeichnet.unerwartet = 0;
        if (lauf.kind < 0)
            return false;
        QByteArray bericht;
        bool fertig = false;
        for (;;) {
            const auto rest = std::max<std::int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(bis - Uhr::now()).count());
            pollfd warte{lauf.bericht, POLLIN, 0};
            const int bereit = ::poll(&warte, 1, static_cast<int>(rest));
            if (bereit < 0 && errno == EINTR)
                continue;
            if (bereit <= 0)
                break;
            char puffer[4096];
            const ssize_t n = ::read(lauf.bericht, puffer, sizeof puffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fertig = n == 0;
                break;
            }
            bericht.append(puffer, n);
        }
        ::close(std::exchange(lauf.bericht, -1));
        const pid_t kind = std::exchange(lauf.kind, -1);
        if (!fertig)
            ::kill(kind, SIGKILL);
        if (!WarteBis([&] { return ::waitpid(kind, nullptr, WNOHANG) == kind; }, 10000))
            Verwaiste().push_back(kind);
        if (!fertig) {
            ADD_FAILURE() << "der Lauf endete nicht binnen " << Laufgrenze.count() << " s";
            return false;
        }
        QDataStream strom(bericht);
        qint32 unerwartet = 0;
        qint32 anzahl = 0;
        strom >> unerwartet >> anzahl;
        for (qint32 i = 0; i < anzahl && strom.status() == QDataStream::Ok; ++i) {
            Meldung m;
            qint32 stil = 0;
            strom >> m.prompt >> stil >> m.titel;
            m.stil = stil;
            aufgezeichnet.meldungen.push_back(m);
        }
        aufgezeichnet.unerwartet = unerwartet;
        EXPECT_EQ(strom.status(), QDataStream::Ok) << "der Bericht des Laufs ist unvollständig";
        return strom.status() == QDataStream::Ok;
    }

    // A run of its own from `eingabe` into `ausgabe`, answered with `antworten`. False, with a
    // failure, if it has not ended within Laufgrenze.
    bool Lauf(const QString& eingabe, const QString& ausgabe, std::deque<int> antworten) {
        Kindlauf lauf = Beginne(eingabe, ausgabe, std::move(antworten));
        return Ende(lauf, Uhr::now() + Laufgrenze);
    }

    // The texts of the messages of the last run.
    QStringList Meldungstexte() const {
        QStringList texte;
        for (const Meldung& m : this->meldungen.meldungen)
            texte << m.prompt;
        return texte;
    }

    // The name of this case, for a directory of its own: the test's name without its parameter.
    static QString Fall() {
        const QString name =
            QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        return name.left(name.indexOf(QLatin1Char('/')));
    }
};

// A case on a NAS mounted through one kind of client, in a directory of its own there; the NAS of
// each kind of client is set up once for all cases and taken down after the last.
class Nas : public LaufMitFrist<Freigabeart> {
protected:
    static void TearDownTestSuite() {
        alle_.clear();
        ErnteVerwaiste();
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LaufMitFrist::SetUp());
        std::unique_ptr<Freigabe>& eingerichtet = alle_[GetParam()];
        if (!eingerichtet)
            eingerichtet = std::make_unique<Freigabe>(GetParam(), Serverort::AndererRechner);
        nas = eingerichtet.get();
        KONV_FREIGABE(*nas);
        server = nas->serverVerzeichnis + QLatin1Char('/') + Fall();
        ASSERT_TRUE(QDir().mkdir(server));
    }

    // The path `name` below this case's directory on the NAS, on the server.
    QString AufServer(const QString& name) const { return server + QLatin1Char('/') + name; }
    // The path `name` below this case's directory, through the client's directory `wurzel` of
    // the share (one of nas->verzeichnis...).
    static QString Auf(const QString& wurzel, const QString& name) {
        return wurzel + QLatin1Char('/') + Fall() + QLatin1Char('/') + name;
    }

    Freigabe* nas = nullptr;
    QString server; // this case's directory on the server

private:
    static inline std::map<Freigabeart, std::unique_ptr<Freigabe>> alle_;
};

// One file on the NAS under two names, as input and output, either way round: the run refuses
// it with "Quell- und Zieldatei identisch!", and every file of the NAS is as it was, byte for byte,
// its hard link and links included. Each pair in a directory of its own with the NAS's files
// (LegeNasDateienAn), so that a file converted into itself spoils no other pair; the runs go on
// side by side.
TEST_P(Nas, EineDateiUnterZweiNamen) {
    struct Paar {
        const char* was;
        QString Freigabe::*wurzelA; // where the client shows the share for the first name
        const char* a;
        QString Freigabe::*wurzelB;
        const char* b;
    };
    const Paar paare[] = {
        {"harte Verknüpfung", &Freigabe::verzeichnis, "a.rte", &Freigabe::verzeichnis, "b.rte"},
        {"Verweis auf die Datei", &Freigabe::verzeichnis, "a.rte", &Freigabe::verzeichnis, "c.rte"},
        {"Verweis auf ein Verzeichnis", &Freigabe::verzeichnis, "sub/d.rte", &Freigabe::verzeichnis,
         "lnk/d.rte"},
        {"zweiter Freigabename", &Freigabe::verzeichnis, "a.rte", &Freigabe::verzeichnisZweiterName,
         "a.rte"},
        {"zweite Adresse", &Freigabe::verzeichnis, "a.rte", &Freigabe::verzeichnisZweiteAdresse,
         "a.rte"},
    };
    struct Paarlauf {
        std::string was;
        QString ein;
        QString aus;
        QString server;     // the pair's directory on the server
        QString einDort;    // the input's name there
        QString ausDort;    // the output's name there
        QStringList vorher; // what the directory held before the run
        Kindlauf lauf;
    };
    std::vector<Paarlauf> laeufe;
    for (const Paar& paar : paare) {
        if ((nas->*paar.wurzelA).isEmpty() || (nas->*paar.wurzelB).isEmpty())
            continue; // sshfs knows no share names
        for (const bool umgekehrt : {false, true}) {
            const QString unter = QStringLiteral("paar-%1/").arg(laeufe.size() + 1);
            const QString a = Auf(nas->*paar.wurzelA, unter + QLatin1String(paar.a));
            const QString b = Auf(nas->*paar.wurzelB, unter + QLatin1String(paar.b));
            const QString dort = AufServer(unter);
            const QString aDort = dort + QLatin1String(paar.a);
            const QString bDort = dort + QLatin1String(paar.b);
            ASSERT_TRUE(LegeNasDateienAn(dort, Route)) << std::strerror(errno);
            laeufe.push_back({std::string(paar.was) + ": " + (umgekehrt ? b : a).toStdString() +
                                  " -> " + (umgekehrt ? a : b).toStdString(),
                              umgekehrt ? b : a,
                              umgekehrt ? a : b,
                              dort,
                              umgekehrt ? bDort : aDort,
                              umgekehrt ? aDort : bDort,
                              Abbild(dort),
                              {}});
        }
    }
    for (const Paarlauf& lauf : laeufe) {
        SCOPED_TRACE(lauf.was);
        ASSERT_TRUE(
            WarteBis([&] { return Lies(lauf.ein) == Route && Lies(lauf.aus) == Route; }, 30000))
            << "der Klient zeigt die Dateien nicht";
    }
    for (Paarlauf& lauf : laeufe)
        lauf.lauf = Beginne(lauf.ein, lauf.aus, {AntwortJa});
    const Uhr::time_point bis = Uhr::now() + Laufgrenze;
    for (Paarlauf& lauf : laeufe) {
        SCOPED_TRACE(lauf.was);
        if (!Ende(lauf.lauf, bis))
            continue;
        EXPECT_EQ(Meldungstexte(), QStringList{Texte::Identisch});
        EXPECT_EQ(Abbild(lauf.server), lauf.vorher)
            << "die Dateien des NAS sind verändert; die Eingabe ist " << Befund(lauf.einDort)
            << ", die Ausgabe " << Befund(lauf.ausDort);
    }
}

// Two files of the same size and time on the NAS that differ in their last byte alone are two
// files: the one converts into the other after "Ja", the input stays as it was.
TEST_P(Nas, VerschiedeneDateienGleicherGroesseUndZeit) {
    QByteArray anders = Route;
    anders.back() = 'X';
    SchreibeDatei(AufServer(QStringLiteral("x.rte")), Route);
    SchreibeDatei(AufServer(QStringLiteral("y.rte")), anders);
    const timespec zeit[2] = {{1700000000, 0}, {1700000000, 0}};
    for (const char* name : {"x.rte", "y.rte"})
        ASSERT_EQ(
            ::utimensat(AT_FDCWD, Pfadbytes(AufServer(QLatin1String(name))).constData(), zeit, 0),
            0);
    const QString ein = Auf(nas->verzeichnis, QStringLiteral("x.rte"));
    const QString aus = Auf(nas->verzeichnis, QStringLiteral("y.rte"));
    ASSERT_TRUE(WarteBis([&] { return Lies(ein) == Route && Lies(aus) == anders; }, 30000))
        << "der Klient zeigt die Dateien nicht";
    ASSERT_TRUE(Lauf(ein, aus, {AntwortJa}));
    EXPECT_EQ(Meldungstexte(), (QStringList{Texte::Existiert, Texte::Beendet}));
    EXPECT_TRUE(Lies(AufServer(QStringLiteral("y.rte"))) == KonvertierteRoute(Route))
        << "nicht die Konvertierung der Eingabe";
    EXPECT_TRUE(Lies(AufServer(QStringLiteral("x.rte"))) == Route) << "die Eingabe ist verändert";
}

INSTANTIATE_TEST_SUITE_P(Nas, Nas,
                         testing::Values(Freigabeart::GvfsSmb, Freigabeart::Smbnetfs,
                                         Freigabeart::Sshfs, Freigabeart::SshfsFolgtVerweisen),
                         [](const auto& art) { return Bezeichner(art.param); });

// An output on the NAS that another SMB client holds open, denying others to write it (a program
// on another desktop that has the file open), while the run replaces it after "Ja": the run ends
// within its deadline with a message other than the closing one, the old output is as it was,
// and nothing is left beside it but the run's hidden temporary file, or the copy of a rewrite
// in place that the message names.
class NasSmb : public Nas {};

TEST_P(NasSmb, AusgabeVonAnderemKlientenOffenGehalten) {
    const QString ein = Pfad(QStringLiteral("ein.rte"));
    SchreibeDatei(ein, Route);
    const QString aus = Auf(nas->verzeichnis, QStringLiteral("aus.rte"));
    SchreibeDatei(AufServer(QStringLiteral("aus.rte")), "alter Inhalt");
    ASSERT_TRUE(WarteBis([&] { return Lies(aus) == "alter Inhalt"; }, 30000))
        << "der Klient zeigt die Datei nicht";
    const FremdeOeffnung halter(*nas, nas->adressen.at(0), "routen",
                                Fall().toStdString() + "/aus.rte");
    if (!halter.Offen()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "kein anderer SMB-Klient: " << halter.grund;
        GTEST_SKIP() << "kein anderer SMB-Klient: " << halter.grund;
    }
    ASSERT_TRUE(Lauf(ein, aus, {AntwortJa}));
    ASSERT_FALSE(meldungen.meldungen.empty());
    EXPECT_EQ(meldungen.meldungen.front().prompt, Texte::Existiert);
    EXPECT_NE(meldungen.meldungen.back().prompt, Texte::Beendet)
        << "ersetzt, obwohl offen: " << Meldungstexte().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(meldungen.unerwartet, 0);
    EXPECT_EQ(Lies(AufServer(QStringLiteral("aus.rte"))), "alter Inhalt");
    QStringList neben = Eintraege(server);
    EXPECT_TRUE(neben.removeOne(QStringLiteral("aus.rte")));
    // A file rewritten in place (smbnetfs) keeps the complete conversion beside it when the
    // rewrite fails, and the message says where.
    if (neben.removeOne(QStringLiteral("aus.rte.neu"))) {
        EXPECT_TRUE(meldungen.meldungen.back().prompt.contains(aus + QStringLiteral(".neu")))
            << meldungen.meldungen.back().prompt.toStdString();
    }
    for (const QString& rest : neben)
        EXPECT_TRUE(rest.startsWith(QStringLiteral(".aus.rte.")) &&
                    IstTemporaername(rest.toStdString()))
            << rest.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Nas, NasSmb, testing::Values(Freigabeart::GvfsSmb, Freigabeart::Smbnetfs),
                         [](const auto& art) { return Bezeichner(art.param); });

// A network namespace with a veth pair and a process in it that a killed earlier run left, named
// as Freigabe names its own: the next NAS removes it, and its own is gone with it.
TEST(NasNetzraum, VerwaisterWirdEntferntEigenerGehtMitDerFreigabe) {
    KONV_NUR_ALS_ROOT("Netzwerk-Namensräume");
    // A process id that is no process's: a child that has ended and been waited for.
    const pid_t tot = ::fork();
    if (tot == 0)
        ::_exit(0);
    ASSERT_GT(tot, 0);
    ASSERT_EQ(::waitpid(tot, nullptr, 0), tot);
    const std::string t = std::to_string(tot);
    const std::string raum = "konv-nas-" + t + "-1";
    const std::string veth = "kn" + t + "h1";
    const auto gibt = [](const std::string& pfad) { return ::access(pfad.c_str(), F_OK) == 0; };
    const auto ip = [](const std::string& befehl) {
        return std::system(("/usr/sbin/ip " + befehl + " >/dev/null 2>&1").c_str()) == 0;
    };
    // With a server of the killed run that lives on in the namespace, no child of this process.
    const bool verwaist =
        ip("netns add " + raum) &&
        ip("link add " + veth + " type veth peer name kn" + t + "n1 netns " + raum) &&
        ip("link set " + veth + " up") &&
        std::system(
            ("setsid /usr/sbin/ip netns exec " + raum + " sleep 600 </dev/null >/dev/null 2>&1 &")
                .c_str()) == 0;
    if (!verwaist) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "kein Netzwerk-Namensraum einrichtbar (ip netns add " << raum << ")";
        GTEST_SKIP() << "kein Netzwerk-Namensraum einrichtbar (ip netns add " << raum << ")";
    }
    // The processes in the namespace: the server once it has entered it.
    const auto darin = [&] {
        std::vector<pid_t> prozesse;
        struct stat netz {};
        if (::stat(("/run/netns/" + raum).c_str(), &netz) != 0)
            return prozesse;
        for (const QString& eintrag : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            struct stat st {};
            if (eintrag.toInt() > 0 &&
                ::stat(("/proc/" + eintrag.toStdString() + "/ns/net").c_str(), &st) == 0 &&
                st.st_dev == netz.st_dev && st.st_ino == netz.st_ino)
                prozesse.push_back(eintrag.toInt());
        }
        return prozesse;
    };
    std::vector<pid_t> server;
    ASSERT_TRUE(WarteBis(
        [&] {
            server = darin();
            return !server.empty();
        },
        10000))
        << "der Server kommt nicht in den Namensraum";

    std::string eigenerRaum;
    std::string eigeneAdresse;
    {
        Freigabe nas(Freigabeart::Sshfs, Serverort::AndererRechner);
        KONV_FREIGABE(nas);
        eigenerRaum = nas.netzraum;
        eigeneAdresse = nas.adressen.at(0);
        EXPECT_FALSE(gibt("/run/netns/" + raum)) << "der verwaiste Namensraum blieb";
        for (const pid_t pid : server) {
            // Gone, or a zombie that no one waits for: in no namespace any more.
            EXPECT_NE(::access(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), F_OK), 0)
                << "der Server " << pid << " im verwaisten Namensraum lebt noch";
        }
        EXPECT_TRUE(WarteBis([&] { return !gibt("/sys/class/net/" + veth); }, 10000))
            << "das verwaiste veth-Paar blieb";
        EXPECT_TRUE(gibt("/run/netns/" + eigenerRaum));
        EXPECT_EQ(eigeneAdresse.rfind("10.213.", 0), 0u) << eigeneAdresse;
    }
    EXPECT_FALSE(gibt("/run/netns/" + eigenerRaum)) << "der eigene Namensraum blieb";
    const QString eigenerAnfang = QStringLiteral("kn%1h").arg(::getpid());
    EXPECT_TRUE(WarteBis(
        [&] {
            const QStringList alle = QDir(QStringLiteral("/sys/class/net")).entryList();
            return std::none_of(alle.begin(), alle.end(), [&](const QString& name) {
                return name.startsWith(eigenerAnfang);
            });
        },
        10000))
        << "das eigene veth-Paar blieb";
}

// One file under a mergerfs or unionfs-fuse mount and in the directory beneath.
enum class Vereinigungsart {
    Mergerfs,           // one branch, the directory
    MergerfsZweiZweige, // an empty directory, then the file's: a pool of two disks
    Unionfs,            // unionfs-fuse, the directory as its writable branch
};

std::string Vereinigungsname(Vereinigungsart art) {
    switch (art) {
    case Vereinigungsart::Mergerfs:
        return "mergerfs";
    case Vereinigungsart::MergerfsZweiZweige:
        return "mergerfsZweiZweige";
    case Vereinigungsart::Unionfs:
        return "unionfsfuse";
    }
    return "?";
}

void PrintTo(Vereinigungsart art, std::ostream* os) {
    *os << Vereinigungsname(art);
}

class Vereinigung : public LaufMitFrist<Vereinigungsart> {
protected:
    static void TearDownTestSuite() { ErnteVerwaiste(); }
};

// Under the mount and beneath, either way round, the file is refused as input and output and
// stays as it was, with nothing beside it.
TEST_P(Vereinigung, EineDateiUnterDerEinhaengungUndDarunter) {
    KONV_NUR_ALS_ROOT("FUSE-Einhängungen");
    const QString unten = Pfad(QStringLiteral("unten"));
    const QString leer = Pfad(QStringLiteral("leer"));
    const QString punkt = Pfad(QStringLiteral("vereinigt"));
    // Each way round in a directory of its own, so that a file converted into itself spoils the
    // other.
    const QStringList wege = {QStringLiteral("hin"), QStringLiteral("her")};
    ASSERT_TRUE(QDir().mkpath(leer) && QDir().mkpath(punkt));
    for (const QString& weg : wege) {
        ASSERT_TRUE(QDir().mkpath(unten + QLatin1Char('/') + weg));
        SchreibeDatei(unten + QLatin1Char('/') + weg + QStringLiteral("/a.rte"), Route);
    }
    Einhaengung einhaengung;
    switch (GetParam()) {
    case Vereinigungsart::Mergerfs:
        KONV_EINHAENGEN(einhaengung.Mergerfs({unten}, punkt), einhaengung);
        break;
    case Vereinigungsart::MergerfsZweiZweige:
        KONV_EINHAENGEN(einhaengung.Mergerfs({leer, unten}, punkt), einhaengung);
        break;
    case Vereinigungsart::Unionfs:
        KONV_EINHAENGEN(einhaengung.Unionfs(unten, punkt), einhaengung);
        break;
    }
    for (const QString& weg : wege) {
        const QString darunter = unten + QLatin1Char('/') + weg + QStringLiteral("/a.rte");
        const QString eingehaengt = punkt + QLatin1Char('/') + weg + QStringLiteral("/a.rte");
        const bool hin = weg == wege.front();
        const QString& ein = hin ? eingehaengt : darunter;
        const QString& aus = hin ? darunter : eingehaengt;
        SCOPED_TRACE(ein.toStdString() + " -> " + aus.toStdString());
        ASSERT_TRUE(Lies(eingehaengt) == Route) << "die Einhängung zeigt die Datei nicht";
        if (!Lauf(ein, aus, {AntwortJa}))
            continue;
        EXPECT_EQ(Meldungstexte(), QStringList{Texte::Identisch});
        EXPECT_TRUE(Lies(darunter) == Route) << "die Datei ist " << Befund(darunter);
        EXPECT_EQ(Eintraege(unten + QLatin1Char('/') + weg), QStringList{QStringLiteral("a.rte")});
    }
    EXPECT_EQ(Eintraege(leer), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Nas, Vereinigung,
                         testing::Values(Vereinigungsart::Mergerfs,
                                         Vereinigungsart::MergerfsZweiZweige,
                                         Vereinigungsart::Unionfs),
                         [](const auto& art) { return Vereinigungsname(art.param); });

} // namespace
