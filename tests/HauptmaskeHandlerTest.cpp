// The handlers of the main window's lists: a double-click writes both paths and opens the output
// side, the output side follows the input side's directory and drive, a single click names the
// file at the next change, and a deleted directory or a missing drive is reported.
#include "QtHilfen.h"

#include <QPushButton>
#include <QSignalSpy>

class HauptmaskeHandlerTest : public Hauptmaskenumgebung {
    Q_OBJECT

private slots:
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
};

QTEST_MAIN(HauptmaskeHandlerTest)
#include "HauptmaskeHandlerTest.moc"
