#include "QtMeldungen.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

int QtMeldungen::MsgBox(const QString& prompt, int stil, const QString& titel) {
    QMessageBox box(QMessageBox::NoIcon, titel, prompt, QMessageBox::NoButton, eltern_);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    if (stil == StilJaNein) {
        QPushButton* ja = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
        QPushButton* nein = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
        box.setDefaultButton(ja);
        box.setEscapeButton(nein);
        box.exec();
        return box.clickedButton() == ja ? AntwortJa : AntwortNein;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return AntwortOK;
}

void QtProgrammende::End() {
    QCoreApplication::quit();
}
