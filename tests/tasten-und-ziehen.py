# Keys, clicks and drags as the X server delivers them, to the window of KlientenFenster: Escape
# pressed with xdotool cancels a running conversion as "Abbrechen" does, clicks on "Konvertiere"
# and Return made while a conversion starts leave its closing box alone and start no second
# run, a path dragged from another program (ZiehQuelle) is judged where it would land,
# whichever side the drag came in through, and three route files dragged together convert
# into the output directory with one question. Run by klienten-pruefung. Arguments:
# KlientenFenster, ZiehQuelle, the directory of the reference files.
import os
import shutil
import sys

from klienten import (Abbruch, Programm, arbeitsverzeichnis, ende, fokus_auf,
                      konvertiere_nach_unter, pruefe, route, xdotool)

fenster_programm, quelle_programm, testdaten = sys.argv[1], sys.argv[2], sys.argv[3]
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
        konvertiere_nach_unter(fenster, os.path.join(routen, "gross.rte"), alt)
        fenster.warte("Meldung: Zieldatei existiert")
        # A box takes keys once it is drawn: one pressed before would be dropped.
        fenster.warte("Tasten: Zieldatei existiert")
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


def eingaben_im_lauf():
    """Konvertiere clicked again and Return pressed on it while a short run goes on, before the
    window shows that it is busy: the run ends with its closing box alone, and no second run
    starts, neither under the box nor once it is closed."""
    routen = arbeitsverzeichnis("im-lauf")
    os.mkdir(os.path.join(routen, "unter"))
    route(os.path.join(routen, "kurz.rte"))
    # Eight pieces of 40 ms: the run ends before the pointer would show the wait (half a
    # second), which drops what came before it.
    route(os.path.join(routen, "lang.rte"), 8 * 64 * 1024)
    ausgabe = os.path.join(routen, "unter", "lang.rte")
    # The progress would show after half a second, as in the program: until then its dialog
    # does not keep the clicks and keys from the window.
    fenster = Programm("Fenster",
                       [fenster_programm, routen, "--langsam", "--fortschritt-nach=500"])
    try:
        fenster.warte("bereit")
        knopf = fenster.warte("Konvertiere:").split()[1:]
        fokus_auf(TITEL)
        # Dir1 has the focus: to File1, its last file chosen; to Dir2, "unter" opened.
        xdotool("key", "Tab", "End", "Return")
        fenster.warte("Eingabe: " + os.path.join(routen, "lang.rte"))
        xdotool("key", "Tab", "Tab", "Tab", "Tab", "Down", "Return")
        fenster.warte("Ausgabe: " + ausgabe)
        marke = fenster.marke()
        # One xdotool for all, so that they come while the run goes on: a click that starts
        # the run, another one (a double-click with the first), and Return on the button,
        # which has the focus since the first click.
        xdotool("mousemove", *knopf, "click", 1, "click", 1, "key", "Return")
        fenster.warte("Meldung: ", 20, ab=marke)
        # The clicks and Return came while the run went on: its box shows alone.
        def meldungen():
            return [z for z in fenster.seit(marke) if z.startswith("Meldung: ")]
        pruefe(meldungen() == ["Meldung: Ende Konvertierung: Konvertierung beendet"],
               f"im Lauf: nur die Meldung „Konvertierung beendet“ ({meldungen()})")
        fenster.warte("Tasten: Ende Konvertierung", ab=marke)
        fokus_auf("Ende Konvertierung")
        xdotool("key", "Return")
        fenster.warte("Meldung: keine", 5, ab=marke)
        # Anything left over would act at once, now that the window is free again, before the
        # keys that follow: back past Ende to File1, its first file chosen.
        fokus_auf(TITEL)
        xdotool("key", "shift+Tab", "shift+Tab", "Home", "Return")
        fenster.warte("Eingabe: " + os.path.join(routen, "kurz.rte"), 5, ab=marke)
        pruefe(meldungen() == ["Meldung: Ende Konvertierung: Konvertierung beendet",
                               "Meldung: keine"],
               f"im Lauf: eine Meldung, geschlossen ({meldungen()})")
        laeufe = [z for z in fenster.seit(marke) if z.startswith("Lauf: ")]
        pruefe(laeufe == ["Lauf: 1"], f"im Lauf: ein Lauf ({laeufe})")
    except Abbruch as abbruch:
        pruefe(False, f"im Lauf: {abbruch}")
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
        (x, y, breite, hoehe), eingabe, ausgabe = orte(fenster)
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


def mehrere_ziehen():
    """Three route files dragged together from another program onto the input side, the output
    directory dragged onto the output side, Konvertiere clicked: one question for the one output
    that exists, "Ja", and each output is its file's conversion, with a true closing box."""
    routen = arbeitsverzeichnis("mehrere")
    eingang = os.path.join(routen, "eingang")
    ziel = os.path.join(routen, "ziel")
    os.mkdir(eingang)
    os.mkdir(ziel)
    # Each route with the reference file of its conversion.
    routen_und_erwartet = {"a.rte": "kelro5-cp1252", "b.rte": "kelro5-utf8",
                           "c.rte": "kelro5-cp1252"}
    for name, referenz in routen_und_erwartet.items():
        shutil.copy(os.path.join(testdaten, referenz + ".rte"), os.path.join(eingang, name))
    with open(os.path.join(ziel, "b.rte"), "wb") as datei:
        datei.write(b"alt")
    fenster = Programm("Fenster", [fenster_programm, routen])
    try:
        fenster.warte("bereit")
        (x, y, breite, hoehe), eingabe, ausgabe = orte(fenster)
        knopf = fenster.warte("Konvertiere:").split()[1:]
        unten = (x + 40, y + hoehe + 20)
        ziehe("Drei Routendateien auf die Eingabeseite", unten,
              [os.path.join(eingang, name) for name in routen_und_erwartet], eingabe, eingabe,
              ("Eingabe: ", "3 Dateien: a.rte, b.rte, c.rte"), fenster)
        ziehe("Ausgabeverzeichnis auf die Ausgabeseite", unten, ziel, ausgabe, ausgabe,
              ("Ausgabe: ", "Ausgabeverzeichnis: " + ziel), fenster)
        marke = fenster.marke()
        xdotool("mousemove", *knopf, "click", 1)
        fenster.warte("Meldung: Zieldatei existiert: 1 Ausgabedatei existiert bereits: „b.rte“. "
                      "Überschreiben?", ab=marke)
        fenster.warte("Tasten: Zieldatei existiert", ab=marke)
        xdotool("key", "j")
        ende_box = fenster.warte("Meldung: Ende Konvertierung: ", 20, ab=marke)
        pruefe(ende_box == "Meldung: Ende Konvertierung: Konvertierung beendet. 3 Dateien wurden "
               "konvertiert.", f"mehrere: Schlussmeldung {ende_box!r}")
        boxen = [z for z in fenster.seit(marke)
                 if z.startswith("Meldung: ") and z != "Meldung: keine"]
        pruefe(len(boxen) == 2, f"mehrere: eine Frage, dann die Schlussmeldung ({boxen})")
        for name, referenz in routen_und_erwartet.items():
            with open(os.path.join(ziel, name), "rb") as aus, \
                    open(os.path.join(testdaten, referenz + ".kelro6"), "rb") as erwartet:
                pruefe(aus.read() == erwartet.read(), f"mehrere: {name} wie {referenz}.kelro6")
        pruefe(sorted(os.listdir(ziel)) == sorted(routen_und_erwartet),
               f"mehrere: nichts sonst im Ausgabeverzeichnis ({os.listdir(ziel)})")
        fenster.warte("Tasten: Ende Konvertierung", ab=marke)
        fokus_auf("Ende Konvertierung")
        xdotool("key", "Return")
        fenster.warte("Meldung: keine", 5, ab=marke + 1)
    except Abbruch as abbruch:
        pruefe(False, f"mehrere: {abbruch}")
    finally:
        fenster.beende()


def orte(fenster):
    """Where the window stands (x, y, width, height) and the middles of its input and output
    sides, on the screen, as it reports them."""
    rahmen = tuple(map(int, fenster.warte("Fenster:").split()[1:]))
    eingabe = tuple(map(int, fenster.warte("Eingabeseite:").split()[1:]))
    ausgabe = tuple(map(int, fenster.warte("Ausgabeseite:").split()[1:]))
    return rahmen, eingabe, ausgabe


def ziehe(name, stelle, pfad, eintritt, ablage, erwartet, fenster):
    """Drags `pfad` (or the paths of a list, together) from a source at `stelle`."""
    pfade = pfad if isinstance(pfad, list) else [pfad]
    quelle = Programm("Quelle", [quelle_programm, *pfade, *map(str, stelle)])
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
eingaben_im_lauf()
ziehen_von_ueberall()
mehrere_ziehen()
ende()
