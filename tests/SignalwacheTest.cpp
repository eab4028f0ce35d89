// The handlers of SIGTERM, SIGINT and SIGHUP while an output is written: each signal ends the
// program as itself, and a drive that does not answer does not keep them from ending it.
#include "Dateihilfen.h"

#include "Signalwache.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Signalwache : public Testverzeichnis<> {};

// The status of `kind` once it has ended, waited for up to `ms`; -1 if it has not ended by then.
int EndeBinnen(pid_t kind, qint64 ms) {
    QElapsedTimer uhr;
    uhr.start();
    int status = 0;
    while (uhr.elapsed() < ms) {
        if (::waitpid(kind, &status, WNOHANG) == kind)
            return status;
        ::usleep(10000);
    }
    return -1;
}

// Two different signals during a rewrite in place: once it is done, the program ends by one of
// them, not by a third one that neither sender meant (SIGHUP and SIGINT are not SIGQUIT).
TEST_F(Signalwache, ZweiSignaleWaehrendDesUeberschreibensAmOrtEndenAlsEinesVonIhnen) {
    const std::pair<int, int> faelle[] = {{SIGHUP, SIGINT}, {SIGINT, SIGTERM}, {SIGHUP, SIGTERM}};
    for (const auto& [erstes, zweites] : faelle) {
        SCOPED_TRACE(std::to_string(erstes) + " und " + std::to_string(zweites));
        std::fflush(nullptr);
        const pid_t kind = ::fork();
        if (kind == 0) {
            wache::Beginne();
            wache::BeginneAnOrt();
            ::raise(erstes);
            ::raise(zweites);
            wache::BeendeAnOrt();
            ::sleep(5);
            ::_exit(0);
        }
        ASSERT_GT(kind, 0);
        const int status = EndeBinnen(kind, 10000);
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_TRUE(WTERMSIG(status) == erstes || WTERMSIG(status) == zweites)
            << "beendet durch Signal " << WTERMSIG(status);
    }
}

// SIGTERM while the temporary file of the output lies on a drive that does not answer: the
// program ends at once, though the file cannot be removed then; it goes once the drive answers.
TEST_F(Signalwache, SigtermEndetAuchWennDasLaufwerkDerTemporaerenDateiNichtAntwortet) {
    KONV_NUR_ALS_ROOT("FUSE einhängen");
    Einhaengung fuse;
    const QString netz = Pfad(QStringLiteral("netz"));
    KONV_EINHAENGEN(fuse.Fuse(Pfad(QStringLiteral("unten")), netz), fuse);
    SchreibeDatei(netz + QStringLiteral("/.aus.rte.tmp"), QByteArray("x"));
    int bereit[2];
    ASSERT_EQ(::pipe(bereit), 0);
    std::fflush(nullptr);
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(bereit[0]);
        const int verzeichnis = ::open(Pfadbytes(netz).constData(), O_RDONLY | O_DIRECTORY);
        if (verzeichnis < 0)
            ::_exit(2);
        wache::Beginne();
        wache::Merke(verzeichnis, QByteArrayLiteral(".aus.rte.tmp"));
        if (::write(bereit[1], "", 1) != 1)
            ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(bereit[1]);
    ASSERT_GT(kind, 0);
    char zeichen = 0;
    ASSERT_EQ(::read(bereit[0], &zeichen, 1), 1);
    ::close(bereit[0]);
    ASSERT_TRUE(fuse.Anhalten()) << fuse.grund;
    ASSERT_EQ(::kill(kind, SIGTERM), 0);
    const int status = EndeBinnen(kind, 3000);
    fuse.Fortsetzen();
    if (status == -1) {
        ::kill(kind, SIGKILL);
        ::waitpid(kind, nullptr, 0);
    }
    ASSERT_NE(status, -1) << "SIGTERM beendete das Programm nicht, solange das Laufwerk hing";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // Once the drive answers again, the temporary file goes.
    const QString temporaer = Pfad(QStringLiteral("unten/.aus.rte.tmp"));
    QElapsedTimer uhr;
    uhr.start();
    while (QFile::exists(temporaer) && uhr.elapsed() < 10000)
        ::usleep(20000);
    EXPECT_FALSE(QFile::exists(temporaer)) << "die temporäre Datei blieb";
}

} // namespace
