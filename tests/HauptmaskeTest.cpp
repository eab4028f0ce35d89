// Tests of the main window: its controls, their handlers, a whole conversion by keyboard.
#include "Hauptmaske.h"
#include "Anwendung.h"
#include "Doubles.h"
#include "Fortschrittsdialog.h"
#include "Pfadtext.h"
#include "QtHilfen.h"
#include "QtMeldungen.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ZaehlendesEnde final : public Programmende {
public:
    int aufrufe = 0;
    void End() override { ++aufrufe; }
};

QByteArray Lies(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Ends a hanging event loop with a failure instead of waiting for the test's timeout.
std::unique_ptr<QTimer> Waechter() {
    auto zeitgeber = std::make_unique<QTimer>();
    zeitgeber->setSingleShot(true);
    QObject::connect(zeitgeber.get(), &QTimer::timeout, [] { QCoreApplication::exit(1); });
    zeitgeber->start(10000);
    return zeitgeber;
}

// How far two colours lie apart: the sum of the differences of red, green and blue.
int Abstand(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

QByteArray Testdatei(const QString& name) {
    return Lies(QStringLiteral(KONV_TESTDATEN "/") + name);
}

} // namespace

// The window on a temporary tree: drive A holds routen/ (with the route files) and ziel/,
// drive B holds one route file, drive C does not exist. The program starts in A/routen.
class HauptmaskeTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { BereiteAnwendungVor(); }

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    AufzeichnendeMeldungen meldungen_;
    ZaehlendesEnde ende_;
    PosixDateisystem dateien_;
    Laufwerksquelle laufwerke_;
    std::unique_ptr<Hauptmaske> f_;

    QString Pfad(const QString& name) const { return tmp_->filePath(name); }
    QString A() const { return Pfad(QStringLiteral("A")); }
    QString Routen() const { return Pfad(QStringLiteral("A/routen")); }

    // A route file of at least `mindestens` bytes, gross.rte, long enough to show progress,
    // and an old output unter/gross.rte ("alt"). Returns the route, empty if not written.
    QByteArray LangerLauf(qsizetype mindestens) const {
        QByteArray gross;
        while (gross.size() < mindestens)
            gross += "1|2|3|4|5|6|7|8|9|10|11|Feld zwölf|Feld dreizehn|14\r\n";
        if (!LegeAn(Routen() + QStringLiteral("/gross.rte"), gross) ||
            !LegeAn(Routen() + QStringLiteral("/unter/gross.rte"), "alt"))
            return {};
        return gross;
    }

    template <class T> T* Kind(const char* name) const {
        return f_->findChild<T*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase() {
        // Anything Qt shows by itself speaks German.
        SprichDeutsch(*qApp);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Abbrechen"));
    }

    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        QDir d(tmp_->path());
        for (const char* v : {"A/routen/unter", "A/ziel", "B"})
            QVERIFY(d.mkpath(QString::fromLatin1(v)));
        QVERIFY(LegeAn(Pfad(QStringLiteral("A/routen/x.rte")),
                       Testdatei(QStringLiteral("kelro5-cp1252.rte"))));
        QVERIFY(LegeAn(Pfad(QStringLiteral("A/routen/y.RTE")),
                       Testdatei(QStringLiteral("kelro5-utf8.rte"))));
        QVERIFY(LegeAn(Pfad(QStringLiteral("A/routen/notiz.txt"))));
        QVERIFY(LegeAn(Pfad(QStringLiteral("B/b.rte"))));
        QVERIFY(QDir::setCurrent(Routen()));

        meldungen_ = {};
        ende_.aufrufe = 0;
        const QString a = A();
        const QString b = Pfad(QStringLiteral("B"));
        const QString c = Pfad(QStringLiteral("C"));
        laufwerke_ = [a, b, c] {
            return QList<Laufwerk>{
                {a, QStringLiteral("LAUFWERK_A")}, {b, QString()}, {c, QString()}};
        };
        f_ = std::make_unique<Hauptmaske>(Laufzeitdienste{meldungen_, ende_, dateien_, laufwerke_});
        f_->show();
        QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
    }

    void cleanup() {
        f_.reset();
        QDir::setCurrent(QDir::rootPath());
        tmp_.reset();
    }

    void zustandBeimStart() {
        QCOMPARE(f_->windowTitle(), QStringLiteral("Konvertierung Routen Kelro5 --> Kelro6"));
        QCOMPARE(f_->size(), QSize(503, 574));
        QVERIFY(f_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!f_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!f_->windowIcon().isNull());
        QCOMPARE(f_->windowIcon().availableSizes(),
                 QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
        // 16 colours on a screen of few colours, 256 elsewhere.
        const auto farben = [](int tiefe, int groesse) {
            const QImage bild = Programmsymbol(tiefe)
                                    .pixmap(groesse, groesse)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
            QSet<QRgb> verschieden;
            for (int y = 0; y < bild.height(); ++y)
                for (int x = 0; x < bild.width(); ++x)
                    verschieden.insert(bild.pixel(x, y));
            return verschieden.size();
        };
        QVERIFY(farben(4, 32) <= 16);
        QVERIFY(farben(24, 32) > 16);
        QVERIFY(farben(8, 16) <= 16);

        struct Soll {
            const char* name;
            const char* klasse;
            QRect ort;
            bool aktiv;
        };
        const Soll tabelle[] = {
            {"Label1", "QLabel", {16, 8, 233, 17}, true},
            {"Dir1", "Verzeichnisliste", {16, 32, 273, 141}, true},
            {"File1", "Dateiliste", {296, 32, 185, 136}, true},
            {"Drive1", "Laufwerksliste", {16, 184, 273, 21}, true},
            {"lbeingabedatei", "Beschriftung", {16, 216, 465, 17}, true},
            {"Line1", "QFrame", {16, 247, 448, 3}, true},
            {"Label2", "QLabel", {16, 256, 265, 17}, true},
            {"Dir2", "Verzeichnisliste", {16, 280, 281, 141}, false},
            {"File2", "Dateiliste", {304, 280, 185, 136}, false},
            {"Drive2", "Laufwerksliste", {16, 432, 281, 21}, false},
            {"lbausgabepfad", "Beschriftung", {16, 464, 465, 33}, true},
            {"Command2", "QPushButton", {24, 512, 105, 33}, true},
            {"Command1", "QPushButton", {384, 520, 105, 33}, true},
            {"Label3", "QLabel", {8, 552, 161, 17}, true},
        };
        for (const Soll& soll : tabelle) {
            const QWidget* w = Kind<QWidget>(soll.name);
            QVERIFY2(w != nullptr, soll.name);
            QCOMPARE(w->metaObject()->className(), soll.klasse);
            QCOMPARE(w->geometry(), soll.ort);
            QCOMPARE(w->isEnabled(), soll.aktiv);
        }
        QCOMPARE(f_->Label1->text(), QStringLiteral("Eingabedatei auswählen"));
        QCOMPARE(f_->Label2->text(), QStringLiteral("Ausgabepfad wählen"));
        QCOMPARE(f_->Command2->text(), QStringLiteral("Konvertiere"));
        QCOMPARE(f_->Command1->text(), QStringLiteral("Ende"));
        QVERIFY(!f_->Label3->text().isEmpty());
        QCOMPARE(f_->lbeingabedatei->caption(), QString());
        QCOMPARE(f_->lbausgabepfad->caption(), QString());
        QCOMPARE(f_->File1->pattern(), QStringLiteral("*.rte"));
        QCOMPARE(f_->File2->pattern(), QStringLiteral("*"));
        for (QPushButton* knopf : {f_->Command1, f_->Command2})
            QVERIFY(!knopf->autoDefault() && !knopf->isDefault());

        // The lists start in the working directory, the drive lists on its volume.
        QCOMPARE(f_->Dir1->path(), Routen());
        QCOMPARE(f_->Dir2->path(), Routen());
        QCOMPARE(Zeilen(f_->File1),
                 QStringList({QStringLiteral("x.rte"), QStringLiteral("y.RTE")}));
        QCOMPARE(Zeilen(f_->File2),
                 QStringList({QStringLiteral("notiz.txt"), QStringLiteral("x.rte"),
                              QStringLiteral("y.RTE")}));
        QCOMPARE(f_->Drive1->drive(), A());
        QCOMPARE(f_->Drive2->drive(), A());
    }

    void tabulatorFolgtDerTabReihenfolge() {
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        QCOMPARE(QApplication::focusWidget(), f_->Dir1);
        const auto reihum = [](int anzahl) {
            QStringList namen;
            for (int i = 0; i < anzahl; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                namen << QApplication::focusWidget()->objectName();
            }
            return namen;
        };
        QCOMPARE(reihum(6), QStringList({QStringLiteral("File1"), QStringLiteral("Command1"),
                                         QStringLiteral("Command2"), QStringLiteral("Drive1"),
                                         QStringLiteral("Dir1"), QStringLiteral("File1")}));
        // With the output side enabled, Dir2 and Drive2 join; File2 never takes focus.
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        f_->Dir1->setFocus();
        QCOMPARE(reihum(7), QStringList({QStringLiteral("File1"), QStringLiteral("Command1"),
                                         QStringLiteral("Command2"), QStringLiteral("Drive1"),
                                         QStringLiteral("Dir2"), QStringLiteral("Drive2"),
                                         QStringLiteral("Dir1")}));
    }

    // Driven by the keyboard, the control with the focus can be told from the others: a frame
    // in the highlight colour, and lists without the focus show their selection in grey. A
    // screen reader, told of the focus, reads the name of the focused control's accessible
    // interface.
    void fokusIstSichtbarUndWirdAngesagt() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        // A drop-down list's name is the text it shows; what it is about is its description.
        const auto angesagt = [] {
            QAccessibleInterface* fokus =
                QAccessible::queryAccessibleInterface(QApplication::focusWidget());
            if (fokus == nullptr || !fokus->state().focused)
                return QString();
            return fokus->role() == QAccessible::ComboBox ? fokus->text(QAccessible::Description)
                                                          : fokus->text(QAccessible::Name);
        };

        const QColor hervorhebung = f_->palette().color(QPalette::Active, QPalette::Highlight);
        // The frame's colour at the middle of the left edge, and the colour of the selected
        // row (the current one) near the list's right edge.
        const auto rahmen = [](QWidget* w) {
            return w->grab().toImage().pixelColor(0, w->height() / 2);
        };
        const auto auswahl = [](QAbstractItemView* liste) {
            const QRect zeile = liste->visualRect(liste->currentIndex());
            const QPoint punkt = liste->viewport()->mapTo(
                liste, QPoint(liste->viewport()->width() - 6, zeile.center().y()));
            return liste->grab().toImage().pixelColor(punkt);
        };
        struct Fall {
            QWidget* steuerelement;
            QAbstractItemView* liste; // null for a drive list
            const char* name;
        };
        const std::vector<Fall> faelle = {
            {f_->Dir1, f_->Dir1, "Verzeichnis der Eingabedatei"},
            {f_->File1, f_->File1, "Routendateien"},
            {f_->Drive1, nullptr, "Laufwerk der Eingabedatei"},
            {f_->Dir2, f_->Dir2, "Ausgabeverzeichnis"},
            {f_->Drive2, nullptr, "Laufwerk des Ausgabeverzeichnisses"},
        };
        for (const Fall& fall : faelle) {
            const QString name = fall.steuerelement->objectName();
            fall.steuerelement->setFocus(Qt::TabFocusReason);
            QVERIFY2(fall.steuerelement->hasFocus(), qPrintable(name));
            QCOMPARE(angesagt(), QString::fromUtf8(fall.name));
            QCOMPARE(rahmen(fall.steuerelement), hervorhebung);
            const QColor mitFokus = fall.liste != nullptr ? auswahl(fall.liste) : QColor();
            f_->Command2->setFocus(Qt::TabFocusReason);
            QVERIFY2(rahmen(fall.steuerelement) != hervorhebung, qPrintable(name));
            if (fall.liste != nullptr) {
                // The style shades the highlight a little; without the focus it is plainly grey.
                QVERIFY2(Abstand(mitFokus, hervorhebung) < 12, qPrintable(name));
                QVERIFY2(Abstand(auswahl(fall.liste), hervorhebung) > 100, qPrintable(name));
            }
        }
        QCOMPARE(angesagt(), QStringLiteral("Konvertiere"));
    }

    void doppelklickSchreibtBeidePfadeUndGibtAusgabeseiteFrei() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        const QString x = Routen() + QStringLiteral("/x.rte");
        QCOMPARE(f_->lbeingabedatei->caption(), x);
        QCOMPARE(f_->lbausgabepfad->caption(), x);
        QVERIFY(f_->Drive2->isEnabled());
        QVERIFY(f_->Dir2->isEnabled());
        QVERIFY(!f_->File2->isEnabled());

        // The output side followed the input side: the paths are equal and nothing is done.
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Quell- und Zieldatei identisch!"));
        QCOMPARE(meldungen_.meldungen[0].titel, QStringLiteral("Achtung Fehler"));
        QCOMPARE(Lies(x), Testdatei(QStringLiteral("kelro5-cp1252.rte")));
    }

    void konvertiereOhneAuswahlMeldetGleichePfade() {
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Quell- und Zieldatei identisch!"));
    }

    void ausgabeverzeichnisWechselnBehaeltEingabe() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        QCOMPARE(f_->Dir2->path(), Routen() + QStringLiteral("/unter"));
        QCOMPARE(f_->File2->path(), Routen() + QStringLiteral("/unter"));
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/x.rte"));
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/unter/x.rte"));
        QCOMPARE(f_->Dir1->path(), Routen());
    }

    // The output directory deleted before the output side is refreshed (as after a
    // conversion): Dir2 moves to the nearest directory left, and File2 and the output path
    // follow it.
    void verschwundenesAusgabeverzeichnisNimmtDieAusgabeseiteMit() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        QVERIFY(QDir(Routen() + QStringLiteral("/unter")).removeRecursively());
        f_->Dir2->refresh();
        QCOMPARE(f_->Dir2->path(), Routen());
        QCOMPARE(f_->File2->path(), Routen());
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/x.rte"));
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/x.rte"));
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QVERIFY(meldungen_.meldungen[0].prompt.contains(Routen() + QStringLiteral("/unter")));
    }

    // Started in a working directory that was deleted: the lists start in the nearest
    // directory above it, and one message, once the window is there, says so.
    void startInEinemGeloeschtenVerzeichnis() {
        f_.reset();
        const QString weg = Routen() + QStringLiteral("/weg");
        QVERIFY(QDir().mkpath(weg));
        QVERIFY(QDir::setCurrent(weg));
        const QByteArray pwd = qgetenv("PWD");
        qputenv("PWD", QFile::encodeName(weg));
        QVERIFY(QDir().rmdir(weg));
        f_ = std::make_unique<Hauptmaske>(Laufzeitdienste{meldungen_, ende_, dateien_, laufwerke_});
        qputenv("PWD", pwd);
        QVERIFY(meldungen_.meldungen.empty());
        f_->show();
        QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
        QTRY_COMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt,
                 QStringLiteral("Das Arbeitsverzeichnis „%1“ kann nicht geöffnet werden:\n"
                                "Datei oder Verzeichnis nicht gefunden\n\n"
                                "Die Listen zeigen stattdessen „%2“.")
                     .arg(weg, Routen()));
        QCOMPARE(meldungen_.meldungen[0].titel, QStringLiteral("Achtung Fehler"));
        for (Verzeichnisliste* liste : {f_->Dir1, f_->Dir2})
            QCOMPARE(liste->path(), Routen());
        for (Dateiliste* liste : {f_->File1, f_->File2})
            QCOMPARE(liste->path(), Routen());
        QCOMPARE(Zeilen(f_->File1),
                 QStringList({QStringLiteral("x.rte"), QStringLiteral("y.RTE")}));
        QCOMPARE(f_->Drive1->drive(), A());
        // Shown once only.
        f_->hide();
        f_->show();
        QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
        QCoreApplication::processEvents();
        QCOMPARE(meldungen_.meldungen.size(), 1u);
    }

    // Names that are no UTF-8 (a directory and route files named under an old Windows system)
    // are converted as they are: from the double-click in File1 to the output file every name
    // keeps its bytes, and the lists show such bytes as "\xE4". Started in such a directory,
    // the lists are there.
    void namenDieKeinUtf8SindWerdenKonvertiert() {
        const auto schreibe = [](const QByteArray& pfad, const QByteArray& inhalt) {
            const int fd = ::open(pfad.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            const bool gut =
                fd >= 0 && ::write(fd, inhalt.constData(),
                                   static_cast<std::size_t>(inhalt.size())) == inhalt.size();
            return fd >= 0 && ::close(fd) == 0 && gut;
        };
        const auto lies = [](const QByteArray& pfad) {
            QByteArray inhalt;
            const int fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return QByteArray("<fehlt>");
            char puffer[4096];
            for (ssize_t n; (n = ::read(fd, puffer, sizeof puffer)) > 0;)
                inhalt.append(puffer, n);
            ::close(fd);
            return inhalt;
        };
        const QByteArray alt = PfadBytes(Routen()) + "/Alt\xFC";
        const QByteArray ziel = alt + "/ziel";
        const QByteArray staedte = "St\xE4"
                                   "dte.rte";
        const QByteArray stuedte = "St\xFC"
                                   "dte.rte";
        QCOMPARE(::mkdir(alt.constData(), 0755), 0);
        const auto aufraeumen = qScopeGuard([&] {
            QDir::setCurrent(QDir::rootPath());
            QCOMPARE(std::system(("rm -rf '" + alt.toStdString() + "'").c_str()), 0);
        });
        QCOMPARE(::mkdir(ziel.constData(), 0755), 0);
        QVERIFY(schreibe(alt + '/' + staedte, Testdatei(QStringLiteral("kelro5-cp1252.rte"))));
        QVERIFY(schreibe(alt + '/' + stuedte, Testdatei(QStringLiteral("kelro5-utf8.rte"))));

        f_->Dir1->refresh();
        QVERIFY(Doppelklick(f_->Dir1, QStringLiteral("Alt\\xFC")));
        for (const QString& pfad : {f_->Dir1->path(), f_->File1->path(), f_->Dir2->path()})
            QCOMPARE(PfadBytes(pfad), alt);
        QStringList gezeigt = Zeilen(f_->File1);
        gezeigt.sort();
        QCOMPARE(gezeigt,
                 QStringList({QStringLiteral("St\\xE4dte.rte"), QStringLiteral("St\\xFCdte.rte")}));
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("St\\xE4dte.rte")));
        QCOMPARE(PfadBytes(f_->lbeingabedatei->caption()), alt + '/' + staedte);
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("ziel")));
        QCOMPARE(PfadBytes(f_->lbausgabepfad->caption()), ziel + '/' + staedte);

        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Konvertierung beendet"));
        // The output has the input's name, byte for byte; the other file was not touched.
        QCOMPARE(lies(ziel + '/' + staedte), Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
        QCOMPARE(lies(alt + '/' + stuedte), Testdatei(QStringLiteral("kelro5-utf8.rte")));
        QCOMPARE(Zeilen(f_->File2), QStringList({QStringLiteral("St\\xE4dte.rte")}));

        f_.reset();
        QCOMPARE(::chdir(alt.constData()), 0);
        f_ = std::make_unique<Hauptmaske>(Laufzeitdienste{meldungen_, ende_, dateien_, laufwerke_});
        f_->show();
        QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
        QCoreApplication::processEvents();
        QCOMPARE(meldungen_.meldungen.size(), 1u); // no message about the start
        for (const QString& pfad :
             {f_->Dir1->path(), f_->File1->path(), f_->Dir2->path(), f_->File2->path()})
            QCOMPARE(PfadBytes(pfad), alt);
        QCOMPARE(Zeilen(f_->File1).size(), 2);
    }

    void einfacherKlickBestimmtDenNamenBeimNaechstenWechsel() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QVERIFY(Klick(f_->File1, QStringLiteral("y.RTE")));
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/x.rte"));
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/x.rte"));
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/x.rte"));
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/unter/y.RTE"));
    }

    void neuesEingabeverzeichnisZiehtAusgabeseiteMit() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));

        // Dir2 already stands in unter: no change for it, the output path stays.
        QSignalSpy dir2(f_->Dir2, &Verzeichnisliste::Change);
        QVERIFY(Doppelklick(f_->Dir1, QStringLiteral("unter")));
        QCOMPARE(dir2.count(), 0);
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/unter/x.rte"));

        // Up to A: Dir2 follows, File1 has no selection any more, so no output path.
        QVERIFY(Doppelklick(f_->Dir1, QStringLiteral("A")));
        QCOMPARE(dir2.count(), 1);
        QCOMPARE(f_->File1->path(), A());
        QCOMPARE(f_->Dir2->path(), A());
        QCOMPARE(f_->File2->path(), A());
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/x.rte"));
        QCOMPARE(f_->lbausgabepfad->caption(), QString());
    }

    void laufwerkswechselBewegtBeideSeitenAberNichtDrive2() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QSignalSpy dir1(f_->Dir1, &Verzeichnisliste::Change);
        QSignalSpy dir2(f_->Dir2, &Verzeichnisliste::Change);
        const QString b = Pfad(QStringLiteral("B"));
        f_->Drive1->setCurrentIndex(1);
        QCOMPARE(dir1.count(), 1);
        QCOMPARE(dir2.count(), 1); // moved by Dir1_Change; setting the drive again is no change
        QCOMPARE(f_->Dir1->path(), b);
        QCOMPARE(f_->File1->path(), b);
        QCOMPARE(Zeilen(f_->File1), QStringList({QStringLiteral("b.rte")}));
        QCOMPARE(f_->Dir2->path(), b);
        QCOMPARE(f_->File2->path(), b);
        QCOMPARE(f_->Drive2->drive(), A());
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/x.rte"));
        QCOMPARE(f_->lbausgabepfad->caption(), QString());

        // Drive2 moves only the output side.
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("b.rte")));
        QCOMPARE(f_->Drive2->drive(), A()); // nothing sets Drive2
        f_->Drive2->setCurrentIndex(1);     // B, where Dir2 already stands: no change
        QCOMPARE(dir2.count(), 1);
        f_->Drive2->setCurrentIndex(0);
        QCOMPARE(dir2.count(), 2);
        QCOMPARE(f_->Dir2->path(), A());
        QCOMPARE(f_->Dir1->path(), b);
        QCOMPARE(f_->lbausgabepfad->caption(), A() + QStringLiteral("/b.rte"));
    }

    void fehlendesLaufwerkWirdGemeldetUndNichtsBewegt() {
        f_->Drive1->setCurrentIndex(2);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QVERIFY(meldungen_.meldungen[0].prompt.contains(Pfad(QStringLiteral("C"))));
        QCOMPARE(f_->Dir1->path(), Routen());
        QCOMPARE(f_->Dir2->path(), Routen());
        QCOMPARE(f_->Drive1->drive(), A());
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte"))); // still usable
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/x.rte"));
    }

    void ganzeKonvertierungNurMitDemFenster() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        QVERIFY(Zeilen(f_->File2).isEmpty());
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Konvertierung beendet"));
        QCOMPARE(meldungen_.meldungen[0].titel, QStringLiteral("Ende Konvertierung"));
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/x.rte")),
                 Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
        QCOMPARE(Zeilen(f_->File2), QStringList({QStringLiteral("x.rte")}));

        // A second run on the same paths finds the file and asks; "Nein" leaves it.
        meldungen_.antworten = {AntwortNein};
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 2u);
        QCOMPARE(meldungen_.meldungen[1].prompt,
                 QStringLiteral("Ausgabedatei existiert bereits. Überschreiben?"));
        QCOMPARE(meldungen_.meldungen[1].stil, StilJaNein);
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/x.rte")),
                 Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
        QCOMPARE(meldungen_.unerwartet, 0);
    }

    // The chosen file gone before "Konvertiere": a German message, and the window goes on.
    void eingabeVerschwindetVorDemKonvertieren() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        QVERIFY(QFile::remove(Routen() + QStringLiteral("/x.rte")));
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt,
                 QStringLiteral("Die Eingabedatei „%1/x.rte“ kann nicht gelesen werden:\n"
                                "Datei oder Verzeichnis nicht gefunden\n\nEs wurde nichts "
                                "geschrieben; eine vorhandene Ausgabedatei ist unverändert.")
                     .arg(Routen()));
        QVERIFY(QDir(Routen() + QStringLiteral("/unter"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

        f_->File1->refresh();
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("y.RTE")));
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/unter/y.RTE"));
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 2u);
        QCOMPARE(meldungen_.meldungen[1].prompt, QStringLiteral("Konvertierung beendet"));
    }

    void konvertierungNurMitDerTastatur() {
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        QTest::keyClick(f_->Dir1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f_->File1);
        QTest::keyClick(f_->File1, Qt::Key_Down);
        QTest::keyClick(f_->File1, Qt::Key_Down);
        QTest::keyClick(f_->File1, Qt::Key_Return);
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/y.RTE"));
        f_->Dir2->setFocus();
        f_->Dir2->setCurrentItem(Eintrag(f_->Dir2, QStringLiteral("unter")));
        QTest::keyClick(f_->Dir2, Qt::Key_Return);
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/unter/y.RTE"));
        QTest::keyClick(f_->Command2, Qt::Key_Space);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Konvertierung beendet"));
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/y.RTE")),
                 Testdatei(QStringLiteral("kelro5-utf8.kelro6")));
    }

    // A long run shows its progress; "Abbrechen" ends it like a failure: the old output
    // stays as it was, nothing else is left, and no closing message follows.
    void langeKonvertierungLaesstSichAbbrechen() {
        const QByteArray gross = LangerLauf(4 * 1024 * 1024);
        QVERIFY(!gross.isEmpty());

        Hauptmaske f({meldungen_, ende_, dateien_, laufwerke_, std::chrono::milliseconds(0)});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(Doppelklick(f.File1, QStringLiteral("gross.rte")));
        QVERIFY(Doppelklick(f.Dir2, QStringLiteral("unter")));
        meldungen_.antworten = {AntwortJa};
        bool abgebrochen = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = f.findChild<QProgressDialog*>(QStringLiteral("Fortschritt"));
            QVERIFY(dialog != nullptr && dialog->isVisible());
            QVERIFY(dialog->isModal());
            auto* knopf = dialog->findChild<QPushButton*>();
            QCOMPARE(knopf->text(), QStringLiteral("Abbrechen"));
            QTest::mouseClick(knopf, Qt::LeftButton);
            abgebrochen = true;
        });
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QVERIFY(abgebrochen);
        QCOMPARE(meldungen_.meldungen.size(), 1u); // the question only
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/gross.rte")), QByteArray("alt"));
        QCOMPARE(QDir(Routen() + QStringLiteral("/unter")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("gross.rte")}));
        QVERIFY(f.findChild<QProgressDialog*>() == nullptr);

        // Without cancelling, the long run completes and the dialog goes.
        meldungen_.meldungen.clear();
        meldungen_.antworten = {AntwortJa};
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(meldungen_.meldungen.size(), 2u);
        QCOMPARE(meldungen_.meldungen[1].prompt, QStringLiteral("Konvertierung beendet"));
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/gross.rte")).size(),
                 gross.count('\n') *
                     qsizetype(sizeof "[|][0][10]|||Feld zwölf|Feld dreizehn[0]||\r\n" - 1));
        QVERIFY(f.findChild<QProgressDialog*>() == nullptr);
    }

    // Escape, and closing the dialog's window, act as "Abbrechen": the run stops, the old
    // output stays, nothing else is left and no closing message follows.
    void escapeUndSchliessenBrechenAb() {
        QVERIFY(!LangerLauf(16 * 1024 * 1024).isEmpty());
        Hauptmaske f({meldungen_, ende_, dateien_, laufwerke_, std::chrono::milliseconds(0)});
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(Doppelklick(f.File1, QStringLiteral("gross.rte")));
        QVERIFY(Doppelklick(f.Dir2, QStringLiteral("unter")));

        struct Fall {
            const char* name;
            std::function<void(QProgressDialog*)> abbrechen;
        };
        const std::vector<Fall> faelle = {
            {"Escape",
             [](QProgressDialog* dialog) {
                 QWidget* fokus = dialog->focusWidget();
                 QTest::keyClick(fokus != nullptr ? fokus : dialog, Qt::Key_Escape);
             }},
            {"Fenster schließen", [](QProgressDialog* dialog) { dialog->close(); }},
        };
        for (const Fall& fall : faelle) {
            meldungen_.meldungen.clear();
            meldungen_.antworten = {AntwortJa};
            bool gezeigt = false;
            QTimer::singleShot(0, this, [&] {
                auto* dialog = f.findChild<QProgressDialog*>(QStringLiteral("Fortschritt"));
                QVERIFY(dialog != nullptr && dialog->isVisible());
                gezeigt = true;
                fall.abbrechen(dialog);
            });
            QTest::mouseClick(f.Command2, Qt::LeftButton);
            QVERIFY2(gezeigt, fall.name);
            QCOMPARE(meldungen_.meldungen.size(), 1u); // the question only
            QCOMPARE(Lies(Routen() + QStringLiteral("/unter/gross.rte")), QByteArray("alt"));
            QCOMPARE(
                QDir(Routen() + QStringLiteral("/unter")).entryList(QDir::Files | QDir::Hidden),
                QStringList({QStringLiteral("gross.rte")}));
            QVERIFY(f.findChild<QProgressDialog*>() == nullptr);
        }
    }

    // Enter and the keypad's Enter press the focused button as Space does; neither button
    // becomes a default button, so Enter elsewhere presses none.
    void enterDruecktDenKnopfMitDemFokus() {
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        struct Fall {
            Qt::Key taste;
            Qt::KeyboardModifiers umschalter;
        };
        for (const Fall& fall :
             {Fall{Qt::Key_Return, Qt::NoModifier}, Fall{Qt::Key_Enter, Qt::KeypadModifier},
              Fall{Qt::Key_Space, Qt::NoModifier}}) {
            // "Konvertiere" without a file chosen: both paths empty, so the same.
            meldungen_.meldungen.clear();
            f_->Command2->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), fall.taste, fall.umschalter);
            QCOMPARE(meldungen_.meldungen.size(), 1u);
            QCOMPARE(meldungen_.meldungen[0].prompt,
                     QStringLiteral("Quell- und Zieldatei identisch!"));

            ende_.aufrufe = 0;
            f_->Command1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), fall.taste, fall.umschalter);
            QCOMPARE(ende_.aufrufe, 1);
        }
        for (QPushButton* knopf : {f_->Command1, f_->Command2})
            QVERIFY(!knopf->autoDefault() && !knopf->isDefault());
        // Enter on a drive list presses no button.
        meldungen_.meldungen.clear();
        ende_.aufrufe = 0;
        f_->Drive1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(meldungen_.meldungen.empty());
        QCOMPARE(ende_.aufrufe, 0);
        QCOMPARE(f_->lbeingabedatei->caption(), QString());
    }

    // Tab into File1 puts the focus frame on its first file without selecting it: Enter
    // chooses that file all the same, and Home selects it. Enter in a directory list opens
    // the entry with the focus frame.
    void enterWaehltDenEintragMitDemFokusrahmen() {
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        const QString x = Routen() + QStringLiteral("/x.rte");
        for (const Qt::Key taste : {Qt::Key_Return, Qt::Key_Enter}) {
            f_->File1->refresh(); // no selection, no focus frame
            f_->Dir1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(f_->Dir1, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), f_->File1);
            QCOMPARE(f_->File1->currentIndex().row(), 0);
            QCOMPARE(f_->File1->fileName(), QString());
            f_->lbeingabedatei->setCaption(QString());
            QTest::keyClick(f_->File1, taste,
                            taste == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCOMPARE(f_->lbeingabedatei->caption(), x);
            QCOMPARE(f_->lbausgabepfad->caption(), x);
            QCOMPARE(f_->File1->fileName(), QStringLiteral("x.rte"));
        }
        f_->File1->refresh();
        f_->File1->setFocus(Qt::TabFocusReason);
        QCOMPARE(f_->File1->fileName(), QString());
        QTest::keyClick(f_->File1, Qt::Key_Home);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("x.rte"));
        QTest::keyClick(f_->File1, Qt::Key_End);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("y.RTE"));

        // The directory lists: the focus frame on "unter", moved there without selecting.
        for (Verzeichnisliste* liste : {f_->Dir1, f_->Dir2}) {
            liste->setFocus(Qt::TabFocusReason);
            const QModelIndex unter = Zeile(liste, QStringLiteral("unter"));
            liste->selectionModel()->setCurrentIndex(unter, QItemSelectionModel::Clear);
            QVERIFY(!liste->selectionModel()->isSelected(unter));
            QTest::keyClick(liste, Qt::Key_Return);
            QCOMPARE(liste->path(), Routen() + QStringLiteral("/unter"));
        }
    }

    // Message boxes: J and N answer a question without Alt, Enter takes "Ja", Escape "Nein";
    // every box opens over the window, centred.
    void meldungenAntwortenAufBuchstabenUndStehenUeberDemFenster() {
        QApplication::setActiveWindow(f_.get());
        QVERIFY(QTest::qWaitForWindowActive(f_.get()));
        struct Fall {
            int stil;
            Qt::Key taste;
            int antwort;
        };
        const Fall faelle[] = {
            {StilJaNein, Qt::Key_J, AntwortJa},      {StilJaNein, Qt::Key_N, AntwortNein},
            {StilJaNein, Qt::Key_Return, AntwortJa}, {StilJaNein, Qt::Key_Escape, AntwortNein},
            {StilOK, Qt::Key_Return, AntwortOK},
        };
        // A box without a parent given opens over the active window.
        for (QWidget* eltern : {static_cast<QWidget*>(f_.get()), static_cast<QWidget*>(nullptr)}) {
            for (const Fall& fall : faelle) {
                QtMeldungen echte(eltern);
                QStringList knoepfe;
                QWidget* ueber = nullptr;
                QPoint abstand(1000, 1000);
                QTimer::singleShot(0, this, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    QVERIFY(box != nullptr);
                    for (QAbstractButton* knopf : box->buttons())
                        knoepfe << knopf->text();
                    ueber = box->parentWidget();
                    abstand = box->geometry().center() - f_->geometry().center();
                    QWidget* fokus = box->focusWidget();
                    QTest::keyClick(fokus != nullptr ? fokus : box, fall.taste);
                });
                const auto waechter = Waechter();
                QCOMPARE(echte.MsgBox(QStringLiteral("Ausgabedatei existiert bereits. "
                                                     "Überschreiben?"),
                                      fall.stil, QStringLiteral("Achtung")),
                         fall.antwort);
                QCOMPARE(knoepfe, fall.stil == StilJaNein ? QStringList({QStringLiteral("&Ja"),
                                                                         QStringLiteral("&Nein")})
                                                          : QStringList({QStringLiteral("OK")}));
                QCOMPARE(ueber, f_.get());
                QVERIFY2(std::abs(abstand.x()) <= 2 && std::abs(abstand.y()) <= 2,
                         qPrintable(QStringLiteral("%1,%2").arg(abstand.x()).arg(abstand.y())));
            }
        }
    }

    // Paths of 300 characters, and a file name of 120: each label shows what fits its lines,
    // shortened in the middle, so that the path's start stays and the name where it fits; the
    // full path is the tooltip and the description, and the caption stays as written.
    void langePfadeBleibenLesbar() {
        const QString tief = QStringLiteral("/home/benutzer") +
                             QStringLiteral("/Verzeichnis-mit-langem-Namen").repeated(10) +
                             QStringLiteral("/Archiv/tour.rte");
        const QString langerName =
            QStringLiteral("/home/benutzer/Archiv/") +
            QStringLiteral("Routendatei_mit_einem_sehr_langen_Namen_").repeated(3).left(116) +
            QStringLiteral(".rte");
        const QString fremd = QStringLiteral("/home/benutzer/") + QChar(0xDCE4) +
                              QStringLiteral("rger/tour.rte"); // the byte 0xE4, no UTF-8
        QVERIFY(tief.size() >= 300);
        QCOMPARE(langerName.section(QLatin1Char('/'), -1).size(), 120);
        struct Fall {
            QString pfad;
            QString sichtbar; // what the shown text must contain, its lines joined
            bool einzeilig;   // true where the name does not fit one line (the input label)
        };
        const std::vector<Fall> faelle = {
            {QStringLiteral("/kurz/tour.rte"), QStringLiteral("/kurz/tour.rte"), false},
            {tief, QStringLiteral("/Archiv/tour.rte"), false},
            {langerName, langerName.section(QLatin1Char('/'), -1), true},
            {fremd, QStringLiteral("/home/benutzer/\\xE4rger/tour.rte"), false},
        };
        for (Beschriftung* beschriftung : {f_->lbeingabedatei, f_->lbausgabepfad}) {
            const QFontMetrics metrik(beschriftung->font());
            const QRect platz = beschriftung->contentsRect();
            const int zeilen = platz.height() / metrik.lineSpacing();
            for (const Fall& fall : faelle) {
                const QString was = beschriftung->objectName() + QLatin1Char(' ') + fall.pfad;
                beschriftung->setCaption(fall.pfad);
                QCOMPARE(beschriftung->caption(), fall.pfad);
                const QStringList gezeigt = beschriftung->text().split(QLatin1Char('\n'));
                QVERIFY2(gezeigt.size() <= zeilen, qPrintable(was));
                for (const QString& zeile : gezeigt)
                    QVERIFY2(metrik.horizontalAdvance(zeile) <= platz.width(), qPrintable(was));
                const QString text = gezeigt.join(QString());
                if (fall.einzeilig && zeilen == 1) {
                    // The name alone is too wide: its start and its ending stay.
                    QVERIFY2(text.startsWith(QStringLiteral("…/Routendatei_")), qPrintable(text));
                    QVERIFY2(text.endsWith(QStringLiteral("_Namen_.rte")) ||
                                 text.endsWith(QStringLiteral(".rte")),
                             qPrintable(text));
                } else {
                    QVERIFY2(text.startsWith(fall.pfad.section(QLatin1Char('/'), 0, 1)),
                             qPrintable(text));
                    QVERIFY2(text.contains(fall.sichtbar),
                             qPrintable(was + QStringLiteral(": ") + text));
                }
                QVERIFY2(text.startsWith(QStringLiteral("/")) ||
                             text.startsWith(QStringLiteral("…")),
                         qPrintable(text));
                const QString voll = Anzeigeform(fall.pfad);
                QCOMPARE(beschriftung->toolTip(), voll);
                QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(beschriftung);
                QCOMPARE(zugang->text(QAccessible::Description), voll);
            }
        }
        // The 300 characters do not fit: the middle directories are left out.
        f_->lbeingabedatei->setCaption(tief);
        QVERIFY(f_->lbeingabedatei->text().contains(QStringLiteral("/…/")));
        // The conversion reads the caption, not what is shown.
        QCOMPARE(f_->lbeingabedatei->caption(), tief);
    }

    // A route file dropped from a file manager onto the input side is chosen as the lists and
    // a double-click would choose it; a directory dropped on the enabled output side becomes
    // the output directory; anything else is not taken, and nothing changes.
    void ablegenWaehltWieDieListen() {
        const auto daten = [](const QStringList& pfade) {
            auto* mime = new QMimeData;
            QList<QUrl> urls;
            for (const QString& pfad : pfade)
                urls << QUrl::fromLocalFile(pfad);
            mime->setUrls(urls);
            return std::unique_ptr<QMimeData>(mime);
        };
        const QPoint eingabe = f_->File1->geometry().center();
        const QPoint ausgabe = f_->Dir2->geometry().center();
        const QPoint knoepfe = f_->Label3->geometry().center();
        // Drag in, move, drop, as the window system delivers it; true if all were taken.
        const auto ablegen = [this](const QMimeData* mime, QPoint ort) {
            QDragEnterEvent hinein(ort, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                                   Qt::NoModifier);
            QApplication::sendEvent(f_.get(), &hinein);
            QDragMoveEvent bewegt(ort, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(f_.get(), &bewegt);
            if (!hinein.isAccepted() || !bewegt.isAccepted())
                return false;
            // A move would have the file manager delete what it dragged.
            if (hinein.dropAction() != Qt::CopyAction || bewegt.dropAction() != Qt::CopyAction)
                return false;
            QDropEvent ab(ort, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(f_.get(), &ab);
            return ab.isAccepted() && ab.dropAction() == Qt::CopyAction;
        };
        const QString b = Pfad(QStringLiteral("B"));
        const QString brte = b + QStringLiteral("/b.rte");

        // Not taken: the output side while it is disabled, more than one file, a file that is
        // no route file, a directory on the input side, anything on the buttons' row.
        struct Abgelehnt {
            QStringList pfade;
            QPoint ort;
        };
        const std::vector<Abgelehnt> abgelehnt = {
            {{Pfad(QStringLiteral("A/ziel"))}, ausgabe},
            {{brte, Routen() + QStringLiteral("/x.rte")}, eingabe},
            {{Routen() + QStringLiteral("/notiz.txt")}, eingabe},
            {{Pfad(QStringLiteral("A/ziel"))}, eingabe},
            {{brte}, knoepfe},
            {{brte}, ausgabe},
        };
        for (const Abgelehnt& fall : abgelehnt) {
            const auto mime = daten(fall.pfade);
            QVERIFY2(!ablegen(mime.get(), fall.ort), qPrintable(fall.pfade.join(QLatin1Char(' '))));
        }
        auto keineHttpUrl = std::make_unique<QMimeData>();
        keineHttpUrl->setUrls({QUrl(QStringLiteral("https://example.org/tour.rte"))});
        QVERIFY(!ablegen(keineHttpUrl.get(), eingabe));
        QCOMPARE(f_->Dir1->path(), Routen());
        QCOMPARE(f_->lbeingabedatei->caption(), QString());
        QVERIFY(!f_->Dir2->isEnabled());
        QVERIFY(meldungen_.meldungen.empty());

        // b.rte on drive B: Drive1 and Dir1 move there, File1 selects it, both paths are
        // written and the output side follows and opens, all through the window's handlers.
        QSignalSpy laufwerk(f_->Drive1, &Laufwerksliste::Change);
        QSignalSpy dir1(f_->Dir1, &Verzeichnisliste::Change);
        QVERIFY(ablegen(daten({brte}).get(), eingabe));
        QCOMPARE(laufwerk.count(), 1);
        QVERIFY(dir1.count() >= 1);
        QCOMPARE(f_->Drive1->drive(), b);
        QCOMPARE(f_->Dir1->path(), b);
        QCOMPARE(f_->File1->path(), b);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("b.rte"));
        QCOMPARE(f_->lbeingabedatei->caption(), brte);
        QCOMPARE(f_->lbausgabepfad->caption(), brte);
        QVERIFY(f_->Dir2->isEnabled() && f_->Drive2->isEnabled());
        QCOMPARE(f_->Dir2->path(), b);

        // Back on drive A, in a directory deeper down, a file written after the list was read.
        QVERIFY(LegeAn(Routen() + QStringLiteral("/unter/neu.rte")));
        QVERIFY(ablegen(daten({Routen() + QStringLiteral("/unter/neu.rte")}).get(), eingabe));
        QCOMPARE(f_->Drive1->drive(), A());
        QCOMPARE(f_->Dir1->path(), Routen() + QStringLiteral("/unter"));
        QCOMPARE(f_->lbeingabedatei->caption(), Routen() + QStringLiteral("/unter/neu.rte"));
        QCOMPARE(f_->lbausgabepfad->caption(), Routen() + QStringLiteral("/unter/neu.rte"));

        // A directory on the output side, now enabled: Dir2 moves there, the output path with it.
        QVERIFY(ablegen(daten({Pfad(QStringLiteral("A/ziel"))}).get(), ausgabe));
        QCOMPARE(f_->Dir2->path(), Pfad(QStringLiteral("A/ziel")));
        QCOMPARE(f_->File2->path(), Pfad(QStringLiteral("A/ziel")));
        QCOMPARE(f_->lbausgabepfad->caption(), Pfad(QStringLiteral("A/ziel/neu.rte")));
        QCOMPARE(f_->Dir1->path(), Routen() + QStringLiteral("/unter"));
        // A route file on the output side is not taken.
        QVERIFY(!ablegen(daten({brte}).get(), ausgabe));
        QCOMPARE(f_->Dir2->path(), Pfad(QStringLiteral("A/ziel")));
        QVERIFY(meldungen_.meldungen.empty());
    }

    // A route file whose name is no UTF-8 (Windows-1252 "ärger.rte"), dropped as a file manager
    // sends it (its bytes percent-encoded in the URL), is chosen under its very bytes.
    void ablegenNimmtNamenDieKeinUtf8Sind() {
        const QByteArray name = "\xE4rger.rte";
        const QByteArray pfad = PfadBytes(Routen()) + '/' + name;
        const int fd = ::open(pfad.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        // QTemporaryDir cannot remove a name that is no UTF-8.
        const auto weg = qScopeGuard([&pfad] { ::unlink(pfad.constData()); });
        QCOMPARE(::close(fd), 0);
        f_->File1->refresh();
        QMimeData mime;
        mime.setUrls({QUrl::fromEncoded("file://" + pfad.toPercentEncoding("/"))});
        const QPoint ort = f_->File1->geometry().center();
        QDragEnterEvent hinein(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &hinein);
        QVERIFY(hinein.isAccepted());
        QDropEvent ab(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &ab);
        QVERIFY(ab.isAccepted());
        QCOMPARE(PfadBytes(f_->lbeingabedatei->caption()), pfad);
        QCOMPARE(PfadBytes(f_->lbausgabepfad->caption()), pfad);
        QCOMPARE(f_->lbeingabedatei->toolTip(), Routen() + QStringLiteral("/\\xE4rger.rte"));
        QVERIFY(meldungen_.meldungen.empty());
    }

    // What a screen reader is told through Qt's bridge: the window is a frame with its title,
    // and each drive list is labelled by its name and the drive it shows (the bridge reads a
    // combo box's name from its text).
    void vorleserNenntFensterUndLaufwerkslisten() {
        QAccessibleInterface* fenster = QAccessible::queryAccessibleInterface(f_.get());
        QCOMPARE(fenster->role(), QAccessible::Window);
        QCOMPARE(fenster->text(QAccessible::Name),
                 QStringLiteral("Konvertierung Routen Kelro5 --> Kelro6"));
        struct Fall {
            QComboBox* liste;
            const char* name;
        };
        for (const Fall& fall : {Fall{f_->Drive1, "Laufwerk der Eingabedatei"},
                                 Fall{f_->Drive2, "Laufwerk des Ausgabeverzeichnisses"}}) {
            QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(fall.liste);
            QCOMPARE(zugang->role(), QAccessible::ComboBox);
            const auto beschriftungen = zugang->relations(QAccessible::Label);
            QCOMPARE(beschriftungen.size(), 1);
            // It says the drive shown too, which the bridge does not read from the list.
            QCOMPARE(beschriftungen.front().first->text(QAccessible::Name),
                     QString::fromUtf8(fall.name) + QStringLiteral(": ") +
                         fall.liste->currentText());
            // The label is not seen in the window: the places of the controls stay.
            QVERIFY(!beschriftungen.front().first->object()->property("visible").toBool());
            QCOMPARE(zugang->text(QAccessible::Description), QString::fromUtf8(fall.name));
        }
    }

    void kurzeKonvertierungZeigtKeinenFortschritt() {
        Fortschrittsdialog anzeige(f_.get(), QStringLiteral("x.rte"));
        for (std::uint64_t i = 1; i <= 10; ++i)
            QVERIFY(anzeige.Melde(i, 10));
        QVERIFY(!anzeige.Gezeigt());
        QVERIFY(f_->findChild<QProgressDialog*>() == nullptr);
    }

    void endeBeendetDasProgramm() {
        QTest::mouseClick(f_->Command1, Qt::LeftButton);
        QCOMPARE(ende_.aufrufe, 1);
        QVERIFY(meldungen_.meldungen.empty());

        // The real end leaves the running event loop.
        QtProgrammende echt;
        QTimer::singleShot(0, this, [&echt] { echt.End(); });
        const auto waechter = Waechter();
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void schliessenBeendetDasProgramm() {
        QTimer::singleShot(0, this, [this] { f_->close(); });
        const auto waechter = Waechter();
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(meldungen_.meldungen.empty());
        QCOMPARE(ende_.aufrufe, 0);
    }
};

QTEST_MAIN(HauptmaskeTest)
#include "HauptmaskeTest.moc"
