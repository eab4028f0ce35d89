// The directory list: reading, opening a directory by double-click or Enter, and Change.
#include "Verzeichnisliste.h"

#include "Fokus.h"
#include "Listenhilfen.h"
#include "Pfadtext.h"
#include "Symbole.h"
#include "Verzeichnislesen.h"

#include <QKeyEvent>
#include <QSet>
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
    if (!lies(pfad_, &ursache, true) && ursache != AntwortetNicht) {
        // The directory is gone or closed to us: show the nearest one that can be read. That
        // is a move like any other, and those who follow the list hear of it. A drive that
        // does not answer may answer again: the list stays as it is.
        if (lies(NaechstesLesbares(pfad_)))
            emit Change();
    }
}

bool Verzeichnisliste::lies(const QString& pfad, Ursache* ursache, bool erneuern) {
    const Lesegang gang;
    Namen gelesen;
    if (const Dateifehler fehler =
            LiesSortiert(pfad, QStringLiteral("*"), Eintragsart::Verzeichnis, gelesen)) {
        MeldeLesefehler(meldungen_, window(), pfad, fehler);
        if (ursache != nullptr)
            *ursache = fehler.ursache;
        return false;
    }
    // Each entry shows its name as the user can read it, and keeps the path as text that leads
    // back to its bytes.
    const auto neu = [](const QIcon& symbol, const QString& name, const QString& ziel, int ebene) {
        auto* eintrag = new QListWidgetItem(symbol, Anzeigeform(name));
        eintrag->setData(PfadRolle, ziel);
        eintrag->setData(EbeneRolle, ebene);
        return eintrag;
    };
    const QStringList teile = pfad.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const int ebene = static_cast<int>(teile.size());
    const QString basis = pfad == QStringLiteral("/") ? QString() : pfad;
    if (erneuern && pfad == pfad_) {
        // The same directory again: the chain stays, subdirectories that went are taken out
        // and new ones put in at their places, so that the entry with the focus frame stays
        // where it is (both readings are in the same order).
        const int kette = ebene + 1;
        QSet<QString> jetzt;
        for (qsizetype i = 0; i < gelesen->size(); ++i)
            jetzt.insert(basis + QLatin1Char('/') + gelesen->name(i));
        for (int zeile = count() - 1; zeile >= kette; --zeile) {
            if (!jetzt.contains(item(zeile)->data(PfadRolle).toString()))
                delete takeItem(zeile);
        }
        int zeile = kette;
        for (qsizetype i = 0; i < gelesen->size(); ++i, ++zeile) {
            const QString name = gelesen->name(i);
            const QString ziel = basis + QLatin1Char('/') + name;
            if (zeile < count() && item(zeile)->data(PfadRolle).toString() == ziel)
                continue;
            insertItem(zeile, neu(ordnerZu_, name, ziel, ebene + 1));
        }
        return true;
    }
    pfad_ = pfad;
    clear();
    QListWidgetItem* aktuell = neu(ordnerOffen_, QStringLiteral("/"), QStringLiteral("/"), 0);
    addItem(aktuell);
    QString bisher;
    int stufe = 0;
    for (const QString& teil : teile) {
        bisher += QLatin1Char('/') + teil;
        aktuell = neu(ordnerOffen_, teil, bisher, ++stufe);
        addItem(aktuell);
    }
    for (qsizetype i = 0; i < gelesen->size(); ++i)
        addItem(neu(ordnerZu_, gelesen->name(i), basis + QLatin1Char('/') + gelesen->name(i),
                    ebene + 1));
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

void Verzeichnisliste::currentChanged(const QModelIndex& aktuell, const QModelIndex& vorher) {
    // Qt's list view tells screen readers that its new current entry has the focus, also when
    // the list only follows another control (a drive or directory chosen elsewhere): a screen
    // reader then takes the focus to be here. Only a list that has the focus says so; the
    // others move their focus frame in silence, and tell the entry when the focus comes.
    if (hasFocus())
        QListWidget::currentChanged(aktuell, vorher);
    else
        QAbstractItemView::currentChanged(aktuell, vorher); // past the list view's focus event
}

void Verzeichnisliste::keyPressEvent(QKeyEvent* ereignis) {
    if (IstEnter(ereignis) && currentItem() != nullptr) {
        oeffne(currentItem());
        return;
    }
    QListWidget::keyPressEvent(ereignis);
}
