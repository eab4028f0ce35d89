// The main window's lists following the directories they show: files and directories made,
// renamed or removed by another program show without a step of the user, F5 reads the lists
// again at once, and neither moves the selection or the focus.
#include "QtHilfen.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// Ten seconds: what the watch must deliver, not how fast (a loaded machine may be slow).
constexpr int Geduld = 10000;

} // namespace

class HauptmaskeListenTest : public Hauptmaskenumgebung {
    Q_OBJECT

private slots:
    // A file saved, renamed and removed by another program in the directory shown: the file
    // lists of both sides show it, the selection and the focus stay on the file chosen.
    void listenFolgenDemVerzeichnis() {
        QVERIFY(Klick(f_->File1, QStringLiteral("x.rte")));
        f_->File1->setFocus();
        QCOMPARE(f_->File1->fileName(), QStringLiteral("x.rte"));

        QVERIFY(LegeAn(Pfad(QStringLiteral("A/routen/neu.rte")), "gespeichert"));
        QTRY_VERIFY_WITH_TIMEOUT(Zeilen(f_->File1).contains(QStringLiteral("neu.rte")), Geduld);
        QTRY_VERIFY_WITH_TIMEOUT(Zeilen(f_->File2).contains(QStringLiteral("neu.rte")), Geduld);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("x.rte"));
        QCOMPARE(f_->File1->currentIndex().data().toString(), QStringLiteral("x.rte"));
        QVERIFY(f_->File1->hasFocus());

        QVERIFY(QFile::rename(Pfad(QStringLiteral("A/routen/neu.rte")),
                              Pfad(QStringLiteral("A/routen/a-umbenannt.rte"))));
        QTRY_COMPARE_WITH_TIMEOUT(Zeilen(f_->File1),
                                  QStringList({QStringLiteral("a-umbenannt.rte"),
                                               QStringLiteral("x.rte"), QStringLiteral("y.RTE")}),
                                  Geduld);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("x.rte"));

        QVERIFY(QFile::remove(Pfad(QStringLiteral("A/routen/y.RTE"))));
        QTRY_COMPARE_WITH_TIMEOUT(
            Zeilen(f_->File1),
            QStringList({QStringLiteral("a-umbenannt.rte"), QStringLiteral("x.rte")}), Geduld);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("x.rte"));
        QVERIFY(f_->File1->hasFocus());
        QCOMPARE(meldungen_.meldungen.size(), 0);
    }

    // A directory made beside the one with the focus frame in the directory list: it is
    // listed, the frame stays; one removed goes.
    void verzeichnislisteFolgt() {
        QListWidgetItem* unter = Eintrag(f_->Dir1, QStringLiteral("unter"));
        QVERIFY(unter != nullptr);
        f_->Dir1->setFocus();
        f_->Dir1->setCurrentItem(unter);
        QVERIFY(QDir(Routen()).mkdir(QStringLiteral("aaa")));
        QVERIFY(QDir(Routen()).mkdir(QStringLiteral("zzz")));
        QTRY_VERIFY_WITH_TIMEOUT(Eintrag(f_->Dir1, QStringLiteral("aaa")) != nullptr &&
                                     Eintrag(f_->Dir1, QStringLiteral("zzz")) != nullptr,
                                 Geduld);
        const QStringList zeilen = Zeilen(f_->Dir1);
        QCOMPARE(zeilen.mid(zeilen.indexOf(QStringLiteral("routen"))),
                 QStringList({QStringLiteral("routen"), QStringLiteral("aaa"),
                              QStringLiteral("unter"), QStringLiteral("zzz")}));
        QCOMPARE(f_->Dir1->currentItem()->text(), QStringLiteral("unter"));
        QCOMPARE(f_->Dir1->path(), Routen());

        QVERIFY(QDir(Routen()).rmdir(QStringLiteral("aaa")));
        QTRY_VERIFY_WITH_TIMEOUT(Eintrag(f_->Dir1, QStringLiteral("aaa")) == nullptr, Geduld);
        QCOMPARE(f_->Dir1->currentItem()->text(), QStringLiteral("unter"));
        QVERIFY(f_->Dir1->hasFocus());
    }

    // A change while a drag the window took is over it waits until the drag has left or
    // dropped: a reading that waits for its drive would take the drag's events.
    void aenderungWartetAufDasZiehen() {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(Routen() + QStringLiteral("/x.rte"))});
        const QPoint ort = f_->File1->geometry().center();
        for (const bool ablegen : {false, true}) {
            const QString name =
                ablegen ? QStringLiteral("nach-ablage.rte") : QStringLiteral("nach-verlassen.rte");
            QDragEnterEvent hinein(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f_.get(), &hinein);
            QVERIFY(hinein.isAccepted());
            auto* spaeter = f_->findChild<QTimer*>(QStringLiteral("Spaeter"));
            QVERIFY(spaeter != nullptr);
            QVERIFY(LegeAn(Pfad(QStringLiteral("A/routen/") + name)));
            // The change has come and was put off.
            QTRY_VERIFY_WITH_TIMEOUT(spaeter->isActive(), Geduld);
            QVERIFY(!Zeilen(f_->File1).contains(name));
            if (ablegen) {
                QDropEvent ab(ort, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(f_.get(), &ab);
            } else {
                QDragLeaveEvent weg;
                QApplication::sendEvent(f_.get(), &weg);
            }
            QTRY_VERIFY_WITH_TIMEOUT(Zeilen(f_->File1).contains(name), Geduld);
        }
        QCOMPARE(meldungen_.meldungen.size(), 0);
    }

    // The directory shown replaced at its path by another one, moved there or made anew: the
    // lists follow what is saved in the one that stands there now.
    void ersetztesVerzeichnisFolgt_data() {
        QTest::addColumn<bool>("verschoben");
        QTest::newRow("anderes dorthin verschoben") << true;
        QTest::newRow("entfernt und neu angelegt") << false;
    }
    void ersetztesVerzeichnisFolgt() {
        QFETCH(const bool, verschoben);
        QVERIFY(QDir(A()).mkdir(QStringLiteral("ersatz")));
        QVERIFY(LegeAn(Pfad(QStringLiteral("A/ersatz/ersatz.rte"))));
        // Both steps happen while a drag holds the lists, so that they see only the end.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(Routen() + QStringLiteral("/x.rte"))});
        QDragEnterEvent hinein(f_->File1->geometry().center(), Qt::CopyAction, &mime,
                               Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f_.get(), &hinein);
        QVERIFY(hinein.isAccepted());
        if (verschoben) {
            QVERIFY(QDir(A()).rename(QStringLiteral("routen"), QStringLiteral("routen-alt")));
            QVERIFY(QDir(A()).rename(QStringLiteral("ersatz"), QStringLiteral("routen")));
        } else {
            QVERIFY(QDir(Routen()).removeRecursively());
            QVERIFY(QDir(A()).mkdir(QStringLiteral("routen")));
        }
        auto* spaeter = f_->findChild<QTimer*>(QStringLiteral("Spaeter"));
        QVERIFY(spaeter != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(spaeter->isActive(), Geduld);
        QDragLeaveEvent weg;
        QApplication::sendEvent(f_.get(), &weg);
        const QStringList danach =
            verschoben ? QStringList{QStringLiteral("ersatz.rte")} : QStringList{};
        QTRY_COMPARE_WITH_TIMEOUT(Zeilen(f_->File1), danach, Geduld);
        QCOMPARE(f_->Dir1->path(), Routen());

        QVERIFY(LegeAn(Routen() + QStringLiteral("/neu.rte")));
        QTRY_VERIFY_WITH_TIMEOUT(Zeilen(f_->File1).contains(QStringLiteral("neu.rte")), Geduld);
        QVERIFY(Zeilen(f_->File2).contains(QStringLiteral("neu.rte")));
        QCOMPARE(meldungen_.meldungen.size(), 0);
    }

    // A drive chosen with the keyboard in Drive1: the lists follow it, the focus stays in the
    // drive list, and a notice names the new drive as the list's label does.
    void laufwerkswechselWirdAngesagt() {
        auto* ansage = Kind<QWidget>("Ansage");
        QVERIFY(ansage != nullptr);
        f_->Drive1->setFocus();
        QVERIFY(f_->Drive1->hasFocus());
        QCoreApplication::processEvents();
        ansage->setAccessibleName(QString());

        QTest::keyClick(f_->Drive1, Qt::Key_Down);
        const QString b = Pfad(QStringLiteral("B"));
        QCOMPARE(f_->Dir1->path(), b);
        QCOMPARE(f_->File1->path(), b);
        QCOMPARE(f_->Dir2->path(), b);
        QVERIFY(f_->Drive1->hasFocus());
        QTRY_COMPARE(ansage->accessibleName(),
                     QStringLiteral("Laufwerk der Eingabedatei: %1.").arg(b));
        QCOMPARE(Kind<QLabel>("Drive1Name")->text(),
                 QStringLiteral("Laufwerk der Eingabedatei: %1").arg(b));
    }

    // F5 reads the lists of both sides at once, wherever the focus is, and keeps the selection.
    void f5LiestNeu() {
        QVERIFY(Klick(f_->File1, QStringLiteral("y.RTE")));
        QVERIFY(LegeAn(Pfad(QStringLiteral("A/routen/b.rte"))));
        QVERIFY(QDir(Routen()).mkdir(QStringLiteral("neu")));
        QVERIFY(QFile::remove(Pfad(QStringLiteral("A/routen/x.rte"))));
        // No event is handled before the key: what shows comes from F5 itself.
        QTest::keyClick(f_->File1, Qt::Key_F5);
        QCOMPARE(Zeilen(f_->File1),
                 QStringList({QStringLiteral("b.rte"), QStringLiteral("y.RTE")}));
        QVERIFY(Zeilen(f_->File2).contains(QStringLiteral("b.rte")));
        QVERIFY(!Zeilen(f_->File2).contains(QStringLiteral("x.rte")));
        QVERIFY(Eintrag(f_->Dir1, QStringLiteral("neu")) != nullptr);
        QVERIFY(Eintrag(f_->Dir2, QStringLiteral("neu")) != nullptr);
        QCOMPARE(f_->File1->fileName(), QStringLiteral("y.RTE"));
        QVERIFY(f_->File1->hasFocus());

        // From a button too.
        QVERIFY(LegeAn(Pfad(QStringLiteral("A/routen/c.rte"))));
        f_->Command2->setFocus();
        QTest::keyClick(f_->Command2, Qt::Key_F5);
        QVERIFY(Zeilen(f_->File1).contains(QStringLiteral("c.rte")));
        QCOMPARE(f_->File1->fileName(), QStringLiteral("y.RTE"));
        QCOMPARE(meldungen_.meldungen.size(), 0);
    }

    // The directory shown removed: F5 moves the lists to the directory above, as any refresh.
    void f5NachEntferntemVerzeichnis() {
        QVERIFY(Doppelklick(f_->Dir1, QStringLiteral("unter")));
        QCOMPARE(f_->Dir1->path(), Pfad(QStringLiteral("A/routen/unter")));
        QVERIFY(QDir(Routen()).rmdir(QStringLiteral("unter")));
        QTest::keyClick(f_->Dir1, Qt::Key_F5);
        QCOMPARE(f_->Dir1->path(), Routen());
        QCOMPARE(f_->File1->path(), Routen());
        QCOMPARE(f_->Dir2->path(), Routen());
    }
};

QTEST_MAIN(HauptmaskeListenTest)
#include "HauptmaskeListenTest.moc"
