// The window as real clients meet it on an X display: keys from the X server, drags from
// another program, a screen reader on the accessibility bus. Shows the window at a fixed
// place with the program's message boxes and reports on standard output what the clients'
// checks wait for; run by the scripts in tests/ that drive it (klienten-pruefung).
//
// Aufruf: KlientenFenster ARBEITSVERZEICHNIS [--langsam | --megabyte=N] [--fortschritt-nach=MS]
//                        [--halten-bei=TITEL]
// The lists start in ARBEITSVERZEICHNIS. With --langsam inputs are read in pieces of 64 KiB
// that take 40 ms each, so that a run of a few MB lasts long enough to be cancelled. With
// --megabyte=N an input is its content repeated to N MB, and the output is thrown away: a
// run as long as that of a large file, without one on the disk. The progress dialog shows at
// once, or after MS milliseconds as in the program (500). With --halten-bei=TITEL the window's
// thread stops each time a message box of that title has come on the screen, before it is
// drawn, as a thread busy elsewhere would, until a line comes on standard input.

#include "Anwendung.h"
#include "Hauptmaske.h"
#include "Zeigeschwelle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// One line at a time, also from the conversion's thread.
void Sage(const QString& zeile) {
    std::fputs((zeile + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// An input read in pieces of at most 64 KiB, each after `pause`.
class Stueckweise final : public Eingabe {
public:
    Stueckweise(std::unique_ptr<Eingabe> innen, std::chrono::milliseconds pause)
        : innen_(std::move(innen)), pause_(pause) {}
    Gelesen Lies(char* ziel, std::size_t max) override {
        if (pause_.count() > 0)
            QThread::msleep(static_cast<unsigned long>(pause_.count()));
        return innen_->Lies(ziel, std::min<std::size_t>(max, 64 * 1024));
    }
    std::uint64_t Groesse() const override { return innen_->Groesse(); }
    bool Unveraendert() const override { return innen_->Unveraendert(); }
    bool Ist(int fd) const override { return innen_->Ist(fd); }

private:
    std::unique_ptr<Eingabe> innen_;
    std::chrono::milliseconds pause_;
};

// An input's whole content, repeated to `groesse` bytes (whole repetitions).
class Vielfach final : public Eingabe {
public:
    Vielfach(Eingabe& innen, std::uint64_t groesse) {
        char puffer[4096];
        for (Gelesen gelesen; (gelesen = innen.Lies(puffer, sizeof puffer)).anzahl > 0;)
            muster_.append(puffer, gelesen.anzahl);
        groesse_ = muster_.empty() ? 0 : groesse / muster_.size() * muster_.size();
    }
    Gelesen Lies(char* ziel, std::size_t max) override {
        std::size_t n = 0;
        while (n < max && pos_ < groesse_) {
            const std::size_t stelle = static_cast<std::size_t>(pos_ % muster_.size());
            const std::size_t stueck = std::min(
                {max - n, muster_.size() - stelle, static_cast<std::size_t>(groesse_ - pos_)});
            std::memcpy(ziel + n, muster_.data() + stelle, stueck);
            n += stueck;
            pos_ += stueck;
        }
        return {n, {}};
    }
    std::uint64_t Groesse() const override { return groesse_; }
    bool Unveraendert() const override { return true; }

private:
    std::string muster_;
    std::uint64_t groesse_ = 0;
    std::uint64_t pos_ = 0;
};

// An output that keeps nothing.
class Verworfen final : public Ausgabe {
public:
    Dateifehler Schreibe(const char*, std::size_t) override { return {}; }
    Dateifehler Uebernehmen(const Dateikennung&) override { return {}; }
};

// This machine's file system, with inputs read slowly piece by piece, or repeated to a size
// (and then outputs thrown away). Each input opened is a conversion that starts: "Lauf: N".
class Pruefdateien final : public Dateisystem {
public:
    Pruefdateien(std::chrono::milliseconds pause, std::uint64_t groesse)
        : pause_(pause), groesse_(groesse) {}
    Fund Pruefe(const QString& pfad) override { return innen_.Pruefe(pfad); }
    bool Dieselbe(const QString& a, const QString& b,
                  std::atomic<std::uint64_t>* verglichen = nullptr) override {
        return innen_.Dieselbe(a, b, verglichen);
    }
    Geoeffnet<Eingabe> OeffneEingabe(const QString& pfad) override {
        Sage(QStringLiteral("Lauf: %1").arg(++laeufe_));
        Geoeffnet<Eingabe> geoeffnet = innen_.OeffneEingabe(pfad);
        if (geoeffnet.datei != nullptr && groesse_ > 0)
            geoeffnet.datei = std::make_unique<Vielfach>(*geoeffnet.datei, groesse_);
        else if (geoeffnet.datei != nullptr && pause_.count() > 0)
            geoeffnet.datei = std::make_unique<Stueckweise>(std::move(geoeffnet.datei), pause_);
        return geoeffnet;
    }
    Geoeffnet<Ausgabe> ErzeugeAusgabe(const QString& pfad,
                                      const Ausgabestelle* stelle = nullptr) override {
        if (groesse_ > 0)
            return {std::make_unique<Verworfen>(), {}};
        return innen_.ErzeugeAusgabe(pfad, stelle);
    }

private:
    PosixDateisystem innen_;
    std::chrono::milliseconds pause_;
    std::uint64_t groesse_;
    std::atomic<int> laeufe_{0};
};

// Reports each drag that comes into the window, with where it came in.
class Zieheintritt final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::DragEnter) {
            const auto* ziehen = static_cast<QDragEnterEvent*>(ereignis);
            Sage(QStringLiteral("Ziehen: Eintritt %1").arg(ziehen->position().toPoint().y()));
        }
        return QObject::eventFilter(objekt, ereignis);
    }
};

// The window's thread held where a message box titled `titel` has come on the screen (the X
// server has mapped it), before it is drawn (its first paint): "Halt: TITEL", then it waits
// for a line on standard input.
class Halter final : public QObject {
public:
    explicit Halter(QString titel) : titel_(std::move(titel)) {}

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        auto* box = qobject_cast<QMessageBox*>(objekt);
        if (box == nullptr || box->windowTitle() != titel_)
            return QObject::eventFilter(objekt, ereignis);
        if (ereignis->type() == QEvent::Hide)
            gehalten_ = nullptr;
        if (ereignis->type() == QEvent::Paint && box != gehalten_) {
            gehalten_ = box;
            Sage(QStringLiteral("Halt: ") + titel_);
            char zeile[64];
            if (std::fgets(zeile, sizeof zeile, stdin) == nullptr)
                std::exit(2);
        }
        return QObject::eventFilter(objekt, ereignis);
    }

private:
    QString titel_;
    QPointer<QMessageBox> gehalten_;
};

// Reports each key that reaches a message box, as it reaches the control with the focus or
// its shortcuts: "Taste: TITEL: KEY". Keys that only change the modifiers are left out.
class Tastenmelder final : public QObject {
protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() != QEvent::KeyPress && ereignis->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(objekt, ereignis);
        const auto* widget = qobject_cast<QWidget*>(objekt);
        const auto* box =
            widget != nullptr ? qobject_cast<QMessageBox*>(widget->window()) : nullptr;
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        switch (taste->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return QObject::eventFilter(objekt, ereignis);
        default:
            break;
        }
        if (box != nullptr)
            Sage(QStringLiteral("Taste: %1: %2")
                     .arg(box->windowTitle(), QKeySequence(taste->keyCombination()).toString()));
        return QObject::eventFilter(objekt, ereignis);
    }
};

// The entry of a drive list as a screen reader hears it: its readable name, or its mount point.
QString Gehoert(const QComboBox* liste, int eintrag) {
    const QString gehoert = liste->itemData(eintrag, Qt::AccessibleTextRole).toString();
    return gehoert.isEmpty() ? liste->itemText(eintrag) : gehoert;
}

// What the checks wait for, each told once when it changes: the paths, the files File1 lists
// (joined by " | "), the drive each drive list shows, the progress dialog, the message boxes
// shown (several in the order of their texts, joined by " | "), and those of them that take
// keys, drawn on an X display (by their titles).
class Beobachter final : public QObject {
public:
    explicit Beobachter(Hauptmaske& fenster) : fenster_(fenster) {
        connect(&uhr_, &QTimer::timeout, this, &Beobachter::Schaue);
        uhr_.start(20);
    }

private:
    void Schaue() {
        Melde(QStringLiteral("Eingabe"), fenster_.lbeingabedatei->caption(), eingabe_);
        Melde(QStringLiteral("Ausgabe"), fenster_.lbausgabepfad->caption(), ausgabe_);
        QStringList dateien;
        for (int zeile = 0; zeile < fenster_.File1->model()->rowCount(); ++zeile)
            dateien << fenster_.File1->model()->index(zeile, 0).data().toString();
        Melde(QStringLiteral("Dateien"), dateien.join(QStringLiteral(" | ")), dateien_);
        Melde(QStringLiteral("Laufwerk1"),
              Gehoert(fenster_.Drive1, fenster_.Drive1->currentIndex()), laufwerk1_);
        Melde(QStringLiteral("Laufwerk2"),
              Gehoert(fenster_.Drive2, fenster_.Drive2->currentIndex()), laufwerk2_);
        const auto* dialog = fenster_.findChild<QProgressDialog*>();
        Melde(QStringLiteral("Fortschritt"),
              dialog != nullptr && dialog->isVisible() ? QStringLiteral("sichtbar")
                                                       : QStringLiteral("weg"),
              fortschritt_);
        QStringList boxen;
        QStringList nehmend;
        for (QWidget* fenster : QApplication::topLevelWidgets()) {
            if (const auto* meldung = qobject_cast<QMessageBox*>(fenster);
                meldung != nullptr && meldung->isVisible()) {
                boxen << meldung->windowTitle() + QStringLiteral(": ") + meldung->text();
                if (const auto* schwelle = meldung->findChild<Zeigeschwelle*>();
                    schwelle != nullptr && schwelle->NimmtTasten())
                    nehmend << meldung->windowTitle();
            }
        }
        boxen.sort();
        nehmend.sort();
        Melde(QStringLiteral("Meldung"),
              boxen.isEmpty() ? QStringLiteral("keine") : boxen.join(QStringLiteral(" | ")), box_);
        Melde(QStringLiteral("Tasten"),
              nehmend.isEmpty() ? QStringLiteral("keine") : nehmend.join(QStringLiteral(" | ")),
              nehmend_);
    }
    static void Melde(const QString& was, const QString& jetzt, QString& bisher) {
        if (jetzt != bisher)
            Sage(was + QStringLiteral(": ") + jetzt);
        bisher = jetzt;
    }

    Hauptmaske& fenster_;
    QTimer uhr_;
    QString dateien_ = QStringLiteral("?"), laufwerk1_, laufwerk2_;
    QString eingabe_, ausgabe_, fortschritt_ = QStringLiteral("weg"),
                                box_ = QStringLiteral("keine"), nehmend_ = QStringLiteral("keine");
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fputs("Aufruf: KlientenFenster ARBEITSVERZEICHNIS [--langsam | --megabyte=N] "
                   "[--fortschritt-nach=MS] [--halten-bei=TITEL]\n",
                   stderr);
        return 2;
    }
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1])))
        return 2;
    bool langsam = false;
    std::uint64_t megabyte = 0;
    std::chrono::milliseconds fortschrittNach(0);
    QString haltenBei;
    for (int i = 2; i < argc; ++i) {
        const QString option = QString::fromLatin1(argv[i]);
        if (option == QStringLiteral("--langsam"))
            langsam = true;
        else if (option.startsWith(QStringLiteral("--megabyte=")))
            megabyte = option.mid(11).toULongLong();
        else if (option.startsWith(QStringLiteral("--fortschritt-nach=")))
            fortschrittNach = std::chrono::milliseconds(option.mid(19).toInt());
        else if (option.startsWith(QStringLiteral("--halten-bei=")))
            haltenBei = QString::fromLocal8Bit(argv[i]).mid(13);
    }

    QApplication anwendung(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopName));
    SprichDeutsch(anwendung);
    Halter halter(haltenBei);
    if (!haltenBei.isEmpty())
        anwendung.installEventFilter(&halter);
    Tastenmelder tastenmelder;
    anwendung.installEventFilter(&tastenmelder);
    QtMeldungen meldungen;
    QtProgrammende ende;
    Pruefdateien dateien(std::chrono::milliseconds(langsam ? 40 : 0), megabyte << 20);
    Hauptmaske f(Laufzeitdienste{meldungen, ende, dateien, SystemLaufwerke, fortschrittNach});
    meldungen.SetzeEltern(&f);
    Zieheintritt eintritt;
    f.installEventFilter(&eintritt);
    f.move(0, 100);
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return 2;
    // Where the drags go, in the screen's coordinates: the middle of the input side's lists
    // and of the output side's.
    const auto mitte = [&f](const QWidget* links, const QWidget* rechts) {
        const QRect flaeche = links->geometry().united(rechts->geometry());
        return f.mapToGlobal(flaeche.center());
    };
    const QPoint eingabeseite = mitte(f.Dir1, f.File1);
    const QPoint ausgabeseite = mitte(f.Dir2, f.File2);
    const QRect rahmen(f.mapToGlobal(QPoint(0, 0)), f.size());
    Sage(QStringLiteral("Fenster: %1 %2 %3 %4")
             .arg(rahmen.x())
             .arg(rahmen.y())
             .arg(rahmen.width())
             .arg(rahmen.height()));
    Sage(QStringLiteral("Eingabeseite: %1 %2").arg(eingabeseite.x()).arg(eingabeseite.y()));
    Sage(QStringLiteral("Ausgabeseite: %1 %2").arg(ausgabeseite.x()).arg(ausgabeseite.y()));
    const QPoint endeKnopf = f.Command1->mapToGlobal(f.Command1->rect().center());
    Sage(QStringLiteral("Ende: %1 %2").arg(endeKnopf.x()).arg(endeKnopf.y()));
    const QPoint konvertiere = f.Command2->mapToGlobal(f.Command2->rect().center());
    Sage(QStringLiteral("Konvertiere: %1 %2").arg(konvertiere.x()).arg(konvertiere.y()));
    Sage(QStringLiteral("Laufwerk: ") + Gehoert(f.Drive1, f.Drive1->currentIndex()));
    // Every drive the lists offer, in their order.
    QStringList laufwerke;
    for (int eintrag = 0; eintrag < f.Drive1->count(); ++eintrag)
        laufwerke << Gehoert(f.Drive1, eintrag);
    Sage(QStringLiteral("Laufwerke: ") + laufwerke.join(QStringLiteral(" | ")));
    Beobachter beobachter(f);
    Sage(QStringLiteral("bereit"));
    return QApplication::exec();
}
