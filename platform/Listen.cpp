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
#include <cerrno>
#include <dirent.h>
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

void SortiereDeutsch(QStringList& namen) {
    // Opening a collator is costly; the lists sort on the window's thread only.
    static const QCollator kollator = [] {
        QCollator k{QLocale(QLocale::German, QLocale::Germany)};
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setNumericMode(true);
        return k;
    }();
    // One sort key per name instead of a collation per comparison: large directories.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> schluessel;
    schluessel.reserve(static_cast<std::size_t>(namen.size()));
    for (qsizetype i = 0; i < namen.size(); ++i)
        schluessel.emplace_back(kollator.sortKey(namen[i]), i);
    std::sort(schluessel.begin(), schluessel.end(), [&](const auto& a, const auto& b) {
        const int vergleich = a.first.compare(b.first);
        return vergleich != 0 ? vergleich < 0 : namen[a.second] < namen[b.second];
    });
    QStringList sortiert;
    sortiert.reserve(namen.size());
    for (const auto& [schl, index] : schluessel)
        sortiert.append(std::move(namen[index]));
    namen = std::move(sortiert);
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

int LiesNamen(const QString& pfad, const QString& muster, Eintragsart art, QStringList& namen) {
    DIR* verzeichnis = ::opendir(QFile::encodeName(pfad).constData());
    if (verzeichnis == nullptr)
        return errno;
    const QByteArray musterBytes = muster.toUtf8();
    const std::string_view m(musterBytes.constData(), static_cast<std::size_t>(musterBytes.size()));
    const int fd = ::dirfd(verzeichnis);
    errno = 0;
    while (const dirent* eintrag = ::readdir(verzeichnis)) {
        const std::string_view name(eintrag->d_name);
        if (name.front() == '.' || !PasstMuster(m, name))
            continue;
        const unsigned char typ = art == Eintragsart::Datei ? DT_REG : DT_DIR;
        bool passt = eintrag->d_type == typ;
        if (eintrag->d_type == DT_LNK || eintrag->d_type == DT_UNKNOWN) {
            struct stat st {};
            passt = ::fstatat(fd, eintrag->d_name, &st, 0) == 0 &&
                    (art == Eintragsart::Datei ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode));
        }
        if (passt)
            namen.append(QFile::decodeName(eintrag->d_name));
    }
    const int fehler = errno;
    ::closedir(verzeichnis);
    return fehler;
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
    QStringList unter;
    if (const int fehler = LiesNamen(pfad, QStringLiteral("*"), Eintragsart::Verzeichnis, unter);
        fehler != 0) {
        Melde(meldungen_, window(), Listenfehler(pfad, fehler));
        return false;
    }
    SortiereDeutsch(unter);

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
    : QListWidget(eltern), muster_(std::move(muster)) {
    ZeigeFokusAn(this);
    setViewportMargins(Fokusrand, Fokusrand, Fokusrand, Fokusrand);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemDoubleClicked, this, &Dateiliste::DblClick);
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
    const QList<QListWidgetItem*> gewaehlt = selectedItems();
    return gewaehlt.isEmpty() ? QString() : gewaehlt.front()->text();
}

void Dateiliste::refresh() {
    if (!lies(pfad_))
        clear();
}

bool Dateiliste::lies(const QString& pfad) {
    QStringList namen;
    if (const int fehler = LiesNamen(pfad, muster_, Eintragsart::Datei, namen); fehler != 0) {
        Melde(meldungen_, window(), Listenfehler(pfad, fehler));
        return false;
    }
    SortiereDeutsch(namen);
    pfad_ = pfad;
    clear();
    addItems(namen);
    return true;
}

bool Dateiliste::event(QEvent* ereignis) {
    return MitFokusrahmen(this, ereignis, QListWidget::event(ereignis));
}

void Dateiliste::keyPressEvent(QKeyEvent* ereignis) {
    if (IstEnter(ereignis) && !fileName().isEmpty()) {
        emit DblClick();
        return;
    }
    QListWidget::keyPressEvent(ereignis);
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
