// Setting up network shares for tests: the servers (smbd, sshd) and the clients (GVfs,
// smbnetfs, sshfs) in process groups of their own, their configuration in a temporary
// directory, and taking all of it down again.
#include "Freigaben.h"

#include <cctype>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/close_range.h>
#include <netinet/in.h>
#include <poll.h>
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

// True if something accepts connections at 127.0.0.1:`port`.
bool Antwortet(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(static_cast<std::uint16_t>(port));
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool verbunden =
        ::connect(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
    ::close(s);
    return verbunden;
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

Freigabe::Freigabe(Freigabeart art) : art_(art) {
    bereit_ = SetzeAuf();
}

Freigabe::~Freigabe() {
    server_.Signal(SIGCONT);
    for (const std::string& adresse : gvfsAdressen_)
        Fuehre({"gio", "mount", "-u", adresse}, 5000);
    if (!einhaengepunkt_.isEmpty() && IstFuse(einhaengepunkt_) &&
        !Fuehre({"fusermount", "-u", "-z", Bytes(einhaengepunkt_)}, 5000))
        ::umount2(Bytes(einhaengepunkt_).c_str(), MNT_DETACH);
    klient_.Beende();
    server_.Beende();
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
    port = FreierPort();
    if (port == 0) {
        grund = "kein freier Port an 127.0.0.1";
        return false;
    }
    switch (art_) {
    case Freigabeart::GvfsSmb:
        return StarteSmbd() && HaengeGvfsEin();
    case Freigabeart::Smbnetfs:
        return StarteSmbd() && HaengeSmbnetfsEin();
    case Freigabeart::Sshfs:
        return StarteSshd() && HaengeSshfsEin();
    }
    return false;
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
// ignores case. Guests may write both, as root (the tests run as root, under CI too).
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
    const QByteArray konfiguration =
        "[global]\n"
        "  smb ports = " +
        QByteArray::number(port) +
        "\n"
        "  interfaces = 127.0.0.1\n"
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
        "  usershare max shares = 0\n"
        "[routen]\n"
        "  path = " +
        QFile::encodeName(serverVerzeichnis) +
        "\n"
        "  guest ok = yes\n"
        "  read only = no\n"
        "  force user = root\n"
        "[routen-gk]\n"
        "  path = " +
        QFile::encodeName(serverVerzeichnisOhneGrossKlein) +
        "\n"
        "  guest ok = yes\n"
        "  read only = no\n"
        "  force user = root\n"
        "  case sensitive = no\n";
    const QString datei = smb + QStringLiteral("/smb.conf");
    if (!SchreibeText(datei, konfiguration)) {
        grund = "keine smb.conf";
        return false;
    }
    // With --no-process-group smbd ends its whole process group when it ends: its own session.
    // Its log from the start on in the temporary directory, before it reads the configuration.
    if (!server_.Starte({"smbd", "--foreground", "--no-process-group",
                         "--log-basename=" + Bytes(Pfad(QStringLiteral("protokolle"))), "-s",
                         Bytes(datei)},
                        {}, Pfad(QStringLiteral("protokolle/smbd.aus")))) {
        grund = std::string("smbd startet nicht: ") + std::strerror(errno);
        return false;
    }
    if (!WarteBis([&] { return Antwortet(port) || !server_.Lebt(); }, 20000) || !Antwortet(port)) {
        grund = "smbd nimmt an 127.0.0.1:" + std::to_string(port) + " keine Verbindung an" +
                Protokollende(Pfad(QStringLiteral("protokolle/smbd.aus"))) +
                Protokollende(Pfad(QStringLiteral("protokolle/smbd.log")));
        return false;
    }
    return true;
}

// sshd at 127.0.0.1 that lets root in with a key made here, and nothing else; SFTP through
// sftp-server, as Debian configures it.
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
    const QByteArray konfiguration = "ListenAddress 127.0.0.1\n"
                                     "Port " +
                                     QByteArray::number(port) + "\nHostKey " + s +
                                     "/wirt\nPidFile " + s + "/sshd.pid\nAuthorizedKeysFile " + s +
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
    if (!server_.Starte({"/usr/sbin/sshd", "-D", "-e", "-f", Bytes(datei)}, {},
                        Pfad(QStringLiteral("protokolle/sshd.log")))) {
        grund = std::string("sshd startet nicht: ") + std::strerror(errno);
        return false;
    }
    if (!WarteBis([&] { return Antwortet(port) || !server_.Lebt(); }, 20000) || !Antwortet(port)) {
        grund = "sshd nimmt an 127.0.0.1:" + std::to_string(port) + " keine Verbindung an" +
                Protokollende(Pfad(QStringLiteral("protokolle/sshd.log")));
        return false;
    }
    return true;
}

// A private session bus with gvfsd, which mounts gvfsd-fuse in $XDG_RUNTIME_DIR/gvfs, and the
// two shares mounted there by "gio mount" as a guest.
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
    const std::string server = "127.0.0.1:" + std::to_string(port);
    for (const char* freigabe : {"routen", "routen-gk"}) {
        const std::string adresse = "smb://" + server + '/' + freigabe;
        if (!Fuehre({"gio", "mount", "-a", adresse}, 30000)) {
            grund = "gio mount " + adresse + " schlug fehl" +
                    Protokollende(Pfad(QStringLiteral("protokolle/befehle.log"))) +
                    Protokollende(protokoll);
            return false;
        }
        gvfsAdressen_.push_back(adresse);
    }
    const QString anfang =
        einhaengepunkt_ + QStringLiteral("/smb-share:port=%1,server=127.0.0.1,share=").arg(port);
    verzeichnis = anfang + QStringLiteral("routen");
    verzeichnisOhneGrossKlein = anfang + QStringLiteral("routen-gk");
    if (!WarteBis(
            [&] {
                return QFileInfo(verzeichnis).isDir() &&
                       QFileInfo(verzeichnisOhneGrossKlein).isDir();
            },
            15000)) {
        grund = "die Freigaben erscheinen nicht unter " + Bytes(einhaengepunkt_) +
                Protokollende(protokoll);
        return false;
    }
    return true;
}

// smbnetfs with a configuration of its own: a guest, no browsing of the network. The server's
// port goes into the path, as "127.0.0.1:PORT", which libsmbclient takes from the address.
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
    const QString server = einhaengepunkt_ + QStringLiteral("/127.0.0.1:%1/").arg(port);
    verzeichnis = server + QStringLiteral("routen");
    verzeichnisOhneGrossKlein = server + QStringLiteral("routen-gk");
    if (!WarteBis(
            [&] {
                return QFileInfo(verzeichnis).isDir() &&
                       QFileInfo(verzeichnisOhneGrossKlein).isDir();
            },
            15000)) {
        grund = "smbnetfs erreicht die Freigaben nicht" +
                Protokollende(Pfad(QStringLiteral("protokolle/smbnetfs.log")));
        return false;
    }
    return true;
}

// sshfs as root with the key made here, the host key taken as it comes, no configuration of
// this machine's users.
bool Freigabe::HaengeSshfsEin() {
    const QString heim = Pfad(QStringLiteral("heim"));
    einhaengepunkt_ = Pfad(QStringLiteral("sftp"));
    if (!QDir().mkpath(heim) || !QDir().mkpath(einhaengepunkt_)) {
        grund = "kein Verzeichnis für sshfs";
        return false;
    }
    klientUmgebung_ = {"HOME=" + Bytes(heim), "LC_ALL=C.UTF-8"};
    const std::string optionen = "IdentityFile=" + Bytes(Pfad(QStringLiteral("ssh/nutzer"))) +
                                 ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                                 "BatchMode=yes,LogLevel=ERROR,port=" +
                                 std::to_string(port);
    if (!klient_.Starte({"sshfs", "-f", "-F", "/dev/null", "-o", optionen,
                         "root@127.0.0.1:" + Bytes(serverVerzeichnis), Bytes(einhaengepunkt_)},
                        klientUmgebung_, Pfad(QStringLiteral("protokolle/sshfs.log")))) {
        grund = std::string("sshfs startet nicht: ") + std::strerror(errno);
        return false;
    }
    if (!WarteBis([&] { return IstFuse(einhaengepunkt_) || !klient_.Lebt(); }, 20000) ||
        !IstFuse(einhaengepunkt_)) {
        grund = "sshfs hängt nichts ein" +
                Protokollende(Pfad(QStringLiteral("protokolle/sshfs.log"))) +
                Protokollende(Pfad(QStringLiteral("protokolle/sshd.log")));
        return false;
    }
    verzeichnis = einhaengepunkt_;
    return true;
}
