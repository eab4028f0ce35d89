# "Ende" while a drive does not answer, as the X server shows it: a conversion into a FUSE drive
# that stops at a write of the output, at its fsync or at the rename that puts it in place is
# cancelled, then Ende is clicked; the window leaves the screen at once, although the program
# still has a file open on that drive. Once the drive answers again the program has ended and
# the output is whole: the old one, or, where the rename had reached the drive before the
# cancel, the new one complete. Run by klienten-pruefung. Arguments: KlientenFenster, the library
# that makes bindfs stop at a call (FuseHaltestelle), a route file and its conversion.
import os
import re
import signal
import subprocess
import sys
import time

from klienten import (Abbruch, Programm, arbeitsverzeichnis, ende, fokus_auf,
                      konvertiere_nach_unter, pruefe, route, warte_bis, xdotool)

fenster_programm, haltestelle, eingabe, umgewandelt = sys.argv[1:5]
TITEL = "Konvertierung Routen Kelro5 --> Kelro6"


def fenster_da():
    ergebnis = subprocess.run(["xdotool", "search", "--name", f"^{TITEL}$"],
                              capture_output=True, text=True)
    return bool(ergebnis.stdout.split())


def angehalten(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "T"


def faeden(pid):
    """Where each thread of `pid` waits, for the report of a failure."""
    wo = []
    for faden in sorted(os.listdir(f"/proc/{pid}/task")):
        try:
            with open(f"/proc/{pid}/task/{faden}/wchan") as wchan, \
                    open(f"/proc/{pid}/task/{faden}/syscall") as aufruf:
                wo.append(f"{faden}: {wchan.read()} {aufruf.read().split()[0]}")
        except OSError:
            pass
    return ", ".join(wo)


def ende_bei(aufruf):
    routen = arbeitsverzeichnis("ende-" + aufruf)
    quelle = arbeitsverzeichnis("ende-" + aufruf + "-quelle")
    unter = os.path.join(routen, "unter")
    os.mkdir(unter)
    with open(eingabe, "rb") as von, open(os.path.join(routen, "gross.rte"), "wb") as nach:
        nach.write(von.read())
    with open(os.path.join(quelle, "gross.rte"), "wb") as datei:
        datei.write(b"alt")
    umgebung = dict(os.environ, LD_PRELOAD=haltestelle, KONV_HALTE_BEI=aufruf)
    laufwerk = subprocess.Popen(["bindfs", "-f", quelle, unter], env=umgebung,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    fenster = None
    try:
        warte_bis(lambda: os.path.ismount(unter), 10, "bindfs eingehängt")
        fenster = Programm("Fenster", [fenster_programm, routen])
        fenster.warte("bereit")
        knopf = tuple(map(int, fenster.warte("Ende:").split()[1:]))
        fokus_auf(TITEL)
        # As in the check of Escape: the input chosen, "unter" (the drive) opened as the output
        # directory, Konvertiere pressed and the question answered "Ja".
        konvertiere_nach_unter(fenster, os.path.join(routen, "gross.rte"),
                               os.path.join(unter, "gross.rte"))
        fenster.warte("Meldung: Zieldatei existiert")
        fenster.warte("Tasten: Zieldatei existiert")  # drawn: it takes keys
        marke = fenster.marke()
        xdotool("key", "j")
        fenster.warte("Fortschritt: sichtbar", ab=marke)
        warte_bis(lambda: angehalten(laufwerk.pid), 20, f"das Laufwerk hält bei {aufruf}")
        marke = fenster.marke()
        xdotool("key", "Escape")
        fenster.warte("Fortschritt: weg", 10, ab=marke)
        pruefe(fenster_da(), f"{aufruf}: das Fenster ist nach dem Abbrechen noch da")
        # Ende at once after the cancel, while the cancelled run is given its moment to end.
        xdotool("mousemove", *knopf)
        beginn = time.monotonic()
        xdotool("click", 1)
        try:
            warte_bis(lambda: not fenster_da(), 5, "das Fenster ist weg")
            print(f"{aufruf}: Fenster nach {time.monotonic() - beginn:.3f} s weg")
        except Abbruch as abbruch:
            pruefe(False, f"{aufruf}: nach Ende {abbruch}; {faeden(fenster.prozess.pid)}")
        pruefe("Fortschritt: sichtbar" not in fenster.seit(marke),
               f"{aufruf}: der Fortschrittsdialog kam nach dem Abbrechen wieder")
        # The drive answers again: the program, held by its file there, ends.
        os.kill(laufwerk.pid, signal.SIGCONT)
        try:
            fenster.prozess.wait(20)
            pruefe(fenster.prozess.returncode == 0,
                   f"{aufruf}: Status {fenster.prozess.returncode}")
        except subprocess.TimeoutExpired:
            pruefe(False, f"{aufruf}: das Programm endet nicht, nachdem das Laufwerk antwortet")
        inhalt = open(os.path.join(quelle, "gross.rte"), "rb").read()
        # A rename the drive was asked for before the cancel is made when it answers again.
        erlaubt = [b"alt"] + ([open(umgewandelt, "rb").read()] if aufruf == "rename" else [])
        pruefe(inhalt in erlaubt, f"{aufruf}: die Ausgabe ist ganz ({inhalt[:20]!r})")
        # The program ended before it could remove its temporary file: it may stay, hidden.
        # Before the rename, the old content went to the drive's trash at its top.
        korb = f".Trash-{os.geteuid()}"
        daneben = [n for n in os.listdir(quelle) if n not in ("gross.rte", korb)]
        pruefe(all(re.fullmatch(r"\.gross\.rte\.konvertierung-\w+\.tmp", n) for n in daneben),
               f"{aufruf}: neben der Ausgabe {daneben}")
        if inhalt != b"alt":
            dateien = os.path.join(quelle, korb, "files")
            alte = [open(os.path.join(dateien, n), "rb").read()
                    for n in (os.listdir(dateien) if os.path.isdir(dateien) else [])]
            pruefe(b"alt" in alte, f"{aufruf}: der alte Inhalt ist nicht im Papierkorb")
    except Abbruch as abbruch:
        pruefe(False, f"{aufruf}: {abbruch}")
    finally:
        os.kill(laufwerk.pid, signal.SIGCONT)
        if fenster is not None:
            fenster.beende()
        subprocess.run(["fusermount3", "-u", "-z", unter], stderr=subprocess.DEVNULL)
        subprocess.run(["umount", "-l", unter], stderr=subprocess.DEVNULL)
        try:
            laufwerk.wait(10)
        except subprocess.TimeoutExpired:
            laufwerk.kill()


for aufruf in ("write", "fsync", "rename"):
    ende_bei(aufruf)
ende()
