// The path labels: the caption as written, shown wrapping anywhere where it must.
#include "Beschriftung.h"

Beschriftung::Beschriftung(QWidget* eltern, bool ueberallUmbrechen)
    : QLabel(eltern), ueberallUmbrechen_(ueberallUmbrechen) {
    setTextFormat(Qt::PlainText);
    setWordWrap(ueberallUmbrechen);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Beschriftung::setCaption(const QString& caption) {
    caption_ = caption;
    setToolTip(caption);
    if (!ueberallUmbrechen_) {
        setText(caption);
        return;
    }
    // A zero-width space after every character lets the text wrap anywhere.
    QString anzeige;
    anzeige.reserve(caption.size() * 2);
    for (const QChar zeichen : caption) {
        anzeige += zeichen;
        if (!zeichen.isHighSurrogate())
            anzeige += QChar(0x200B);
    }
    setText(anzeige);
}
