// Files of the tests as bytes, with Qt Core alone so that every test program can use them:
// reading a file back, the reference files in tests/data, and names that are no UTF-8.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>

// The content of the file `pfad`, or "<fehlt>" if it cannot be read.
inline QByteArray Lies(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// A reference file of tests/data.
inline QByteArray Testdatei(const QString& name) {
    return Lies(QStringLiteral(KONV_TESTDATEN "/") + name);
}

// Four names that differ only in bytes: "Städte.rte" in Windows-1252, "Stüdte.rte" in
// Windows-1252, "Städte.rte" in UTF-8, and the same with U+FEFF (the bytes of a UTF-8
// byte-order mark) before it.
inline const std::array<QByteArray, 4> FremdeNamen = {"St\xE4"
                                                      "dte.rte",
                                                      "St\xFC"
                                                      "dte.rte",
                                                      "St\xC3\xA4"
                                                      "dte.rte",
                                                      "\xEF\xBB\xBF"
                                                      "St\xC3\xA4"
                                                      "dte.rte"};
