// A conversion on a thread of its own: its progress and its questions come to the caller's
// thread, and a drive that stops answering holds up only the conversion.
#pragma once

#include "Konvertierung.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What became of a conversion run apart.
struct Fadenausgang {
    // The result; none if the conversion did not start because a drive with work left behind
    // on it does not answer, or was left behind after "Abbrechen".
    std::optional<Konvertierungsergebnis> ergebnis;
    QStringList laufwerke;    // without a result: the drives that do not answer
    bool abgebrochen = false; // without a result: the user cancelled
};

// Converts as KonvertiereDatei does (into the directory `stelle` holds, if any), on a thread of
// its own, which keeps `stelle` as long as it runs, while the calling thread waits as its
// Wartestelle does. `anzeige` and `ersetzen` are called on the calling thread. When the
// user cancels, the conversion ends as cancelled; if it does not end soon after, because a
// drive does not answer, it is left behind: it goes on alone, replaces no file when the
// drive answers again, and removes what it wrote. While no file operation ends for
// Antwortfrist, `stockt` is told which drive does not answer (empty once it answers again).
// `dateien` must outlive a conversion left behind.
Fadenausgang KonvertiereAbseits(Dateisystem& dateien, const QString& eingabe,
                                const QString& ausgabe, std::shared_ptr<const Ausgabestelle> stelle,
                                Fortschrittsanzeige* anzeige, const Rueckfrage& ersetzen,
                                const std::function<void(const QString&)>& stockt);

// The drive of a conversion left behind that has not ended yet; empty if there is none. No
// other conversion starts meanwhile.
QString ZurueckgelasseneKonvertierung();
