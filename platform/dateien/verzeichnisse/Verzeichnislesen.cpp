// Reading directories for the lists: one reading shared within an action, sorted answers
// kept for a directory whose names stay the same.
#include "Verzeichnislesen.h"

#include <QDir>

#include "Abseits.h"
#include "DeutscheOrdnung.h"
#include "Muster.h"
#include "Pfadtext.h"
#include "Systemaufrufe.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One reading of a directory: its entries that are not hidden, files and directories (each
// also through a symbolic link), in the order read, and the sorted answers given from it.
struct Lesung {
    struct Antwort {
        Eintragsart art;
        QString muster;
        Namen namen;
    };
    Namensliste dateien;
    Namensliste verzeichnisse;
    std::vector<Antwort> antworten;

    // True if both hold the same names, byte for byte, in the same order.
    bool GleicheNamen(const Lesung& andere) const {
        return dateien == andere.dateien && verzeichnisse == andere.verzeichnisse;
    }
};
using Lesungszeiger = std::shared_ptr<Lesung>;
using Lesungen = std::vector<std::pair<QString, Lesungszeiger>>;

// The lists read on the window's thread only.
struct Zustand {
    int offeneGaenge = 0;
    Lesungen imGang; // the readings of the current action, while a Lesegang is open
    // The last reading of the last few directories read, for their sorted answers only: they
    // are given again only for a new reading with the very same names.
    Lesungen zuletzt;
    std::vector<QByteArray> gemeldet; // drives reported as not answering in the current action
};
constexpr std::size_t Vorratsgroesse = 4; // the window shows two directories at a time

Zustand& Stand() {
    static Zustand zustand;
    return zustand;
}

Lesungszeiger* Finde(Lesungen& lesungen, const QString& pfad) {
    for (auto& [p, lesung] : lesungen) {
        if (p == pfad)
            return &lesung;
    }
    return nullptr;
}

// The kind of entry `eintrag` is, following a symbolic link (and asking the file system where
// the directory does not say): DT_REG, DT_DIR, or DT_UNKNOWN for anything else, a link that
// leads nowhere or in a loop included.
// Where a reading stands: the link it follows now, if any, so that a drive behind the link
// that does not answer is named, not the directory's own.
struct Stelle {
    std::mutex sperre;
    QByteArray folgt; // the path of the link, or empty

    void Setze(QByteArray pfad) {
        const std::lock_guard schutz(sperre);
        folgt = std::move(pfad);
    }
    QByteArray Folgt() {
        const std::lock_guard schutz(sperre);
        return folgt;
    }
};

// The kind of entry `eintrag` of the directory `verzeichnis` (open as `fd`) is, following a
// symbolic link (and asking the file system where the directory does not say): DT_REG,
// DT_DIR, or DT_UNKNOWN for anything else, a link that leads nowhere or in a loop included,
// and a link into a drive that does not answer (it is not followed, so that it does not hold
// up the reading of a directory elsewhere).
unsigned char Art(int fd, const QByteArray& verzeichnis, const dirent& eintrag, Stelle& stelle) {
    const unsigned char typ = eintrag.d_type;
    if (typ != DT_LNK && typ != DT_UNKNOWN)
        return typ;
    const QByteArray pfad = verzeichnis + '/' + eintrag.d_name;
    if (typ == DT_LNK && ArbeitLiegtZurueck()) {
        char ziel[PATH_MAX];
        const ssize_t laenge = ::readlinkat(fd, eintrag.d_name, ziel, sizeof ziel);
        if (laenge > 0 && static_cast<std::size_t>(laenge) < sizeof ziel) {
            const QByteArray wohin(ziel, laenge);
            const QByteArray absolut = wohin.startsWith('/') ? wohin : verzeichnis + '/' + wohin;
            if (AufHaengendemLaufwerk(PfadText(absolut)))
                return DT_UNKNOWN;
        }
    }
    stelle.Setze(pfad);
    struct stat st {};
    const int ergebnis = ::fstatat(fd, eintrag.d_name, &st, 0);
    stelle.Setze({});
    if (ergebnis != 0)
        return DT_UNKNOWN;
    return S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
}

// Reads `pfad` into `lesung`, telling `stelle` where it stands. Returns 0 or an errno value.
int Lies(const QString& pfad, Lesung& lesung, Stelle& stelle) {
    const QByteArray bytes = PfadBytes(pfad);
    const Verzeichnisstrom verzeichnis =
        AlsVerzeichnisstrom(Oeffne(AT_FDCWD, bytes.constData(), O_RDONLY | O_DIRECTORY));
    if (!verzeichnis)
        return errno;
    const int fd = ::dirfd(verzeichnis.get());
    const QByteArray basis = bytes == "/" ? QByteArray() : bytes;
    // readdir() tells its end from a failure by errno only, and a failed fstatat() of the
    // entry before leaves errno set: it is cleared before every call.
    for (;;) {
        errno = 0;
        const dirent* eintrag = ::readdir(verzeichnis.get());
        if (eintrag == nullptr)
            break;
        if (eintrag->d_name[0] == '.')
            continue;
        const unsigned char typ = Art(fd, basis, *eintrag, stelle);
        if (typ == DT_REG)
            lesung.dateien.Haenge(eintrag->d_name);
        else if (typ == DT_DIR)
            lesung.verzeichnisse.Haenge(eintrag->d_name);
    }
    return errno;
}

// The reading of `pfad` for this call: the action's, or a new one (with the sorted answers
// of the previous reading if its names are the same). Returns no Ursache, the errno value of
// the failure, or AntwortetNicht with the drive that does not answer in `laufwerk`.
Ursache LesungVon(const QString& pfad, Lesungszeiger& lesung, QString& laufwerk) {
    Zustand& stand = Stand();
    if (stand.offeneGaenge > 0) {
        if (const Lesungszeiger* geteilt = Finde(stand.imGang, pfad)) {
            lesung = *geteilt;
            return {};
        }
    }
    auto neu = std::make_shared<Lesung>();
    // The reading runs apart: a drive that stops answering holds up that reading only. It
    // owns what it fills, and the result, until it ends.
    auto fehler = std::make_shared<int>(0);
    auto stelle = std::make_shared<Stelle>();
    const Abseitsausgang ausgang = FuehreAbseitsAus(
        [neu, fehler, stelle, pfad] { *fehler = Lies(pfad, *neu, *stelle); }, {pfad}, {},
        [stelle, pfad] {
            const QByteArray folgt = stelle->Folgt();
            return QStringList{folgt.isEmpty() ? pfad : PfadText(folgt)};
        });
    if (!ausgang.beendet) {
        laufwerk = ausgang.laufwerke.value(0);
        return AntwortetNicht;
    }
    if (*fehler != 0)
        return Ursache::System(*fehler);
    if (Lesungszeiger* vorige = Finde(stand.zuletzt, pfad)) {
        if ((*vorige)->GleicheNamen(*neu))
            neu = *vorige;
        else
            *vorige = neu;
    } else {
        if (stand.zuletzt.size() == Vorratsgroesse)
            stand.zuletzt.erase(stand.zuletzt.begin());
        stand.zuletzt.emplace_back(pfad, neu);
    }
    if (stand.offeneGaenge > 0)
        stand.imGang.emplace_back(pfad, neu);
    lesung = std::move(neu);
    return {};
}

} // namespace

namespace {
// Whether `pfad` can be opened as a directory, looked at apart with `fuehreAus`.
template <class Ausfuehrung> Ursache LesbarMit(const QString& pfad, Ausfuehrung fuehreAus) {
    auto ursache = std::make_shared<Ursache>();
    const Abseitsausgang ausgang = fuehreAus([ursache, pfad] {
        const Verzeichnisstrom verzeichnis = AlsVerzeichnisstrom(
            Oeffne(AT_FDCWD, PfadBytes(pfad).constData(), O_RDONLY | O_DIRECTORY));
        *ursache = verzeichnis ? Ursache() : Ursache::Errno();
    });
    return ausgang.beendet ? *ursache : AntwortetNicht;
}
} // namespace

Ursache Lesbar(const QString& pfad) {
    return LesbarMit(pfad, [&pfad](std::function<void()> arbeit) {
        return FuehreAbseitsAus(std::move(arbeit), {pfad});
    });
}

Ursache LesbarSofort(const QString& pfad, std::chrono::milliseconds hoechstens) {
    return LesbarMit(pfad, [&pfad, hoechstens](std::function<void()> arbeit) {
        return FuehreKurzAbseitsAus(std::move(arbeit), {pfad}, hoechstens);
    });
}

QString NaechstesLesbares(const QString& pfad) {
    QString hoeher = pfad;
    while (hoeher != QDir::rootPath() && Lesbar(hoeher))
        hoeher = QDir::cleanPath(hoeher + QStringLiteral("/.."));
    return hoeher;
}

Lesegang::Lesegang(Beginn beginn) {
    Zustand& stand = Stand();
    ++stand.offeneGaenge;
    if (beginn == NachAenderung)
        stand.imGang.clear();
}

Lesegang::~Lesegang() {
    Zustand& stand = Stand();
    if (--stand.offeneGaenge == 0) {
        stand.imGang.clear();
        stand.gemeldet.clear();
    }
}

bool ErstmalsImGang(const QByteArray& laufwerk) {
    Zustand& stand = Stand();
    if (stand.offeneGaenge == 0)
        return true;
    if (std::find(stand.gemeldet.begin(), stand.gemeldet.end(), laufwerk) != stand.gemeldet.end())
        return false;
    stand.gemeldet.push_back(laufwerk);
    return true;
}

Dateifehler LiesSortiert(const QString& pfad, const QString& muster, Eintragsart art,
                         Namen& namen) {
    Lesungszeiger lesung;
    QString laufwerk;
    if (const Ursache fehler = LesungVon(pfad, lesung, laufwerk); fehler == AntwortetNicht)
        return Fehlschlag(Schritt::Lesen, fehler, PfadBytes(laufwerk));
    else if (fehler)
        return Fehlschlag(Schritt::Lesen, fehler, PfadBytes(pfad));
    for (const Lesung::Antwort& antwort : lesung->antworten) {
        if (antwort.art == art && antwort.muster == muster) {
            namen = antwort.namen;
            return {};
        }
    }
    const Namensliste& eintraege =
        art == Eintragsart::Datei ? lesung->dateien : lesung->verzeichnisse;
    auto auswahl = std::make_shared<Namensliste>();
    if (muster == QStringLiteral("*")) {
        *auswahl = eintraege;
    } else {
        const QByteArray musterBytes = PfadBytes(muster);
        const std::string_view m(musterBytes.constData(),
                                 static_cast<std::size_t>(musterBytes.size()));
        for (qsizetype i = 0; i < eintraege.size(); ++i) {
            if (PasstMuster(m, eintraege.bytes(i)))
                auswahl->Haenge(eintraege.bytes(i));
        }
    }
    SortiereDeutsch(*auswahl);
    namen = std::move(auswahl);
    lesung->antworten.push_back({art, muster, namen});
    return {};
}
