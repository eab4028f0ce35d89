// A drag source in a process of its own, as a file manager is one: a small window that drags
// one local path when the mouse is pressed in it and moved. Reports on standard output when
// the drag begins, each change of the action the target accepts, and the drag's result.
//
// Aufruf: ZiehQuelle PFAD X Y
// The window stands at X, Y on the screen.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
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
    explicit Quelle(QString pfad) : pfad_(std::move(pfad)) {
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
        daten->setUrls({QUrl::fromLocalFile(pfad_)});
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
    QString pfad_;
    QPoint start_;
    bool gezogen_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("Aufruf: ZiehQuelle PFAD X Y\n", stderr);
        return 2;
    }
    QApplication anwendung(argc, argv);
    Quelle quelle(QString::fromLocal8Bit(argv[1]));
    quelle.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(),
                       160, 60);
    quelle.show();
    if (!QTest::qWaitForWindowExposed(&quelle))
        return 2;
    const QPoint mitte = quelle.mapToGlobal(quelle.rect().center());
    Sage(QStringLiteral("bereit: %1 %2").arg(mitte.x()).arg(mitte.y()));
    return QApplication::exec();
}
