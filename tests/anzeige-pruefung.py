# The program itself (konvertierung) and its display: a display that is named but cannot be
# reached gets the program's German message and exit status 1; on a display, the window's X11
# class is the one the desktop entry names (StartupWMClass), so that a desktop ties the window
# to its menu entry. Run by klienten-pruefung. Arguments: the program, the desktop entry.
import os
import subprocess
import sys

from klienten import Abbruch, Programm, ende, fenster_mit_titel, pruefe

programm, eintrag = sys.argv[1], sys.argv[2]


def unerreichbar():
    nummer = next(n for n in range(99, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                  and not os.path.exists(f"/tmp/.X{n}-lock"))
    # An X display without a server, and a Wayland display without a compositor.
    for name, variable, wert in [("X11", "DISPLAY", f":{nummer}"),
                                 ("Wayland", "WAYLAND_DISPLAY", "konvertierung-nichtda")]:
        umgebung = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        umgebung[variable] = wert
        ergebnis = subprocess.run([programm], env=umgebung, capture_output=True, text=True,
                                  timeout=60, cwd=os.environ["KONV_ARBEIT"])
        print(ergebnis.stderr, end="")
        pruefe(ergebnis.returncode == 1,
               f"{name}: {variable}={wert} unerreichbar: Status {ergebnis.returncode}, erwartet 1")
        pruefe("konvertierung: der Bildschirm lässt sich nicht öffnen" in ergebnis.stderr
               and f"{variable}=„{wert}“" in ergebnis.stderr,
               f"{name}: die Meldung des Programms nennt den Bildschirm")
        pruefe("Reinstalling the application" not in ergebnis.stderr,
               f"{name}: kein Rat, das Programm neu zu installieren")


def fensterklasse():
    with open(eintrag, encoding="utf-8") as datei:
        klassen = [z.split("=", 1)[1].strip() for z in datei if z.startswith("StartupWMClass=")]
    pruefe(len(klassen) == 1, f"StartupWMClass im Desktop-Eintrag: {klassen}")
    fenster = Programm("konvertierung", [programm], cwd=os.environ["KONV_ARBEIT"])
    try:
        kennung = fenster_mit_titel("Konvertierung Routen Kelro5 --> Kelro6", 20)
        ausgabe = subprocess.run(["xprop", "-id", kennung, "WM_CLASS"], capture_output=True,
                                 text=True, check=True).stdout
        print(ausgabe, end="")
        # WM_CLASS(STRING) = "instance", "class"
        teile = ausgabe.split("=", 1)[1].replace('"', "").split(",")
        pruefe(klassen and teile[-1].strip() == klassen[0],
               f"Fensterklasse {teile[-1].strip()} wie StartupWMClass {klassen}")
    except Abbruch as abbruch:
        pruefe(False, str(abbruch))
    finally:
        fenster.beende()


unerreichbar()
fensterklasse()
ende()
