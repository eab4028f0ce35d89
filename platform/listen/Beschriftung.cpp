// The path labels: the caption as written, shown in the lines the label has, shortened in
// the middle where it does not fit.
#include "Beschriftung.h"

#include "Pfadtext.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace {

const QString Auslassung = QStringLiteral("…");

// `text` in lines of at most `breite` pixels, broken at any character but never inside a
// surrogate pair; stops once there are more than `hoechstens` lines.
QStringList Umbrochen(const QString& text, const QFontMetrics& metrik, int breite,
                      qsizetype hoechstens) {
    QStringList zeilen;
    QString zeile;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype laenge = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString zeichen = text.mid(i, laenge);
        if (!zeile.isEmpty() && metrik.horizontalAdvance(zeile + zeichen) > breite) {
            zeilen << zeile;
            zeile.clear();
            if (zeilen.size() > hoechstens)
                return zeilen;
        }
        zeile += zeichen;
        i += laenge;
    }
    if (!zeile.isEmpty() || zeilen.isEmpty())
        zeilen << zeile;
    return zeilen;
}

bool Passt(const QStringList& zeilen, const QFontMetrics& metrik, int breite, int anzahl) {
    return zeilen.size() <= anzahl &&
           std::all_of(zeilen.begin(), zeilen.end(), [&](const QString& zeile) {
               return metrik.horizontalAdvance(zeile) <= breite;
           });
}

// `name` with its middle left out, keeping `behalten` characters (its start and its end).
QString MitteAusgelassen(const QString& name, qsizetype behalten) {
    const qsizetype vorn = (behalten + 1) / 2;
    const qsizetype hinten = behalten - vorn;
    qsizetype ende = name.size() - hinten;
    // Never split a surrogate pair.
    qsizetype anfang = vorn;
    if (anfang > 0 && anfang < name.size() && name[anfang].isLowSurrogate())
        --anfang;
    if (ende < name.size() && ende > 0 && name[ende].isLowSurrogate())
        ++ende;
    return name.left(anfang) + Auslassung + name.mid(ende);
}

} // namespace

QStringList Gekuerzt(const QString& pfad, const QFontMetrics& metrik, int breite, int zeilen) {
    breite = std::max(breite, 1);
    zeilen = std::max(zeilen, 1);
    const auto versuche = [&](const QString& text, QStringList& ergebnis) {
        ergebnis = Umbrochen(text, metrik, breite, zeilen);
        return Passt(ergebnis, metrik, breite, zeilen);
    };
    QStringList ergebnis;
    if (versuche(pfad, ergebnis))
        return ergebnis;

    // Whole directories left out of the middle, as few as will do: the first directory and
    // the name stay.
    const QStringList teile = pfad.split(QLatin1Char('/'));
    const qsizetype kopf = teile.size() > 1 && teile[0].isEmpty() ? 2 : 1;
    const QString anfang = teile.mid(0, kopf).join(QLatin1Char('/'));
    for (qsizetype hinten = teile.size() - kopf - 1; hinten >= 1; --hinten) {
        const QString text = anfang + QLatin1Char('/') + Auslassung + QLatin1Char('/') +
                             teile.mid(teile.size() - hinten).join(QLatin1Char('/'));
        if (versuche(text, ergebnis))
            return ergebnis;
    }
    // The name alone, after "…/"; a name too long for that loses its middle.
    const QString name = teile.back();
    const QString vor = teile.size() > 1 ? Auslassung + QLatin1Char('/') : QString();
    if (versuche(vor + name, ergebnis))
        return ergebnis;
    qsizetype unten = 0;
    qsizetype oben = name.size();
    while (unten < oben) { // the most characters of the name that fit
        const qsizetype mitte = (unten + oben + 1) / 2;
        if (versuche(vor + MitteAusgelassen(name, mitte), ergebnis))
            unten = mitte;
        else
            oben = mitte - 1;
    }
    versuche(vor + MitteAusgelassen(name, unten), ergebnis);
    return ergebnis;
}

Beschriftung::Beschriftung(QWidget* eltern, bool ueberallUmbrechen)
    : QLabel(eltern), ueberallUmbrechen_(ueberallUmbrechen) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false); // the lines are broken here, at any character
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Beschriftung::setCaption(const QString& caption) {
    caption_ = caption;
    const QString voll = Anzeigeform(caption);
    setToolTip(voll);
    zeige();
    // Tells a screen reader of the new path (the label's name says what it is).
    setAccessibleDescription(voll);
}

void Beschriftung::zeige() {
    const QFontMetrics metrik(font());
    const QRect platz = contentsRect();
    const int zeilen = ueberallUmbrechen_ ? std::max(1, platz.height() / metrik.lineSpacing()) : 1;
    setText(caption_.isEmpty() ? QString()
                               : Gekuerzt(Anzeigeform(caption_), metrik, platz.width(), zeilen)
                                     .join(QLatin1Char('\n')));
}

void Beschriftung::resizeEvent(QResizeEvent* ereignis) {
    QLabel::resizeEvent(ereignis);
    if (!caption_.isEmpty())
        zeige();
}

void Beschriftung::changeEvent(QEvent* ereignis) {
    QLabel::changeEvent(ereignis);
    if (ereignis->type() == QEvent::FontChange && !caption_.isEmpty())
        zeige();
}
