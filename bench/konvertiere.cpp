// Converts the file named by the first argument into the file named by the second, through
// the same code as the window's "Konvertiere" (reader, item conversion, writer, atomic
// replace), without message boxes; an existing output is replaced as after "Ja". A
// developer's tool for measuring; prints nothing on success, the error on standard error
// otherwise.

#include "Dateien.h"
#include "Konvertierung.h"
#include "Konvertierungslauf.h"
#include "Pfadtext.h"
#include "PosixDateisystem.h"

#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("Aufruf: konvertiere-bench EINGABE AUSGABE\n", stderr);
        return 2;
    }
    const QString eingabe = PfadText(argv[1]);
    const QString ausgabe = PfadText(argv[2]);
    PosixDateisystem dateien;
    if (dateien.Dieselbe(eingabe, ausgabe)) {
        std::fprintf(stderr, "%s\n", qPrintable(Texte::Identisch));
        return 1;
    }
    const Konvertierungsergebnis ergebnis =
        KonvertiereDatei(dateien, eingabe, ausgabe, nullptr, [](const Frage&) { return true; });
    if (ergebnis.art != Konvertierungsergebnis::Art::Fertig) {
        std::fprintf(stderr, "%s\n", qPrintable(Fehlermeldung(ergebnis, eingabe, ausgabe)));
        return 1;
    }
    return 0;
}
