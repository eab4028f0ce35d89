// Converting a whole route file, and what came of it.
#pragma once

#include "Dateien.h"
#include "ZeilenLeser.h"

#include <QString>

#include <cstdint>
#include <functional>

struct Konvertierungsergebnis {
    enum class Art {
        Fertig,             // every record written and the output in place
        EingabeFehler,      // the input could not be opened or read
        Utf16,              // the input starts with a UTF-16 byte-order mark
        UngueltigerEintrag, // a non-empty line holds fewer than 13 separators
        AusgabeFehler,      // the output could not be created, written or put in place
        Abgebrochen,        // the caller cancelled, or did not want a file replaced
        EingabeVeraendert,  // the input was changed while it was read
        KeinSpeicher,       // memory ran out
        Identisch,          // the file at the output turned out to be the input
    };
    Art art = Art::Fertig;
    Dateifehler fehler;            // EingabeFehler, AusgabeFehler, KeinSpeicher
    std::uint64_t zeile = 0;       // UngueltigerEintrag
    std::uint64_t datensaetze = 0; // records converted
    QString kopie; // AusgabeFehler: where a complete copy of the new content was kept, if any
    Ausgabe::Zielstand ziel = Ausgabe::Zielstand::Unveraendert; // AusgabeFehler: the old file
    Kopiefund fruehereKopie; // a copy an earlier, ended run left beside the output, if any
    QString papierkorb;      // where the old content of a file replaced or rewritten lies, if any
    // A file of this run that stays because it could not be removed: what it wrote, where the
    // output was not put in place, or the copy of a rewrite in place, where it was.
    Rueckstand rest;
};

// Shows the progress of a conversion and tells whether the user cancelled it.
class Fortschrittsanzeige {
public:
    virtual ~Fortschrittsanzeige() = default;
    // Called now and then with the bytes read so far and the input's size. Returns false if
    // the user cancelled.
    virtual bool Melde(std::uint64_t gelesen, std::uint64_t gesamt) = 0;
    // Takes the progress off the screen, as before a question.
    virtual void Schliesse() = 0;
    // Shows `text` beside the progress (a drive that does not answer); empty: none.
    virtual void Hinweis(const QString& /*text*/) {}
    // A run over several files begins the `nummer`-th of `anzahl`, whose name is `name`.
    virtual void Datei(int /*nummer*/, int /*anzahl*/, const QString& /*name*/) {}
};

// A line of nothing but blanks and tabs, or of nothing at all, is an empty item.
bool IstLeer(std::string_view zeile);

// Converts every line of `leser` (Beginne already called) into `ausgabe`: one record per
// non-empty line, each followed by CR LF, a UTF-8 byte-order mark kept in front. Stops at
// the first line that is no valid item. Does not put the output in place.
Konvertierungsergebnis Uebertrage(ZeilenLeser& leser, Ausgabe& ausgabe,
                                  Fortschrittsanzeige* anzeige = nullptr, std::uint64_t gesamt = 0);

// What a run asks once the conversion is complete and a file stands at the output.
struct Frage {
    enum class Art {
        Ersetzen,       // may the file be replaced (its old content goes to the trash)?
        OhnePapierkorb, // no trash takes its old content: may it be replaced for good?
    };
    Art art = Art::Ersetzen;
    Dateikennung dort; // which file it is
    Dateifehler grund; // OhnePapierkorb: why no trash takes it
};

// Asked what Frage says: true if the file may be replaced.
using Rueckfrage = std::function<bool(const Frage& frage)>;

// Converts the file `eingabe` into the file `ausgabe`, in the directory `stelle` holds if given
// (Pruefe of `ausgabe`). The output replaces an existing file only when the whole conversion
// succeeded and `ersetzen` allowed it (no Rueckfrage: never), and only the very file `ersetzen`
// was asked about: where another file takes its place meanwhile, `ersetzen` is asked about that
// one. Otherwise nothing of the output remains but a file that could not be removed, which the
// result's rest names.
Konvertierungsergebnis KonvertiereDatei(Dateisystem& dateien, const QString& eingabe,
                                        const QString& ausgabe,
                                        Fortschrittsanzeige* anzeige = nullptr,
                                        const Rueckfrage& ersetzen = {},
                                        const Ausgabestelle* stelle = nullptr);
