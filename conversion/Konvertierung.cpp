// Converting a whole file: lines in, records out, the output put in place only when complete.
// KonvertiereDatei takes three steps, in this order: Oeffne (the input and the output),
// Uebertrage (every line into its record), Uebernimm (the output in place of the target).
#include "Konvertierung.h"

#include "KonvertiereEintrag.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {
constexpr std::size_t Schreibblock = std::size_t{1} << 20;
constexpr std::size_t Anfangsgroesse = std::size_t{64} << 10;
constexpr std::uint64_t Meldeabstand = std::uint64_t{1} << 20; // bytes of input between reports
constexpr std::string_view Zeilenende = "\r\n";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

using Art = Konvertierungsergebnis::Art;

// Collects records until a block is full. Plain bytes: a record is copied in with three
// fixed or known-length copies, without a capacity check per piece.
class Schreibpuffer {
public:
    // Starts small, so that a short file costs little; grows to at most about two blocks,
    // since it is emptied once it holds a block and no piece it takes is larger than one.
    Schreibpuffer() : daten_(new char[Anfangsgroesse]), kapazitaet_(Anfangsgroesse) {}

    void Haenge(std::string_view text) {
        std::memcpy(Platz(text.size()), text.data(), text.size());
    }

    char* Platz(std::size_t laenge) {
        if (groesse_ + laenge > kapazitaet_) [[unlikely]]
            Wachse(groesse_ + laenge);
        char* ziel = daten_.get() + groesse_;
        groesse_ += laenge;
        return ziel;
    }

    bool Voll() const { return groesse_ >= Schreibblock; }
    bool Leer() const { return groesse_ == 0; }

    // Writes everything collected.
    Dateifehler Leere(Ausgabe& ausgabe) {
        Dateifehler fehler = ausgabe.Schreibe(daten_.get(), groesse_);
        groesse_ = 0;
        return fehler;
    }

private:
    void Wachse(std::size_t mindestens) {
        const std::size_t neu = std::max(2 * kapazitaet_, mindestens);
        std::unique_ptr<char[]> groesser(new char[neu]);
        std::memcpy(groesser.get(), daten_.get(), groesse_);
        daten_ = std::move(groesser);
        kapazitaet_ = neu;
    }

    std::unique_ptr<char[]> daten_;
    std::size_t kapazitaet_;
    std::size_t groesse_ = 0;
};

// IstLeer with the common case decided here, in the loop, without a call: a line that
// starts with a visible character.
inline bool IstLeereZeile(std::string_view zeile) {
    if (!zeile.empty() && zeile.front() != ' ' && zeile.front() != '\t')
        return false;
    return IstLeer(zeile);
}

Konvertierungsergebnis Ergebnis(Art art, Dateifehler fehler = {}) {
    Konvertierungsergebnis ergebnis;
    ergebnis.art = art;
    ergebnis.fehler = std::move(fehler);
    return ergebnis;
}

// The two files of a conversion while it runs.
struct Offen {
    std::unique_ptr<Eingabe> ein;
    std::optional<ZeilenLeser> leser; // reads `ein`
    std::unique_ptr<Ausgabe> aus;
};

// Opens the input and reads its start, then starts the output (nothing is written before the
// input is known to be readable). Returns Fertig, or why not.
Konvertierungsergebnis Oeffne(Dateisystem& dateien, const QString& eingabe, const QString& ausgabe,
                              const Ausgabestelle* stelle, Offen& offen) {
    Geoeffnet<Eingabe> ein = dateien.OeffneEingabe(eingabe);
    if (!ein.datei)
        return Ergebnis(Art::EingabeFehler, ein.fehler);
    offen.ein = std::move(ein.datei);
    ZeilenLeser& leser = offen.leser.emplace(*offen.ein);
    if (leser.Beginne() == ZeilenLeser::Stand::Fehler)
        return Ergebnis(leser.Fehler().ursache.Ist(ENOMEM) ? Art::KeinSpeicher : Art::EingabeFehler,
                        leser.Fehler());
    if (leser.Bom() == ZeilenLeser::Kennung::Utf16)
        return Ergebnis(Art::Utf16);
    Geoeffnet<Ausgabe> aus = dateien.ErzeugeAusgabe(ausgabe, stelle);
    if (!aus.datei)
        return Ergebnis(aus.fehler.ursache.Ist(ENOMEM) ? Art::KeinSpeicher : Art::AusgabeFehler,
                        aus.fehler);
    offen.aus = std::move(aus.datei);
    offen.aus->Bewahre(*offen.ein);
    return {};
}

// Puts the converted output in place, if the conversion was complete and read one version of
// the input; a file at the output is replaced only after `ersetzen` agreed.
Konvertierungsergebnis Uebernimm(Konvertierungsergebnis ergebnis, const Eingabe& ein, Ausgabe& aus,
                                 const Rueckfrage& ersetzen) {
    // What was read must be one version of the input, not a mix of two; a line cut off or a
    // read that failed may come from the change itself.
    const bool gelesen = ergebnis.art == Art::Fertig || ergebnis.art == Art::UngueltigerEintrag ||
                         ergebnis.art == Art::EingabeFehler;
    if (gelesen && !ein.Unveraendert())
        return Ergebnis(Art::EingabeVeraendert);
    if (ergebnis.art != Art::Fertig)
        return ergebnis; // the output is discarded with it
    Dateifehler fehler = aus.Uebernehmen(Dateikennung{});
    // A file stands at the output: the one the caller was asked about, or one that another
    // program put there meanwhile, perhaps only after the question. The file just allowed
    // found there again was not replaced: the run ends instead of asking about it for ever.
    // A file whose old content no trash takes is replaced only after a second question, once.
    std::optional<Dateikennung> erlaubt;
    std::optional<Dateikennung> verloren;
    const auto frage = [&](const Frage& was) {
        aus.Wartet(true);
        const bool ja = ersetzen && ersetzen(was);
        aus.Wartet(false);
        return ja;
    };
    for (;;) {
        const Dateikennung dort = aus.Vorgefunden();
        if (fehler.schritt == Schritt::Pruefen && fehler.ursache.Ist(EEXIST)) {
            if (erlaubt == dort) {
                fehler = Fehlschlag(Schritt::Benennen, NichtErsetzbar, fehler.pfad);
                break;
            }
            erlaubt = dort;
            if (!frage({Frage::Art::Ersetzen, dort, {}}))
                return Ergebnis(Art::Abgebrochen);
        } else if (fehler.schritt == Schritt::Papierkorb && verloren != dort) {
            verloren = dort;
            if (!frage({Frage::Art::OhnePapierkorb, dort, fehler}))
                return Ergebnis(Art::Abgebrochen);
            aus.OhnePapierkorb(dort);
        } else {
            break;
        }
        fehler = aus.Uebernehmen(dort);
    }
    if (fehler.ursache.Ist(ECANCELED))
        return Ergebnis(Art::Abgebrochen); // nothing was put in place
    if (fehler.ursache == DieEingabe)
        return Ergebnis(Art::Identisch); // nothing was put in place
    if (fehler) {
        ergebnis.art = Art::AusgabeFehler;
        ergebnis.fehler = std::move(fehler);
        ergebnis.kopie = aus.Kopie();
        ergebnis.ziel = aus.Ziel();
    }
    ergebnis.papierkorb = aus.Papierkorbort();
    return ergebnis;
}
} // namespace

bool IstLeer(std::string_view zeile) {
    return zeile.find_first_not_of(" \t") == std::string_view::npos;
}

Konvertierungsergebnis Uebertrage(ZeilenLeser& leser, Ausgabe& ausgabe,
                                  Fortschrittsanzeige* anzeige, std::uint64_t gesamt) {
    Konvertierungsergebnis ergebnis;
    Schreibpuffer puffer;
    if (leser.Bom() == ZeilenLeser::Kennung::Utf8)
        puffer.Haenge(Utf8Bom);

    const auto leere = [&]() -> bool {
        if (Dateifehler fehler = puffer.Leere(ausgabe)) {
            ergebnis.art = Art::AusgabeFehler;
            ergebnis.fehler = std::move(fehler);
            return false;
        }
        return true;
    };

    const auto ungueltig = [&] {
        ergebnis.art = Art::UngueltigerEintrag;
        ergebnis.zeile = leser.Zeilennummer();
        return ergebnis;
    };

    std::uint64_t naechsteMeldung = Meldeabstand;
    std::string_view zeile;
    bool inTeilen = false; // the current line comes in pieces,
    bool sichtbar = false; // holds more than blanks so far,
    bool begonnen = false; // and its record has begun
    for (;;) {
        if (anzeige != nullptr && leser.Verbraucht() >= naechsteMeldung) {
            naechsteMeldung = leser.Verbraucht() + Meldeabstand;
            if (!anzeige->Melde(leser.Verbraucht(), gesamt)) {
                ergebnis.art = Art::Abgebrochen;
                return ergebnis;
            }
        }
        const ZeilenLeser::Stand stand = leser.Naechste(zeile);
        if (stand == ZeilenLeser::Stand::Ende)
            break;
        if (stand == ZeilenLeser::Stand::Fehler) {
            ergebnis.art =
                leser.Fehler().ursache.Ist(ENOMEM) ? Art::KeinSpeicher : Art::EingabeFehler;
            ergebnis.fehler = leser.Fehler();
            return ergebnis;
        }
        if (stand == ZeilenLeser::Stand::Zeile && !inTeilen) {
            if (IstLeereZeile(zeile))
                continue;
            // The reader found the item's span while it looked for the line end: the same
            // span as KonvertiereEintrag's, without looking at the item a second time.
            const std::optional<std::string_view> spanne = leser.Spanne();
            if (!spanne)
                return ungueltig();
            Datensatz::Ganz(puffer, *spanne, Zeilenende);
        } else {
            // A line longer than the reader's buffer: its span goes out as it streams past.
            // Should the line turn out bad, the whole output is discarded anyway.
            inTeilen = stand == ZeilenLeser::Stand::Teil;
            sichtbar = sichtbar || !IstLeer(zeile);
            if (const std::string_view teil = leser.SpanneImStueck(); !teil.empty()) {
                if (!begonnen)
                    Datensatz::Anfang(puffer);
                begonnen = true;
                Datensatz::Teil(puffer, teil);
            }
            if (inTeilen) {
                if (puffer.Voll() && !leere())
                    return ergebnis;
                continue;
            }
            const bool leer = !sichtbar;
            sichtbar = begonnen = false;
            if (leer)
                continue;
            if (!leser.Vollstaendig())
                return ungueltig();
            Datensatz::Ende(puffer, Zeilenende);
        }
        ++ergebnis.datensaetze;
        if (puffer.Voll() && !leere())
            return ergebnis;
    }
    if (!puffer.Leer())
        leere();
    return ergebnis;
}

Konvertierungsergebnis KonvertiereDatei(Dateisystem& dateien, const QString& eingabe,
                                        const QString& ausgabe, Fortschrittsanzeige* anzeige,
                                        const Rueckfrage& ersetzen, const Ausgabestelle* stelle) {
    try {
        Offen offen;
        if (Konvertierungsergebnis geoeffnet = Oeffne(dateien, eingabe, ausgabe, stelle, offen);
            geoeffnet.art != Art::Fertig)
            return geoeffnet;
        Konvertierungsergebnis ergebnis =
            Uebertrage(*offen.leser, *offen.aus, anzeige, offen.ein->Groesse());
        // The last word before the output is put in place: a cancel that came while the
        // last piece was written still counts.
        if (ergebnis.art == Art::Fertig && anzeige != nullptr &&
            !anzeige->Melde(offen.leser->Verbraucht(), offen.ein->Groesse()))
            ergebnis.art = Art::Abgebrochen;
        ergebnis = Uebernimm(std::move(ergebnis), *offen.ein, *offen.aus, ersetzen);
        // What was not put in place goes now, so that the result can tell what of it stayed.
        if (ergebnis.art != Art::Fertig)
            offen.aus->Verwirf();
        ergebnis.rest = offen.aus->Zurueckgelassen();
        ergebnis.fruehereKopie = offen.aus->FruehereKopie();
        return ergebnis;
    } catch (const std::bad_alloc&) {
        return Ergebnis(Art::KeinSpeicher, Fehlschlag(Schritt::Keiner, ENOMEM));
    }
}
