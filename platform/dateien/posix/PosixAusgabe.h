// The output of a conversion: written aside, then put in place of the target.
#pragma once

#include "Dateien.h"
#include "Deskriptor.h"
#include "Papierkorb.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

// The output is written to a file without a name in the target's directory (where the file
// system offers that), so that nothing is left behind even if the process is killed; it gets
// a name only when it is complete, and at once takes the target's place. Elsewhere it is
// written to a hidden temporary file beside the target, locked while it is written, so that
// a later run can tell a leftover of a killed run from the file of a live one. Every name is
// relative to the target's directory, opened once at the start.
class PosixAusgabe final : public Ausgabe {
public:
    // Takes the descriptors of the target's directory and of the file being written;
    // `temporaer` is that file's name, empty while it has none.
    // `fremde`: the owners one of whom a file at the target must be to be replaced
    // (Ausgabeort::fremde).
    PosixAusgabe(Deskriptor verzeichnis, Deskriptor fd, QByteArray temporaer, QByteArray name,
                 QString verzeichnisAnzeige, std::vector<uid_t> fremde = {});
    ~PosixAusgabe() override;
    PosixAusgabe(const PosixAusgabe&) = delete;
    PosixAusgabe& operator=(const PosixAusgabe&) = delete;

    Dateifehler Schreibe(const char* daten, std::size_t laenge) override;
    Dateifehler Uebernehmen(const Dateikennung& ersetzbar) override;
    void Verwirf() override;
    Rueckstand Zurueckgelassen() const override { return rest_; }
    void Vorbehalt(std::function<bool()> weiter) override { weiter_ = std::move(weiter); }
    void Bewahre(const Eingabe& eingabe) override { eingabe_ = &eingabe; }
    Dateikennung Vorgefunden() const override { return vorgefunden_; }
    void Wartet(bool wartet) override;
    QString Kopie() const override { return kopie_; }
    Zielstand Ziel() const override { return ziel_; }
    Kopiefund FruehereKopie() const override { return fruehereKopie_; }
    void OhnePapierkorb(const Dateikennung& datei) override { endgueltig_ = datei; }
    QString Papierkorbort() const override;

private:
    Dateifehler Ansehen(struct stat& alt, bool& frei) const;
    Ursache Platziere(const QByteArray& ziel);
    Ursache Umbenannt(const QByteArray& neu, const std::function<Ursache()>& umbenennen);
    Dateifehler Ersetze(const Dateikennung& ersetzbar, const struct stat& alt, bool anOrt);
    Dateifehler BenenneUeber(const struct stat& alt);
    Dateifehler SchreibeAnOrt(const struct stat& alt);
    Dateifehler UeberschreibeMitKopie(const struct stat& alt);
    void Fertig();
    // False if the output is no longer to be put in place (Vorbehalt).
    bool Weiter() const { return !weiter_ || weiter_(); }
    // The name the file being written has now: its temporary name, or the target's.
    bool IstDieEingabe(const struct stat& alt) const;
    const QByteArray& Eigenname() const { return temporaer_.isEmpty() ? name_ : temporaer_; }

    static constexpr std::uint64_t Anstossblock = std::uint64_t{8} << 20;

    const Eingabe* eingabe_ = nullptr; // the input, never replaced
    Deskriptor verzeichnis_;
    Deskriptor fd_;
    QByteArray temporaer_; // empty while the file has no name of its own
    QByteArray name_;
    QString verzeichnisAnzeige_; // the directory as the user named it, with a separator
    std::vector<uid_t> fremde_;
    QString kopie_;
    Kopiefund fruehereKopie_;
    Zielstand ziel_ = Zielstand::Unveraendert;
    Dateikennung vorgefunden_;
    Dateikennung endgueltig_; // the file that may be replaced without the trash
    Papierkorbeintrag papierkorb_;
    int ausgetauscht_ = 0; // how often the file at the target changed while it went to the trash
    Rueckstand rest_;      // a file of the run that could not be removed
    std::function<bool()> weiter_;
    // While the run waits: renews the temporary file's time every Lebenszeichen.
    std::thread lebenszeichen_;
    std::mutex warteschutz_;
    std::condition_variable warteende_;
    bool wartet_ = false;
    bool uebernommen_ = false;
    bool rechteBeimServer_ = false; // the target's share keeps rights the client cannot give
    bool gesichert_ = false;
    std::uint64_t geschrieben_ = 0;
    std::uint64_t angestossen_ = 0;
};
