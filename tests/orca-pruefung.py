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
SATZ = re.compile(r" - SPEECH OUTPUT: '(.*)' ?\{'established'", re.S)
SATZ_ANFANG = re.compile(r" - SPEECH OUTPUT: '")
SATZ_ENDE = re.compile(r"' ?\{'established'")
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
    angefangen = None  # the lines so far of a sentence of several lines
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
            # A sentence of several lines goes on, indented, until the line that closes it.
            if angefangen is not None:
                angefangen.append(text.strip())
                if not SATZ_ENDE.search(text):
                    continue
                text = " - SPEECH OUTPUT: '" + "\n".join(angefangen)
                angefangen = None
            elif SATZ_ANFANG.search(text) and not SATZ.search(text):
                angefangen = [SATZ_ANFANG.split(text, 1)[1]]
                continue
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


# The names of the lists, each a sentence of its own when Orca says a list, and Orca's words for
# a list that gets the focus: none of them is to be heard when a drive list changes its drive,
# as the lists that follow it keep no focus.
LISTEN = ("Verzeichnis der Eingabedatei.", "Routendateien.", "Ausgabeverzeichnis.",
          "Dateien im Ausgabeverzeichnis.")
LISTE = re.compile(r"List with \d+ items?\.")


def nennt_liste(satz):
    return satz.strip() in LISTEN or LISTE.fullmatch(satz.strip()) is not None
LAUFWERKSLISTEN = {"Drive1": ("Laufwerk1", "Laufwerk der Eingabedatei"),
                   "Drive2": ("Laufwerk2", "Laufwerk des Ausgabeverzeichnisses")}


def letzter_bericht(fenster, anfang):
    """What `fenster` last reported under `anfang` ("Laufwerk1: ")."""
    berichte = [z for z in fenster.seit(0) if z.startswith(anfang)]
    return berichte[-1][len(anfang):] if berichte else None


def laufwerkswechsel(fenster, laufwerke, stelle, liste, zurueck):
    """The drive list `liste` has the focus: one key (Down, or Up on the last drive) selects the
    drive beside it. Orca says the list's name with the new drive, and nothing of the lists that
    follow the drive; Shift+Tab then goes to `zurueck` and Orca says so. Returns the number of
    sentences up to that."""
    bericht, name = LAUFWERKSLISTEN[liste]
    jetzt = laufwerke.index(letzter_bericht(fenster, bericht + ": "))
    taste, neu = ("Down", jetzt + 1) if jetzt + 1 < len(laufwerke) else ("Up", jetzt - 1)
    marke = fenster.marke()
    xdotool("key", taste)
    fenster.warte(f"{bericht}: {laufwerke[neu]}", ab=marke)
    # Whatever the drive change made Orca say comes before what Shift+Tab makes it say.
    gewechselt = sagt(stelle, f"{name}: {laufwerke[neu]}")
    xdotool("key", "shift+Tab")
    weiter = sagt(gewechselt, zurueck)
    saetze = gesagt()
    print(f"{liste}, {taste}: Orca sagte {saetze[stelle:gewechselt]!r}, "
          f"nach Shift+Tab {saetze[gewechselt:weiter]!r}")
    dazwischen = saetze[stelle:weiter - 1]
    gehoert = [satz for satz in dazwischen if nennt_liste(satz)]
    pruefe(not gehoert, f"{liste}, {taste}: Orca nennt eine Liste: {gehoert!r}")
    return weiter


def neue_datei(fenster, stelle):
    """A route file saved by another program into the directory File1 shows, while the focus
    is on Konvertiere: File1 lists it without a key pressed, and Orca says its name when the
    user arrows onto it. Returns the number of sentences up to that."""
    marke = fenster.marke()
    gespeichert = time.monotonic()
    route(os.path.join(routen, "neu.rte"))
    fenster.warte("Dateien: gross.rte | neu.rte", 30, ab=marke)
    # Timed here only to be told; the bound is that of the bench.
    print(f"Gespeicherte Datei in File1 nach {(time.monotonic() - gespeichert) * 1000:.0f} ms")
    xdotool("key", "shift+Tab", "shift+Tab")
    stelle = sagt(stelle, "Routendateien")
    xdotool("key", "Down")
    return sagt(stelle, "neu.rte")


def abbruch():
    """Escape in the progress dialog of a slow run over an existing output: Orca says that the
    run was cancelled and the output is unchanged, no box opens (Tab is spoken as it goes in the
    window), and the old output is as it was."""
    verzeichnis = arbeitsverzeichnis("abbruch")
    os.mkdir(os.path.join(verzeichnis, "unter"))
    route(os.path.join(verzeichnis, "lang.rte"), 16 * 1024 * 1024)  # 10 s at 40 ms per 64 KiB
    alt = os.path.join(verzeichnis, "unter", "lang.rte")
    with open(alt, "wb") as datei:
        datei.write(b"alt\r\n")
    ein = os.path.join(verzeichnis, "lang.rte")
    fenster = Programm("Abbruch", [fenster_programm, verzeichnis, "--langsam"])
    try:
        fenster.warte("bereit")
        stelle = len(gesagt())
        fokus_auf(TITEL)
        # As in the first window, each key once Orca has said what the one before it did (a
        # screen reader that falls behind drops what it has not said yet): the file chosen in
        # File1, "unter" opened in Dir2, back to Konvertiere, pressed, the question answered
        # "Ja".
        stelle = sagt(stelle, "Verzeichnis der Eingabedatei", "abbruch")
        xdotool("key", "Tab")
        stelle = sagt(stelle, "Routendateien", "lang.rte")
        xdotool("key", "Home", "Return")
        stelle = sagt(stelle, f"Eingabedatei: {ein}.")
        xdotool("key", "Tab", "Tab", "Tab", "Tab")
        stelle = sagt(stelle, "Ausgabeverzeichnis", "abbruch")
        xdotool("key", "Down")
        stelle = sagt(stelle, "unter")
        xdotool("key", "Return")
        stelle = sagt(stelle, f"Ausgabepfad: {alt}.")
        xdotool("key", "shift+Tab", "shift+Tab")
        stelle = sagt(stelle, "Konvertiere")
        xdotool("key", "Return")
        stelle = sagt(stelle, "Ausgabedatei existiert bereits. Überschreiben?")
        marke = fenster.marke()
        xdotool("key", "j")
        fenster.warte("Fortschritt: sichtbar", ab=marke)
        stelle = anfang = sagt(stelle, "Konvertierung dialog")
        marke = fenster.marke()
        xdotool("key", "Escape")
        fenster.warte("Fortschritt: weg", ab=marke)
        # The window given the input focus as a window manager would once the dialog has gone:
        # the notice is spoken there.
        fokus_auf(TITEL)
        stelle = sagt(stelle, "Konvertierung abgebrochen. Die Ausgabedatei ist unverändert.")
        print(f"Abbruch: Orca sagte {gesagt()[anfang:stelle]!r}")
        # A box would take Tab; the window takes it from Konvertiere on to Drive1.
        xdotool("key", "Tab")
        sagt(stelle, "Laufwerk der Eingabedatei")
        boxen = [z for z in fenster.seit(marke) if z.startswith("Meldung: ") and
                 z != "Meldung: keine"]
        pruefe(not boxen, f"nach Escape eine Meldung: {boxen!r}")
        with open(alt, "rb") as datei:
            pruefe(datei.read() == b"alt\r\n", "nach Escape die alte Ausgabe unverändert")
    finally:
        fenster.beende()



def mehrere():
    """Three route files chosen together with Ctrl+A and Return in File1: Orca says the files
    and the output directory, the one question for the output that exists, and the closing box
    that counts them; each output is its file's conversion."""
    verzeichnis = arbeitsverzeichnis("mehrere")
    unter = os.path.join(verzeichnis, "unter")
    os.mkdir(unter)
    for name in ("a.rte", "b.rte", "c.rte"):
        route(os.path.join(verzeichnis, name))
    with open(os.path.join(unter, "b.rte"), "wb") as datei:
        datei.write(b"alt\r\n")
    fenster = Programm("Mehrere", [fenster_programm, verzeichnis])
    try:
        fenster.warte("bereit")
        stelle = anfang = len(gesagt())
        fokus_auf(TITEL)
        stelle = sagt(stelle, "Verzeichnis der Eingabedatei", "mehrere")
        xdotool("key", "Tab")
        stelle = sagt(stelle, "Routendateien")
        xdotool("key", "ctrl+a")
        xdotool("key", "Return")
        stelle = sagt(stelle, "Eingabedatei: 3 Dateien: a.rte, b.rte, c.rte. Ausgabepfad: "
                      f"Ausgabeverzeichnis: {verzeichnis}.")
        xdotool("key", "Tab", "Tab", "Tab", "Tab")
        stelle = sagt(stelle, "Ausgabeverzeichnis", "mehrere")
        xdotool("key", "Down")
        stelle = sagt(stelle, "unter")
        xdotool("key", "Return")
        stelle = sagt(stelle, f"Ausgabepfad: Ausgabeverzeichnis: {unter}.")
        xdotool("key", "shift+Tab", "shift+Tab")
        stelle = sagt(stelle, "Konvertiere")
        marke = fenster.marke()
        xdotool("key", "Return")
        stelle = sagt(stelle, "1 Ausgabedatei existiert bereits: „b.rte“. Überschreiben?")
        fenster.warte("Tasten: Zieldatei existiert", ab=marke)
        xdotool("key", "j")
        stelle = sagt(stelle, "Konvertierung beendet. 3 Dateien wurden konvertiert.", sekunden=20)
        print(f"Mehrere: Orca sagte {gesagt()[anfang:stelle]!r}")
        for name in ("a.rte", "b.rte", "c.rte"):
            with open(os.path.join(unter, name), "rb") as datei:
                pruefe(datei.read().startswith(b"[|][0][10]|||"), f"mehrere: {name} konvertiert")
        marke = fenster.marke()
        xdotool("key", "Return")
        fenster.warte("Meldung: keine", ab=marke)
    finally:
        fenster.beende()


routen = arbeitsverzeichnis("routen")
os.mkdir(os.path.join(routen, "unter"))
# A drive of its own beside "/", so that the drive lists have a second entry on any machine;
# mounting takes root (as in CI), elsewhere the machine's own drives serve.
laufwerk_eigen = None
if os.geteuid() == 0:
    laufwerk_eigen = arbeitsverzeichnis("laufwerk")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "konvertierung-test", laufwerk_eigen],
                   check=True)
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
    laufwerke = fenster.warte("Laufwerke: ").split(": ", 1)[1].split(" | ")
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

    # The box closed, the window given the input focus as a window manager would: the focus is
    # back on Konvertiere.
    marke = fenster.marke()
    xdotool("key", "Return")
    fenster.warte("Meldung: keine", ab=marke)
    fokus_auf(TITEL)
    stelle = sagt(stelle, "Konvertiere")
    stelle = neue_datei(fenster, stelle)
    # From File1 past Ende and Konvertiere to Drive1.
    xdotool("key", "Tab", "Tab", "Tab")
    stelle = sagt(stelle, f"Laufwerk der Eingabedatei: {laufwerk}")
    if not pruefe(len(laufwerke) > 1, f"nur ein Laufwerk in der Laufwerksliste: {laufwerke}"):
        raise Abbruch("kein zweites Laufwerk zum Wechseln")
    stelle = laufwerkswechsel(fenster, laufwerke, stelle, "Drive1", "Konvertiere")
    # From Konvertiere past Drive1 and Dir2 to Drive2 (File2 takes no focus), each spoken: Dir2
    # followed the drive without taking the focus. Shift+Tab then goes back to Dir2.
    xdotool("key", "Tab")
    stelle = sagt(stelle, f"Laufwerk der Eingabedatei: {letzter_bericht(fenster, 'Laufwerk1: ')}")
    xdotool("key", "Tab")
    stelle = sagt(stelle, "Ausgabeverzeichnis")
    xdotool("key", "Tab")
    stelle = sagt(stelle, "Laufwerk des Ausgabeverzeichnisses")
    stelle = laufwerkswechsel(fenster, laufwerke, stelle, "Drive2", "Ausgabeverzeichnis")
    fenster.beende()
    fenster = None

    abbruch()
    mehrere()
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
    if laufwerk_eigen is not None:
        subprocess.run(["umount", laufwerk_eigen], check=False)
    if fehler:
        with open(os.path.join(arbeit, "orca.ausgabe"), encoding="utf-8", errors="replace") as d:
            print("Orca (Ausgabe):", d.read()[-3000:])
    print("Orca sagte:")
    for satz in gesagt():
        print("    " + satz)
    # Orca's whole debug log, kept where KONV_ORCA_PROTOKOLL names, to read its events.
    if os.environ.get("KONV_ORCA_PROTOKOLL"):
        shutil.copy(os.path.join(arbeit, "orca.log"), os.environ["KONV_ORCA_PROTOKOLL"])
ende()
