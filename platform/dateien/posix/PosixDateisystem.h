// The file operations of a conversion run on this machine's file systems.
// Room posix (the facade): uses basis, fristen, laufwerke, schreiben and namen.
#pragma once

#include "Dateien.h"

class PosixDateisystem final : public Dateisystem {
public:
    Fund Pruefe(const QString& pfad) override;
    bool Dieselbe(const QString& eingabe, const QString& ausgabe,
                  std::atomic<std::uint64_t>* verglichen = nullptr) override;
    Geoeffnet<Eingabe> OeffneEingabe(const QString& pfad) override;
    Geoeffnet<Ausgabe> ErzeugeAusgabe(const QString& pfad,
                                      const Ausgabestelle* stelle = nullptr) override;
};
