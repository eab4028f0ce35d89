// Files and directories dropped on the main window from a file manager: what is taken, where,
// and a route file whose name is no UTF-8.
#include "Pfadtext.h"
#include "QtHilfen.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

class HauptmaskeAblegenTest : public Hauptmaskenumgebung {
    Q_OBJECT

private slots:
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
            QCoreApplication::processEvents();
            // What the drop chose follows once the drop is over.
            QCoreApplication::processEvents();
            return ab.isAccepted() && ab.dropAction() == Qt::CopyAction;
        };
        const QString b = Pfad(QStringLiteral("B"));
        const QString brte = b + QStringLiteral("/b.rte");

        // Not taken: the output side while it is disabled, route files of two directories, a
        // file that is no route file, a directory on the input side, anything on the buttons'
        // row.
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
        QCoreApplication::processEvents();
        QVERIFY(ab.isAccepted());
        QCOMPARE(PfadBytes(f_->lbeingabedatei->caption()), pfad);
        QCOMPARE(PfadBytes(f_->lbausgabepfad->caption()), pfad);
        QCOMPARE(f_->lbeingabedatei->toolTip(), Routen() + QStringLiteral("/\\xE4rger.rte"));
        QVERIFY(meldungen_.meldungen.empty());
    }
};

QTEST_MAIN(HauptmaskeAblegenTest)
#include "HauptmaskeAblegenTest.moc"
