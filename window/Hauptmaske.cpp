// The main window: its controls, their places, and the handlers of the lists and buttons.
#include "Hauptmaske.h"

#include "Dateitexte.h"
#include "Fenstertexte.h"
#include "Fokus.h"
#include "Fortschrittsdialog.h"
#include "Knopftasten.h"
#include "Muster.h"
#include "Pfadtext.h"
#include "Stapellauf.h"
#include "Verzeichnislesen.h"
#include "Verzeichniswache.h"
#include "Vorleser.h"
#include "Warteschleife.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// Places and sizes are given in twips, 15 to a logical pixel (1440 to the inch at 96 dpi).
constexpr int TwipsJePixel = 15;

void Platziere(QWidget* steuerelement, int links, int oben, int breite, int hoehe) {
    steuerelement->setGeometry(links / TwipsJePixel, oben / TwipsJePixel, breite / TwipsJePixel,
                               hoehe / TwipsJePixel);
}

// The room a window has on `bildschirm`: its area without panels and docks.
QSize Platz(const QScreen* bildschirm) {
    return bildschirm != nullptr ? bildschirm->availableGeometry().size()
                                 : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A scroll area that leaves scrolling after Tab to the window, which shows the whole control
// that gets the focus (a scroll area by itself shows only a list's current entry).
class Rollflaeche final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool weiter) override { return QWidget::focusNextPrevChild(weiter); }
};

template <class T> T* Benenne(T* steuerelement, const char* name) {
    steuerelement->setObjectName(QString::fromLatin1(name));
    return steuerelement;
}

QString Verbinde(const QString& verzeichnis, const QString& datei) {
    return verzeichnis + QLatin1Char('/') + datei;
}

// The local paths a drag carries, as text that leads back to their bytes; empty if it carries
// anything else too.
QStringList LokalePfade(const QMimeData* daten) {
    if (daten == nullptr || !daten->hasUrls())
        return {};
    QStringList pfade;
    for (const QUrl& url : daten->urls()) {
        if (!url.isLocalFile() || !url.host().isEmpty())
            return {};
        // The path's bytes as they were encoded, also those that are no UTF-8.
        const QString pfad =
            PfadText(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (!pfad.startsWith(QLatin1Char('/')))
            return {};
        pfade << pfad;
    }
    return pfade;
}

// The directory of the file `pfad`.
QString Verzeichnis(const QString& pfad) {
    const qsizetype schnitt = pfad.lastIndexOf(QLatin1Char('/'));
    return schnitt == 0 ? QStringLiteral("/") : pfad.left(schnitt);
}

// Several files chosen, as the input label shows them, and their output directory.
QString Auswahltext(const QStringList& namen) {
    return Fenstertexte::MehrereDateien.arg(QString::number(namen.size()),
                                            namen.join(QStringLiteral(", ")));
}

// A new path in a path label as a screen reader hears it, after the label's name.
QString Ansagetext(const Beschriftung* beschriftung) {
    return QStringLiteral("%1: %2.").arg(beschriftung->accessibleName(),
                                         Anzeigeform(beschriftung->caption()));
}

// A drop copies nothing and moves nothing: the file stays where the file manager has it.
bool NimmAn(QDropEvent* ereignis) {
    for (const Qt::DropAction art : {Qt::CopyAction, Qt::LinkAction}) {
        if (ereignis->possibleActions().testFlag(art)) {
            ereignis->setDropAction(art);
            ereignis->accept();
            return true;
        }
    }
    ereignis->ignore();
    return false;
}

// The program's icon at 16 and 32 pixels, and at 64 for screens scaled to 200 %, each in 16
// and in 256 colours; compiled in, so that reading it needs no image format plugin at start.
#include "symbole/konvertierung-16-16.xpm"
#include "symbole/konvertierung-16-256.xpm"
#include "symbole/konvertierung-32-16.xpm"
#include "symbole/konvertierung-32-256.xpm"
#include "symbole/konvertierung-64-16.xpm"
#include "symbole/konvertierung-64-256.xpm"

} // namespace

QIcon Programmsymbol(int farbtiefe) {
    // As a desktop picks among an icon's pictures: the 16-colour ones on a screen of few
    // colours, the 256-colour ones elsewhere.
    const bool wenigeFarben = farbtiefe > 0 && farbtiefe <= 8;
    QIcon symbol;
    symbol.addPixmap(QPixmap(wenigeFarben ? konvertierung_16_16_xpm : konvertierung_16_256_xpm));
    symbol.addPixmap(QPixmap(wenigeFarben ? konvertierung_32_16_xpm : konvertierung_32_256_xpm));
    symbol.addPixmap(QPixmap(wenigeFarben ? konvertierung_64_16_xpm : konvertierung_64_256_xpm));
    return symbol;
}

Hauptmaske::Hauptmaske(Laufzeitdienste dienste, QWidget* eltern)
    : QWidget(eltern, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dienste_(std::move(dienste)),
      warteschleife_(new Warteschleife(
          this, [this] { Command1_Click(); }, dienste_.antwortfrist)) {
    // Both drive lists start with one reading of the volumes, all lists in one directory (with
    // one reading of it).
    const Lesegang lesegang;
    const QList<Laufwerk> laufwerke = dienste_.laufwerke();
    // The window does not wait for a working directory whose drive does not answer at once:
    // its lists start in the root directory, and move once the window is shown.
    const Startort start = FindeStartortSofort();
    startmeldung_ = Startmeldung(start);
    startAusstehend_ = start.ausstehend;
    startArbeit_ = start.arbeit;
    setObjectName(QStringLiteral("Hauptmaske"));
    ZeigeAlsRahmen(metaObject()->className());
    setAcceptDrops(true);
    setWindowTitle(Fenstertexte::Titel);
    const QScreen* bildschirm = QGuiApplication::primaryScreen();
    setWindowIcon(Programmsymbol(bildschirm != nullptr ? bildschirm->depth() : 0));

    // The controls keep their places on a surface of the form's size. Where the window at the
    // desktop's scale does not fit on the screen, it opens as large as the screen allows and
    // the surface scrolls in it.
    rollflaeche_ = Benenne(new Rollflaeche(this), "Rollflaeche");
    rollflaeche_->setFrameShape(QFrame::NoFrame);
    rollflaeche_->setFocusPolicy(Qt::NoFocus);
    inhalt_ = Benenne(new QWidget, "Inhalt");
    inhalt_->setFixedSize(7545 / TwipsJePixel, 8610 / TwipsJePixel);
    rollflaeche_->setWidget(inhalt_);
    auto* anordnung = new QVBoxLayout(this);
    anordnung->setContentsMargins(0, 0, 0, 0);
    anordnung->setSizeConstraint(QLayout::SetNoConstraint); // no smallest size, as before
    anordnung->addWidget(rollflaeche_);
    resize(Passend(Platz(screen())));

    Label1 = Benenne(new QLabel(inhalt_), "Label1");
    Label1->setText(Fenstertexte::Eingabeseite);
    Platziere(Label1, 240, 120, 3495, 255);

    Dir1 = Benenne(new Verzeichnisliste(start.verzeichnis, inhalt_), "Dir1");
    Platziere(Dir1, 240, 480, 4095, 2115);
    Dir1->setAccessibleName(Fenstertexte::VerzeichnisEingabe);

    File1 = Benenne(new Dateiliste(start.verzeichnis, QStringLiteral("*.rte"), inhalt_), "File1");
    Platziere(File1, 4440, 480, 2775, 2040);
    File1->setAccessibleName(Fenstertexte::Routendateien);

    Drive1 = Benenne(new Laufwerksliste(dienste_.laufwerke, laufwerke, start.verzeichnis, inhalt_),
                     "Drive1");
    Platziere(Drive1, 240, 2760, 4095, 315);
    BenenneFuerVorleser(Drive1, Fenstertexte::LaufwerkEingabe);

    lbeingabedatei = Benenne(new Beschriftung(inhalt_), "lbeingabedatei");
    Platziere(lbeingabedatei, 240, 3240, 6975, 255);
    lbeingabedatei->setAccessibleName(Fenstertexte::Eingabedatei);

    Line1 = Benenne(new QFrame(inhalt_), "Line1");
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(240 / TwipsJePixel, 3720 / TwipsJePixel - 1, (6960 - 240) / TwipsJePixel, 3);

    Label2 = Benenne(new QLabel(inhalt_), "Label2");
    Label2->setText(Fenstertexte::Ausgabeseite);
    Platziere(Label2, 240, 3840, 3975, 255);

    Dir2 = Benenne(new Verzeichnisliste(start.verzeichnis, inhalt_), "Dir2");
    Platziere(Dir2, 240, 4200, 4215, 2115);
    Dir2->setEnabled(false);
    Dir2->setAccessibleName(Fenstertexte::Ausgabeverzeichnis);

    File2 = Benenne(new Dateiliste(start.verzeichnis, QStringLiteral("*"), inhalt_), "File2");
    Platziere(File2, 4560, 4200, 2775, 2040);
    File2->setEnabled(false);
    File2->setAccessibleName(Fenstertexte::DateienAusgabe);

    Drive2 = Benenne(new Laufwerksliste(dienste_.laufwerke, laufwerke, start.verzeichnis, inhalt_),
                     "Drive2");
    Platziere(Drive2, 240, 6480, 4215, 315);
    Drive2->setEnabled(false);
    BenenneFuerVorleser(Drive2, Fenstertexte::LaufwerkAusgabe);

    lbausgabepfad = Benenne(new Beschriftung(inhalt_, true), "lbausgabepfad");
    Platziere(lbausgabepfad, 240, 6960, 6975, 495);
    lbausgabepfad->setAccessibleName(Fenstertexte::Ausgabepfad);

    Command2 = Benenne(new QPushButton(inhalt_), "Command2");
    Command2->setText(Fenstertexte::Konvertiere);
    Platziere(Command2, 360, 7680, 1575, 495);

    Command1 = Benenne(new QPushButton(inhalt_), "Command1");
    Command1->setText(Fenstertexte::Ende);
    Platziere(Command1, 5760, 7800, 1575, 495);

    warteschleife_->SetzeNotausgang(Command1);

    // Neither is the window's default button; Enter presses the one with the focus.
    for (QPushButton* knopf : {Command1, Command2}) {
        knopf->setAutoDefault(false);
        knopf->setDefault(false);
        DrueckenMitEnter(knopf);
        ZeigeKnopffokus(knopf);
    }

    ansage_ = new Ansage(this);

    Label3 = Benenne(new QLabel(inhalt_), "Label3");
    Label3->setText(Fenstertexte::Nachspann);
    Platziere(Label3, 120, 8280, 2415, 255);

    for (Verzeichnisliste* liste : {Dir1, Dir2})
        liste->setMeldungen(&dienste_.meldungen);
    for (Dateiliste* liste : {File1, File2})
        liste->setMeldungen(&dienste_.meldungen);
    for (QLabel* beschriftung : {Label1, Label2, Label3, static_cast<QLabel*>(lbeingabedatei),
                                 static_cast<QLabel*>(lbausgabepfad)})
        beschriftung->setFocusPolicy(Qt::NoFocus);

    // Keyboard focus follows the tab index over the controls that take focus.
    QWidget::setTabOrder(Dir1, File1);
    QWidget::setTabOrder(File1, Command1);
    QWidget::setTabOrder(Command1, Command2);
    QWidget::setTabOrder(Command2, Drive1);
    QWidget::setTabOrder(Drive1, Dir2);
    QWidget::setTabOrder(Dir2, File2);
    QWidget::setTabOrder(File2, Drive2);
    Dir1->setFocus();
    // The control that takes the focus scrolls into view, so that Tab reaches every one visibly.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* neu) {
        if (neu == nullptr || !inhalt_->isAncestorOf(neu))
            return;
        // The whole control, not only a list's current entry.
        const QRect ort(neu->mapTo(inhalt_, QPoint(0, 0)), neu->size());
        rollflaeche_->ensureVisible(ort.center().x(), ort.center().y(), ort.width() / 2 + 1,
                                    ort.height() / 2 + 1);
    });

    connect(Command1, &QPushButton::clicked, this, &Hauptmaske::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Hauptmaske::Command2_Click);
    connect(Drive1, &Laufwerksliste::Change, this, &Hauptmaske::Drive1_Change);
    connect(Dir1, &Verzeichnisliste::Change, this, &Hauptmaske::Dir1_Change);
    connect(File1, &Dateiliste::DblClick, this, &Hauptmaske::file1_dblclick);
    connect(Drive2, &Laufwerksliste::Change, this, &Hauptmaske::Drive2_Change);
    connect(Dir2, &Verzeichnisliste::Change, this, &Hauptmaske::Dir2_Change);

    // After the handlers: the directories the lists show once they have followed.
    wache_ = new Verzeichniswache(this);
    connect(wache_, &Verzeichniswache::Geaendert, this, &Hauptmaske::FolgeAenderung);
    spaeter_ = Benenne(new QTimer(this), "Spaeter");
    spaeter_->setSingleShot(true);
    spaeter_->setInterval(200);
    connect(spaeter_, &QTimer::timeout, this, &Hauptmaske::FolgeAenderung);
    for (Verzeichnisliste* liste : {Dir1, Dir2})
        connect(liste, &Verzeichnisliste::Change, this, &Hauptmaske::BeobachteListen);
    BeobachteListen();

    Form_Load();
}

void Hauptmaske::Form_Load() {}

void Hauptmaske::showEvent(QShowEvent* ereignis) {
    QWidget::showEvent(ereignis);
    if (!ereignis->spontaneous())
        PasseAufBildschirm();
    if (std::exchange(startAusstehend_, false))
        QTimer::singleShot(0, this, &Hauptmaske::FindeStart);
    // A start away from the working directory is told once, when the window is on the screen
    // where the window manager put it, so that the box opens over it.
    if (!startmeldung_.isEmpty() && windowHandle() != nullptr) {
        if (windowHandle()->isExposed())
            ZeigeStartmeldung();
        else
            windowHandle()->installEventFilter(this);
    }
}

void Hauptmaske::PasseAufBildschirm() {
    const QScreen* bildschirm = screen();
    if (bildschirm == nullptr)
        return;
    // The frame, as far as the window system has told it, fits in the screen's room too.
    const QRect platz = bildschirm->availableGeometry();
    const QRect rahmen = frameGeometry();
    const QSize rand = rahmen.size() - size();
    const QSize groesse = Passend(platz.size() - rand);
    if (groesse != size())
        resize(groesse);
    const QRect neu(rahmen.topLeft(), groesse + rand);
    if (!platz.contains(neu))
        move(std::clamp(neu.left(), platz.left(),
                        std::max(platz.left(), platz.right() + 1 - neu.width())),
             std::clamp(neu.top(), platz.top(),
                        std::max(platz.top(), platz.bottom() + 1 - neu.height())));
}

QSize Hauptmaske::Passend(const QSize& platz) const {
    // The form, and the scroll bar that one direction needs beside or below it where the screen
    // has room for it, so that the bar does not cover the form and call for the other one.
    QSize groesse = inhalt_->size();
    if (groesse.height() > platz.height())
        groesse.rwidth() += rollflaeche_->verticalScrollBar()->sizeHint().width();
    if (groesse.width() > platz.width())
        groesse.rheight() += rollflaeche_->horizontalScrollBar()->sizeHint().height();
    return groesse.boundedTo(platz);
}

bool Hauptmaske::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == windowHandle() && ereignis->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        ZeigeStartmeldung();
    }
    return QWidget::eventFilter(objekt, ereignis);
}

void Hauptmaske::FindeStart() {
    // Waited for as any reading is, the window painting and Ende taking input meanwhile.
    const Startort start = FindeStartort(startArbeit_);
    if (start.verzeichnis != Dir1->path()) {
        // Keys typed at the lists in the root directory meant that directory.
        warteschleife_->VerwirfVorgemerktes();
        const Lesegang lesegang;
        if (Dir1->setPath(start.verzeichnis)) { // Dir1_Change
            Drive1->zeigeLaufwerkVon(Dir1->path());
            Drive2->zeigeLaufwerkVon(Dir2->path());
        }
    }
    startmeldung_ = Startmeldung(start);
    ZeigeStartmeldung();
}

void Hauptmaske::ZeigeStartmeldung() {
    QTimer::singleShot(0, this, [this] {
        const QString text = std::exchange(startmeldung_, QString());
        if (!text.isEmpty())
            dienste_.meldungen.MsgBox(text, StilOK, TitelFehler);
    });
}

// A route file dragged onto the input side, or a directory onto the enabled output side.

Hauptmaske::Ablage Hauptmaske::AblageFuer(const QPoint& fensterort) const {
    const QPoint ort = inhalt_->mapFrom(this, fensterort);
    if (ort.y() < Line1->geometry().top())
        return ablage_.dateien.isEmpty() ? Ablage{} : Ablage{Seite::Eingabe, ablage_.dateien};
    if (ort.y() > Line1->geometry().bottom() && ort.y() <= lbausgabepfad->geometry().bottom() &&
        Dir2->isEnabled() && !ablage_.verzeichnis.isEmpty())
        return Ablage{Seite::Ausgabe, {ablage_.verzeichnis}};
    return {};
}

void Hauptmaske::dragEnterEvent(QDragEnterEvent* ereignis) {
    // What the drag carries is examined once: a route file, several of one directory, a
    // directory, or neither. A drag of either kind is taken wherever it comes in, so that the
    // window hears where it moves; each place is judged on its own (a drag move follows at
    // once). Files of several directories are not taken: the lists show one.
    ablage_ = {};
    const QStringList pfade = LokalePfade(ereignis->mimeData());
    const auto route = [this](const QString& pfad) {
        const QString name = pfad.section(QLatin1Char('/'), -1);
        return !name.isEmpty() &&
               PasstMuster(File1->pattern().toStdString(), PfadBytes(name).toStdString());
    };
    if (pfade.size() == 1) {
        // Looked at without an event loop of its own, which would take the drag's events.
        if (!LesbarSofort(pfade.front()))
            ablage_.verzeichnis = pfade.front();
        else if (route(pfade.front()))
            ablage_.dateien = pfade;
    } else if (pfade.size() > 1 &&
               std::all_of(pfade.begin(), pfade.end(), [&](const QString& pfad) {
                   return route(pfad) && Verzeichnis(pfad) == Verzeichnis(pfade.front());
               })) {
        // What is no file there the file list does not show, and it is not chosen.
        ablage_.dateien = pfade;
    }
    if (ablage_.dateien.isEmpty() && ablage_.verzeichnis.isEmpty())
        ereignis->ignore();
    else
        ziehenUeber_ = NimmAn(ereignis);
}

void Hauptmaske::dragLeaveEvent(QDragLeaveEvent* ereignis) {
    ziehenUeber_ = false;
    QWidget::dragLeaveEvent(ereignis);
}

void Hauptmaske::dragMoveEvent(QDragMoveEvent* ereignis) {
    if (AblageFuer(ereignis->position().toPoint()).seite == Seite::Keine)
        ereignis->ignore();
    else
        NimmAn(ereignis);
}

void Hauptmaske::dropEvent(QDropEvent* ereignis) {
    ziehenUeber_ = false;
    const Ablage ablage = AblageFuer(ereignis->position().toPoint());
    if (ablage.seite == Seite::Keine || !NimmAn(ereignis))
        return;
    // Once the drop is over: the readings it sets off may wait for a drive, and the drag's
    // source waits for the drop to end.
    QTimer::singleShot(0, this, [this, ablage] {
        if (ablage.seite == Seite::Eingabe)
            WaehleEingabe(ablage.pfade);
        else
            Dir2->setPath(ablage.pfade.front()); // Dir2_Change follows
    });
}

void Hauptmaske::WaehleEingabe(const QStringList& pfade) {
    const QString verzeichnis = Verzeichnis(pfade.front());
    QStringList namen;
    for (const QString& pfad : pfade)
        namen << pfad.mid(pfad.lastIndexOf(QLatin1Char('/')) + 1);
    // As a user would: the drive, the directory, the file with a double-click; each step
    // raises what the user's step raises, and one that fails has been reported and stops.
    const int laufwerk = Drive1->indexVon(verzeichnis);
    if (laufwerk >= 0 && laufwerk != Drive1->currentIndex()) {
        Drive1->setCurrentIndex(laufwerk); // Drive1_Change
        if (Drive1->currentIndex() != laufwerk)
            return;
    }
    if (!Dir1->setPath(verzeichnis)) // Dir1_Change
        return;
    // The files selected together, the last one with the focus frame; those the list does not
    // show are left out.
    const auto waehle = [&] {
        int gewaehlt = 0;
        for (const QString& name : namen)
            gewaehlt += File1->waehle(name, gewaehlt > 0);
        return gewaehlt;
    };
    if (waehle() < namen.size()) {
        // A file the list did not show yet (just made): the list is read again.
        File1->refresh();
        if (waehle() == 0)
            return;
    }
    file1_dblclick();
}

void Hauptmaske::Command1_Click() {
    dienste_.ende.End();
}

void Hauptmaske::Command2_Click() {
    // Several files name the file in hand as the run reaches it.
    const Stapel stapel = stapel_;
    const bool mehrere = !stapel.namen.isEmpty();
    Fortschrittsdialog anzeige(
        this, mehrere ? QString() : Anzeigeform(QFileInfo(Eingabepfad()).fileName()),
        dienste_.fortschrittNach, [this] { warteschleife_->LaufAbgebrochen(); });
    if (mehrere)
        FuehreStapellaufAus(stapel, *this, dienste_.meldungen, dienste_.dateien, &anzeige);
    else
        FuehreKonvertierungAus(*this, dienste_.meldungen, dienste_.dateien, &anzeige);
}

// A step that fails has been reported by its list; the handler stops there.

void Hauptmaske::Drive1_Change() {
    const Lesegang lesegang;
    if (!Dir1->setPath(Drive1->drive())) {
        Drive1->zeigeLaufwerkVon(Dir1->path());
        return;
    }
    SageLaufwerk(Drive1);
    if (!Dir2->setPath(Drive1->drive()))
        return;
    Dir2->refresh();
}

void Hauptmaske::Dir1_Change() {
    if (!File1->setPath(Dir1->path()))
        return;
    File1->refresh();
    if (!Dir2->setPath(Dir1->path()))
        return;
    if (!File2->setPath(Dir1->path()))
        return;
    File2->refresh();
}

void Hauptmaske::file1_dblclick() {
    // Several files chosen together: the labels name them and the output directory.
    if (const QStringList namen = File1->fileNames(); namen.size() > 1) {
        stapel_ = {Dir1->path(), namen, Dir2->path()};
        lbeingabedatei->setCaption(Auswahltext(namen));
        lbausgabepfad->setCaption(Fenstertexte::MehrereNach.arg(Dir2->path()));
        Drive2->setEnabled(true);
        Dir2->setEnabled(true);
        ansage_->Sage(Ansagetext(lbeingabedatei) + QLatin1Char(' ') + Ansagetext(lbausgabepfad));
        return;
    }
    stapel_ = {};
    lbeingabedatei->setCaption(Verbinde(Dir1->path(), File1->fileName()));
    lbausgabepfad->setCaption(Verbinde(Dir2->path(), File1->fileName()));
    Drive2->setEnabled(true);
    Dir2->setEnabled(true);
    ansage_->Sage(Ansagetext(lbeingabedatei) + QLatin1Char(' ') + Ansagetext(lbausgabepfad));
}

void Hauptmaske::Drive2_Change() {
    if (!Dir2->setPath(Drive2->drive())) {
        Drive2->zeigeLaufwerkVon(Dir2->path());
        return;
    }
    SageLaufwerk(Drive2);
}

void Hauptmaske::SageLaufwerk(const Laufwerksliste* liste) {
    // A screen reader cannot read a drop-down list's new entry through Qt's bridge, and the
    // lists that followed the drive do not speak, as they do not have the focus. An entry
    // chosen in the open list is heard there, and again when the focus comes back.
    if (liste->hasFocus() && !liste->view()->isVisible())
        ansage_->SageZuerst(Vorlesetext(liste) + QLatin1Char('.'));
}

void Hauptmaske::Dir2_Change() {
    if (!File2->setPath(Dir2->path()))
        return;
    File2->refresh();
    if (!stapel_.namen.isEmpty()) {
        stapel_.ausgabeverzeichnis = Dir2->path();
        lbausgabepfad->setCaption(Fenstertexte::MehrereNach.arg(Dir2->path()));
        ansage_->Sage(Ansagetext(lbausgabepfad));
        return;
    }
    // Without a file selected in File1 there is no output file to name.
    const QString datei = File1->fileName();
    lbausgabepfad->setCaption(datei.isEmpty() ? QString() : Verbinde(Dir2->path(), datei));
    if (!datei.isEmpty())
        ansage_->Sage(Ansagetext(lbausgabepfad));
}

void Hauptmaske::keyPressEvent(QKeyEvent* ereignis) {
    // F5 from wherever the focus is: no control of the window takes it.
    if (ereignis->key() == Qt::Key_F5 && ereignis->modifiers() == Qt::NoModifier) {
        LiesListenNeu();
        return;
    }
    QWidget::keyPressEvent(ereignis);
}

void Hauptmaske::LiesListenNeu() {
    // One reading for each directory shown. A directory gone moves its list up (Change), and
    // the lists that follow it with it.
    const Lesegang lesegang;
    Dir1->refresh();
    File1->refresh();
    Dir2->refresh();
    File2->refresh();
    BeobachteListen();
}

void Hauptmaske::BeobachteListen() {
    wache_->Beobachte({Dir1->path(), File1->path(), Dir2->path(), File2->path()});
}

void Hauptmaske::FolgeAenderung() {
    // Not while the window waits or input typed ahead waits to be handed on, nor under a box,
    // an open drive list or a drag: the lists change only where the user sees them change.
    if (!warteschleife_->Frei() || ziehenUeber_ || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
        if (!spaeter_->isActive())
            spaeter_->start();
        return;
    }
    LiesListenNeu();
}

QString Hauptmaske::Eingabepfad() const {
    return lbeingabedatei->caption();
}

QString Hauptmaske::Ausgabepfad() const {
    return lbausgabepfad->caption();
}

void Hauptmaske::Ansagen(const QString& text) {
    // The run's dialog has just closed: the focus comes back to the window first.
    ansage_->SageImFenster(text);
}

void Hauptmaske::AktualisiereAusgabeseite() {
    // After the conversion: one new reading for both lists, none from before it.
    const Lesegang lesegang(Lesegang::NachAenderung);
    Dir2->refresh();
    File2->refresh();
}
