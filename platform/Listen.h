#pragma once

// The list controls of the window: drives, directories and files, each with the behaviour
// the window's handlers rely on.

#include "Meldungen.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QListView>
#include <QListWidget>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Names of a directory's entries as the file system has them (bytes, usually UTF-8), in one
// block of memory.
class Namensliste {
public:
    qsizetype size() const { return static_cast<qsizetype>(eintraege_.size()); }
    std::string_view bytes(qsizetype i) const {
        const auto& [anfang, laenge] = eintraege_[static_cast<std::size_t>(i)];
        return std::string_view(text_).substr(anfang, laenge);
    }
    // The name as the user sees it.
    QString name(qsizetype i) const;
    QStringList alle() const;
    void Haenge(std::string_view name) {
        eintraege_.emplace_back(text_.size(), name.size());
        text_.append(name);
    }
    // Puts the names in the order of the indices `folge`.
    void Ordne(const std::vector<std::uint32_t>& folge);

private:
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> eintraege_;
};
using Namen = std::shared_ptr<const Namensliste>;

// Sorts names as German users expect: case-insensitive, umlauts in place, numbers by value.
void SortiereDeutsch(QStringList& namen);
void SortiereDeutsch(Namensliste& namen);

// True if the file name (UTF-8) matches the pattern: "*" any run of characters, "?" one
// character, letters in either case.
bool PasstMuster(std::string_view muster, std::string_view name);

enum class Eintragsart { Datei, Verzeichnis };

// The not hidden entries of `pfad` of the kind `art` (regular files, or directories, each
// also through a symbolic link) whose names match `muster`, in German order. Lists that show
// one directory read it once: a reading is used again while the directory is unchanged (the
// same directory, with the same modification and status change times), has no symbolic
// links, and had been quiet for a second when it was read. Returns 0 or an errno value.
int LiesSortiert(const QString& pfad, const QString& muster, Eintragsart art, Namen& namen);

// The clock that tells when a directory was read (tests set a later one, so that a directory
// they just made counts as quiet); null for the system's.
using Uhr = timespec (*)();
void SetzeLeseuhr(Uhr uhr);

// Reports a failed list operation, naming the path and the reason.
QString Listenfehler(const QString& pfad, int fehlernummer);

// `pfad` if it can be read, else the nearest directory above it that can ("/" at last).
QString NaechstesLesbares(const QString& pfad);

// Where the lists start: the working directory, or, if that cannot be read (deleted, or
// closed to this user), the nearest directory above it that can, else the home directory.
struct Startort {
    QString verzeichnis;  // where the lists start
    QString arbeit;       // the working directory as far as known (empty if not)
    int fehlernummer = 0; // why it could not be read; 0 if the lists start there
};
Startort FindeStartort();

// The message for a start away from the working directory; empty if the lists start there.
QString Startmeldung(const Startort& ort);

struct Laufwerk {
    QString wurzel; // the mount point; a directory list accepts it as a path
    QString name;   // the volume's name, empty if it has none
};
using Laufwerksquelle = std::function<QList<Laufwerk>()>;

// "/" and every mounted volume a user keeps files on.
QList<Laufwerk> SystemLaufwerke();

// A drive list. Its drive is the mount point of the selected volume.
class Laufwerksliste : public QComboBox {
    Q_OBJECT
public:
    // Shows the drive of the working directory.
    explicit Laufwerksliste(Laufwerksquelle quelle = SystemLaufwerke, QWidget* eltern = nullptr);
    // Starts with `laufwerke`, read from `quelle` already (several lists can share one
    // reading), showing the drive of `start`; reads `quelle` again whenever opened.
    Laufwerksliste(Laufwerksquelle quelle, const QList<Laufwerk>& laufwerke, const QString& start,
                   QWidget* eltern);

    QString drive() const;
    // Selects the volume that holds `pfad`, without a change notification.
    void zeigeLaufwerkVon(const QString& pfad);

signals:
    // The user (or the program) selected another drive.
    void Change();

protected:
    void showPopup() override;
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void fuelle(const QList<Laufwerk>& laufwerke);
    Laufwerksquelle quelle_;
};

// A directory list: the chain of directories from "/" down to the current one, then the
// current one's subdirectories. A double-click or Enter opens an entry.
class Verzeichnisliste : public QListWidget {
    Q_OBJECT
public:
    // Starts in `start`, or where it cannot be read in the nearest directory above.
    explicit Verzeichnisliste(const QString& start, QWidget* eltern = nullptr);

    QString path() const { return pfad_; }
    // Goes to another directory. If it differs from the current one, the list is re-read
    // and Change is raised before this returns. A directory that cannot be opened is
    // reported; the path then stays as it was and false is returned.
    bool setPath(const QString& pfad);
    // Re-reads the current directory. If it cannot be read any more, the list moves to the
    // nearest directory above it that can, and raises Change.
    void refresh();
    void setMeldungen(Meldungen* meldungen) { meldungen_ = meldungen; }

signals:
    void Change();

protected:
    bool event(QEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;

private:
    void oeffne(QListWidgetItem* eintrag);
    bool lies(const QString& pfad);
    QIcon ordnerOffen_;
    QIcon ordnerZu_;
    QString pfad_;
    Meldungen* meldungen_ = nullptr;
};

// The names of a file list for its view: each name is made into text only when it is shown.
class Namensmodell : public QAbstractListModel {
    Q_OBJECT
public:
    explicit Namensmodell(QObject* eltern);
    void Setze(Namen namen);
    int rowCount(const QModelIndex& eltern = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

private:
    Namen namen_;
};

// A file list: the regular, not hidden files of its path that match its pattern. A view on
// a list of names, so that a directory of many files costs little more than reading it.
class Dateiliste : public QListView {
    Q_OBJECT
public:
    // Lists `start` with the pattern `muster`.
    explicit Dateiliste(const QString& start, QString muster = QStringLiteral("*"),
                        QWidget* eltern = nullptr);

    QString path() const { return pfad_; }
    // Shows the files of another directory; the selection is cleared.
    bool setPath(const QString& pfad);
    QString pattern() const { return muster_; }
    void setPattern(const QString& muster);
    // The selected file's name without directory, empty while none is selected.
    QString fileName() const;
    // The number of files listed.
    int count() const { return modell_->rowCount(); }
    void refresh();
    void setMeldungen(Meldungen* meldungen) { meldungen_ = meldungen; }

signals:
    // A file was double-clicked or chosen with Enter.
    void DblClick();

protected:
    bool event(QEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;

private:
    bool lies(const QString& pfad);
    Namensmodell* modell_; // a child of the list, so that it outlives the view's end
    QString pfad_;
    QString muster_;
    Meldungen* meldungen_ = nullptr;
};

// A label whose caption reads back exactly as written. With `ueberallUmbrechen` a long
// caption (a path has no spaces) wraps at any character.
class Beschriftung : public QLabel {
    Q_OBJECT
public:
    explicit Beschriftung(QWidget* eltern = nullptr, bool ueberallUmbrechen = false);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

private:
    QString caption_;
    bool ueberallUmbrechen_;
};
