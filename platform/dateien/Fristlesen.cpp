// A directory read on a thread of its own, waited for up to a deadline.
#include "Fristlesen.h"

#include "Faeden.h"
#include "Systemaufrufe.h"

#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>

namespace {

// The directories whose reading has not ended. Never destroyed: a thread still waiting on a
// directory at the end of the process must not find it gone.
struct Laufende {
    std::mutex sperre;
    QSet<QByteArray> pfade;
};
Laufende& LaufendeLesungen() {
    static Laufende* laufende = new Laufende;
    return *laufende;
}

Verzeichnisinhalt Lies(const QByteArray& pfad) {
    Verzeichnisinhalt inhalt;
    inhalt.stand = Verzeichnisinhalt::Stand::Unlesbar;
    const Verzeichnisstrom strom =
        AlsVerzeichnisstrom(Oeffne(AT_FDCWD, pfad.constData(), O_RDONLY | O_DIRECTORY));
    if (!strom)
        return inhalt;
    for (;;) {
        errno = 0;
        const dirent* eintrag = ::readdir(strom.get());
        if (eintrag == nullptr) {
            if (errno != 0)
                return inhalt;
            break;
        }
        const QByteArray name(eintrag->d_name);
        if (name != "." && name != "..")
            inhalt.namen.push_back(name);
    }
    inhalt.stand = Verzeichnisinhalt::Stand::Gelesen;
    return inhalt;
}

void Beende(const QByteArray& pfad) {
    Laufende& laufende = LaufendeLesungen();
    const std::lock_guard sperre(laufende.sperre);
    laufende.pfade.remove(pfad);
}

} // namespace

Verzeichnisinhalt LiesMitFrist(const QByteArray& pfad, std::chrono::milliseconds frist) {
    {
        Laufende& laufende = LaufendeLesungen();
        const std::lock_guard sperre(laufende.sperre);
        if (laufende.pfade.contains(pfad))
            return {};
        laufende.pfade.insert(pfad);
    }
    auto inhalt = std::make_shared<Verzeichnisinhalt>();
    const Lauf lauf = StarteUndWarte(
        [inhalt, pfad] {
            *inhalt = Lies(pfad);
            Beende(pfad);
        },
        frist);
    if (lauf == Lauf::NichtGestartet) {
        // No thread: the directory is not read on this one, which it could stop.
        Beende(pfad);
        return {};
    }
    if (lauf == Lauf::Laeuft)
        return {};
    return std::move(*inhalt);
}
