// Helpers for the widget tests: German locale and offscreen platform before the
// application starts, mouse work on list entries, and the main window on a temporary tree of
// drives and route files, the fixture of the window's tests.
#pragma once

#include "Anwendung.h"
#include "Doubles.h"
#include "Hauptmaske.h"
#include "Testdaten.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

inline void BereiteAnwendungVor() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

inline QListWidgetItem* Eintrag(QListWidget* liste, const QString& text) {
    const QList<QListWidgetItem*> treffer = liste->findItems(text, Qt::MatchExactly);
    return treffer.size() == 1 ? treffer.front() : nullptr;
}

// The entry of a list (of any kind) that shows exactly `text`, invalid if none or several.
inline QModelIndex Zeile(const QAbstractItemView* liste, const QString& text) {
    const QModelIndexList treffer = liste->model()->match(
        liste->model()->index(0, 0), Qt::DisplayRole, text, 2, Qt::MatchExactly);
    return treffer.size() == 1 ? treffer.front() : QModelIndex();
}

inline QStringList Zeilen(const QAbstractItemView* liste) {
    QStringList texte;
    for (int i = 0; i < liste->model()->rowCount(); ++i)
        texte << liste->model()->index(i, 0).data().toString();
    return texte;
}

inline bool Klick(QAbstractItemView* liste, const QString& text) {
    const QModelIndex zeile = Zeile(liste, text);
    if (!zeile.isValid())
        return false;
    liste->scrollTo(zeile);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(zeile).center());
    return true;
}

// As the window system delivers it: press and release (a click), double-click, release.
inline bool Doppelklick(QAbstractItemView* liste, const QString& text) {
    if (!Klick(liste, text))
        return false;
    const QPoint mitte = liste->visualRect(Zeile(liste, text)).center();
    QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, mitte);
    QTest::mouseRelease(liste->viewport(), Qt::LeftButton, {}, mitte);
    return true;
}

inline bool LegeAn(const QString& pfad, const QByteArray& inhalt = {}) {
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly) && datei.write(inhalt) == inhalt.size();
}

// Counts the calls of the program's end.
class ZaehlendesEnde final : public Programmende {
public:
    int aufrufe = 0;
    void End() override { ++aufrufe; }
};

// Ends a hanging event loop with a failure instead of waiting for the test's timeout.
inline std::unique_ptr<QTimer> Waechter() {
    auto zeitgeber = std::make_unique<QTimer>();
    zeitgeber->setSingleShot(true);
    QObject::connect(zeitgeber.get(), &QTimer::timeout, [] { QCoreApplication::exit(1); });
    zeitgeber->start(10000);
    return zeitgeber;
}

// Calls `tun` once, from the event loop, as soon as `bereit` holds (looked at every few
// milliseconds, for at most ten seconds).
inline void Sobald(QObject* kontext, std::function<bool()> bereit, std::function<void()> tun) {
    auto* zeitgeber = new QTimer(kontext);
    auto* uhr = new QElapsedTimer;
    uhr->start();
    QObject::connect(zeitgeber, &QTimer::timeout, kontext,
                     [zeitgeber, uhr, bereit = std::move(bereit), tun = std::move(tun)] {
                         const bool jetzt = bereit();
                         if (!jetzt && uhr->elapsed() < 10000)
                             return;
                         zeitgeber->stop();
                         zeitgeber->deleteLater();
                         delete uhr;
                         if (jetzt)
                             tun();
                     });
    zeitgeber->start(2);
}

// The window on a temporary tree: drive A holds routen/ (with the route files) and ziel/,
// drive B holds one route file, drive C does not exist. The program starts in A/routen. A
// test class of the window derives from it and has its cases as private slots.
class Hauptmaskenumgebung : public QObject {
    Q_OBJECT
public:
    static void initMain() { BereiteAnwendungVor(); }

protected:
    std::unique_ptr<QTemporaryDir> tmp_;
    AufzeichnendeMeldungen meldungen_;
    ZaehlendesEnde ende_;
    Torwache dateien_; // open unless a test closes it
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
        dateien_.Oeffne();
        f_.reset();
        QDir::setCurrent(QDir::rootPath());
        tmp_.reset();
    }
};
