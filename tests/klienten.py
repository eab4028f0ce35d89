# What the checks with real clients share: programs whose reports they wait for, keys and the
# pointer through the X server (xdotool), and waiting for a condition with a time limit.
import os
import subprocess
import sys
import threading
import time

fehler = []


def pruefe(bedingung, was):
    if not bedingung:
        fehler.append(was)
        print("FEHLER: " + was, file=sys.stderr)
    return bedingung


def ende():
    if fehler:
        print(f"{len(fehler)} Fehler", file=sys.stderr)
        sys.exit(1)
    print("in Ordnung")
    sys.exit(0)


class Abbruch(Exception):
    """A condition did not come about in time: the check cannot go on."""


def warte_bis(bedingung, sekunden, was):
    """Waits until bedingung() gives something true and returns it; Abbruch after `sekunden`."""
    frist = time.monotonic() + sekunden
    while True:
        ergebnis = bedingung()
        if ergebnis:
            return ergebnis
        if time.monotonic() > frist:
            raise Abbruch(f"nach {sekunden} s nicht eingetreten: {was}")
        time.sleep(0.02)


class Programm:
    """A program whose standard output is read line by line as it reports."""

    def __init__(self, name, befehl, **optionen):
        self.name = name
        self.zeilen = []
        self._sperre = threading.Lock()
        self.prozess = subprocess.Popen(
            befehl, stdout=subprocess.PIPE, text=True, encoding="utf-8", errors="replace",
            **optionen)
        threading.Thread(target=self._lies, daemon=True).start()

    def _lies(self):
        for zeile in self.prozess.stdout:
            zeile = zeile.rstrip("\n")
            print(f"[{self.name}] {zeile}")
            with self._sperre:
                self.zeilen.append(zeile)

    def marke(self):
        with self._sperre:
            return len(self.zeilen)

    def seit(self, marke):
        with self._sperre:
            return self.zeilen[marke:]

    def warte(self, anfang, sekunden=10, ab=0):
        """The first report from `ab` on that starts with `anfang`, once it has come."""
        def gefunden():
            for zeile in self.seit(ab):
                if zeile.startswith(anfang):
                    return zeile
            if self.prozess.poll() is not None:
                raise Abbruch(f"{self.name} endete ({self.prozess.returncode}) vor „{anfang}“")
            return None
        return warte_bis(gefunden, sekunden, f"{self.name}: „{anfang}“")

    def beende(self):
        if self.prozess.poll() is None:
            self.prozess.terminate()
            try:
                self.prozess.wait(5)
            except subprocess.TimeoutExpired:
                self.prozess.kill()
                self.prozess.wait()


def xdotool(*argumente):
    subprocess.run(["xdotool", *map(str, argumente)], check=True)


def fenster_mit_titel(titel, sekunden=10):
    """The X window whose title is exactly `titel`, once it is there."""
    def suche():
        ergebnis = subprocess.run(["xdotool", "search", "--name", f"^{titel}$"],
                                  capture_output=True, text=True)
        return ergebnis.stdout.split()[0] if ergebnis.stdout.split() else None
    return warte_bis(suche, sekunden, f"Fenster „{titel}“")


def fokus_auf(titel):
    """Gives the window `titel` the X input focus, as a click on it would."""
    fenster = fenster_mit_titel(titel)
    xdotool("windowfocus", "--sync", fenster)
    return fenster


def konvertiere_nach_unter(fenster, eingabe, ausgabe):
    """From Dir1 with the focus, by keys alone: to File1, its first file (`eingabe`) chosen; to
    Dir2 (past Ende, Konvertiere and Drive1), "unter" opened (`ausgabe` the output path shown);
    back past Drive1 to Konvertiere, pressed."""
    xdotool("key", "Tab", "Home", "Return")
    fenster.warte("Eingabe: " + eingabe)
    xdotool("key", "Tab", "Tab", "Tab", "Tab", "Down", "Return")
    fenster.warte("Ausgabe: " + ausgabe)
    xdotool("key", "shift+Tab", "shift+Tab", "Return")


def arbeitsverzeichnis(name):
    pfad = os.path.join(os.environ["KONV_ARBEIT"], name)
    os.makedirs(pfad)
    return pfad


def route(pfad, mindestens=0):
    """A route file of at least `mindestens` bytes (one line if 0)."""
    zeile = "1|2|3|4|5|6|7|8|9|10|11|Feld zwölf|Feld dreizehn|14\r\n".encode("cp1252")
    anzahl = max(1, -(-mindestens // len(zeile)))
    with open(pfad, "wb") as datei:
        datei.write(zeile * anzahl)
