#include "Listen.h"

#include "Dateien.h"
#include "QtMeldungen.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cerrno>
#include <dirent.h>

namespace {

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
    QCollator kollator{QLocale(QLocale::German, QLocale::Germany)};
    kollator.setCaseSensitivity(Qt::CaseInsensitive);
    kollator.setNumericMode(true);
    std::sort(namen.begin(), namen.end(), [&](const QString& a, const QString& b) {
        const int vergleich = kollator.compare(a, b);
        return vergleich != 0 ? vergleich < 0 : a < b;
    });
}

QString Listenfehler(const QString& pfad, int fehlernummer) {
    return QStringLiteral("Das Verzeichnis „%1“ kann nicht geöffnet werden:\n%2")
        .arg(pfad, Fehlertext(fehlernummer));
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
    : QComboBox(eltern), quelle_(std::move(quelle)) {
    fuelle();
    zeigeLaufwerkVon(QDir::currentPath());
    connect(this, &QComboBox::currentIndexChanged, this, &Laufwerksliste::Change);
}

void Laufwerksliste::fuelle() {
    const QSignalBlocker sperre(this);
    clear();
    for (const Laufwerk& laufwerk : quelle_()) {
        const QString text = laufwerk.name.isEmpty()
                                 ? laufwerk.wurzel
                                 : QStringLiteral("%1  [%2]").arg(laufwerk.wurzel, laufwerk.name);
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), text, laufwerk.wurzel);
    }
}

void Laufwerksliste::showPopup() {
    // Volumes come and go (a stick plugged in): read them again before showing them.
    const QString vorher = drive();
    fuelle();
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

Verzeichnisliste::Verzeichnisliste(QWidget* eltern) : QListWidget(eltern) {
    setItemDelegate(new Einrueckender(this));
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemDoubleClicked, this, &Verzeichnisliste::oeffne);
    if (!lies(QDir::currentPath()))
        lies(QDir::rootPath());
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
        // The directory is gone or closed to us: show the nearest one that can be read.
        QString hoeher = pfad_;
        while (hoeher != QDir::rootPath() && Lesbar(hoeher) != 0)
            hoeher = QDir::cleanPath(hoeher + QStringLiteral("/.."));
        lies(hoeher);
    }
}

bool Verzeichnisliste::lies(const QString& pfad) {
    if (const int fehler = Lesbar(pfad); fehler != 0) {
        Melde(meldungen_, window(), Listenfehler(pfad, fehler));
        return false;
    }
    QStringList unter = QDir(pfad).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    SortiereDeutsch(unter);

    pfad_ = pfad;
    clear();
    const QIcon offen = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon zu = style()->standardIcon(QStyle::SP_DirIcon);
    const auto neu = [this](const QIcon& symbol, const QString& name, const QString& ziel,
                            int ebene) {
        auto* eintrag = new QListWidgetItem(symbol, name, this);
        eintrag->setData(PfadRolle, ziel);
        eintrag->setData(EbeneRolle, ebene);
        return eintrag;
    };
    QListWidgetItem* aktuell = neu(offen, QStringLiteral("/"), QStringLiteral("/"), 0);
    QString bisher;
    int ebene = 0;
    for (const QString& teil : pfad.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bisher += QLatin1Char('/') + teil;
        aktuell = neu(offen, teil, bisher, ++ebene);
    }
    const QString basis = pfad == QStringLiteral("/") ? QString() : pfad;
    for (const QString& name : unter)
        neu(zu, name, basis + QLatin1Char('/') + name, ebene + 1);
    setCurrentItem(aktuell);
    return true;
}

void Verzeichnisliste::oeffne(QListWidgetItem* eintrag) {
    if (eintrag != nullptr)
        setPath(eintrag->data(PfadRolle).toString());
}

void Verzeichnisliste::keyPressEvent(QKeyEvent* ereignis) {
    if (IstEnter(ereignis) && currentItem() != nullptr) {
        oeffne(currentItem());
        return;
    }
    QListWidget::keyPressEvent(ereignis);
}

// ---- files

Dateiliste::Dateiliste(QWidget* eltern) : QListWidget(eltern) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemDoubleClicked, this, &Dateiliste::DblClick);
    lies(QDir::currentPath());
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
    if (const int fehler = Lesbar(pfad); fehler != 0) {
        Melde(meldungen_, window(), Listenfehler(pfad, fehler));
        return false;
    }
    QStringList namen = QDir(pfad).entryList({muster_}, QDir::Files, QDir::NoSort);
    SortiereDeutsch(namen);
    pfad_ = pfad;
    clear();
    addItems(namen);
    return true;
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
