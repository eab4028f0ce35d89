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
#include <QFrame>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <fcntl.h>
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
        QByteArray gross;
        while (gross.size() < 4 * 1024 * 1024)
            gross += "1|2|3|4|5|6|7|8|9|10|11|Feld zwölf|Feld dreizehn|14\r\n";
        QVERIFY(LegeAn(Routen() + QStringLiteral("/gross.rte"), gross));
        QVERIFY(LegeAn(Routen() + QStringLiteral("/unter/gross.rte"), "alt"));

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
