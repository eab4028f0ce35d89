// A directory read on a thread of its own, waited for up to a deadline.
#include "Fristlesen.h"

#include "Faeden.h"
#include "Systemaufrufe.h"

#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <memory>

namespace {

// Reads on the calling thread, starting as Unlesbar so that a failed open or a readdir error
// midway returns that, never a partial list as Gelesen.
Verzeichnisinhalt Lies(const QByteArray& pfad) {
    Verzeichnisinhalt inhalt;
    inhalt.stand = Verzeichnisinhalt::Stand::Unlesbar;
    const Verzeichnisstrom strom =
        AlsVerzeichnisstrom(Oeffne(AT_FDCWD, pfad.constData(), O_RDONLY | O_DIRECTORY));
    if (!strom)
        return inhalt;
    for (;;) {
        // readdir gives null at the end and on error alike; only errno, cleared before each call,
        // tells them apart.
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

} // namespace

Verzeichnisinhalt LiesMitFrist(const QByteArray& pfad, std::chrono::milliseconds frist) {
    const QString marke = QString::fromLocal8Bit(pfad);
    // If a reading of this same path is still left behind, this returns Ausstehend at once rather
    // than starting a second thread.
    if (!Liegengeblieben(Liegengelassen::Lesung, [&](const QString& m) {
             return m == marke;
         }).isEmpty())
        return {};
    auto inhalt = std::make_shared<Verzeichnisinhalt>();
    // Shared, so a reading left behind still writes into memory it owns after this returns.
    std::function<void()> lesen = [inhalt, pfad] { *inhalt = Lies(pfad); };
    const std::shared_ptr<Auftrag> auftrag = Auftrag::Starte(lesen);
    // No thread: the directory is not read on this one, which it could stop.
    if (auftrag == nullptr)
        return {};
    // If LasseZurueck fails, the reading ended just as the wait ran out, and its result is used.
    if (!auftrag->EndeBinnen(frist) && auftrag->LasseZurueck(Liegengelassen::Lesung, {marke}))
        return {};
    return std::move(*inhalt);
}
