// The main window Hauptmaske, its controls and handlers.
#pragma once

#include "Abseits.h"
#include "Beschriftung.h"
#include "Dateien.h"
#include "Dateiliste.h"
#include "Konvertierungslauf.h"
#include "Laufwerksliste.h"
#include "Meldungen.h"
#include "Stapellauf.h"
#include "Verzeichnisliste.h"

#include <QIcon>
#include <QWidget>

#include <chrono>

class Ansage;
class Verzeichniswache;
class Warteschleife;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

// The program's icon for a screen of `farbtiefe` bits per pixel (0 if unknown).
QIcon Programmsymbol(int farbtiefe);

// The services the window uses; tests plug in their own.
struct Laufzeitdienste {
    Meldungen& meldungen;
    Programmende& ende;
    Dateisystem& dateien;
    Laufwerksquelle laufwerke = SystemLaufwerke;
    // A conversion that lasts longer than this shows its progress.
    std::chrono::milliseconds fortschrittNach{500};
    // A drive that takes longer than this to answer counts as not answering.
    std::chrono::milliseconds antwortfrist = Antwortfrist;
};

// The program's only window: the input side (route file) above the line, the output side
// (output directory) below it, the buttons and a credit line at the bottom. A route file
// dropped on the input side is chosen as with the lists, several of one directory too; several
// files chosen together are converted one after another. A directory dropped on the enabled
// output side becomes the output directory. A drop is judged where it would land, wherever
// the drag came in. Screen readers hear each new input and output path at once. The lists
// follow what other programs change in the directories they show, and F5 reads them again.
class Hauptmaske : public QWidget, private Konvertierungsfenster {
    Q_OBJECT
public:
    explicit Hauptmaske(Laufzeitdienste dienste, QWidget* eltern = nullptr);

    // Handlers, each run on its control's notification.
    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Drive1_Change();
    void Dir1_Change();
    void file1_dblclick();
    void Drive2_Change();
    void Dir2_Change();
    // Reads the lists of both sides again (F5, and a change in a directory shown); the
    // selections and the focus frames stay on the entries that are still there.
    void LiesListenNeu();

    QLabel* Label1;
    Verzeichnisliste* Dir1;
    Dateiliste* File1;
    Laufwerksliste* Drive1;
    Beschriftung* lbeingabedatei;
    QFrame* Line1;
    QLabel* Label2;
    Verzeichnisliste* Dir2;
    Dateiliste* File2;
    Laufwerksliste* Drive2;
    Beschriftung* lbausgabepfad;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* Label3;

protected:
    void showEvent(QShowEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void dragEnterEvent(QDragEnterEvent* ereignis) override;
    void dragMoveEvent(QDragMoveEvent* ereignis) override;
    void dragLeaveEvent(QDragLeaveEvent* ereignis) override;
    void dropEvent(QDropEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;

private:
    enum class Seite { Keine, Eingabe, Ausgabe };
    struct Ablage {
        Seite seite = Seite::Keine;
        QStringList pfade; // route files of one directory, or the one directory
    };
    // What a drop at `ort` (in the window) would choose.
    Ablage AblageFuer(const QPoint& ort) const;
    // Chooses the route files `pfade`, all of one directory, as the lists and a double-click
    // in File1 would (several as selected together).
    void WaehleEingabe(const QStringList& pfade);
    void ZeigeStartmeldung();
    // Makes the window with its frame fit in the room of the screen it is on, moving it there
    // if it sticks out.
    void PasseAufBildschirm();
    // The window's size for a room of `platz`: the form's, bounded by the room.
    QSize Passend(const QSize& platz) const;
    // Where the lists belong, found once the window is shown, if the working directory did not
    // answer at once.
    void FindeStart();
    // Watches the directories the lists show.
    void BeobachteListen();
    // A directory shown changed: the lists are read again once the window is free for it.
    void FolgeAenderung();

    // The drive the user chose in `liste` (which has the focus), told to screen readers first.
    void SageLaufwerk(const Laufwerksliste* liste);

    QString Eingabepfad() const override;
    QString Ausgabepfad() const override;
    void AktualisiereAusgabeseite() override;
    void Ansagen(const QString& text) override;

    QScrollArea* rollflaeche_; // the window's one child, scrolling inhalt_ where it is too small
    QWidget* inhalt_;          // the controls, at their places
    Laufzeitdienste dienste_;
    Warteschleife* warteschleife_;
    Ansage* ansage_;
    Verzeichniswache* wache_;
    QTimer* spaeter_;      // a change that came while the window was not free, looked at again
    QString startmeldung_; // shown once the window is shown, if not empty
    bool startAusstehend_ = false; // the working directory is looked at once it is shown
    QString startArbeit_;          // the working directory as known at the start
    // What the drag under way carries: route files of one directory, or a directory (empty
    // if not).
    struct {
        QStringList dateien;
        QString verzeichnis;
    } ablage_;
    // A drag the window took is over it: the lists stay as they are until it ends, as a
    // reading that waits for its drive would take the drag's events.
    bool ziehenUeber_ = false;
    // The files chosen together, while several are; none while one file is chosen.
    Stapel stapel_;
};
