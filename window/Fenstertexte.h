// Every text of the window that a user sees or hears, in German, each once: captions, the
// names a screen reader says, the progress dialog, and the terminal messages at start.
#pragma once

#include <QString>

namespace Fenstertexte {
inline const QString Titel = QStringLiteral("Konvertierung Routen Kelro5 --> Kelro6");
inline const QString Eingabeseite = QStringLiteral("Eingabedatei auswählen");
inline const QString Ausgabeseite = QStringLiteral("Ausgabepfad wählen");
inline const QString Konvertiere = QStringLiteral("Konvertiere");
inline const QString Ende = QStringLiteral("Ende");
inline const QString Nachspann = QStringLiteral("© 2026 konvertierung");

// What a screen reader calls the controls that have no caption of their own.
inline const QString VerzeichnisEingabe = QStringLiteral("Verzeichnis der Eingabedatei");
inline const QString Routendateien = QStringLiteral("Routendateien");
inline const QString LaufwerkEingabe = QStringLiteral("Laufwerk der Eingabedatei");
inline const QString Eingabedatei = QStringLiteral("Eingabedatei");
inline const QString Ausgabeverzeichnis = QStringLiteral("Ausgabeverzeichnis");
inline const QString DateienAusgabe = QStringLiteral("Dateien im Ausgabeverzeichnis");
inline const QString LaufwerkAusgabe = QStringLiteral("Laufwerk des Ausgabeverzeichnisses");
inline const QString Ausgabepfad = QStringLiteral("Ausgabepfad");

// The path labels while several files are chosen: %1 how many, %2 their names; the output
// directory.
inline const QString MehrereDateien = QStringLiteral("%1 Dateien: %2");
inline const QString MehrereNach = QStringLiteral("Ausgabeverzeichnis: %1");

// The progress dialog of a long conversion; %1 is the input file's name.
inline const QString FortschrittTitel = QStringLiteral("Konvertierung");
inline const QString FortschrittText = QStringLiteral("Konvertiere „%1“ …");
// In a run over several files: %1 the file in hand, of %2, whose name is %3.
inline const QString FortschrittStapel = QStringLiteral("Konvertiere Datei %1 von %2: „%3“ …");
inline const QString Abbrechen = QStringLiteral("Abbrechen");
inline const QString FortschrittBalken = QStringLiteral("Fortschritt der Konvertierung");

// On the terminal, before there is a window: no display named, and one that cannot be
// reached (%s: DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM).
inline constexpr const char* KeinBildschirm =
    "konvertierung: kein Bildschirm gefunden (DISPLAY und WAYLAND_DISPLAY sind leer). Unter "
    "einem virtuellen Bildschirm starten: xvfb-run konvertierung (Debian-Paket xvfb)\n";
inline constexpr const char* BildschirmNichtErreichbar =
    "konvertierung: der Bildschirm lässt sich nicht öffnen (DISPLAY=„%s“, "
    "WAYLAND_DISPLAY=„%s“, QT_QPA_PLATFORM=„%s“). Läuft der X-Server oder Wayland-Compositor, "
    "und darf dieses Konto ihn benutzen? Unter einem virtuellen Bildschirm starten: xvfb-run "
    "konvertierung (Debian-Paket xvfb)\n";
} // namespace Fenstertexte
