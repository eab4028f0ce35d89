# Keys and drags as the X server delivers them, to the window of KlientenFenster: Escape
# pressed with xdotool cancels a running conversion as "Abbrechen" does, and a path dragged
# from another program (ZiehQuelle) is judged where it would land, whichever side the drag
# came in through. Run by klienten-pruefung. Arguments: KlientenFenster, ZiehQuelle.
import os
import sys

from klienten import (Abbruch, Programm, arbeitsverzeichnis, ende, fokus_auf, pruefe, route,
                      xdotool)

fenster_programm, quelle_programm = sys.argv[1], sys.argv[2]
TITEL = "Konvertierung Routen Kelro5 --> Kelro6"


def escape_bricht_ab():
    """Escape in the progress dialog: the run stops, the old output stays, no closing box."""
    routen = arbeitsverzeichnis("escape")
    os.mkdir(os.path.join(routen, "unter"))
    route(os.path.join(routen, "gross.rte"), 16 * 1024 * 1024)  # 10 s at 40 ms per 64 KiB
    alt = os.path.join(routen, "unter", "gross.rte")
    with open(alt, "wb") as datei:
        datei.write(b"alt")
    fenster = Programm("Fenster", [fenster_programm, routen, "--langsam"])
    try:
        fenster.warte("bereit")
        fokus_auf(TITEL)
        # Dir1 has the focus: to File1, its first file chosen; to Dir2 (past Ende, Konvertiere
        # and Drive1), "unter" opened; back past Drive1 to Konvertiere, pressed.
        xdotool("key", "Tab", "Home", "Return")
        fenster.warte("Eingabe: " + os.path.join(routen, "gross.rte"))
        xdotool("key", "Tab", "Tab", "Tab", "Tab", "Down", "Return")
        fenster.warte("Ausgabe: " + alt)
        xdotool("key", "shift+Tab", "shift+Tab", "Return")
        fenster.warte("Meldung: Zieldatei existiert")
        marke = fenster.marke()
        xdotool("key", "j")
        fenster.warte("Fortschritt: sichtbar", ab=marke)
        marke = fenster.marke()
        xdotool("key", "Escape")
        # Without cancelling the run would last 10 s more. The dialog goes when the run has
        # ended; a closing box would be reported with it.
        fenster.warte("Fortschritt: weg", 5, ab=marke)
        pruefe(not [z for z in fenster.seit(marke) if z.startswith("Meldung: Ende")],
               "nach Escape keine Meldung „Konvertierung beendet“")
        with open(alt, "rb") as datei:
            pruefe(datei.read() == b"alt", "nach Escape die alte Ausgabe unverändert")
        pruefe(os.listdir(os.path.join(routen, "unter")) == ["gross.rte"],
               "nach Escape nichts neben der Ausgabe: " + repr(os.listdir(os.path.join(routen, "unter"))))
    except Abbruch as abbruch:
        pruefe(False, f"Escape: {abbruch}")
    finally:
        fenster.beende()


def ziehen_von_ueberall():
    """Drags from another program that come in through either side of the window."""
    routen = arbeitsverzeichnis("ziehen")
    route(os.path.join(routen, "route.rte"))
    os.mkdir(os.path.join(routen, "ziel"))
    os.mkdir(os.path.join(routen, "anders"))
    route(os.path.join(routen, "anders", "zwei.rte"))
    fenster = Programm("Fenster", [fenster_programm, routen])
    try:
        fenster.warte("bereit")
        x, y, breite, hoehe = map(int, fenster.warte("Fenster:").split()[1:])
        eingabe = tuple(map(int, fenster.warte("Eingabeseite:").split()[1:]))
        ausgabe = tuple(map(int, fenster.warte("Ausgabeseite:").split()[1:]))
        oben = (x + 40, y - 80)  # the drag source's window above the window
        unten = (x + 40, y + hoehe + 20)  # and below it
        # Where the source stands, what it drags, where the pointer comes in and where it is
        # let go, and what the window then shows (None: nothing changes).
        faelle = [
            ("Routendatei von unten auf die Eingabeseite", unten,
             os.path.join(routen, "anders", "zwei.rte"), ausgabe, eingabe,
             ("Eingabe: ", os.path.join(routen, "anders", "zwei.rte"))),
            ("Verzeichnis von oben auf die Ausgabeseite", oben, os.path.join(routen, "ziel"),
             eingabe, ausgabe, ("Ausgabe: ", os.path.join(routen, "ziel", "zwei.rte"))),
            ("Routendatei von oben auf die Ausgabeseite", oben, os.path.join(routen, "route.rte"),
             eingabe, ausgabe, None),
        ]
        for name, stelle, pfad, eintritt, ablage, erwartet in faelle:
            ziehe(name, stelle, pfad, eintritt, ablage, erwartet, fenster)
    except Abbruch as abbruch:
        pruefe(False, f"Ziehen: {abbruch}")
    finally:
        fenster.beende()


def ziehe(name, stelle, pfad, eintritt, ablage, erwartet, fenster):
    quelle = Programm("Quelle", [quelle_programm, pfad, *map(str, stelle)])
    try:
        qx, qy = map(int, quelle.warte("bereit:").split()[1:])
        marke = fenster.marke()
        xdotool("mousemove", qx, qy)
        xdotool("mousedown", 1)
        xdotool("mousemove", qx + 30, qy)
        quelle.warte("gezogen")
        xdotool("mousemove", *eintritt)
        fenster.warte("Ziehen: Eintritt", ab=marke)
        if erwartet is None:
            quelle.warte("Aktion: 1")  # taken where it came in
        xdotool("mousemove", *ablage)
        # Taken as a copy where it is let go, or no longer taken there.
        quelle.warte("Aktion: 1" if erwartet is not None else "Aktion: 0",
                     ab=1 if erwartet is None else 0)
        xdotool("mouseup", 1)
        ergebnis = quelle.warte("Ergebnis:").split()[1]
        aktionen = [z for z in quelle.seit(0) if z.startswith("Aktion:")]
        if erwartet is None:
            pruefe(ergebnis == "0", f"{name}: abgelehnt (Ergebnis {ergebnis}, {aktionen})")
            pruefe(not [z for z in fenster.seit(marke) if z.startswith(("Eingabe:", "Ausgabe:"))],
                   f"{name}: kein Pfad geändert")
        else:
            pruefe(ergebnis == "1", f"{name}: angenommen als Kopie (Ergebnis {ergebnis})")
            # Refused where it came in, taken where it was let go.
            pruefe(aktionen == ["Aktion: 1"], f"{name}: Aktionen {aktionen}")
            fenster.warte(erwartet[0] + erwartet[1], 5, ab=marke)
    except Abbruch as abbruch:
        pruefe(False, f"{name}: {abbruch}")
        xdotool("mouseup", 1)
    finally:
        quelle.beende()


escape_bricht_ab()
ziehen_von_ueberall()
ende()
