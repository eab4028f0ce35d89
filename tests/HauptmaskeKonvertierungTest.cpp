// Conversions started from the main window: with the mouse and with the keyboard alone, an input
// gone before the start, names that are no UTF-8, the progress of a long run and its
// cancelling, and the message boxes a run shows.
#include "Fortschrittsdialog.h"
#include "Pfadtext.h"
#include "QtHilfen.h"
#include "QtMeldungen.h"

#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class HauptmaskeKonvertierungTest : public Hauptmaskenumgebung {
    Q_OBJECT

private:
    // The progress dialog of `f` once it shows, else null.
    static QProgressDialog* Fortschrittsdialog_(const Hauptmaske& f) {
        auto* dialog = f.findChild<QProgressDialog*>(QStringLiteral("Fortschritt"));
        return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
    }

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

private slots:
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
        // The run reads nothing until the dialog was answered, however fast the disk.
        dateien_.Schliesse();
        Sobald(
            this, [&] { return Fortschrittsdialog_(f) != nullptr; },
            [&] {
                auto* dialog = Fortschrittsdialog_(f);
                QVERIFY(dialog->isModal());
                auto* knopf = dialog->findChild<QPushButton*>();
                QCOMPARE(knopf->text(), QStringLiteral("Abbrechen"));
                QTest::mouseClick(knopf, Qt::LeftButton);
                abgebrochen = true;
                dateien_.Oeffne();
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

    // Ende and closing the window in the moment before the progress shows do not cut a
    // conversion off: it completes, and only then does Ende act, as typed ahead.
    void endeWartetAufDenLauf() {
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        dateien_.Schliesse();
        int endeImLauf = -1;
        bool offenImLauf = false;
        QTimer::singleShot(50, this, [&] {
            QTest::mouseClick(f_->Command1, Qt::LeftButton);
            f_->close();
            QTimer::singleShot(50, this, [&] {
                endeImLauf = ende_.aufrufe;
                offenImLauf = f_->isVisible();
                dateien_.Oeffne();
            });
        });
        QTest::mouseClick(f_->Command2, Qt::LeftButton);
        QCOMPARE(endeImLauf, 0);
        QVERIFY(offenImLauf);
        QCOMPARE(meldungen_.meldungen.size(), 1u);
        QCOMPARE(meldungen_.meldungen[0].prompt, QStringLiteral("Konvertierung beendet"));
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/x.rte")),
                 Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
        QTRY_COMPARE(ende_.aufrufe, 1);
    }

    // A click on "Konvertiere", Return on it and a key for File1 in the moment a run goes on,
    // before the pointer shows the wait, never reach the window under the box that closes the
    // run, nor after it: the box shows alone, no second run starts (it would ask about the
    // output the first one wrote), and File1 stays as it was.
    void eingabenImLaufErreichenNichtsUnterDerMeldung() {
        QtMeldungen echte;
        Hauptmaske f({echte, ende_, dateien_, laufwerke_});
        echte.SetzeEltern(&f);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QApplication::setActiveWindow(&f);
        QVERIFY(Doppelklick(f.File1, QStringLiteral("x.rte")));
        QVERIFY(Doppelklick(f.Dir2, QStringLiteral("unter")));

        // Every box that comes up, with how many show then; each is answered by its Escape
        // button ("OK", "Nein").
        QStringList boxen;
        QTimer wache;
        connect(&wache, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            int sichtbar = 0;
            for (QWidget* fenster : QApplication::topLevelWidgets())
                sichtbar += qobject_cast<QMessageBox*>(fenster) != nullptr && fenster->isVisible();
            boxen << QStringLiteral("%1 (%2)").arg(box->text()).arg(sichtbar);
            box->escapeButton()->click();
        });
        wache.start(2);
        // The run reads nothing until the inputs were made.
        dateien_.Schliesse();
        Sobald(
            this, [&] { return dateien_.Wartende() > 0; },
            [&] {
                QTest::mouseClick(f.Command2, Qt::LeftButton);
                QTest::keyClick(f.Command2, Qt::Key_Return);
                QTest::keyClick(f.File1, Qt::Key_Down);
                dateien_.Oeffne();
            });
        const auto waechter = Waechter();
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QCOMPARE(boxen, QStringList({QStringLiteral("Konvertierung beendet (1)")}));
        // Nothing was only put off until the box was gone: what is handed on after a wait
        // acts within the next few passes of the event loop.
        for (int durchgang = 0; durchgang < 5; ++durchgang)
            QCoreApplication::processEvents();
        QCOMPARE(boxen, QStringList({QStringLiteral("Konvertierung beendet (1)")}));
        QCOMPARE(f.File1->currentIndex().data().toString(), QStringLiteral("x.rte"));
        QCOMPARE(Lies(Routen() + QStringLiteral("/unter/x.rte")),
                 Testdatei(QStringLiteral("kelro5-cp1252.kelro6")));
    }

    // Without a box after the run, what was typed during it acts once it is over, where it was
    // meant to: keys do; clicks never do, since what lay under the pointer may have changed;
    // once one key cannot act (its control takes no input now), none after it does; and none
    // acts while a modal window or a popup that opened after the run stands, or an event loop
    // other than the one the run began in goes on, nor once that is over.
    void eingabenImLaufWirkenDanach() {
        QVERIFY(LegeAn(Routen() + QStringLiteral("/unter/x.rte"), "alt"));
        QVERIFY(Doppelklick(f_->File1, QStringLiteral("x.rte")));
        QVERIFY(Doppelklick(f_->Dir2, QStringLiteral("unter")));
        struct Fall {
            const char* name;
            std::function<void(Hauptmaske&)> imLauf;
            QString aktuell; // File1's entry after the run
            // What stands as the run has ended, while the events are handled (`weiter`).
            std::function<void(Hauptmaske&, const std::function<void()>& weiter)> danach = {};
        };
        const auto taste = [](Hauptmaske& f) { QTest::keyClick(f.File1, Qt::Key_Down); };
        const std::vector<Fall> faelle = {
            {"Taste", taste, QStringLiteral("y.RTE")},
            {"Klick", [](Hauptmaske& f) { Klick(f.File1, QStringLiteral("y.RTE")); },
             QStringLiteral("x.rte")},
            {"Taste nach einer für ein gesperrtes Steuerelement",
             [](Hauptmaske& f) {
                 QTest::keyClick(f.Dir1, Qt::Key_Down);
                 QTest::keyClick(f.File1, Qt::Key_Down);
                 f.Dir1->setEnabled(false);
             },
             QStringLiteral("x.rte")},
            {"Taste, während ein modales Fenster offen ist", taste, QStringLiteral("x.rte"),
             [](Hauptmaske& f, const std::function<void()>& weiter) {
                 QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Achtung"),
                                 QStringLiteral("Offen"), QMessageBox::Ok, &f);
                 box.setWindowModality(Qt::ApplicationModal);
                 box.show();
                 weiter();
             }},
            {"Taste, während ein Menü offen ist", taste, QStringLiteral("x.rte"),
             [](Hauptmaske& f, const std::function<void()>& weiter) {
                 QMenu menue(&f);
                 menue.addAction(QStringLiteral("Eintrag"));
                 menue.popup(f.mapToGlobal(QPoint(10, 10)));
                 weiter();
             }},
            {"Taste, während eine andere Ereignisschleife läuft", taste, QStringLiteral("x.rte"),
             [](Hauptmaske&, const std::function<void()>& weiter) {
                 QEventLoop schleife;
                 QTimer::singleShot(0, &schleife, [&] {
                     weiter();
                     schleife.quit();
                 });
                 schleife.exec();
             }},
        };
        // Handed on one event at a time, each in a pass of the event loop of its own.
        const auto durchgaenge = [] {
            for (int durchgang = 0; durchgang < 5; ++durchgang)
                QCoreApplication::processEvents();
        };
        for (const Fall& fall : faelle) {
            f_->File1->setCurrentIndex(Zeile(f_->File1, QStringLiteral("x.rte")));
            meldungen_ = {};
            meldungen_.antworten = {AntwortJa};
            dateien_.Schliesse();
            Sobald(
                this, [&] { return dateien_.Wartende() > 0; },
                [&] {
                    fall.imLauf(*f_);
                    dateien_.Oeffne();
                });
            QTest::mouseClick(f_->Command2, Qt::LeftButton);
            QVERIFY2(meldungen_.meldungen.size() == 2u, fall.name); // the question, the end
            QCOMPARE(meldungen_.meldungen[1].prompt, QStringLiteral("Konvertierung beendet"));
            if (fall.danach)
                fall.danach(*f_, durchgaenge);
            else
                durchgaenge();
            f_->Dir1->setEnabled(true);
            durchgaenge();
            const QString aktuell = f_->File1->currentIndex().data().toString();
            QVERIFY2(aktuell == fall.aktuell,
                     qPrintable(QString::fromUtf8(fall.name) + QStringLiteral(": ") + aktuell));
            QCOMPARE(meldungen_.unerwartet, 0);
        }
    }

    // Escape, and closing the dialog's window, act as "Abbrechen": the run stops, the old
    // output stays, nothing else is left and no closing message follows; a notice says so.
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
        auto* ansage = f.findChild<QWidget*>(QStringLiteral("Ansage"));
        QVERIFY(ansage != nullptr);
        for (const Fall& fall : faelle) {
            meldungen_.meldungen.clear();
            meldungen_.antworten = {AntwortJa};
            ansage->setAccessibleName(QString());
            bool gezeigt = false;
            dateien_.Schliesse();
            Sobald(
                this, [&] { return Fortschrittsdialog_(f) != nullptr; },
                [&] {
                    gezeigt = true;
                    fall.abbrechen(Fortschrittsdialog_(f));
                    dateien_.Oeffne();
                });
            QTest::mouseClick(f.Command2, Qt::LeftButton);
            QVERIFY2(gezeigt, fall.name);
            QCOMPARE(meldungen_.meldungen.size(), 1u); // the question only
            QCOMPARE(Lies(Routen() + QStringLiteral("/unter/gross.rte")), QByteArray("alt"));
            QCOMPARE(
                QDir(Routen() + QStringLiteral("/unter")).entryList(QDir::Files | QDir::Hidden),
                QStringList({QStringLiteral("gross.rte")}));
            QVERIFY(f.findChild<QProgressDialog*>() == nullptr);
            // Told once the window is active again, as a window manager makes it.
            f.activateWindow();
            QTRY_COMPARE(ansage->accessibleName(), Texte::Abgebrochen);
            QCOMPARE(meldungen_.meldungen.size(), 1u);
        }
    }

    void kurzeKonvertierungZeigtKeinenFortschritt() {
        Fortschrittsdialog anzeige(f_.get(), QStringLiteral("x.rte"));
        for (std::uint64_t i = 1; i <= 10; ++i)
            QVERIFY(anzeige.Melde(i, 10));
        QVERIFY(!anzeige.Gezeigt());
        QVERIFY(f_->findChild<QProgressDialog*>() == nullptr);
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
};

QTEST_MAIN(HauptmaskeKonvertierungTest)
#include "HauptmaskeKonvertierungTest.moc"
