// Tests of giving a finished file its name without replacing anything, on file systems with
// and without the rename that refuses to replace.
#include "Benennen.h"
#include "Deskriptor.h"
#include "Systemeingriff.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>

namespace {
class Benennen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        verzeichnis_ = Deskriptor(
            ::open(Pfadbytes(tmp_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(verzeichnis_.Offen());
        SchreibeDatei(Pfad("von"), "neuer Inhalt");
    }
    QString Pfad(const char* name) const { return tmp_.filePath(QString::fromUtf8(name)); }
    Ursache Umbenennen() { return BenenneUm(verzeichnis_, "von", "nach"); }

    QTemporaryDir tmp_;
    Deskriptor verzeichnis_;
};
} // namespace

// Where the rename that refuses to replace exists, and where it does not (a hard link takes
// its place): the file ends under its new name only, and a file at that name stays.
TEST_F(Benennen, UmbenennenErsetztNichts) {
    for (const bool ohneRenameat2 : {false, true}) {
        SCOPED_TRACE(ohneRenameat2 ? "ohne renameat2" : "mit renameat2");
        const eingriff::Ende ende;
        if (ohneRenameat2)
            eingriff::Auch("renameat2", EINVAL);
        SchreibeDatei(Pfad("von"), "neuer Inhalt");
        SchreibeDatei(Pfad("nach"), "fremd");
        EXPECT_EQ(Umbenennen(), Ursache::System(EEXIST));
        EXPECT_EQ(Lies(Pfad("nach")), "fremd");
        EXPECT_EQ(Lies(Pfad("von")), "neuer Inhalt");
        ASSERT_EQ(::unlink(Pfadbytes(Pfad("nach")).constData()), 0);
        EXPECT_EQ(Umbenennen(), Ursache());
        EXPECT_EQ(Lies(Pfad("nach")), "neuer Inhalt");
        EXPECT_FALSE(QFile::exists(Pfad("von")));
        ASSERT_EQ(::unlink(Pfadbytes(Pfad("nach")).constData()), 0);
    }
}

// When the old name cannot be removed after the link, the rename has failed: the file keeps
// its old name only, and the new name, which only this link made, is gone again.
TEST_F(Benennen, AlterNameBleibtBeiFehlschlag) {
    const eingriff::Ende ende;
    eingriff::Auch("renameat2", EINVAL);
    eingriff::Setze("unlinkat", EIO, 1, true);
    EXPECT_EQ(Umbenennen(), Ursache::System(EIO));
    eingriff::Aus();
    EXPECT_EQ(Lies(Pfad("von")), "neuer Inhalt");
    EXPECT_FALSE(QFile::exists(Pfad("nach")));
    struct stat st {};
    ASSERT_EQ(::stat(Pfadbytes(Pfad("von")).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}
