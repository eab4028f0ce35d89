// The desktop trash's bookkeeping as text: the information file of a trashed file, and the
// names a trashed file and its information file get. No system calls.
// Room papierkorb (the desktop's trash): uses basis, schreiben and namen.
#pragma once

#include <QByteArray>

#include <ctime>

// The path as an information file keeps it: every byte but letters, digits, "-", "_", ".",
// "~" and "/" as "%XX", so that any bytes of a name (Windows-1252, a line break) come back
// as they were.
QByteArray InfoPfad(const QByteArray& pfad);

// The text of the information file of a file trashed from `pfad` (absolute, or relative to
// the directory the trash lies in) at the local time `wann`.
QByteArray Infotext(const QByteArray& pfad, std::time_t wann);

// The path that `text`, an information file's text, names, with its escapes undone; empty if
// it names none.
QByteArray PfadAusInfo(const QByteArray& text);

// The name a file `name` gets in the trash at the `nummer`-th try: the name itself, then with
// ".2", ".3", ... before its last extension ("tour.2.rte"). Shortened between two characters
// where the name plus ".trashinfo" would pass the limit of a name.
QByteArray Eintragsname(const QByteArray& name, int nummer);

// The name of the information file of the trashed file `eintrag`.
QByteArray Infoname(const QByteArray& eintrag);
