// What went wrong in the file layer: the step that failed, why (an errno value of the system
// or one of the program's own reasons, never mixed), and the path the step acted on.
#pragma once

#include <QByteArray>

#include <cerrno>

// Why an operation failed; an empty Ursache: it did not fail.
class Ursache {
public:
    // The program's own reasons, which no errno value expresses.
    enum class Eigen : unsigned char {
        Keine,
        // An entry that exists but is neither a regular file nor a directory (a FIFO, a
        // device, a socket, a dangling symbolic link).
        KeineGewoehnlicheDatei,
        // A file whose mode grants writing to no one: not replaced, not even by root.
        Schreibgeschuetzt,
        // A symbolic link at the output path that belongs neither to this user nor to the
        // owner of its directory: not followed.
        FremdeVerknuepfung,
        // A security attribute (security.*) that this process may not give a new file.
        NichtUebertragbar,
        // The drive did not answer in time; the step goes on alone, unseen. The path of the
        // failure is the drive's mount point.
        AntwortetNicht,
        // The file at the target stands where the user agreed to replace it, but the file
        // system refuses to put the new one over it (an SMB server whose file another client
        // holds open, say).
        NichtErsetzbar,
        // The file at the target is the input of the conversion.
        DieEingabe,
        // The file at a name is another one than the step was for: another program put it
        // there meanwhile.
        Ausgetauscht,
    };

    constexpr Ursache() = default;
    constexpr explicit Ursache(Eigen eigen) : eigen_(eigen) {}
    // The errno value `nummer`; 0 is no failure.
    static constexpr Ursache System(int nummer) {
        Ursache ursache;
        ursache.nummer_ = nummer;
        return ursache;
    }
    // The errno value the last failed call left.
    static Ursache Errno() { return System(errno); }

    constexpr explicit operator bool() const { return nummer_ != 0 || eigen_ != Eigen::Keine; }
    // The errno value; 0 for the program's own reasons.
    constexpr int Systemnummer() const { return nummer_; }
    constexpr Eigen Eigener() const { return eigen_; }
    // True if this is the errno value `nummer`.
    constexpr bool Ist(int nummer) const { return eigen_ == Eigen::Keine && nummer_ == nummer; }

    friend constexpr bool operator==(const Ursache&, const Ursache&) = default;

private:
    int nummer_ = 0;
    Eigen eigen_ = Eigen::Keine;
};

inline constexpr Ursache KeineGewoehnlicheDatei{Ursache::Eigen::KeineGewoehnlicheDatei};
inline constexpr Ursache Schreibgeschuetzt{Ursache::Eigen::Schreibgeschuetzt};
inline constexpr Ursache FremdeVerknuepfung{Ursache::Eigen::FremdeVerknuepfung};
inline constexpr Ursache NichtUebertragbar{Ursache::Eigen::NichtUebertragbar};
inline constexpr Ursache AntwortetNicht{Ursache::Eigen::AntwortetNicht};
inline constexpr Ursache NichtErsetzbar{Ursache::Eigen::NichtErsetzbar};
inline constexpr Ursache DieEingabe{Ursache::Eigen::DieEingabe};
inline constexpr Ursache Ausgetauscht{Ursache::Eigen::Ausgetauscht};

// The step of the file layer that failed.
enum class Schritt : unsigned char {
    Keiner,
    Pruefen,        // looking at what stands at a path, and whether it may be replaced
    Folgen,         // following the symbolic links at the output path
    Oeffnen,        // opening the input, the output's directory or a directory to list
    Lesen,          // reading the input or a directory
    Anlegen,        // creating the file the output is written to
    Schreiben,      // writing the output
    Sichern,        // flushing the output to the disk
    Eigenschaften,  // giving the output the owner, group, mode and attributes of the old file
    Benennen,       // giving the output its name, or the name of the copy beside the target
    Ueberschreiben, // rewriting an existing file in place
    Papierkorb,     // putting the old content of the file replaced into the trash
};

// A failure of the file layer; an empty one (no Ursache) is success.
struct Dateifehler {
    Schritt schritt = Schritt::Keiner;
    Ursache ursache;
    QByteArray pfad; // the path or, inside the output's directory, the name the step acted on

    explicit operator bool() const { return static_cast<bool>(ursache); }
};

// The failure of `schritt` on `pfad` for the errno value `nummer` (0: none).
inline Dateifehler Fehlschlag(Schritt schritt, int nummer, QByteArray pfad = {}) {
    return {schritt, Ursache::System(nummer), std::move(pfad)};
}
inline Dateifehler Fehlschlag(Schritt schritt, Ursache ursache, QByteArray pfad = {}) {
    return {schritt, ursache, std::move(pfad)};
}
