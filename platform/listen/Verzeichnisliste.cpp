// The directory list: reading, opening a directory by double-click or Enter, and Change.
#include "Verzeichnisliste.h"

#include "Fokus.h"
#include "Listenhilfen.h"
#include "Pfadtext.h"
#include "Symbole.h"
#include "Verzeichnislesen.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {
constexpr int PfadRolle = Qt::UserRole;
constexpr int EbeneRolle = Qt::UserRole + 1;
constexpr int Einrueckung = 10; // pixels per level of the directory chain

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

Verzeichnisliste::Verzeichnisliste(const QString& start, QWidget* eltern)
    : QListWidget(eltern), ordnerOffen_(OrdnerOffenSymbol()), ordnerZu_(OrdnerZuSymbol()) {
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
    // The handlers that follow the list hear of the change in the same action: lists that show
    // this directory share its reading.
    const Lesegang gang;
    const QString sauber = Sauber(pfad);
    if (sauber == pfad_)
        return true;
    if (!lies(sauber))
        return false;
    emit Change();
    return true;
}

void Verzeichnisliste::refresh() {
    const Lesegang gang;
    Ursache ursache;
    if (!lies(pfad_, &ursache) && ursache != AntwortetNicht) {
        // The directory is gone or closed to us: show the nearest one that can be read. That
        // is a move like any other, and those who follow the list hear of it. A drive that
        // does not answer may answer again: the list stays as it is.
        if (lies(NaechstesLesbares(pfad_)))
            emit Change();
    }
}

bool Verzeichnisliste::lies(const QString& pfad, Ursache* ursache) {
    const Lesegang gang;
    Namen gelesen;
    if (const Dateifehler fehler =
            LiesSortiert(pfad, QStringLiteral("*"), Eintragsart::Verzeichnis, gelesen)) {
        MeldeLesefehler(meldungen_, window(), pfad, fehler);
        if (ursache != nullptr)
            *ursache = fehler.ursache;
        return false;
    }
    pfad_ = pfad;
    clear();
    // Each entry shows its name as the user can read it, and keeps the path as text that leads
    // back to its bytes.
    const auto neu = [this](const QIcon& symbol, const QString& name, const QString& ziel,
                            int ebene) {
        auto* eintrag = new QListWidgetItem(symbol, Anzeigeform(name), this);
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
    for (qsizetype i = 0; i < gelesen->size(); ++i) {
        const QString name = gelesen->name(i);
        neu(ordnerZu_, name, basis + QLatin1Char('/') + name, ebene + 1);
    }
    setCurrentItem(aktuell);
    return true;
}

void Verzeichnisliste::oeffne(QListWidgetItem* eintrag) {
    if (eintrag != nullptr)
        setPath(eintrag->data(PfadRolle).toString());
}

bool Verzeichnisliste::event(QEvent* ereignis) {
    MeldeEintragBeiFokus(this, ereignis);
    return MitFokusrahmen(this, ereignis, QListWidget::event(ereignis));
}

void Verzeichnisliste::keyPressEvent(QKeyEvent* ereignis) {
    if (IstEnter(ereignis) && currentItem() != nullptr) {
        oeffne(currentItem());
        return;
    }
    QListWidget::keyPressEvent(ereignis);
}
