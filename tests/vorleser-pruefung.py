# The screen reader's side of the check: reads the window through the AT-SPI bus with pyatspi,
# prints its tree (role, name, label of each control), listens while the program moves its
# focus with Tab and chooses a route file, and checks the names that reach a screen reader.
# Arguments: the signal directory shared with VorleserPruefung, the route file's full path.
import os
import sys
import time

import pyatspi
from gi.repository import GLib

signale, routendatei = sys.argv[1], sys.argv[2]
fehler = []


def pruefe(bedingung, was):
    if not bedingung:
        fehler.append(was)
        print("FEHLER: " + was, file=sys.stderr)


def beschriftung(objekt):
    """The names of the labels the object is labelled by, as a screen reader reads them."""
    namen = []
    for beziehung in objekt.getRelationSet():
        if beziehung.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(beziehung.getNTargets()):
                namen.append(beziehung.getTarget(i).name)
    return " ".join(namen)


def gesprochen(objekt):
    """What a screen reader says a control is: its label, else its name. A drive list's label
    ends in the drive it shows (": /"), which is left out here and checked on its own."""
    text = beschriftung(objekt) or objekt.name
    if objekt.getRoleName() == "combo box" and ": /" in text:
        laufwerke.add(text)
        text = text[: text.index(": /")]
    return text


laufwerke = set()


def finde_programm():
    for _ in range(200):
        for programm in pyatspi.Registry.getDesktop(0):
            if programm is not None and programm.name == "VorleserPruefung":
                for fenster in programm:
                    if fenster is not None and fenster.getRoleName() == "frame":
                        return fenster
        time.sleep(0.1)
    return None


fenster = finde_programm()
if fenster is None:
    print("FEHLER: das Programm erscheint nicht auf dem AT-SPI-Bus", file=sys.stderr)
    sys.exit(1)

steuerelemente = []


def zeige(objekt, tiefe):
    rolle = objekt.getRoleName()
    zustand = objekt.getState()
    sichtbar = zustand.contains(pyatspi.STATE_SHOWING)
    zeile = "  " * tiefe + f"{rolle}: „{objekt.name}“"
    if beschriftung(objekt):
        zeile += f" (beschriftet: „{beschriftung(objekt)}“)"
    if objekt.description and objekt.description != objekt.name:
        zeile += f" [Beschreibung: „{objekt.description}“]"
    if not sichtbar:
        zeile += " (nicht sichtbar)"
    print(zeile)
    # The controls, at whatever depth the window's scrolling surface puts them; the surface's
    # own containers are none.
    if tiefe >= 1 and sichtbar and rolle not in ("scroll pane", "filler", "panel", "viewport"):
        steuerelemente.append((rolle, gesprochen(objekt)))
    if rolle in ("list", "combo box"):
        return  # the entries are the lists' contents, not controls
    for kind in objekt:
        if kind is not None:
            zeige(kind, tiefe + 1)


print("AT-SPI-Baum:")
zeige(fenster, 0)

pruefe(fenster.getRoleName() == "frame", "das Fenster ist ein Rahmen (frame)")
pruefe(fenster.name == "Konvertierung Routen Kelro5 --> Kelro6", "Fenstertitel als Name")
pruefe(("separator", "") in steuerelemente, "die Linie zwischen den Hälften ist ein Trenner")
erwartet = [
    ("label", "Eingabedatei auswählen"),
    ("list", "Verzeichnis der Eingabedatei"),
    ("list", "Routendateien"),
    ("combo box", "Laufwerk der Eingabedatei"),
    ("label", "Eingabedatei"),
    ("label", "Ausgabepfad wählen"),
    ("list", "Ausgabeverzeichnis"),
    ("list", "Dateien im Ausgabeverzeichnis"),
    ("combo box", "Laufwerk des Ausgabeverzeichnisses"),
    ("label", "Ausgabepfad"),
    ("push button", "Konvertiere"),
    ("push button", "Ende"),
]
for soll in erwartet:
    pruefe(soll in steuerelemente, f"Steuerelement {soll[0]} „{soll[1]}“")

# While the program tabs through its controls and chooses a file: the names that the focus
# events carry, and the paths the labels announce.
fokus = []
ansagen = []


def ereignis(e):
    try:
        # The entry with the focus inside a list is heard as well; the controls are checked.
        if (
            e.type.startswith("object:state-changed:focused")
            and e.detail1 == 1
            and e.source.getRoleName() != "list item"
        ):
            fokus.append(gesprochen(e.source))
        elif e.type.startswith("object:property-change:accessible-description"):
            ansagen.append((e.source.name, e.source.description))
    except Exception as ausnahme:  # an object gone meanwhile
        print("Ereignis nicht lesbar:", ausnahme, file=sys.stderr)


pyatspi.Registry.registerEventListener(
    ereignis, "object:state-changed:focused", "object:property-change:accessible-description"
)
open(os.path.join(signale, "los"), "w").close()
beginn = time.monotonic()


def warte():
    if os.path.exists(os.path.join(signale, "fertig")) or time.monotonic() - beginn > 40:
        GLib.timeout_add(1000, lambda: pyatspi.Registry.stop() or False)
        return False
    return True


GLib.timeout_add(100, warte)
pyatspi.Registry.start()
open(os.path.join(signale, "ende"), "w").close()

print("Fokus nach Tab:", " → ".join(f"„{n}“" for n in fokus))
for name, text in ansagen:
    print(f"Ansage: „{name}“: „{text}“")
soll_fokus = [
    "Routendateien",
    "Ende",
    "Konvertiere",
    "Laufwerk der Eingabedatei",
    "Routendateien",
    "Laufwerk der Eingabedatei",
    "Ausgabeverzeichnis",
    "Laufwerk des Ausgabeverzeichnisses",
]
pruefe(fokus == soll_fokus, "Namen in den Fokusereignissen: " + repr(fokus))
for name in ("Laufwerk der Eingabedatei", "Laufwerk des Ausgabeverzeichnisses"):
    pruefe(any(text.startswith(name + ": /") for text in laufwerke),
           f"„{name}“ nennt das Laufwerk: {sorted(laufwerke)}")
pruefe(("Eingabedatei", routendatei) in ansagen, "Ansage des Eingabepfads")
pruefe(("Ausgabepfad", routendatei) in ansagen, "Ansage des Ausgabepfads")
if fehler:
    sys.exit(1)
print("Vorleser: Baum, Fokus und Ansagen in Ordnung")
