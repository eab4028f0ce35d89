// The information file of a trashed file and the names in the trash, as text.
#include "Papierkorbinfo.h"

#include <QList>

#include <climits>

namespace {
constexpr char Hex[] = "0123456789ABCDEF";
constexpr QByteArrayView InfoEndung = ".trashinfo";

bool Unmaskiert(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '/';
}

// `laenge` moved back to the first byte of a UTF-8 character, at most three bytes, so that a
// cut never splits one (a name that is no UTF-8 is cut where it must).
qsizetype AmZeichen(const QByteArray& name, qsizetype laenge) {
    for (int schritt = 0; schritt < 3 && laenge > 0 && laenge < name.size() &&
                          (static_cast<unsigned char>(name[laenge]) & 0xC0) == 0x80;
         ++schritt)
        --laenge;
    return laenge;
}
} // namespace

QByteArray InfoPfad(const QByteArray& pfad) {
    QByteArray text;
    text.reserve(pfad.size() * 3);
    for (const char zeichen : pfad) {
        const auto c = static_cast<unsigned char>(zeichen);
        if (Unmaskiert(c)) {
            text += zeichen;
            continue;
        }
        text += '%';
        text += Hex[c >> 4];
        text += Hex[c & 0xF];
    }
    return text;
}

QByteArray Infotext(const QByteArray& pfad, std::time_t wann) {
    struct tm zeit {};
    ::localtime_r(&wann, &zeit);
    char datum[32] = {};
    std::strftime(datum, sizeof datum, "%Y-%m-%dT%H:%M:%S", &zeit);
    return "[Trash Info]\nPath=" + InfoPfad(pfad) + "\nDeletionDate=" + QByteArray(datum) + "\n";
}

QByteArray PfadAusInfo(const QByteArray& text) {
    if (!text.startsWith("[Trash Info]\n"))
        return {};
    for (const QByteArray& zeile : text.split('\n')) {
        if (zeile.startsWith("Path="))
            return QByteArray::fromPercentEncoding(zeile.mid(5));
    }
    return {};
}

QByteArray Eintragsname(const QByteArray& name, int nummer) {
    // The extension is kept, so that the file opens as what it is; a name that is all
    // extension (".rte") has none.
    const qsizetype punkt = name.lastIndexOf('.');
    const qsizetype schnitt = punkt > 0 ? punkt : name.size();
    QByteArray stamm = name.left(schnitt);
    QByteArray endung = name.mid(schnitt);
    const QByteArray zaehler = nummer > 1 ? "." + QByteArray::number(nummer) : QByteArray();
    const qsizetype platz = NAME_MAX - InfoEndung.size() - zaehler.size();
    if (endung.size() > platz / 2)
        endung.clear(), stamm = name;
    if (stamm.size() + endung.size() > platz)
        stamm.truncate(AmZeichen(stamm, platz - endung.size()));
    return stamm + zaehler + endung;
}

QByteArray Infoname(const QByteArray& eintrag) {
    return eintrag + InfoEndung.toByteArray();
}
