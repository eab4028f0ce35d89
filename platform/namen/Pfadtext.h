// Names and paths as text and back to the very bytes the file system has.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A path or name as text: UTF-8 is decoded, U+FEFF at the start too; every byte that is no
// part of valid UTF-8 becomes the lone surrogate U+DC80 + its value, so that PfadBytes gives
// back the same bytes. Names from old Windows systems (Windows-1252 bytes) keep their
// identity this way.
QString PfadText(QByteArrayView bytes);

// The bytes of a path that PfadText made, or that the user typed.
QByteArray PfadBytes(const QString& text);

// True if the text holds bytes that are no UTF-8 (lone surrogates of PfadText).
bool HatFremdeBytes(const QString& text);

// The text to show for a path or name: each byte that is no UTF-8 as "\xE4", and U+FEFF,
// which has no width, as "\uFEFF", so that two names that differ only in such bytes or in
// U+FEFF look different, and nothing shows as a box.
QString Anzeigeform(const QString& text);
