#include "Listen.h"

#include "Dateien.h"
#include "QtMeldungen.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// The pictures are compiled in: reading them needs no image format plugin. Each comes in
// 16 pixels and in 32 for screens scaled to 200 %.
#include "symbole/laufwerk.xpm"
#include "symbole/laufwerk_32.xpm"
#include "symbole/ordner_offen.xpm"
#include "symbole/ordner_offen_32.xpm"
#include "symbole/ordner_zu.xpm"
#include "symbole/ordner_zu_32.xpm"

QIcon Symbol(const char* const xpm16[], const char* const xpm32[]) {
    QIcon symbol(QPixmap{xpm16});
    symbol.addPixmap(QPixmap(xpm32));
    return symbol;
}

constexpr int PfadRolle = Qt::UserRole;
constexpr int EbeneRolle = Qt::UserRole + 1;
constexpr int Einrueckung = 10; // pixels per level of the directory chain

const QString TitelFehler = QStringLiteral("Achtung Fehler");

// 0 if the directory can be read, else the reason.
int Lesbar(const QString& pfad) {
    DIR* verzeichnis = ::opendir(QFile::encodeName(pfad).constData());
    if (verzeichnis == nullptr)
        return errno;
    ::closedir(verzeichnis);
    return 0;
}

QString Sauber(const QString& pfad) {
    return QDir::cleanPath(QDir(pfad).absolutePath());
}

void Melde(Meldungen* meldungen, QWidget* fenster, const QString& text) {
    if (meldungen != nullptr) {
        meldungen->MsgBox(text, StilOK, TitelFehler);
        return;
    }
    QtMeldungen eigene(fenster);
    eigene.MsgBox(text, StilOK, TitelFehler);
}

// Focus that can be seen: a list without the focus draws its selection in the inactive
// colours (grey instead of the highlight), and a control with the focus gets a frame in the
// highlight colour, drawn after the control itself.
void ZeigeFokusAn(QWidget* steuerelement) {
    QPalette palette = steuerelement->palette();
    const QColor grund = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    // Half way between the list's background and its text: a selection that stays visible
    // but does not look like the one that follows the keys.
    const QColor grau((grund.red() * 3 + text.red()) / 4, (grund.green() * 3 + text.green()) / 4,
                      (grund.blue() * 3 + text.blue()) / 4);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, grau);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    steuerelement->setPalette(palette);
}

void ZeichneFokusrahmen(QWidget* steuerelement) {
    if (!steuerelement->hasFocus())
        return;
    QPainter maler(steuerelement);
    QPen stift(steuerelement->palette().color(QPalette::Active, QPalette::Highlight));
    stift.setWidth(2);
    stift.setJoinStyle(Qt::MiterJoin);
    maler.setPen(stift);
    maler.drawRect(QRectF(steuerelement->rect()).adjusted(1, 1, -1, -1));
}

// For the lists: the frame goes around the viewport, on the list's own border widened by a
// pixel of margin (Fokusrand); it is painted anew when the focus comes or goes.
constexpr int Fokusrand = 1;

bool MitFokusrahmen(QWidget* liste, QEvent* ereignis, bool behandelt) {
    switch (ereignis->type()) {
    case QEvent::Paint:
        ZeichneFokusrahmen(liste);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        liste->update();
        break;
    default:
        break;
    }
    return behandelt;
}

bool IstEnter(const QKeyEvent* ereignis) {
    return ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter;
}

// Indents each directory by its level in the chain.
class Einrueckender final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* maler, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem eingerueckt(option);
        eingerueckt.rect.adjust(index.data(EbeneRolle).toInt() * Einrueckung, 0, 0, 0);
        QStyledItemDelegate::paint(maler, eingerueckt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize groesse = QStyledItemDelegate::sizeHint(option, index);
        groesse.rwidth() += index.data(EbeneRolle).toInt() * Einrueckung;
        return groesse;
    }
};

} // namespace

namespace {

const QCollator& DeutscheOrdnung() {
    // Opening a collator is costly; the lists sort on the window's thread only.
    static const QCollator kollator = [] {
        QCollator k{QLocale(QLocale::German, QLocale::Germany)};
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setNumericMode(true);
        return k;
    }();
    return kollator;
}

// The German order of names of printable ASCII characters, without the collator for every
// name: each character's rank among the others, found once by the collator itself (a letter
// and its capital share one), and runs of digits compared by their value, as the collator
// does. Two names then compare as their rank sequences do.
struct Rangtafel {
    std::array<unsigned char, 128> rang{}; // 0: not printable (or a digit), no quick way
    unsigned char ziffern = 0;             // the rank of a run of digits
};

const Rangtafel& Raenge() {
    static const Rangtafel tafel = [] {
        const QCollator& kollator = DeutscheOrdnung();
        std::vector<char> zeichen;
        for (char c = 0x20; c < 0x7F; ++c) {
            if (c < '1' || c > '9') // '0' stands for all digits
                zeichen.push_back(c);
        }
        const auto text = [](char c) { return QString(QLatin1Char(c)); };
        std::stable_sort(zeichen.begin(), zeichen.end(),
                         [&](char a, char b) { return kollator.compare(text(a), text(b)) < 0; });
        Rangtafel t;
        unsigned char rang = 0;
        for (std::size_t i = 0; i < zeichen.size(); ++i) {
            if (i == 0 || kollator.compare(text(zeichen[i - 1]), text(zeichen[i])) != 0)
                ++rang;
            t.rang[static_cast<unsigned char>(zeichen[i])] = rang;
        }
        t.ziffern = t.rang['0'];
        return t;
    }();
    return tafel;
}

// Appends the quick sort key of `name` (its bytes) to `schluessel`. False if the name holds
// anything but printable ASCII, or a run of digits too long for the key.
bool HaengeSchnellschluessel(std::string_view name, std::string& schluessel) {
    const Rangtafel& tafel = Raenge();
    const auto ziffer = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!ziffer(name[i])) {
            if (c >= 128 || tafel.rang[c] == 0)
                return false;
            schluessel += static_cast<char>(tafel.rang[c]);
            ++i;
            continue;
        }
        // A number: leading zeros do not count, then more digits mean more.
        while (i + 1 < name.size() && name[i] == '0' && ziffer(name[i + 1]))
            ++i;
        const std::size_t anfang = i;
        while (i < name.size() && ziffer(name[i]))
            ++i;
        const std::size_t stellen = i - anfang;
        if (stellen > 250)
            return false;
        schluessel += static_cast<char>(tafel.ziffern);
        schluessel += static_cast<char>(stellen);
        schluessel.append(name.substr(anfang, stellen));
    }
    return true;
}

// The German order of names given by their bytes: the indices of `bytes` in that order.
// `text` gives a name as text, for names that are not plain ASCII.
std::vector<std::uint32_t> Reihenfolge(const std::vector<std::string_view>& bytes,
                                       const std::function<QString(std::size_t)>& text) {
    std::vector<std::uint32_t> folge(bytes.size());
    for (std::size_t i = 0; i < folge.size(); ++i)
        folge[i] = static_cast<std::uint32_t>(i);

    // The quick way for names of plain ASCII, which most directories hold only. Most keys
    // differ in their first sixteen bytes: those, read as two numbers, decide most
    // comparisons; no key byte is 0, so a shorter key's padding sorts it first.
    std::string alle;
    alle.reserve(bytes.size() * 16);
    std::vector<std::size_t> grenzen{0};
    grenzen.reserve(bytes.size() + 1);
    bool schnell = true;
    for (std::string_view name : bytes) {
        if (!HaengeSchnellschluessel(name, alle)) {
            schnell = false;
            break;
        }
        grenzen.push_back(alle.size());
    }
    if (schnell) {
        struct Schnell {
            std::uint64_t vorn[2];
            std::string_view rest;
            std::uint32_t index;
        };
        std::vector<Schnell> schluessel;
        schluessel.reserve(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::string_view k =
                std::string_view(alle).substr(grenzen[i], grenzen[i + 1] - grenzen[i]);
            Schnell s{{0, 0},
                      k.substr(std::min<std::size_t>(16, k.size())),
                      static_cast<std::uint32_t>(i)};
            for (std::size_t b = 0; b < 16; ++b)
                s.vorn[b / 8] =
                    (s.vorn[b / 8] << 8) | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
            schluessel.push_back(s);
        }
        std::sort(schluessel.begin(), schluessel.end(), [&](const Schnell& a, const Schnell& b) {
            if (a.vorn[0] != b.vorn[0])
                return a.vorn[0] < b.vorn[0];
            if (a.vorn[1] != b.vorn[1])
                return a.vorn[1] < b.vorn[1];
            // Equal first bytes: both keys are that long, or equal.
            if (const int vergleich = a.rest.compare(b.rest); vergleich != 0)
                return vergleich < 0;
            // Plain ASCII: the bytes compare as the code units do.
            return bytes[a.index] < bytes[b.index];
        });
        for (std::size_t i = 0; i < schluessel.size(); ++i)
            folge[i] = schluessel[i].index;
        return folge;
    }
    // One collation key per name instead of a collation per comparison: large directories.
    const QCollator& kollator = DeutscheOrdnung();
    std::vector<QString> texte;
    std::vector<QCollatorSortKey> schluessel;
    texte.reserve(bytes.size());
    schluessel.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        texte.push_back(text(i));
        schluessel.push_back(kollator.sortKey(texte.back()));
    }
    // Equal keys in the order of the names' code units, so that the order never depends on
    // how the names came.
    std::sort(folge.begin(), folge.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int vergleich = schluessel[a].compare(schluessel[b]);
        return vergleich != 0 ? vergleich < 0 : texte[a] < texte[b];
    });
    return folge;
}

} // namespace

void SortiereDeutsch(QStringList& namen) {
    std::vector<QByteArray> utf8;
    std::vector<std::string_view> bytes;
    utf8.reserve(static_cast<std::size_t>(namen.size()));
    bytes.reserve(static_cast<std::size_t>(namen.size()));
    for (const QString& name : namen) {
        utf8.push_back(name.toUtf8());
        bytes.emplace_back(utf8.back().constData(), static_cast<std::size_t>(utf8.back().size()));
    }
    const std::vector<std::uint32_t> folge =
        Reihenfolge(bytes, [&](std::size_t i) { return namen[static_cast<qsizetype>(i)]; });
    QStringList sortiert;
    sortiert.reserve(namen.size());
    for (std::uint32_t i : folge)
        sortiert.append(std::move(namen[i]));
    namen = std::move(sortiert);
}

void SortiereDeutsch(Namensliste& namen) {
    std::vector<std::string_view> bytes;
    bytes.reserve(static_cast<std::size_t>(namen.size()));
    for (qsizetype i = 0; i < namen.size(); ++i)
        bytes.push_back(namen.bytes(i));
    namen.Ordne(
        Reihenfolge(bytes, [&](std::size_t i) { return namen.name(static_cast<qsizetype>(i)); }));
}

void Namensliste::Ordne(const std::vector<std::uint32_t>& folge) {
    std::vector<std::pair<std::size_t, std::size_t>> neu;
    neu.reserve(folge.size());
    for (std::uint32_t i : folge)
        neu.push_back(eintraege_[i]);
    eintraege_ = std::move(neu);
}

QString Namensliste::name(qsizetype i) const {
    return QFile::decodeName(
        QByteArray::fromRawData(bytes(i).data(), static_cast<qsizetype>(bytes(i).size())));
}

QStringList Namensliste::alle() const {
    QStringList namen;
    namen.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        namen.append(name(i));
    return namen;
}

bool PasstMuster(std::string_view muster, std::string_view name) {
    // "*" stands for any run of characters, "?" for one character; letters match in either
    // case. The name is UTF-8: "?" takes a whole character.
    const auto klein = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    const auto zeichenende = [&](std::size_t i) {
        ++i;
        while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0u) == 0x80u)
            ++i;
        return i;
    };
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t sternM = std::string_view::npos;
    std::size_t sternN = 0;
    while (n < name.size()) {
        if (m < muster.size() && muster[m] == '*') {
            sternM = m++;
            sternN = n;
        } else if (m < muster.size() && muster[m] == '?') {
            ++m;
            n = zeichenende(n);
        } else if (m < muster.size() && klein(muster[m]) == klein(name[n])) {
            ++m;
            ++n;
        } else if (sternM != std::string_view::npos) {
            m = sternM + 1;
            n = sternN = zeichenende(sternN);
        } else {
            return false;
        }
    }
    while (m < muster.size() && muster[m] == '*')
        ++m;
    return m == muster.size();
}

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
    DIR* verzeichnis = ::opendir(QFile::encodeName(pfad).constData());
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
    return ::stat(QFile::encodeName(pfad).constData(), &jetzt) == 0 &&
           jetzt.st_dev == bild.stand.st_dev && jetzt.st_ino == bild.stand.st_ino &&
           GleicheZeit(jetzt.st_mtim, bild.stand.st_mtim) &&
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
        const QByteArray musterBytes = muster.toUtf8();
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

QString Listenfehler(const QString& pfad, int fehlernummer) {
    return QStringLiteral("Das Verzeichnis „%1“ kann nicht geöffnet werden:\n%2")
        .arg(pfad, Fehlertext(fehlernummer));
}

QString NaechstesLesbares(const QString& pfad) {
    QString hoeher = pfad;
    while (hoeher != QDir::rootPath() && Lesbar(hoeher) != 0)
        hoeher = QDir::cleanPath(hoeher + QStringLiteral("/.."));
    return hoeher;
}

Startort FindeStartort() {
    Startort ort;
    ort.arbeit = QDir::currentPath();
    if (ort.arbeit.isEmpty()) {
        // The working directory was deleted: the shell's name for it is all there is.
        ort.fehlernummer = ENOENT;
        ort.arbeit = QDir::cleanPath(qEnvironmentVariable("PWD"));
        if (!ort.arbeit.startsWith(QLatin1Char('/')))
            ort.arbeit.clear();
    } else {
        ort.fehlernummer = Lesbar(ort.arbeit);
        if (ort.fehlernummer == 0) {
            ort.verzeichnis = ort.arbeit;
            return ort;
        }
    }
    ort.verzeichnis = ort.arbeit.isEmpty() ? QString() : NaechstesLesbares(ort.arbeit);
    if (ort.verzeichnis.isEmpty() || ort.verzeichnis == QDir::rootPath()) {
        const QString heim = QDir::homePath();
        ort.verzeichnis = Lesbar(heim) == 0 ? heim : QDir::rootPath();
    }
    return ort;
}

QString Startmeldung(const Startort& ort) {
    if (ort.fehlernummer == 0)
        return {};
    const QString woanders =
        QStringLiteral("\n\nDie Listen zeigen stattdessen „%1“.").arg(ort.verzeichnis);
    if (ort.arbeit.isEmpty())
        return QStringLiteral("Das Arbeitsverzeichnis kann nicht geöffnet werden:\n%1")
                   .arg(Fehlertext(ort.fehlernummer)) +
               woanders;
    return QStringLiteral("Das Arbeitsverzeichnis „%1“ kann nicht geöffnet werden:\n%2")
               .arg(ort.arbeit, Fehlertext(ort.fehlernummer)) +
           woanders;
}

// ---- drives

QList<Laufwerk> SystemLaufwerke() {
    static const QStringList Systemarten = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),          QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("cgroup"),         QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),  QStringLiteral("pstore"),         QStringLiteral("debugfs"),
        QStringLiteral("tracefs"),     QStringLiteral("configfs"),       QStringLiteral("fusectl"),
        QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"),      QStringLiteral("bpf"),
        QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),         QStringLiteral("efivarfs"),
        QStringLiteral("rpc_pipefs"),  QStringLiteral("nsfs"),           QStringLiteral("squashfs"),
        QStringLiteral("fuse.portal"), QStringLiteral("fuse.gvfsd-fuse")};
    const auto istSystemort = [](const QString& wurzel) {
        for (const char* ort : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"}) {
            const QString o = QString::fromLatin1(ort);
            if (wurzel == o || wurzel.startsWith(o + QLatin1Char('/')))
                return !wurzel.startsWith(QStringLiteral("/run/media/"));
        }
        return false;
    };
    QList<Laufwerk> laufwerke{{QStringLiteral("/"), QString()}};
    for (const QStorageInfo& volumen : QStorageInfo::mountedVolumes()) {
        const QString wurzel = volumen.rootPath();
        if (!volumen.isValid() || !volumen.isReady() || wurzel == QStringLiteral("/") ||
            Systemarten.contains(QString::fromLatin1(volumen.fileSystemType())) ||
            istSystemort(wurzel))
            continue;
        laufwerke.append({wurzel, volumen.name()});
    }
    std::sort(laufwerke.begin() + 1, laufwerke.end(),
              [](const Laufwerk& a, const Laufwerk& b) { return a.wurzel < b.wurzel; });
    return laufwerke;
}

Laufwerksliste::Laufwerksliste(Laufwerksquelle quelle, QWidget* eltern)
    : Laufwerksliste(quelle, quelle(), QDir::currentPath(), eltern) {}

Laufwerksliste::Laufwerksliste(Laufwerksquelle quelle, const QList<Laufwerk>& laufwerke,
                               const QString& start, QWidget* eltern)
    : QComboBox(eltern), quelle_(std::move(quelle)) {
    ZeigeFokusAn(this);
    fuelle(laufwerke);
    zeigeLaufwerkVon(start);
    connect(this, &QComboBox::currentIndexChanged, this, &Laufwerksliste::Change);
}

void Laufwerksliste::fuelle(const QList<Laufwerk>& laufwerke) {
    const QSignalBlocker sperre(this);
    clear();
    const QIcon symbol = Symbol(laufwerk_xpm, laufwerk_32_xpm);
    for (const Laufwerk& laufwerk : laufwerke) {
        const QString text = laufwerk.name.isEmpty()
                                 ? laufwerk.wurzel
                                 : QStringLiteral("%1  [%2]").arg(laufwerk.wurzel, laufwerk.name);
        addItem(symbol, text, laufwerk.wurzel);
    }
}

void Laufwerksliste::paintEvent(QPaintEvent* ereignis) {
    QComboBox::paintEvent(ereignis);
    ZeichneFokusrahmen(this);
}

void Laufwerksliste::showPopup() {
    // Volumes come and go (a stick plugged in): read them again before showing them.
    const QString vorher = drive();
    fuelle(quelle_());
    zeigeLaufwerkVon(vorher);
    QComboBox::showPopup();
}

QString Laufwerksliste::drive() const {
    return currentData().toString();
}

void Laufwerksliste::zeigeLaufwerkVon(const QString& pfad) {
    const QString sauber = Sauber(pfad);
    int bester = -1;
    qsizetype laenge = -1;
    for (int i = 0; i < count(); ++i) {
        const QString wurzel = itemData(i).toString();
        const bool enthaelt = wurzel == QStringLiteral("/") || sauber == wurzel ||
                              sauber.startsWith(wurzel + QLatin1Char('/'));
        if (enthaelt && wurzel.size() > laenge) {
            bester = i;
            laenge = wurzel.size();
        }
    }
    const QSignalBlocker sperre(this);
    setCurrentIndex(bester);
}

// ---- directories

Verzeichnisliste::Verzeichnisliste(const QString& start, QWidget* eltern)
    : QListWidget(eltern), ordnerOffen_(Symbol(ordner_offen_xpm, ordner_offen_32_xpm)),
      ordnerZu_(Symbol(ordner_zu_xpm, ordner_zu_32_xpm)) {
    ZeigeFokusAn(this);
    setViewportMargins(Fokusrand, Fokusrand, Fokusrand, Fokusrand);
    setItemDelegate(new Einrueckender(this));
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemDoubleClicked, this, &Verzeichnisliste::oeffne);
    lies(NaechstesLesbares(start));
}

bool Verzeichnisliste::setPath(const QString& pfad) {
    const QString sauber = Sauber(pfad);
    if (sauber == pfad_)
        return true;
    if (!lies(sauber))
        return false;
    emit Change();
    return true;
}

void Verzeichnisliste::refresh() {
    if (!lies(pfad_)) {
        // The directory is gone or closed to us: show the nearest one that can be read. That
        // is a move like any other, and those who follow the list hear of it.
        if (lies(NaechstesLesbares(pfad_)))
            emit Change();
    }
}

bool Verzeichnisliste::lies(const QString& pfad) {
    Namen gelesen;
    if (const int fehler =
            LiesSortiert(pfad, QStringLiteral("*"), Eintragsart::Verzeichnis, gelesen);
        fehler != 0) {
        Melde(meldungen_, window(), Listenfehler(pfad, fehler));
        return false;
    }
    const QStringList unter = gelesen->alle();

    pfad_ = pfad;
    clear();
    const auto neu = [this](const QIcon& symbol, const QString& name, const QString& ziel,
                            int ebene) {
        auto* eintrag = new QListWidgetItem(symbol, name, this);
        eintrag->setData(PfadRolle, ziel);
        eintrag->setData(EbeneRolle, ebene);
        return eintrag;
    };
    QListWidgetItem* aktuell = neu(ordnerOffen_, QStringLiteral("/"), QStringLiteral("/"), 0);
    QString bisher;
    int ebene = 0;
    for (const QString& teil : pfad.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bisher += QLatin1Char('/') + teil;
        aktuell = neu(ordnerOffen_, teil, bisher, ++ebene);
    }
    const QString basis = pfad == QStringLiteral("/") ? QString() : pfad;
    for (const QString& name : unter)
        neu(ordnerZu_, name, basis + QLatin1Char('/') + name, ebene + 1);
    setCurrentItem(aktuell);
    return true;
}

void Verzeichnisliste::oeffne(QListWidgetItem* eintrag) {
    if (eintrag != nullptr)
        setPath(eintrag->data(PfadRolle).toString());
}

bool Verzeichnisliste::event(QEvent* ereignis) {
    return MitFokusrahmen(this, ereignis, QListWidget::event(ereignis));
}

void Verzeichnisliste::keyPressEvent(QKeyEvent* ereignis) {
    if (IstEnter(ereignis) && currentItem() != nullptr) {
        oeffne(currentItem());
        return;
    }
    QListWidget::keyPressEvent(ereignis);
}

// ---- files

Dateiliste::Dateiliste(const QString& start, QString muster, QWidget* eltern)
    : QListView(eltern), modell_(new Namensmodell(this)), muster_(std::move(muster)) {
    setModel(modell_);
    ZeigeFokusAn(this);
    setViewportMargins(Fokusrand, Fokusrand, Fokusrand, Fokusrand);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::doubleClicked, this, &Dateiliste::DblClick);
    lies(start);
}

bool Dateiliste::setPath(const QString& pfad) {
    return lies(Sauber(pfad));
}

void Dateiliste::setPattern(const QString& muster) {
    muster_ = muster;
    refresh();
}

QString Dateiliste::fileName() const {
    const QModelIndexList gewaehlt = selectionModel()->selectedIndexes();
    return gewaehlt.isEmpty() ? QString() : gewaehlt.front().data().toString();
}

void Dateiliste::refresh() {
    if (!lies(pfad_))
        modell_->Setze(std::make_shared<Namensliste>());
}

bool Dateiliste::lies(const QString& pfad) {
    Namen namen;
    if (const int fehler = LiesSortiert(pfad, muster_, Eintragsart::Datei, namen); fehler != 0) {
        Melde(meldungen_, window(), Listenfehler(pfad, fehler));
        return false;
    }
    pfad_ = pfad;
    modell_->Setze(std::move(namen)); // one reset of the view, which clears the selection too
    return true;
}

bool Dateiliste::event(QEvent* ereignis) {
    return MitFokusrahmen(this, ereignis, QListView::event(ereignis));
}

void Dateiliste::keyPressEvent(QKeyEvent* ereignis) {
    if (IstEnter(ereignis) && !fileName().isEmpty()) {
        emit DblClick();
        return;
    }
    QListView::keyPressEvent(ereignis);
}

// ---- the names of a file list

Namensmodell::Namensmodell(QObject* eltern)
    : QAbstractListModel(eltern), namen_(std::make_shared<Namensliste>()) {}

void Namensmodell::Setze(Namen namen) {
    beginResetModel();
    namen_ = std::move(namen);
    endResetModel();
}

int Namensmodell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(namen_->size());
}

QVariant Namensmodell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= namen_->size() ||
        (rolle != Qt::DisplayRole && rolle != Qt::ToolTipRole))
        return {};
    return namen_->name(index.row()); // made only for the rows that are shown
}

// ---- labels

Beschriftung::Beschriftung(QWidget* eltern, bool ueberallUmbrechen)
    : QLabel(eltern), ueberallUmbrechen_(ueberallUmbrechen) {
    setTextFormat(Qt::PlainText);
    setWordWrap(ueberallUmbrechen);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Beschriftung::setCaption(const QString& caption) {
    caption_ = caption;
    setToolTip(caption);
    if (!ueberallUmbrechen_) {
        setText(caption);
        return;
    }
    // A zero-width space after every character lets the text wrap anywhere.
    QString anzeige;
    anzeige.reserve(caption.size() * 2);
    for (const QChar zeichen : caption) {
        anzeige += zeichen;
        if (!zeichen.isHighSurrogate())
            anzeige += QChar(0x200B);
    }
    setText(anzeige);
}
