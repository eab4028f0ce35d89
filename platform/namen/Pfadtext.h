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

// The text to show for a path or name, so that names that differ only in characters that draw
// nothing or in how their marks are composed look different, and nothing shows as a box: each byte
// that is no UTF-8 as "\xE4"; each character that draws nothing (U+FEFF, U+200B, U+00AD, the other
// format characters and default ignorables), breaks the line or turns the direction of the text as
// "\u200B" ("\U000E0041" beyond U+FFFF); and in a name that is not in NFC, the marks that make it
// differ from its NFC form as "\u0308", so that "u" and U+0308 do not look like "ü". A backslash
// of the name shows as "\\", so that a single one always starts one of these: a name that holds
// the characters "\xE4" does not look like one that holds the byte. A name in NFC without such
// characters shows as it is, with marks that have no precomposed form too.
QString Anzeigeform(const QString& text);
