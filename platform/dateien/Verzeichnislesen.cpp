// Reading directories for the lists, and keeping the last reading for lists that show the
// same directory.
#include "Verzeichnislesen.h"

#include "Dateien.h"
#include "Deskriptor.h"
#include "DeutscheOrdnung.h"
#include "Muster.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

// One reading of a directory: its entries that are not hidden, files and directories (each
// also through a symbolic link), and the sorted answers already given from it.
struct Verzeichnisbild {
    struct Antwort {
        Eintragsart art;
        QString muster;
        Namen namen;
    };
    QString pfad;
    struct stat stand {};
    bool wiederverwendbar = false;
    Namensliste dateien;
    Namensliste verzeichnisse;
    std::vector<Antwort> antworten;
};

// A directory that changes gets a new modification time; but one changed within the clock's
// granularity of the reading might not show it. So a reading is used again only if the
// directory had been quiet for this long when it was read.
constexpr time_t Ruhezeit = 1;

timespec Systemzeit() {
    timespec jetzt{};
    ::clock_gettime(CLOCK_REALTIME, &jetzt);
    return jetzt;
}
Uhr leseUhr = Systemzeit;

// Reads `pfad` into `bild`. Returns 0 or an errno value.
int Lies(const QString& pfad, Verzeichnisbild& bild) {
    bild = Verzeichnisbild{};
    bild.pfad = pfad;
    DIR* verzeichnis = ::opendir(Bytes(pfad).constData());
    if (verzeichnis == nullptr)
        return errno;
    const int fd = ::dirfd(verzeichnis);
    const timespec jetzt = leseUhr();
    if (::fstat(fd, &bild.stand) != 0) {
        const int fehler = errno;
        ::closedir(verzeichnis);
        return fehler;
    }
    // A link may point elsewhere tomorrow without its directory changing.
    bool mitVerknuepfung = false;
    errno = 0;
    while (const dirent* eintrag = ::readdir(verzeichnis)) {
        if (eintrag->d_name[0] == '.')
            continue;
        unsigned char typ = eintrag->d_type;
        if (typ == DT_LNK || typ == DT_UNKNOWN) {
            mitVerknuepfung = mitVerknuepfung || typ == DT_LNK;
            struct stat st {};
            typ = ::fstatat(fd, eintrag->d_name, &st, 0) != 0 ? DT_UNKNOWN
                  : S_ISREG(st.st_mode)                       ? DT_REG
                  : S_ISDIR(st.st_mode)                       ? DT_DIR
                                                              : DT_UNKNOWN;
        }
        if (typ == DT_REG)
            bild.dateien.Haenge(eintrag->d_name);
        else if (typ == DT_DIR)
            bild.verzeichnisse.Haenge(eintrag->d_name);
    }
    const int fehler = errno;
    ::closedir(verzeichnis);
    if (fehler != 0) {
        bild = Verzeichnisbild{};
        return fehler;
    }
    const auto ruhig = [&](const timespec& zeit) { return zeit.tv_sec + Ruhezeit < jetzt.tv_sec; };
    bild.wiederverwendbar =
        !mitVerknuepfung && ruhig(bild.stand.st_mtim) && ruhig(bild.stand.st_ctim);
    return 0;
}

// True if `bild` still shows the directory at `pfad`.
bool Aktuell(const Verzeichnisbild& bild, const QString& pfad) {
    if (!bild.wiederverwendbar || bild.pfad != pfad)
        return false;
    struct stat jetzt {};
    return ::stat(Bytes(pfad).constData(), &jetzt) == 0 && jetzt.st_dev == bild.stand.st_dev &&
           jetzt.st_ino == bild.stand.st_ino && GleicheZeit(jetzt.st_mtim, bild.stand.st_mtim) &&
           GleicheZeit(jetzt.st_ctim, bild.stand.st_ctim);
}

} // namespace

void SetzeLeseuhr(Uhr uhr) {
    leseUhr = uhr != nullptr ? uhr : Systemzeit;
}

int LiesSortiert(const QString& pfad, const QString& muster, Eintragsart art, Namen& namen) {
    // The lists of one window show one or two directories at a time, and read them on the
    // window's thread only: the last reading is kept.
    static Verzeichnisbild bild;
    if (!Aktuell(bild, pfad)) {
        if (const int fehler = Lies(pfad, bild); fehler != 0)
            return fehler;
    }
    for (const Verzeichnisbild::Antwort& antwort : bild.antworten) {
        if (antwort.art == art && antwort.muster == muster) {
            namen = antwort.namen;
            return 0;
        }
    }
    const Namensliste& eintraege = art == Eintragsart::Datei ? bild.dateien : bild.verzeichnisse;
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
    if (bild.wiederverwendbar)
        bild.antworten.push_back({art, muster, namen});
    return 0;
}
