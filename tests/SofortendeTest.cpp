// The end at once: while a thread of the program hangs in a call on a drive that does not
// answer, and a file on that drive is open at the lowest descriptor, the connections to the
// display server and to other programs are cut at once.
#include "Dateihilfen.h"

#include "Sofortende.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

class Sofortende : public Testverzeichnis<> {};

// Until both `verbindung` and `rohr` show their other end closed, at most `ms`; true if so.
bool BeideZu(int verbindung, int rohr, qint64 ms) {
    pollfd beide[2] = {{verbindung, POLLIN, 0}, {rohr, POLLIN, 0}};
    QElapsedTimer uhr;
    uhr.start();
    int offen = 2;
    while (offen > 0 && uhr.elapsed() < ms) {
        if (::poll(beide, 2, 100) <= 0)
            continue;
        for (pollfd& ende : beide) {
            char zeichen = 0;
            if ((ende.revents & (POLLIN | POLLHUP)) != 0 && ::read(ende.fd, &zeichen, 1) == 0) {
                ende.fd = -1;
                --offen;
            }
        }
    }
    return offen == 0;
}

// The parent's side of a case: waits until the drive hangs in the child's fsync, tells the child
// to end at once, and waits up to `ms` for `verbindung` and `rohr` to show it gone; then lets the
// drive answer and collects the child. Whether both were closed meanwhile, and its status.
std::pair<bool, int> EndeBeiHaengendemLaufwerk(Einhaengung& fuse, pid_t kind, int verbindung,
                                               int rohr, qint64 ms) {
    QElapsedTimer uhr;
    uhr.start();
    bool angehalten = false;
    while (!(angehalten = fuse.Angehalten()) && uhr.elapsed() < 10000)
        ::usleep(20000);
    EXPECT_TRUE(angehalten) << "das Laufwerk hielt nicht beim fsync";
    EXPECT_EQ(::write(verbindung, "", 1), 1);
    const bool zu = angehalten && BeideZu(verbindung, rohr, ms);
    fuse.Fortsetzen();
    int status = -1;
    ::waitpid(kind, &status, 0);
    ::close(verbindung);
    ::close(rohr);
    return {zu, status};
}

// A child writes a file on a FUSE drive at descriptor 3 and asks for its fsync on a thread of
// its own; the drive stops in its answer, so that the thread hangs for good. The child then
// ends at once. Its connection (a socket, as the display server's is, at a higher descriptor)
// and its pipe to this test show the end while the drive still does not answer; the file is
// whole once it answers.
TEST_F(Sofortende, TrenntVerbindungenWaehrendEinFadenAmLaufwerkHaengt) {
    KONV_NUR_ALS_ROOT("FUSE einhängen");
    Einhaengung fuse;
    const QString netz = Pfad(QStringLiteral("netz"));
    KONV_EINHAENGEN(fuse.FuseHaltBei(Pfad(QStringLiteral("unten")), netz, "fsync"), fuse);
    const QByteArray datei = Pfadbytes(netz + QStringLiteral("/offen"));
    int verbindung[2];
    int rohr[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, verbindung), 0);
    ASSERT_EQ(::pipe(rohr), 0);
    std::fflush(nullptr);
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(verbindung[0]);
        ::close(rohr[0]);
        // Above every descriptor on the drive.
        if (::dup2(verbindung[1], 40) != 40 || ::dup2(rohr[1], 41) != 41)
            ::_exit(2);
        ::close(verbindung[1]);
        ::close(rohr[1]);
        ::close(3);
        const int fd = ::open(datei.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd != 3 || ::write(fd, "x", 1) != 1)
            ::_exit(2);
        std::thread([fd] { ::fsync(fd); }).detach();
        char weiter = 0;
        if (::read(40, &weiter, 1) != 1) // the drive hangs now
            ::_exit(2);
        BeendeSofort(0);
    }
    ::close(verbindung[1]);
    ::close(rohr[1]);
    ASSERT_GT(kind, 0);
    const auto [zu, status] = EndeBeiHaengendemLaufwerk(fuse, kind, verbindung[0], rohr[0], 10000);
    EXPECT_TRUE(zu) << "Verbindung oder Rohr blieben offen, solange das Laufwerk hing";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Lies(Pfad(QStringLiteral("unten/offen"))), QByteArray("x"));
}

// A program started with its standard descriptors closed (by a launcher, say) finds its
// connection to the display server at descriptor 0: the end at once cuts it there too, while
// a thread hangs on a drive.
TEST_F(Sofortende, TrenntVerbindungAnEinemStandardDeskriptor) {
    KONV_NUR_ALS_ROOT("FUSE einhängen");
    Einhaengung fuse;
    const QString netz = Pfad(QStringLiteral("netz"));
    KONV_EINHAENGEN(fuse.FuseHaltBei(Pfad(QStringLiteral("unten")), netz, "fsync"), fuse);
    const QByteArray datei = Pfadbytes(netz + QStringLiteral("/offen"));
    int verbindung[2];
    int rohr[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, verbindung), 0);
    ASSERT_EQ(::pipe(rohr), 0);
    std::fflush(nullptr);
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(verbindung[0]);
        ::close(rohr[0]);
        if (::dup2(verbindung[1], 0) != 0 || ::dup2(rohr[1], 41) != 41)
            ::_exit(2);
        ::close(verbindung[1]);
        ::close(rohr[1]);
        const int fd = ::open(datei.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, "x", 1) != 1)
            ::_exit(2);
        std::thread([fd] { ::fsync(fd); }).detach();
        char weiter = 0;
        if (::read(0, &weiter, 1) != 1) // the drive hangs now
            ::_exit(2);
        BeendeSofort(0);
    }
    ::close(verbindung[1]);
    ::close(rohr[1]);
    ASSERT_GT(kind, 0);
    const auto [zu, status] = EndeBeiHaengendemLaufwerk(fuse, kind, verbindung[0], rohr[0], 5000);
    EXPECT_TRUE(zu) << "die Verbindung an Deskriptor 0 blieb offen, solange das Laufwerk hing";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
