// A drag source in a process of its own, as a file manager is one: a small window that drags
// local paths, one or several together, when the mouse is pressed in it and moved. Reports on
// standard output when the drag begins, each change of the action the target accepts, and the
// drag's result.
//
// Aufruf: ZiehQuelle PFAD... X Y
// The window stands at X, Y on the screen.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

void Sage(const QString& zeile) {
    std::fputs(zeile.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Quelle final : public QWidget {
public:
    explicit Quelle(QStringList pfade) : pfade_(std::move(pfade)) {
        setWindowTitle(QStringLiteral("Ziehquelle"));
    }

protected:
    void mousePressEvent(QMouseEvent* ereignis) override {
        start_ = ereignis->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* ereignis) override {
        if (gezogen_ || !(ereignis->buttons() & Qt::LeftButton) ||
            (ereignis->position().toPoint() - start_).manhattanLength() <
                QApplication::startDragDistance())
            return;
        gezogen_ = true;
        auto* daten = new QMimeData;
        QList<QUrl> urls;
        for (const QString& pfad : pfade_)
            urls << QUrl::fromLocalFile(pfad);
        daten->setUrls(urls);
        auto* ziehen = new QDrag(this);
        ziehen->setMimeData(daten);
        connect(ziehen, &QDrag::actionChanged, this,
                [](Qt::DropAction aktion) { Sage(QStringLiteral("Aktion: %1").arg(aktion)); });
        Sage(QStringLiteral("gezogen"));
        const Qt::DropAction ergebnis = ziehen->exec(Qt::CopyAction | Qt::LinkAction);
        Sage(QStringLiteral("Ergebnis: %1").arg(ergebnis));
        QCoreApplication::quit();
    }

private:
    QStringList pfade_;
    QPoint start_;
    bool gezogen_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fputs("Aufruf: ZiehQuelle PFAD... X Y\n", stderr);
        return 2;
    }
    QApplication anwendung(argc, argv);
    QStringList pfade;
    for (int i = 1; i < argc - 2; ++i)
        pfade << QString::fromLocal8Bit(argv[i]);
    Quelle quelle(pfade);
    quelle.setGeometry(QString::fromLatin1(argv[argc - 2]).toInt(),
                       QString::fromLatin1(argv[argc - 1]).toInt(), 160, 60);
    quelle.show();
    if (!QTest::qWaitForWindowExposed(&quelle))
        return 2;
    const QPoint mitte = quelle.mapToGlobal(quelle.rect().center());
    Sage(QStringLiteral("bereit: %1 %2").arg(mitte.x()).arg(mitte.y()));
    return QApplication::exec();
}
