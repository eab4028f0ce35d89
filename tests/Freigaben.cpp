// Setting up network shares for tests: the servers (smbd, sshd), on this machine or in a network
// namespace of their own, and the clients (GVfs, smbnetfs, sshfs) in process groups of their own,
// their configuration in a temporary directory, and taking all of it down again; another SMB
// client that holds a file open; the files of a NAS share.
#include "Freigaben.h"

#include <cctype>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <ifaddrs.h>
#include <linux/close_range.h>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr long FuseMagie = 0x65735546;

std::string Bytes(const QString& pfad) {
    return QFile::encodeName(pfad).toStdString();
}

// True if something accepts connections at the IPv4 address `host`, port `port`.
bool Antwortet(const std::string& host, int port) {
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &adresse.sin_addr) != 1)
        return false;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    const bool verbunden =
        ::connect(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
    ::close(s);
    return verbunden;
}

// True if something accepts connections at every one of `adressen`, port `port`.
bool AlleAntworten(const std::vector<std::string>& adressen, int port) {
    return std::all_of(adressen.begin(), adressen.end(),
                       [&](const std::string& adresse) { return Antwortet(adresse, port); });
}

// "ADRESSE:PORT" of the first of `adressen` that does not answer at `port`.
std::string Stumm(const std::vector<std::string>& adressen, int port) {
    for (const std::string& adresse : adressen) {
        if (!Antwortet(adresse, port))
            return adresse + ':' + std::to_string(port);
    }
    return {};
}

// A port of 127.0.0.1 that no one listens on now, above 1024; 0 if none was found.
int FreierPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t laenge = sizeof adresse;
    int port = 0;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &laenge) == 0)
        port = ntohs(adresse.sin_port);
    ::close(s);
    return port > 1024 ? port : 0;
}

bool IstFuse(const QString& pfad) {
    struct statfs fs {};
    return ::statfs(Bytes(pfad).c_str(), &fs) == 0 && fs.f_type == FuseMagie;
}

// The end of the log `pfad`, for a reason why a share could not be set up: the temporary
// directory with the logs is gone by the time the reason is read.
std::string Protokollende(const QString& pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = datei.readAll();
    return "; " + Bytes(QFileInfo(pfad).fileName()) + ": " +
           text.right(400).simplified().toStdString();
}

bool SchreibeText(const QString& pfad, const QByteArray& text, mode_t modus = 0644) {
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           datei.write(text) == text.size() && datei.flush() &&
           ::chmod(QFile::encodeName(pfad).constData(), modus) == 0;
}

// The program `name` as a path: itself if it holds a slash, else the first executable file
// of that name in the usual directories of programs, /usr/sbin and /usr/libexec among them.
std::string Programm(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return name;
    for (const char* verzeichnis : {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin",
                                    "/sbin", "/bin", "/usr/libexec"}) {
        const std::string pfad = std::string(verzeichnis) + '/' + name;
        if (::access(pfad.c_str(), X_OK) == 0)
            return pfad;
    }
    return name;
}

// This process' environment with `dazu` ("NAME=wert") put in or over it.
std::vector<std::string> Umgebung(const std::vector<std::string>& dazu) {
    std::vector<std::string> umgebung;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string eintrag = *e;
        const std::string name = eintrag.substr(0, eintrag.find('='));
        bool ersetzt = false;
        for (const std::string& neu : dazu)
            ersetzt = ersetzt || neu.substr(0, neu.find('=')) == name;
        if (!ersetzt)
            umgebung.push_back(eintrag);
    }
    umgebung.insert(umgebung.end(), dazu.begin(), dazu.end());
    return umgebung;
}

// Starts `befehl` in the process group `gruppe`, or in a session of its own if 0, killed by
// SIGTERM if this process dies, with `umgebung` added to the environment and its output into
// `protokoll`. Returns its process id, or -1 with errno set.
pid_t StarteProzess(const std::vector<std::string>& befehl, const std::vector<std::string>& dazu,
                    const QString& protokoll, pid_t gruppe) {
    // Everything the child needs is made before the fork.
    const std::string programm = Programm(befehl.at(0));
    const std::vector<std::string> umgebung = Umgebung(dazu);
    std::vector<char*> argv;
    for (const std::string& teil : befehl)
        argv.push_back(const_cast<char*>(teil.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& eintrag : umgebung)
        envp.push_back(const_cast<char*>(eintrag.c_str()));
    envp.push_back(nullptr);
    const std::string log = Bytes(protokoll);
    const pid_t eltern = ::getpid();
    int meldung[2];
    if (::pipe2(meldung, O_CLOEXEC) != 0)
        return -1;
    const pid_t kind = ::fork();
    if (kind == 0) {
        if (gruppe == 0)
            ::setsid();
        else
            ::setpgid(0, gruppe);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        int fehler = 0;
        if (::getppid() != eltern)
            ::_exit(127);
        const int ein = ::open("/dev/null", O_RDONLY);
        const int aus = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (ein < 0 || aus < 0 || ::dup2(ein, 0) < 0 || ::dup2(aus, 1) < 0 || ::dup2(aus, 2) < 0)
            fehler = errno;
        // Nothing of the test's descriptors goes into the server; the report pipe closes on
        // exec.
        ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
        if (fehler == 0) {
            ::execve(programm.c_str(), argv.data(), envp.data());
            fehler = errno;
        }
        [[maybe_unused]] const auto n = ::write(meldung[1], &fehler, sizeof fehler);
        ::_exit(127);
    }
    ::close(meldung[1]);
    if (kind < 0) {
        const int fehler = errno;
        ::close(meldung[0]);
        errno = fehler;
        return -1;
    }
    if (gruppe != 0)
        ::setpgid(kind, gruppe);
    int fehler = 0;
    const ssize_t n = ::read(meldung[0], &fehler, sizeof fehler);
    ::close(meldung[0]);
    if (n == static_cast<ssize_t>(sizeof fehler)) {
        ::waitpid(kind, nullptr, 0);
        errno = fehler;
        return -1;
    }
    return kind;
}

// The parent and the process group of the process `pid`, from /proc; false if it is gone or a
// zombie.
bool Verwandtschaft(pid_t pid, pid_t& eltern, pid_t& gruppe) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
    const qsizetype ende = text.lastIndexOf(')');
    if (ende < 0)
        return false;
    const QList<QByteArray> felder = text.mid(ende + 2).split(' ');
    if (felder.size() < 3 || felder[0] == "Z" || felder[0] == "X")
        return false;
    eltern = static_cast<pid_t>(felder[1].toInt());
    gruppe = static_cast<pid_t>(felder[2].toInt());
    return true;
}

// Network namespaces of servers on another machine are named "konv-nas-PID-N" after the test
// process that made them, the ends of their veth pairs "knPIDhN" on this machine and "knPIDnN"
// in the namespace.
constexpr std::string_view NetzraumAnfang = "konv-nas-";
constexpr std::string_view VethAnfang = "kn";

// The process id that the name `name` of a network namespace or veth end, made by Freigabe,
// carries after `anfang`, if it is followed by `trenner`; 0 for another name.
pid_t MacherImNamen(const std::string& name, std::string_view anfang, char trenner) {
    if (name.size() <= anfang.size() || name.compare(0, anfang.size(), anfang) != 0)
        return 0;
    std::size_t ende = anfang.size();
    while (ende < name.size() && std::isdigit(static_cast<unsigned char>(name[ende])) != 0)
        ++ende;
    if (ende == anfang.size() || ende - anfang.size() > 9 || ende >= name.size() ||
        name[ende] != trenner)
        return 0;
    return static_cast<pid_t>(std::stol(name.substr(anfang.size(), ende - anfang.size())));
}

// True if the process `pid` lives (a zombie does not).
bool ProzessLebt(pid_t pid) {
    pid_t eltern = 0;
    pid_t gruppe = 0;
    return Verwandtschaft(pid, eltern, gruppe);
}

// Kills with SIGKILL every process in the network namespace `name` (of /run/netns) and waits
// at most `frist` milliseconds until none is left; false if some are.
bool BeendeImNetzraum(const std::string& name, int frist) {
    struct stat raum {};
    if (::stat(("/run/netns/" + name).c_str(), &raum) != 0)
        return true;
    const auto darin = [&] {
        std::vector<pid_t> prozesse;
        for (const QString& eintrag : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool zahl = false;
            const auto pid = static_cast<pid_t>(eintrag.toInt(&zahl));
            struct stat netz {};
            if (zahl && ::stat(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), &netz) == 0 &&
                netz.st_dev == raum.st_dev && netz.st_ino == raum.st_ino)
                prozesse.push_back(pid);
        }
        return prozesse;
    };
    return WarteBis(
        [&] {
            const std::vector<pid_t> prozesse = darin();
            for (const pid_t pid : prozesse)
                ::kill(pid, SIGKILL);
            return prozesse.empty();
        },
        frist);
}

// The third byte N of a network 10.213.N.0/24 that no address of this machine's interfaces
// lies in, tried from a start that differs with `nummer` and the process; 0 if there is none.
int FreiesNetz(int nummer) {
    bool belegt[256] = {};
    ifaddrs* liste = nullptr;
    if (::getifaddrs(&liste) != 0)
        return 0;
    for (const ifaddrs* a = liste; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in adresse{};
        std::memcpy(&adresse, a->ifa_addr, sizeof adresse);
        const std::uint32_t wert = ntohl(adresse.sin_addr.s_addr);
        if ((wert >> 16) == ((10U << 8) | 213U))
            belegt[(wert >> 8) & 0xFF] = true;
    }
    ::freeifaddrs(liste);
    const int anfang = static_cast<int>(
        (static_cast<unsigned>(::getpid()) * 7U + static_cast<unsigned>(nummer)) % 254U);
    for (int i = 0; i < 254; ++i) {
        const int netz = (anfang + i) % 254 + 1;
        if (!belegt[netz])
            return netz;
    }
    return 0;
}

} // namespace

bool WarteBis(const std::function<bool()>& bedingung, int frist) {
    QElapsedTimer uhr;
    uhr.start();
    for (;;) {
        if (bedingung())
            return true;
        if (uhr.elapsed() > frist)
            return false;
        ::poll(nullptr, 0, 20);
    }
}

const char* Freigabename(Freigabeart art) {
    switch (art) {
    case Freigabeart::GvfsSmb:
        return "GVfs-SMB";
    case Freigabeart::Smbnetfs:
        return "smbnetfs";
    case Freigabeart::Sshfs:
        return "sshfs";
    case Freigabeart::SshfsFolgtVerweisen:
        return "sshfs-follow_symlinks";
    }
    return "?";
}

std::string Bezeichner(Freigabeart art) {
    std::string name;
    for (const char c : std::string(Freigabename(art))) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            name += c;
    }
    return name;
}

Dienstgruppe::~Dienstgruppe() {
    Beende();
}

bool Dienstgruppe::Starte(const std::vector<std::string>& befehl,
                          const std::vector<std::string>& umgebung, const QString& protokoll) {
    const pid_t pid = StarteProzess(befehl, umgebung, protokoll, gruppe_);
    if (pid < 0)
        return false;
    if (gruppe_ == 0)
        gruppe_ = pid;
    kinder_.push_back(pid);
    return true;
}

std::vector<pid_t> Dienstgruppe::Mitglieder() const {
    std::vector<pid_t> mitglieder;
    if (gruppe_ <= 1)
        return mitglieder;
    std::vector<std::pair<pid_t, pid_t>> eltern; // of every process alive: (pid, its parent)
    const QStringList alle = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& eintrag : alle) {
        bool zahl = false;
        const auto pid = static_cast<pid_t>(eintrag.toInt(&zahl));
        pid_t vater = 0;
        pid_t gruppe = 0;
        if (!zahl || !Verwandtschaft(pid, vater, gruppe))
            continue;
        eltern.emplace_back(pid, vater);
        if (gruppe == gruppe_)
            mitglieder.push_back(pid);
    }
    // The descendants of the first process, in whatever group they put themselves.
    std::vector<pid_t> nachkommen = {gruppe_};
    for (std::size_t i = 0; i < nachkommen.size(); ++i) {
        for (const auto& [pid, vater] : eltern) {
            if (vater == nachkommen[i] &&
                std::find(nachkommen.begin(), nachkommen.end(), pid) == nachkommen.end())
                nachkommen.push_back(pid);
        }
    }
    for (const pid_t pid : nachkommen) {
        pid_t vater = 0;
        pid_t gruppe = 0;
        if (Verwandtschaft(pid, vater, gruppe) &&
            std::find(mitglieder.begin(), mitglieder.end(), pid) == mitglieder.end())
            mitglieder.push_back(pid);
    }
    return mitglieder;
}

void Dienstgruppe::Signal(int signal) const {
    if (gruppe_ <= 1)
        return;
    // The descendants first: they are found through the first process, which may end.
    for (const pid_t pid : Mitglieder())
        ::kill(pid, signal);
    ::kill(-gruppe_, signal);
}

bool Dienstgruppe::Lebt() const {
    return !Mitglieder().empty();
}

void Dienstgruppe::Ernte() {
    std::erase_if(kinder_, [](pid_t kind) { return ::waitpid(kind, nullptr, WNOHANG) != 0; });
}

void Dienstgruppe::Beende(int frist) {
    if (gruppe_ <= 1)
        return;
    Signal(SIGCONT);
    Signal(SIGTERM);
    if (!WarteBis(
            [&] {
                Ernte();
                return !Lebt();
            },
            frist)) {
        Signal(SIGKILL);
        WarteBis(
            [&] {
                Ernte();
                return !Lebt();
            },
            5000);
    }
    for (const pid_t kind : kinder_)
        ::waitpid(kind, nullptr, 0);
    kinder_.clear();
    gruppe_ = 0;
}

Freigabe::Freigabe(Freigabeart art, Serverort ort) : art_(art), ort_(ort) {
    bereit_ = SetzeAuf();
}

Freigabe::~Freigabe() {
    server_.Signal(SIGCONT);
    for (const std::string& adresse : gvfsAdressen_)
        Fuehre({"gio", "mount", "-u", adresse}, 5000);
    std::vector<QString> punkte = weitereEinhaengepunkte_;
    punkte.push_back(einhaengepunkt_);
    for (const QString& punkt : punkte) {
        if (!punkt.isEmpty() && IstFuse(punkt) &&
            !Fuehre({"fusermount", "-u", "-z", Bytes(punkt)}, 5000))
            ::umount2(Bytes(punkt).c_str(), MNT_DETACH);
    }
    klient_.Beende();
    server_.Beende();
    RaeumeNetzraumAb();
}

void Freigabe::Halte() {
    server_.Signal(SIGSTOP);
}

void Freigabe::Weiter() {
    server_.Signal(SIGCONT);
}

void Freigabe::Toete() {
    server_.Signal(SIGKILL);
}

bool Freigabe::SetzeAuf() {
    if (!tmp_.isValid()) {
        grund = "kein temporäres Verzeichnis";
        return false;
    }
    if (::geteuid() != 0) {
        grund = "die Server (smbd, sshd) brauchen die Rechte von root";
        return false;
    }
    if (!QDir().mkpath(Pfad(QStringLiteral("protokolle")))) {
        grund = "kein Verzeichnis für die Protokolle";
        return false;
    }
    if (ort_ == Serverort::AndererRechner) {
        if (!RichteNetzraumEin())
            return false;
        port = Smb() ? 445 : 22;
    } else {
        adressen = {"127.0.0.1"};
        port = FreierPort();
        if (port == 0) {
            grund = "kein freier Port an 127.0.0.1";
            return false;
        }
    }
    switch (art_) {
    case Freigabeart::GvfsSmb:
        return StarteSmbd() && HaengeGvfsEin();
    case Freigabeart::Smbnetfs:
        return StarteSmbd() && HaengeSmbnetfsEin();
    case Freigabeart::Sshfs:
    case Freigabeart::SshfsFolgtVerweisen:
        return StarteSshd() && HaengeSshfsEin();
    }
    return false;
}

// Removes what killed runs left of their servers on another machine (their network namespaces,
// with the processes still in them, and ends of veth pairs), then makes a namespace of its own.
bool Freigabe::RichteNetzraumEin() {
    for (const QString& eintrag :
         QDir(QStringLiteral("/run/netns")).entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        const std::string name = Bytes(eintrag);
        const pid_t macher = MacherImNamen(name, NetzraumAnfang, '-');
        if (macher == 0 || macher == ::getpid() || ProzessLebt(macher))
            continue;
        BeendeImNetzraum(name, 5000);
        Fuehre({"ip", "netns", "del", name}, 10000);
    }
    for (const QString& eintrag : QDir(QStringLiteral("/sys/class/net"))
                                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const std::string name = Bytes(eintrag);
        const pid_t macher = MacherImNamen(name, VethAnfang, 'h');
        if (macher != 0 && macher != ::getpid() && !ProzessLebt(macher))
            Fuehre({"ip", "link", "del", name}, 10000);
    }

    static std::atomic<int> zaehler{0};
    const int nummer = ++zaehler;
    const int netz = FreiesNetz(nummer);
    if (netz == 0) {
        grund = "kein freies Netz 10.213.N.0/24";
        return false;
    }
    const std::string pid = std::to_string(::getpid());
    const std::string name = std::string(NetzraumAnfang) + pid + '-' + std::to_string(nummer);
    const std::string hier = std::string(VethAnfang) + pid + 'h' + std::to_string(nummer);
    const std::string dort = std::string(VethAnfang) + pid + 'n' + std::to_string(nummer);
    const std::string netzanfang = "10.213." + std::to_string(netz) + '.';
    const auto scheitert = [&](const std::string& was) {
        grund =
            was + " schlug fehl" + Protokollende(Pfad(QStringLiteral("protokolle/befehle.log")));
        return false;
    };
    if (!Fuehre({"ip", "netns", "add", name}, 10000))
        return scheitert("ip netns add " + name);
    netzraum = name;
    if (!Fuehre({"ip", "link", "add", hier, "type", "veth", "peer", "name", dort, "netns", name},
                10000))
        return scheitert("ip link add " + hier);
    veth_ = hier;
    const std::vector<std::vector<std::string>> schritte = {
        {"ip", "addr", "add", netzanfang + "1/24", "dev", hier},
        {"ip", "link", "set", hier, "up"},
        {"ip", "-n", name, "link", "set", "lo", "up"},
        {"ip", "-n", name, "addr", "add", netzanfang + "2/24", "dev", dort},
        {"ip", "-n", name, "addr", "add", netzanfang + "3/24", "dev", dort},
        {"ip", "-n", name, "link", "set", dort, "up"},
    };
    for (const std::vector<std::string>& schritt : schritte) {
        if (!Fuehre(schritt, 10000)) {
            std::string befehl;
            for (const std::string& teil : schritt)
                befehl += (befehl.empty() ? "" : " ") + teil;
            return scheitert(befehl);
        }
    }
    adressen = {netzanfang + "2", netzanfang + "3"};
    return true;
}

// Takes the veth pair and the network namespace away, with any process left in it.
void Freigabe::RaeumeNetzraumAb() {
    if (!veth_.empty())
        Fuehre({"ip", "link", "del", veth_}, 10000);
    if (!netzraum.empty()) {
        BeendeImNetzraum(netzraum, 5000);
        Fuehre({"ip", "netns", "del", netzraum}, 10000);
    }
}

std::vector<std::string> Freigabe::ImNetzraum(std::vector<std::string> befehl) const {
    if (netzraum.empty())
        return befehl;
    befehl.at(0) = Programm(befehl.at(0));
    befehl.insert(befehl.begin(), {"ip", "netns", "exec", netzraum});
    return befehl;
}

std::optional<QByteArray> Freigabe::Gio(const std::vector<std::string>& argumente) {
    static int nummer = 0;
    const QString ausgabe = Pfad(QStringLiteral("protokolle/gio-%1.txt").arg(++nummer));
    std::vector<std::string> befehl = {"gio"};
    befehl.insert(befehl.end(), argumente.begin(), argumente.end());
    const pid_t pid = StarteProzess(befehl, klientUmgebung_, ausgabe, 0);
    if (pid < 0)
        return std::nullopt;
    int status = 0;
    if (!WarteBis([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 30000)) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return std::nullopt;
    }
    QFile datei(ausgabe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !datei.open(QIODevice::ReadOnly))
        return std::nullopt;
    return datei.readAll();
}

bool Freigabe::Fuehre(const std::vector<std::string>& befehl, int frist) {
    const pid_t pid =
        StarteProzess(befehl, klientUmgebung_, Pfad(QStringLiteral("protokolle/befehle.log")), 0);
    if (pid < 0)
        return false;
    int status = 0;
    if (!WarteBis([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, frist)) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// smbd with two shares in directories of the temporary one: "routen", and "routen-gk", which
// ignores case. Guests may write both, as root (the tests run as root, under CI too). On another
// machine also "routen2", the directory of "routen" once more, and links followed wherever they
// lead.
bool Freigabe::StarteSmbd() {
    serverVerzeichnis = Pfad(QStringLiteral("server/routen"));
    serverVerzeichnisOhneGrossKlein = Pfad(QStringLiteral("server/routen-gk"));
    const QString smb = Pfad(QStringLiteral("smb"));
    for (const QString& noetig : {serverVerzeichnis, serverVerzeichnisOhneGrossKlein,
                                  smb + QStringLiteral("/private"), smb + QStringLiteral("/lock"),
                                  smb + QStringLiteral("/state"), smb + QStringLiteral("/cache"),
                                  smb + QStringLiteral("/pid"), smb + QStringLiteral("/ncalrpc")}) {
        if (!QDir().mkpath(noetig)) {
            grund = "kein Verzeichnis " + Bytes(noetig);
            return false;
        }
    }
    const QByteArray s = QFile::encodeName(smb);
    QByteArray schnittstellen;
    for (const std::string& adresse : adressen)
        schnittstellen +=
            (schnittstellen.isEmpty() ? "" : " ") + QByteArray::fromStdString(adresse);
    const bool nas = ort_ == Serverort::AndererRechner;
    // What NAS boxes do: links on the server are followed, also out of the share.
    const QByteArray verweise = nas ? "  follow symlinks = yes\n  wide links = yes\n" : "";
    QByteArray konfiguration =
        "[global]\n"
        "  smb ports = " +
        QByteArray::number(port) + "\n  interfaces = " + schnittstellen +
        "\n"
        "  bind interfaces only = yes\n"
        "  disable netbios = yes\n"
        "  server role = standalone server\n"
        "  map to guest = Bad User\n"
        "  private dir = " +
        s + "/private\n  lock directory = " + s + "/lock\n  state directory = " + s +
        "/state\n  cache directory = " + s + "/cache\n  pid directory = " + s +
        "/pid\n  ncalrpc dir = " + s +
        "/ncalrpc\n  log file = " + QFile::encodeName(Pfad(QStringLiteral("protokolle/smbd.log"))) +
        "\n"
        "  max log size = 0\n"
        "  log level = 1\n"
        "  load printers = no\n"
        "  printcap name = /dev/null\n"
        "  disable spoolss = yes\n"
        "  usershare max shares = 0\n" +
        (nas ? "  unix extensions = no\n" : "") +
        "[routen]\n"
        "  path = " +
        QFile::encodeName(serverVerzeichnis) +
        "\n"
        "  guest ok = yes\n"
        "  read only = no\n"
        "  force user = root\n" +
        verweise +
        "[routen-gk]\n"
        "  path = " +
        QFile::encodeName(serverVerzeichnisOhneGrossKlein) +
        "\n"
        "  guest ok = yes\n"
        "  read only = no\n"
        "  force user = root\n"
        "  case sensitive = no\n" +
        verweise;
    if (nas)
        konfiguration += "[routen2]\n  path = " + QFile::encodeName(serverVerzeichnis) +
                         "\n  guest ok = yes\n  read only = no\n  force user = root\n" + verweise;
    const QString datei = smb + QStringLiteral("/smb.conf");
    if (!SchreibeText(datei, konfiguration)) {
        grund = "keine smb.conf";
        return false;
    }
    // With --no-process-group smbd ends its whole process group when it ends: its own session.
    // Its log from the start on in the temporary directory, before it reads the configuration.
    if (!server_.Starte(ImNetzraum({"smbd", "--foreground", "--no-process-group",
                                    "--log-basename=" + Bytes(Pfad(QStringLiteral("protokolle"))),
                                    "-s", Bytes(datei)}),
                        {}, Pfad(QStringLiteral("protokolle/smbd.aus")))) {
        grund = std::string("smbd startet nicht: ") + std::strerror(errno);
        return false;
    }
    if (!WarteBis([&] { return AlleAntworten(adressen, port) || !server_.Lebt(); }, 20000) ||
        !AlleAntworten(adressen, port)) {
        grund = "smbd nimmt an " + Stumm(adressen, port) + " keine Verbindung an" +
                Protokollende(Pfad(QStringLiteral("protokolle/smbd.aus"))) +
                Protokollende(Pfad(QStringLiteral("protokolle/smbd.log")));
        return false;
    }
    return true;
}

// sshd at the server's addresses that lets root in with a key made here, and nothing else; SFTP
// through sftp-server, as Debian configures it.
bool Freigabe::StarteSshd() {
    serverVerzeichnis = Pfad(QStringLiteral("server/routen"));
    const QString ssh = Pfad(QStringLiteral("ssh"));
    if (!QDir().mkpath(serverVerzeichnis) || !QDir().mkpath(ssh)) {
        grund = "kein Verzeichnis für sshd";
        return false;
    }
    for (const char* schluessel : {"/wirt", "/nutzer"}) {
        if (!Fuehre({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", Bytes(ssh) + schluessel},
                    20000)) {
            grund = "ssh-keygen schlug fehl" +
                    Protokollende(Pfad(QStringLiteral("protokolle/befehle.log")));
            return false;
        }
    }
    if (!QFile::copy(ssh + QStringLiteral("/nutzer.pub"),
                     ssh + QStringLiteral("/authorized_keys"))) {
        grund = "keine authorized_keys";
        return false;
    }
    const QByteArray s = QFile::encodeName(ssh);
    QByteArray lauschen;
    for (const std::string& adresse : adressen)
        lauschen += "ListenAddress " + QByteArray::fromStdString(adresse) + '\n';
    const QByteArray konfiguration = lauschen + "Port " + QByteArray::number(port) + "\nHostKey " +
                                     s + "/wirt\nPidFile " + s + "/sshd.pid\nAuthorizedKeysFile " +
                                     s +
                                     "/authorized_keys\n"
                                     "PermitRootLogin prohibit-password\n"
                                     "PubkeyAuthentication yes\n"
                                     "PasswordAuthentication no\n"
                                     "KbdInteractiveAuthentication no\n"
                                     "UsePAM no\n"
                                     "StrictModes no\n"
                                     "X11Forwarding no\n"
                                     "PrintMotd no\n"
                                     "Subsystem sftp /usr/lib/openssh/sftp-server\n";
    const QString datei = ssh + QStringLiteral("/sshd_config");
    if (!SchreibeText(datei, konfiguration, 0600)) {
        grund = "keine sshd_config";
        return false;
    }
    // sshd separates privileges in an empty directory of its own.
    if (::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST) {
        grund = std::string("kein /run/sshd: ") + std::strerror(errno);
        return false;
    }
    if (!server_.Starte(ImNetzraum({"/usr/sbin/sshd", "-D", "-e", "-f", Bytes(datei)}), {},
                        Pfad(QStringLiteral("protokolle/sshd.log")))) {
        grund = std::string("sshd startet nicht: ") + std::strerror(errno);
        return false;
    }
    if (!WarteBis([&] { return AlleAntworten(adressen, port) || !server_.Lebt(); }, 20000) ||
        !AlleAntworten(adressen, port)) {
        grund = "sshd nimmt an " + Stumm(adressen, port) + " keine Verbindung an" +
                Protokollende(Pfad(QStringLiteral("protokolle/sshd.log")));
        return false;
    }
    return true;
}

namespace {

// A share of smbd as a client mounts it: the server's address, the share's name, and the path
// that it gets in the test.
struct Smbfreigabe {
    std::string adresse;
    const char* name;
    QString* verzeichnis;
};

// The server's address as SMB clients take it, with the port if it is not SMB's own.
std::string SmbServer(const std::string& adresse, int port) {
    return port == 445 ? adresse : adresse + ':' + std::to_string(port);
}

} // namespace

// A private session bus with gvfsd, which mounts gvfsd-fuse in $XDG_RUNTIME_DIR/gvfs, and the
// shares mounted there by "gio mount" as a guest: on this machine "routen" and "routen-gk", on
// another "routen" at both addresses and "routen2".
bool Freigabe::HaengeGvfsEin() {
    const QString laufzeit = Pfad(QStringLiteral("laufzeit"));
    const QString heim = Pfad(QStringLiteral("heim"));
    if (!QDir().mkpath(laufzeit) || !QDir().mkpath(heim) ||
        ::chmod(QFile::encodeName(laufzeit).constData(), 0700) != 0) {
        grund = "kein Verzeichnis für GVfs";
        return false;
    }
    const std::string bus = Bytes(laufzeit) + "/bus";
    klientUmgebung_ = {"HOME=" + Bytes(heim),
                       "XDG_RUNTIME_DIR=" + Bytes(laufzeit),
                       "XDG_CONFIG_HOME=" + Bytes(heim) + "/.config",
                       "XDG_DATA_HOME=" + Bytes(heim) + "/.local/share",
                       "XDG_CACHE_HOME=" + Bytes(heim) + "/.cache",
                       "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus,
                       "GVFS_REMOTE_VOLUME_MONITOR_IGNORE=1",
                       "LC_ALL=C.UTF-8"};
    const QString protokoll = Pfad(QStringLiteral("protokolle/gvfs.log"));
    if (!klient_.Starte(
            {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus},
            klientUmgebung_, protokoll)) {
        grund = std::string("dbus-daemon startet nicht: ") + std::strerror(errno);
        return false;
    }
    if (!WarteBis([&] { return ::access(bus.c_str(), F_OK) == 0; }, 10000)) {
        grund = "der Sitzungsbus kommt nicht";
        return false;
    }
    if (!klient_.Starte({"/usr/libexec/gvfsd"}, klientUmgebung_, protokoll)) {
        grund = std::string("gvfsd startet nicht: ") + std::strerror(errno);
        return false;
    }
    einhaengepunkt_ = laufzeit + QStringLiteral("/gvfs");
    if (!WarteBis([&] { return IstFuse(einhaengepunkt_); }, 15000)) {
        grund = "gvfsd-fuse hängt nichts ein" + Protokollende(protokoll);
        return false;
    }
    const std::vector<Smbfreigabe> freigaben =
        ort_ == Serverort::AndererRechner
            ? std::vector<Smbfreigabe>{{adressen.at(0), "routen", &verzeichnis},
                                       {adressen.at(0), "routen2", &verzeichnisZweiterName},
                                       {adressen.at(1), "routen", &verzeichnisZweiteAdresse}}
            : std::vector<Smbfreigabe>{{adressen.at(0), "routen", &verzeichnis},
                                       {adressen.at(0), "routen-gk", &verzeichnisOhneGrossKlein}};
    for (const Smbfreigabe& freigabe : freigaben) {
        const std::string adresse =
            "smb://" + SmbServer(freigabe.adresse, port) + '/' + freigabe.name;
        if (!Fuehre({"gio", "mount", "-a", adresse}, 30000)) {
            grund = "gio mount " + adresse + " schlug fehl" +
                    Protokollende(Pfad(QStringLiteral("protokolle/befehle.log"))) +
                    Protokollende(protokoll);
            return false;
        }
        gvfsAdressen_.push_back(adresse);
        // GVfs names the port only where it is not SMB's own.
        *freigabe.verzeichnis =
            einhaengepunkt_ + QStringLiteral("/smb-share:") +
            (port == 445 ? QString() : QStringLiteral("port=%1,").arg(port)) +
            QStringLiteral("server=%1,share=%2")
                .arg(QString::fromStdString(freigabe.adresse), QString::fromUtf8(freigabe.name));
    }
    if (!WarteBis(
            [&] {
                return std::all_of(freigaben.begin(), freigaben.end(), [](const Smbfreigabe& f) {
                    return QFileInfo(*f.verzeichnis).isDir();
                });
            },
            15000)) {
        grund = "die Freigaben erscheinen nicht unter " + Bytes(einhaengepunkt_) +
                Protokollende(protokoll);
        return false;
    }
    return true;
}

// smbnetfs with a configuration of its own: a guest, no browsing of the network. A port other
// than SMB's own goes into the path, as "127.0.0.1:PORT", which libsmbclient takes from the
// address.
bool Freigabe::HaengeSmbnetfsEin() {
    const QString heim = Pfad(QStringLiteral("heim"));
    const QString konfiguration = heim + QStringLiteral("/.smb");
    if (!QDir().mkpath(konfiguration)) {
        grund = "kein Verzeichnis für smbnetfs";
        return false;
    }
    if (!SchreibeText(konfiguration + QStringLiteral("/smb.conf"),
                      "[global]\n  workgroup = WORKGROUP\n") ||
        !SchreibeText(konfiguration + QStringLiteral("/smbnetfs.conf"),
                      "smb_query_browsers false\n"
                      "show_hidden_hosts true\n"
                      "auth \"guest\" \"\"\n"
                      "log_file \"" +
                          QFile::encodeName(Pfad(QStringLiteral("protokolle/smbnetfs.log"))) +
                          "\"\n",
                      0600)) {
        grund = "keine Konfiguration für smbnetfs";
        return false;
    }
    klientUmgebung_ = {"HOME=" + Bytes(heim), "LC_ALL=C.UTF-8"};
    einhaengepunkt_ = Pfad(QStringLiteral("smbnetfs"));
    if (!QDir().mkpath(einhaengepunkt_)) {
        grund = "kein Einhängepunkt";
        return false;
    }
    if (!klient_.Starte({"smbnetfs", "-f", Bytes(einhaengepunkt_)}, klientUmgebung_,
                        Pfad(QStringLiteral("protokolle/smbnetfs.aus")))) {
        grund = std::string("smbnetfs startet nicht: ") + std::strerror(errno);
        return false;
    }
    if (!WarteBis([&] { return IstFuse(einhaengepunkt_); }, 15000)) {
        grund = "smbnetfs hängt nichts ein" +
                Protokollende(Pfad(QStringLiteral("protokolle/smbnetfs.aus")));
        return false;
    }
    const auto unter = [&](const std::string& adresse, const char* name) {
        return einhaengepunkt_ + QLatin1Char('/') +
               QString::fromStdString(SmbServer(adresse, port)) + QLatin1Char('/') +
               QString::fromUtf8(name);
    };
    std::vector<QString> alle;
    if (ort_ == Serverort::AndererRechner) {
        verzeichnis = unter(adressen.at(0), "routen");
        verzeichnisZweiterName = unter(adressen.at(0), "routen2");
        verzeichnisZweiteAdresse = unter(adressen.at(1), "routen");
        alle = {verzeichnis, verzeichnisZweiterName, verzeichnisZweiteAdresse};
    } else {
        verzeichnis = unter(adressen.at(0), "routen");
        verzeichnisOhneGrossKlein = unter(adressen.at(0), "routen-gk");
        alle = {verzeichnis, verzeichnisOhneGrossKlein};
    }
    if (!WarteBis(
            [&] {
                return std::all_of(alle.begin(), alle.end(),
                                   [](const QString& v) { return QFileInfo(v).isDir(); });
            },
            15000)) {
        grund = "smbnetfs erreicht die Freigaben nicht" +
                Protokollende(Pfad(QStringLiteral("protokolle/smbnetfs.log")));
        return false;
    }
    return true;
}

// sshfs as root with the key made here, the host key taken as it comes, no configuration of
// this machine's users; once for each of the server's addresses, with "-o follow_symlinks" for
// SshfsFolgtVerweisen.
bool Freigabe::HaengeSshfsEin() {
    const QString heim = Pfad(QStringLiteral("heim"));
    if (!QDir().mkpath(heim)) {
        grund = "kein Verzeichnis für sshfs";
        return false;
    }
    klientUmgebung_ = {"HOME=" + Bytes(heim), "LC_ALL=C.UTF-8"};
    std::string optionen = "IdentityFile=" + Bytes(Pfad(QStringLiteral("ssh/nutzer"))) +
                           ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                           "BatchMode=yes,LogLevel=ERROR,port=" +
                           std::to_string(port);
    if (art_ == Freigabeart::SshfsFolgtVerweisen)
        optionen += ",follow_symlinks";
    for (std::size_t i = 0; i < adressen.size(); ++i) {
        const QString punkt =
            Pfad(i == 0 ? QStringLiteral("sftp") : QStringLiteral("sftp%1").arg(i + 1));
        if (!QDir().mkpath(punkt)) {
            grund = "kein Verzeichnis für sshfs";
            return false;
        }
        if (i == 0)
            einhaengepunkt_ = punkt;
        else
            weitereEinhaengepunkte_.push_back(punkt);
        if (!klient_.Starte({"sshfs", "-f", "-F", "/dev/null", "-o", optionen,
                             "root@" + adressen[i] + ':' + Bytes(serverVerzeichnis), Bytes(punkt)},
                            klientUmgebung_, Pfad(QStringLiteral("protokolle/sshfs.log")))) {
            grund = std::string("sshfs startet nicht: ") + std::strerror(errno);
            return false;
        }
        if (!WarteBis([&] { return IstFuse(punkt) || !klient_.Lebt(); }, 20000) ||
            !IstFuse(punkt)) {
            grund = "sshfs hängt " + adressen[i] + " nicht ein" +
                    Protokollende(Pfad(QStringLiteral("protokolle/sshfs.log"))) +
                    Protokollende(Pfad(QStringLiteral("protokolle/sshd.log")));
            return false;
        }
    }
    verzeichnis = einhaengepunkt_;
    if (!weitereEinhaengepunkte_.empty())
        verzeichnisZweiteAdresse = weitereEinhaengepunkte_.front();
    return true;
}

FremdeOeffnung::FremdeOeffnung(const Freigabe& freigabe, const std::string& adresse,
                               const std::string& freigabename, const std::string& name) {
    if (!tmp_.isValid()) {
        grund = "kein temporäres Verzeichnis";
        return;
    }
    const QString konfiguration = tmp_.filePath(QStringLiteral("smb.conf"));
    const QString protokoll = tmp_.filePath(QStringLiteral("halten.log"));
    if (!SchreibeText(konfiguration, "[global]\n  workgroup = WORKGROUP\n  smb ports = " +
                                         QByteArray::number(freigabe.port) + '\n')) {
        grund = "keine smb.conf";
        return;
    }
    if (!klient_.Starte({"/usr/bin/python3", KONV_SMB_HALTEN, Bytes(konfiguration), adresse,
                         freigabename, name},
                        {"LC_ALL=C.UTF-8"}, protokoll)) {
        grund = std::string("python3 startet nicht: ") + std::strerror(errno);
        return;
    }
    // The script says "offen" once the server has granted the open.
    const auto gemeldet = [&] {
        QFile datei(protokoll);
        return datei.open(QIODevice::ReadOnly) && datei.readAll().contains("offen\n");
    };
    if (!WarteBis([&] { return gemeldet() || !klient_.Lebt(); }, 20000) || !gemeldet()) {
        grund = "die Datei " + name + " lässt sich nicht öffnen" + Protokollende(protokoll);
        return;
    }
    offen_ = true;
}

bool LegeNasDateienAn(const QString& verzeichnis, const QByteArray& inhalt) {
    const std::string v = Bytes(verzeichnis);
    return QDir().mkpath(verzeichnis + QStringLiteral("/sub")) &&
           SchreibeText(verzeichnis + QStringLiteral("/a.rte"), inhalt) &&
           SchreibeText(verzeichnis + QStringLiteral("/sub/d.rte"), inhalt) &&
           ::link((v + "/a.rte").c_str(), (v + "/b.rte").c_str()) == 0 &&
           ::symlink("a.rte", (v + "/c.rte").c_str()) == 0 &&
           ::symlink("sub", (v + "/lnk").c_str()) == 0;
}
