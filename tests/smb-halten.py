# Holds a file of an SMB share open, as a program on another desktop does that has the file open:
# for reading and writing, shared with other clients for reading alone. Says "offen" once the
# server granted the open, and holds it until it is ended.
# Usage: smb-halten.py CLIENT-CONFIGURATION SERVER SHARE PATH
import signal
import sys

from samba import credentials
from samba.samba3 import libsmb_samba_internal as libsmb
from samba.samba3 import param

GENERIC_READ = 0x80000000
GENERIC_WRITE = 0x40000000
FILE_SHARE_READ = 0x1
FILE_OPEN = 0x1

konfiguration, server, freigabe, pfad = sys.argv[1:5]
lp = param.get_context()
lp.load(konfiguration)
anmeldung = credentials.Credentials()
anmeldung.guess(lp)
anmeldung.set_anonymous()
verbindung = libsmb.Conn(server, freigabe, lp, anmeldung)
datei = verbindung.create(pfad.replace("/", "\\"), DesiredAccess=GENERIC_READ | GENERIC_WRITE,
                          ShareAccess=FILE_SHARE_READ, CreateDisposition=FILE_OPEN)
print("offen", flush=True)
while True:
    signal.pause()
