// The German reason for every error the file and directory operations can give, and the
// message for a start away from the working directory.
#include "Dateitexte.h"

#include "Pfadtext.h"

#include <cerrno>

namespace {
// Gives the text for a reason the program finds itself, not one the system reports.
// Ursache::Eigen::Keine breaks out of the switch and so yields an empty text; Fehlertext never
// asks for that case.
QString Eigenertext(Ursache::Eigen eigen) {
    switch (eigen) {
    case Ursache::Eigen::KeineGewoehnlicheDatei:
        return QStringLiteral("Keine gewöhnliche Datei");
    case Ursache::Eigen::Schreibgeschuetzt:
        return QStringLiteral("Die Datei ist schreibgeschützt");
    case Ursache::Eigen::NichtUebertragbar:
        return QStringLiteral("Ein Sicherheitsattribut der Datei kann nicht übertragen werden");
    case Ursache::Eigen::FremdeVerknuepfung:
        return QStringLiteral("Eine symbolische Verknüpfung, die ein anderer Benutzer angelegt "
                              "hat, wird nicht verfolgt");
    case Ursache::Eigen::AntwortetNicht:
        return QStringLiteral("Das Laufwerk antwortet nicht");
    case Ursache::Eigen::DieEingabe:
        return QStringLiteral("Quell- und Zieldatei identisch!");
    case Ursache::Eigen::NichtErsetzbar:
        return QStringLiteral("Das Laufwerk lässt die vorhandene Datei nicht ersetzen; "
                              "vielleicht hat ein anderes Programm sie geöffnet");
    case Ursache::Eigen::Ausgetauscht:
        return QStringLiteral("An ihrer Stelle steht inzwischen eine andere Datei");
    case Ursache::Eigen::Keine:
        break;
    }
    return {};
}
} // namespace

// A reason of the program's own always comes first; only when there is none is the system's error
// number read. For example, an own reason of Schreibgeschuetzt gives "Die Datei ist
// schreibgeschützt" whatever Systemnummer holds.
QString Fehlertext(const Ursache& ursache) {
    if (ursache.Eigener() != Ursache::Eigen::Keine)
        return Eigenertext(ursache.Eigener());
    const int fehlernummer = ursache.Systemnummer();
    // Every reason the program's file and directory operations can give, on local disks,
    // sticks, network shares and FUSE mounts.
    switch (fehlernummer) {
    case ENOENT:
        return QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    // Both codes give one text, so the user sees no difference between them.
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case EISDIR:
        return QStringLiteral("Ist ein Verzeichnis");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Verzeichnis");
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei");
    case EDQUOT:
        return QStringLiteral("Das Speicherplatzkontingent ist erschöpft");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist nur lesbar");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele Ebenen symbolischer Verknüpfungen");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade benutzt");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät ist nicht bereit");
    case ENOMEM:
    case ENOBUFS:
        return QStringLiteral("Nicht genug Arbeitsspeicher");
    case EXDEV:
        return QStringLiteral("Verschieben über Dateisystemgrenzen nicht möglich");
    case EEXIST:
        return QStringLiteral("Die Datei existiert bereits");
    case ENOTEMPTY:
        return QStringLiteral("Das Verzeichnis ist nicht leer");
    case EMLINK:
        return QStringLiteral("Zu viele Verknüpfungen");
    case EINTR:
        return QStringLiteral("Der Vorgang wurde unterbrochen");
    case EAGAIN:
        return QStringLiteral("Die Datei ist vorübergehend nicht verfügbar");
    // EINVAL is shown as a refusal by the file system, not as an internal error.
    case EINVAL:
        return QStringLiteral("Das Dateisystem lässt diesen Vorgang nicht zu");
    case EOPNOTSUPP:
    case ENOSYS:
    case ENOTTY:
        return QStringLiteral("Das Dateisystem unterstützt diesen Vorgang nicht");
    // These three codes are shown as an internal error of the program, not as a fault of the disk
    // or the file.
    case EBADF:
    case EFAULT:
    case ESPIPE:
        return QStringLiteral("Interner Fehler beim Dateizugriff");
    case ENOLCK:
        return QStringLiteral("Keine Dateisperre verfügbar");
    case EDEADLK:
        return QStringLiteral("Die Datei ist gesperrt");
    case EOVERFLOW:
    case ERANGE:
        return QStringLiteral("Ein Wert ist zu groß");
    case ENODATA:
        return QStringLiteral("Keine Daten vorhanden");
    case EILSEQ:
        return QStringLiteral("Der Name enthält ungültige Zeichen");
    case ESTALE:
        return QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr gültig");
    case ETIMEDOUT:
        return QStringLiteral("Zeitüberschreitung beim Zugriff");
    case ENOTCONN:
    case ESHUTDOWN:
    case ENOLINK:
        return QStringLiteral("Das Laufwerk ist nicht mehr verbunden");
    case ECONNABORTED:
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("Die Verbindung wurde unterbrochen");
    case ECONNREFUSED:
        return QStringLiteral("Die Verbindung wurde abgelehnt");
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return QStringLiteral("Der Rechner ist nicht erreichbar");
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
        return QStringLiteral("Das Netzwerk ist nicht erreichbar");
    case EREMOTEIO:
    case EPROTO:
    case EBADMSG:
        return QStringLiteral("Fehler bei der Übertragung vom Netzlaufwerk");
    case ENOMEDIUM:
        return QStringLiteral("Kein Datenträger eingelegt");
    case EMEDIUMTYPE:
        return QStringLiteral("Falscher Datenträgertyp");
    case EUCLEAN:
        return QStringLiteral("Das Dateisystem ist beschädigt und muss geprüft werden");
    // All four key errors mean the same thing to the user: the directory's encryption key is not
    // available.
    case ENOKEY:
    case EKEYEXPIRED:
    case EKEYREVOKED:
    case EKEYREJECTED:
        return QStringLiteral("Das Verzeichnis ist verschlüsselt und nicht entsperrt");
    case ECANCELED:
        return QStringLiteral("Der Vorgang wurde abgebrochen");
    // Any number not listed still gives a message that carries it. For example, 123 gives
    // "Systemfehler 123".
    default:
        return QStringLiteral("Systemfehler %1").arg(fehlernummer);
    }
}

// Returns no message when ort.ursache tests false. Otherwise the reason is followed by a blank
// line and the directory the lists show instead. Both paths pass through Anzeigeform, so bytes
// that are no UTF-8 and characters that draw nothing show escaped rather than as look-alikes.
QString Startmeldung(const Startort& ort) {
    if (!ort.ursache)
        return {};
    const QString woanders =
        QStringLiteral("\n\nDie Listen zeigen stattdessen „%1“.").arg(Anzeigeform(ort.verzeichnis));
    // Without a known path for the working directory, the message names none and gives only the
    // reason.
    if (ort.arbeit.isEmpty())
        return QStringLiteral("Das Arbeitsverzeichnis kann nicht geöffnet werden:\n%1")
                   .arg(Fehlertext(ort.ursache)) +
               woanders;
    // Both values are filled in one arg call, in a single pass. A "%2" that happens to stand in
    // the path is therefore not replaced by the error text, as it would be with two chained arg
    // calls.
    return QStringLiteral("Das Arbeitsverzeichnis „%1“ kann nicht geöffnet werden:\n%2")
               .arg(Anzeigeform(ort.arbeit), Fehlertext(ort.ursache)) +
           woanders;
}
