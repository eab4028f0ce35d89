// Which network share a path of a client's mount lies on, and whether its server is this
// machine: from the mount table and the path, without asking the server.
#include "Netzfreigaben.h"

#include <QList>

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The components of a path, without empty ones.
QList<QByteArray> Teile(const QByteArray& pfad) {
    // Splitting on '/' leaves empty pieces for a leading, trailing or doubled slash ("/a//b/"
    // gives "", "a", "", "b", ""); removing them leaves only "a" and "b".
    QList<QByteArray> teile = pfad.split('/');
    teile.removeAll(QByteArray());
    return teile;
}

// Joins the components from index `ab` on with '/', with no leading slash; an `ab` at or past the
// end gives an empty path, the share's root. Example: ["smb-share:…", "Touren", "tour.rte"] from 1
// gives "Touren/tour.rte".
QByteArray Verbunden(const QList<QByteArray>& teile, qsizetype ab) {
    QByteArray pfad;
    for (qsizetype i = ab; i < teile.size(); ++i)
        pfad += (pfad.isEmpty() ? "" : "/") + teile[i];
    return pfad;
}

// A host with a user ("user@", "user:password@") and a port (":445") taken off.
QByteArray NurHost(QByteArray host) {
    // The last '@' is taken, so an '@' inside the user or password part does not survive into the
    // host.
    if (const qsizetype at = host.lastIndexOf('@'); at >= 0)
        host = host.mid(at + 1);
    // "[::1]:4450" gives "::1"; without a closing ']' everything after the '[' is kept.
    if (host.startsWith('[')) {
        const qsizetype zu = host.indexOf(']');
        return zu > 0 ? host.mid(1, zu - 1) : host.mid(1);
    }
    // One colon is a port; more make an IPv6 address.
    if (host.count(':') == 1)
        host.truncate(host.indexOf(':'));
    return host;
}

// GVfs' name of a share's directory: "smb-share:domain=D,port=P,server=HOST,share=NAME,user=U",
// with %XX escapes in the values.
bool GvfsSmb(const QByteArray& name, QByteArray& server) {
    // Only the "server=" field is read; `server` is left untouched when there is none, and an
    // empty decoded value makes the name count as no SMB share.
    constexpr QByteArrayView Anfang = "smb-share:";
    if (!name.startsWith(Anfang))
        return false;
    for (const QByteArray& feld : name.mid(Anfang.size()).split(',')) {
        if (feld.startsWith("server="))
            server = QByteArray::fromPercentEncoding(feld.mid(7));
    }
    return !server.isEmpty();
}

// IPv4 counts by its top byte after converting to host order (127.x.y.z); IPv6 counts as ::1 or as
// an IPv4-mapped address whose embedded first byte, s6_addr[12], is 127.
bool IstLoopback(const QByteArray& host) {
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, host.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (::inet_pton(AF_INET6, host.constData(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

// True if `host` is an address of one of this machine's network interfaces.
bool IstEigeneAdresse(const QByteArray& host) {
    in_addr v4{};
    in6_addr v6{};
    const bool istV4 = ::inet_pton(AF_INET, host.constData(), &v4) == 1;
    // IPv6 parsing is tried only when the text is no IPv4 address, so at most one of the two flags
    // is set.
    const bool istV6 = !istV4 && ::inet_pton(AF_INET6, host.constData(), &v6) == 1;
    if (!istV4 && !istV6)
        return false;
    ifaddrs* liste = nullptr;
    // If the interface list cannot be read, the host counts as not this machine's.
    if (::getifaddrs(&liste) != 0)
        return false;
    bool eigen = false;
    // The loop stops at the first match; memcpy into a local sockaddr gives an aligned copy, and
    // only the address bytes are compared, never the port or scope.
    for (const ifaddrs* a = liste; a != nullptr && !eigen; a = a->ifa_next) {
        if (a->ifa_addr == nullptr)
            continue;
        if (istV4 && a->ifa_addr->sa_family == AF_INET) {
            sockaddr_in adresse{};
            std::memcpy(&adresse, a->ifa_addr, sizeof adresse);
            eigen = adresse.sin_addr.s_addr == v4.s_addr;
        } else if (istV6 && a->ifa_addr->sa_family == AF_INET6) {
            sockaddr_in6 adresse{};
            std::memcpy(&adresse, a->ifa_addr, sizeof adresse);
            eigen = std::memcmp(&adresse.sin6_addr, &v6, sizeof v6) == 0;
        }
    }
    ::freeifaddrs(liste);
    return eigen;
}

} // namespace

Netzfreigabe FreigabeUnter(const Einhaengeort& e, const QByteArray& pfad) {
    Netzfreigabe freigabe;
    if (!LiegtUnter(pfad, e.punkt))
        return freigabe;
    // The mount's root inside its file system comes first, so a mount of a subdirectory still
    // yields components counted from the share's top.
    const QList<QByteArray> teile = Teile(e.wurzel) + Teile(pfad.mid(e.punkt.size()));
    if (e.art == "fuse.gvfsd-fuse") {
        if (!teile.isEmpty() && GvfsSmb(teile[0], freigabe.server)) {
            freigabe.klient = Netzfreigabe::Klient::GvfsSmb;
            freigabe.server = NurHost(freigabe.server);
            freigabe.teil = Verbunden(teile, 1);
        }
    } else if (e.art == "fuse.smbnetfs") {
        // HOST/SHARE, or WORKGROUP/HOST/SHARE where the host is this machine.
        if (teile.size() >= 2) {
            freigabe.klient = Netzfreigabe::Klient::Smbnetfs;
            freigabe.server = NurHost(teile[0]);
            freigabe.teil = Verbunden(teile, 2);
            // If the first component is not this machine but the second is, the path is read as
            // WORKGROUP/HOST/SHARE: "WG/meinpc/daten/x" with host name "meinpc" gives server
            // "meinpc" and teil "x".
            if (teile.size() >= 3 && !IstDieseMaschine(freigabe.server) &&
                IstDieseMaschine(NurHost(teile[1]))) {
                freigabe.server = NurHost(teile[1]);
                freigabe.teil = Verbunden(teile, 3);
            }
        }
    } else if (e.art == "fuse.sshfs") {
        // [USER@]HOST:DIRECTORY, the host in brackets if it is an IPv6 address.
        const QByteArray& quelle = e.quelle;
        qsizetype doppelpunkt = 0;
        // Finds the first ':' outside brackets: `klammer` is set at '[' and cleared at ']', so
        // "anna@[::1]:/srv" stops after the ']'. With no such colon, `doppelpunkt` ends at the
        // size and nothing is filled in.
        for (bool klammer = false; doppelpunkt < quelle.size(); ++doppelpunkt) {
            const char c = quelle[doppelpunkt];
            klammer = (klammer || c == '[') && c != ']';
            if (c == ':' && !klammer)
                break;
        }
        const QByteArray host = quelle.left(doppelpunkt);
        const qsizetype at = host.lastIndexOf('@');
        if (doppelpunkt < quelle.size() && host.size() > at + 1) {
            freigabe.klient = Netzfreigabe::Klient::Sshfs;
            // A leading '@' ("@nas:") gives an empty user, which means this process' own.
            freigabe.nutzer = at > 0 ? host.left(at) : QByteArray();
            freigabe.server = NurHost(host);
            freigabe.verzeichnis = quelle.mid(doppelpunkt + 1);
            // The mount shows `verzeichnis` itself, so every component below the mount is the part
            // inside the share.
            freigabe.teil = Verbunden(teile, 0);
        }
    }
    return freigabe;
}

bool IstDieseMaschine(const QByteArray& server) {
    const QByteArray host = NurHost(server).toLower();
    if (host.isEmpty())
        return false;
    if (host == "localhost" || host.endsWith(".localhost") || host == "localhost.localdomain" ||
        host == "ip6-localhost" || host == "ip6-loopback")
        return true;
    in6_addr adresse{};
    if (::inet_pton(AF_INET, host.constData(), &adresse) == 1 ||
        ::inet_pton(AF_INET6, host.constData(), &adresse) == 1)
        return IstLoopback(host) || IstEigeneAdresse(host);
    // Zero-filled and passed one byte short, so the name stays terminated even if gethostname cuts
    // it.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return false;
    return NenntRechner(host, QByteArray(name));
}

bool NenntRechner(const QByteArray& host, const QByteArray& rechner) {
    const QByteArray eigener = rechner.toLower();
    if (host.isEmpty() || eigener.isEmpty())
        return false;
    // "rechner" and "rechner.example.org" name the same machine.
    const auto erster = [](const QByteArray& n) {
        const qsizetype punkt = n.indexOf('.');
        return punkt < 0 ? n : n.left(punkt);
    };
    constexpr qsizetype NetbiosLaenge = 15;
    // With host name "rechner.example.org", "rechner" matches by first part, "rechner.other.net"
    // does not (both have domains). For "sehrlangername-pc1", the 15-character host
    // "sehrlangername-" matches as its NetBIOS name. `host` is not lower-cased here; the caller
    // must do it.
    return host == eigener ||
           ((!host.contains('.') || !eigener.contains('.')) && erster(host) == erster(eigener)) ||
           (!host.contains('.') && host.size() == NetbiosLaenge &&
            erster(eigener).left(NetbiosLaenge) == host);
}

QByteArray LokalesVerzeichnis(const Netzfreigabe& freigabe) {
    if (freigabe.klient != Netzfreigabe::Klient::Sshfs)
        return {};
    if (freigabe.verzeichnis.startsWith('/'))
        return freigabe.verzeichnis;
    // An empty user means the home of this process' real user ID; a home that is not absolute
    // gives an empty result. Example: "daten" with home "/home/anna" gives "/home/anna/daten".
    const passwd* eintrag = freigabe.nutzer.isEmpty() ? ::getpwuid(::getuid())
                                                      : ::getpwnam(freigabe.nutzer.constData());
    if (eintrag == nullptr || eintrag->pw_dir == nullptr || eintrag->pw_dir[0] != '/')
        return {};
    const QByteArray heim = eintrag->pw_dir;
    return freigabe.verzeichnis.isEmpty() ? heim : heim + '/' + freigabe.verzeichnis;
}

bool RechteBeimServer(Geliehen fd) {
    struct stat st {};
    if (::fstat(fd.Nummer(), &st) != 0)
        return false;
    // The device from fstat and the kernel path identify the mount in this process' own mount
    // table; any failure on the way gives false.
    const std::vector<Einhaengeort> orte = EinhaengeorteDiesesProzesses();
    const QByteArray pfad = KernelPfad(fd);
    const Einhaengeort* e = EinhaengungVon(fd, st.st_dev, pfad, orte);
    if (e == nullptr)
        return false;
    return FreigabeUnter(*e, pfad).klient == Netzfreigabe::Klient::Smbnetfs;
}
