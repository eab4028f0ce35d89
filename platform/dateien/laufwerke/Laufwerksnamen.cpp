// Readable names of GVfs volumes and of network and FUSE mounts, from the text that names them.
#include "Laufwerksnamen.h"

#include "Pfadtext.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

namespace {

const QString Auf = QStringLiteral(" auf ");

// A key of GVfs ("server", "share", "user", ...) or a kind ("smb-share"): lower-case letters,
// digits, '-' and '_'.
bool IstSchluessel(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    }
    return true;
}

// `text` with each %XX undone; a '%' without two hex digits after it stays as it is.
QByteArray Entschluesselt(QByteArrayView text) {
    const auto wert = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && wert(text[i + 1]) >= 0 &&
            wert(text[i + 2]) >= 0) {
            bytes += static_cast<char>(wert(text[i + 1]) * 16 + wert(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The text of a host with its port: "nas:4450", an IPv6 address in brackets ("[::1]:4450").
QString MitPort(const QString& host, const QString& port) {
    if (port.isEmpty())
        return host;
    const bool ipv6 = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['));
    return (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':') + port;
}

// "WAS auf WO", or the one of the two there is.
QString WasAufWo(const QString& was, const QString& wo) {
    if (was.isEmpty())
        return wo;
    if (wo.isEmpty())
        return was;
    return was + Auf + wo;
}

// A path as part of a name: without the '/' at its ends.
QByteArray OhneRandstriche(QByteArray pfad) {
    while (pfad.startsWith('/'))
        pfad.remove(0, 1);
    while (pfad.endsWith('/'))
        pfad.chop(1);
    return pfad;
}

// The last component of a path.
QByteArray LetzterTeil(const QByteArray& pfad) {
    const QByteArray ohne = OhneRandstriche(pfad);
    return ohne.mid(ohne.lastIndexOf('/') + 1);
}

// A source that names a host: "//HOST/PFAD", "\\HOST\PFAD", "SCHEMA://[BENUTZER@]HOST/PFAD",
// "[BENUTZER@]HOST:PFAD", "[BENUTZER@][IPV6]:PFAD".
struct Fernquelle {
    QByteArray benutzer;
    QByteArray host;
    QByteArray pfad;
};

std::optional<Fernquelle> AlsFernquelle(QByteArray quelle) {
    Fernquelle fern;
    const qsizetype schema = quelle.indexOf("://");
    const bool url = schema > 0 && IstSchluessel(quelle.left(schema));
    if (url || quelle.startsWith("//") || quelle.startsWith("\\\\")) {
        quelle.replace('\\', '/');
        quelle = quelle.mid(url ? schema + 3 : 2);
        const qsizetype strich = quelle.indexOf('/');
        fern.host = strich < 0 ? quelle : quelle.left(strich);
        fern.pfad = strich < 0 ? QByteArray() : quelle.mid(strich);
        if (url)
            fern.pfad = Entschluesselt(fern.pfad);
        const qsizetype at = fern.host.lastIndexOf('@');
        if (at >= 0) {
            fern.benutzer = fern.host.left(at);
            fern.host = fern.host.mid(at + 1);
            // A password in the source ("anna:geheim@nas") is no part of a name.
            const qsizetype passwort = fern.benutzer.indexOf(':');
            if (passwort >= 0)
                fern.benutzer.truncate(passwort);
        }
        if (fern.host.isEmpty())
            return std::nullopt;
        return fern;
    }
    // BENUTZER@HOST:PFAD; the host holds no '/', and an IPv6 address stands in brackets.
    const qsizetype at = quelle.indexOf('@');
    const qsizetype anfang = at >= 0 && !quelle.left(at).contains('/') ? at + 1 : 0;
    qsizetype doppelpunkt = -1;
    if (quelle.mid(anfang).startsWith('[')) {
        const qsizetype zu = quelle.indexOf(']', anfang);
        if (zu < 0 || quelle.mid(zu + 1, 1) != ":")
            return std::nullopt;
        doppelpunkt = zu + 1;
    } else {
        doppelpunkt = quelle.indexOf(':', anfang);
    }
    if (doppelpunkt <= anfang || quelle.mid(anfang, doppelpunkt - anfang).contains('/'))
        return std::nullopt;
    fern.benutzer = anfang > 0 ? quelle.left(anfang - 1) : QByteArray();
    fern.host = quelle.mid(anfang, doppelpunkt - anfang);
    fern.pfad = quelle.mid(doppelpunkt + 1);
    return fern;
}

} // namespace

QString GvfsName(QByteArrayView verzeichnis) {
    const QString eigener = PfadText(Entschluesselt(verzeichnis));
    const qsizetype doppelpunkt = verzeichnis.indexOf(':');
    if (doppelpunkt < 0 || !IstSchluessel(verzeichnis.first(doppelpunkt)))
        return eigener;
    const QByteArray art = verzeichnis.first(doppelpunkt).toByteArray();
    QHash<QByteArray, QString> werte;
    QHash<QByteArray, QByteArray> roh;
    const QByteArray rest = verzeichnis.sliced(doppelpunkt + 1).toByteArray();
    for (const QByteArray& paar : rest.split(',')) {
        const qsizetype gleich = paar.indexOf('=');
        if (gleich < 0 || !IstSchluessel(paar.left(gleich)))
            return eigener;
        roh.insert(paar.left(gleich), Entschluesselt(paar.mid(gleich + 1)));
        werte.insert(paar.left(gleich), PfadText(roh.value(paar.left(gleich))));
    }
    // An archive's host is the address of its file, escaped once more.
    if (art == "archive" && roh.contains("host"))
        return PfadText(LetzterTeil(Entschluesselt(roh.value("host"))));
    const QString wo = MitPort(werte.value("server", werte.value("host")), werte.value("port"));
    QString was = werte.value("user");
    if (art == "smb-share")
        was = werte.value("share");
    else if (art == "afp-volume")
        was = werte.value("volume");
    const QString name = WasAufWo(was, wo);
    return name.isEmpty() ? eigener : name;
}

QString Quellenname(const Einhaengeort& ort) {
    if (!IstFuse(ort) && !IstNetzwerk(ort))
        return {};
    if (ort.quelle.startsWith('/') && !ort.quelle.startsWith("//")) {
        // A directory or an image file a FUSE daemon shows; a device has a volume label.
        if (!IstFuse(ort) || ort.quelle.startsWith("/dev/"))
            return {};
        return PfadText(ort.quelle);
    }
    const std::optional<Fernquelle> fern = AlsFernquelle(ort.quelle);
    if (!fern)
        return {};
    const QByteArray pfad = OhneRandstriche(fern->pfad);
    return WasAufWo(PfadText(pfad.isEmpty() ? fern->benutzer : pfad), PfadText(fern->host));
}
