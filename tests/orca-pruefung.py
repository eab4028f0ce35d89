# What the screen reader Orca says to a user of the window of KlientenFenster who works with
# the keyboard alone (keys through the X server, xdotool): the current entry when the focus
# comes to a list or drive list, the chosen input and output paths, and the closing message of
# a long run while its box is open. Orca's debug log holds every sentence it speaks ("SPEECH
# OUTPUT"). Run by klienten-pruefung. Argument: KlientenFenster.
import os
import pty
import re
import shutil
import subprocess
import sys
import threading
import time

from klienten import (Abbruch, fehler, Programm, arbeitsverzeichnis, ende, fokus_auf, pruefe, route,
                      warte_bis, xdotool)

fenster_programm = sys.argv[1]
TITEL = "Konvertierung Routen Kelro5 --> Kelro6"

if shutil.which("orca") is None:
    print("FEHLER: orca fehlt (Debian-Paket orca)", file=sys.stderr)
    sys.exit(1)

arbeit = os.environ["KONV_ARBEIT"]
SATZ = re.compile(r" - SPEECH OUTPUT: '(.*)' ?\{'established'")
# Each value event of a progress bar that reaches Orca, with the bar's name.
WERT = re.compile(r"EVENT MANAGER: object:property-change:accessible-value for "
                  r"\[progress bar \| ([^\]]*)\]")
saetze = []
fortschritt = []
sperre = threading.Lock()


def lies_protokoll(herr, kopie):
    """Reads Orca's debug log as Orca writes it and keeps the sentences spoken. The log goes to
    a terminal, which Orca writes line by line (a file it would write in blocks, some lines
    only at its end)."""
    rest = b""
    while True:
        try:
            stueck = os.read(herr, 65536)
        except OSError:  # Orca has ended
            return
        if not stueck:
            return
        kopie.write(stueck)
        *zeilen, rest = (rest + stueck).split(b"\n")
        for zeile in zeilen:
            text = zeile.decode("utf-8", "replace").rstrip("\r")
            with sperre:
                if treffer := SATZ.search(text):
                    saetze.append(treffer.group(1))
                elif treffer := WERT.search(text):
                    fortschritt.append(treffer.group(1))


def gesagt():
    """Every sentence Orca has spoken so far, in order."""
    with sperre:
        return list(saetze)


def sagt(ab, *teile, sekunden=10):
    """Waits until Orca, after its first `ab` sentences, has spoken the `teile` in this order
    (each a part of a sentence); returns the number of sentences up to the last."""
    def gefunden():
        saetze = gesagt()
        stelle = ab
        for teil in teile:
            while stelle < len(saetze) and teil not in saetze[stelle]:
                stelle += 1
            if stelle == len(saetze):
                return None
            stelle += 1
        return stelle
    try:
        return warte_bis(gefunden, sekunden, " … ".join(teile))
    except Abbruch:
        pruefe(False, "Orca sagt nicht: " + " … ".join(f"„{t}“" for t in teile) +
               "; gesagt: " + repr(gesagt()[ab:]))
        return len(gesagt())


routen = arbeitsverzeichnis("routen")
os.mkdir(os.path.join(routen, "unter"))
route(os.path.join(routen, "gross.rte"))
eingabe = os.path.join(routen, "gross.rte")

# No speech server: what Orca would speak is in its log all the same, and it does not wait for
# a server that finds no sound card.
os.environ["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(arbeit, "keine-sprachausgabe")
herr, knecht = pty.openpty()
threading.Thread(target=lies_protokoll, daemon=True,
                 args=(herr, open(os.path.join(arbeit, "orca.log"), "wb"))).start()
orca_ausgabe = open(os.path.join(arbeit, "orca.ausgabe"), "wb")
orca = subprocess.Popen(["orca", "--replace", "-u", os.path.join(arbeit, "orca-einstellungen"),
                         f"--debug-file={os.ttyname(knecht)}"], stdin=subprocess.DEVNULL,
                        stdout=orca_ausgabe, stderr=subprocess.STDOUT)
fenster = None
try:
    warte_bis(lambda: "Screen reader on." in gesagt(), 30, "Orca spricht")
    # The route file read as 700 MB: a run of some seconds, with progress after each MB.
    fenster = Programm("Fenster", [fenster_programm, routen, "--megabyte=700"])
    fenster.warte("bereit")
    laufwerk = fenster.warte("Laufwerk: ").split(": ", 1)[1]
    stelle = len(gesagt())
    fokus_auf(TITEL)
    # The window starts with the focus in Dir1, on the directory the program started in.
    stelle = sagt(stelle, "Verzeichnis der Eingabedatei", "routen")
    xdotool("key", "Tab")
    stelle = sagt(stelle, "Routendateien", "gross.rte")
    xdotool("key", "Return")
    stelle = sagt(stelle, f"Eingabedatei: {eingabe}. Ausgabepfad: {eingabe}.")
    xdotool("key", "Tab")
    stelle = sagt(stelle, "Ende")
    xdotool("key", "Tab")
    stelle = sagt(stelle, "Konvertiere")
    xdotool("key", "Tab")
    stelle = sagt(stelle, f"Laufwerk der Eingabedatei: {laufwerk}")
    xdotool("key", "Tab")
    stelle = sagt(stelle, "Ausgabeverzeichnis", "routen")
    xdotool("key", "Down")
    stelle = sagt(stelle, "unter")
    xdotool("key", "Return")
    stelle = sagt(stelle, f"Ausgabepfad: {os.path.join(routen, 'unter', 'gross.rte')}.")

    # Konvertiere: the run, then its closing box, spoken while it is open.
    xdotool("key", "shift+Tab", "shift+Tab")
    stelle = sagt(stelle, "Konvertiere")
    marke = fenster.marke()
    xdotool("key", "Return")
    fenster.warte("Fortschritt: sichtbar", ab=marke)
    fenster.warte("Meldung: Ende Konvertierung: Konvertierung beendet", 30, ab=marke)
    geoeffnet = time.monotonic()
    stelle = sagt(stelle, "Konvertierung beendet", sekunden=15)
    dauer = time.monotonic() - geoeffnet
    pruefe(dauer < 5, f"„Konvertierung beendet“ erst nach {dauer:.1f} s gesagt")
    pruefe([z for z in fenster.seit(marke) if z.startswith("Meldung: ")][-1]
           .startswith("Meldung: Ende Konvertierung"),
           "„Konvertierung beendet“ gesagt, während die Meldung offen ist")
    # The bar, named, told in whole per cents at most: a hundred events, not one per piece.
    with sperre:
        werte = list(fortschritt)
    print(f"Wertereignisse des Fortschrittsbalkens: {len(werte)}")
    pruefe(0 < len(werte) <= 101, f"{len(werte)} Wertereignisse des Fortschrittsbalkens")
    # (An event Orca reads after the dialog has gone shows no name.)
    pruefe("Fortschritt der Konvertierung" in werte,
           f"Name des Fortschrittsbalkens: {set(werte)}")
except Abbruch as abbruch:
    pruefe(False, str(abbruch))
finally:
    if fenster is not None:
        fenster.beende()
    orca.terminate()
    try:
        orca.wait(10)
    except subprocess.TimeoutExpired:
        orca.kill()
    if fehler:
        with open(os.path.join(arbeit, "orca.ausgabe"), encoding="utf-8", errors="replace") as d:
            print("Orca (Ausgabe):", d.read()[-3000:])
    print("Orca sagte:")
    for satz in gesagt():
        print("    " + satz)
ende()
