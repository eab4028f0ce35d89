# Keys pressed through the X server just before a message box is drawn, while the window's
# thread is busy and the box already has the focus (as a window manager gives it when it
# maps the box), never answer it; keys pressed once it is drawn answer it at once: Return,
# Escape, Alt+J, and a key held down since before it. KlientenFenster holds its thread when
# the box has come on the screen, before it draws it (--halten-bei), until told to go on.
# Run by klienten-pruefung. Argument: KlientenFenster.
import os
import subprocess
import sys

from klienten import (Abbruch, Programm, arbeitsverzeichnis, ende, fokus_auf,
                      konvertiere_nach_unter, pruefe, route, warte_bis, xdotool)

fenster_programm = sys.argv[1]
TITEL = "Konvertierung Routen Kelro5 --> Kelro6"
ENDE = "Ende Konvertierung"
FRAGE = "Zieldatei existiert"

# The box held, the keys pressed before it is drawn, those pressed once it is, what the
# window then reports, and the key that must reach the box (as Qt names it).
FAELLE = [
    ("Escape für den Fortschritt, dann Return", ENDE, ["key", "Escape"], ["key", "Return"],
     "Meldung: keine", "Return"),
    ("Return vorher, dann Escape", ENDE, ["key", "Return"], ["key", "Escape"],
     "Meldung: keine", "Esc"),
    ("Escape (Nein) vorher, dann Alt+J (Ja)", FRAGE, ["key", "Escape"], ["key", "alt+j"],
     "Lauf: 1", "Alt+J"),
    ("J (Ja) vorher, dann Escape (Nein)", FRAGE, ["key", "j"], ["key", "Escape"],
     "Meldung: keine", "Esc"),
    ("Escape vorher gedrückt gehalten, danach losgelassen, dann Return", ENDE,
     ["keydown", "Escape"], ["keyup", "Escape", "key", "Return"], "Meldung: keine", "Return"),
]


def fall(nummer, name, titel, vorher, nachher, erwartet, taste):
    routen = arbeitsverzeichnis(f"fall{nummer}")
    os.mkdir(os.path.join(routen, "unter"))
    route(os.path.join(routen, "route.rte"))
    ausgabe = os.path.join(routen, "unter", "route.rte")
    if titel == FRAGE:
        with open(ausgabe, "wb") as datei:
            datei.write(b"alt")
    fenster = Programm("Fenster", [fenster_programm, routen, "--halten-bei=" + titel],
                       stdin=subprocess.PIPE)
    try:
        fenster.warte("bereit")
        fokus_auf(TITEL)
        konvertiere_nach_unter(fenster, os.path.join(routen, "route.rte"), ausgabe)
        fenster.warte("Halt: " + titel, 20)
        # The box is on the screen, not yet drawn, and the window's thread does not answer.
        fokus_auf(titel)
        xdotool(*vorher)
        marke = fenster.marke()
        fenster.prozess.stdin.write("weiter\n")
        fenster.prozess.stdin.flush()

        def gezeigt_oder_zu():
            for zeile in fenster.seit(marke):
                if zeile == "Tasten: " + titel or zeile == "Meldung: keine":
                    return zeile
            return None
        zeile = warte_bis(gezeigt_oder_zu, 20, f"„{titel}“ nimmt Tasten oder ist zu")
        pruefe(zeile == "Tasten: " + titel,
               f"{name}: die vorher gedrückte Taste beantwortete „{titel}“")
        if zeile != "Tasten: " + titel:
            return
        xdotool(*nachher)
        fenster.warte(erwartet, 20, ab=marke)
        tasten = [z for z in fenster.seit(marke) if z.startswith("Taste: ")]
        pruefe(tasten and all(z == f"Taste: {titel}: {taste}" for z in tasten),
               f"{name}: „{titel}“ bekam nur {taste}: {tasten}")
    except Abbruch as abbruch:
        pruefe(False, f"{name}: {abbruch}")
    finally:
        if fenster.prozess.poll() is None:
            fenster.prozess.stdin.close()
        fenster.beende()


for nummer, (name, titel, vorher, nachher, erwartet, taste) in enumerate(FAELLE):
    fall(nummer, name, titel, vorher, nachher, erwartet, taste)
ende()
