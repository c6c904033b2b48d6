// The file calls behind the text-file writer and the project save: what they write,
// replace and refuse, on real files.
#include "platform/system/files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace {

// The tests run the file calls in a temporary directory and check the result through Qt or stat,
// independently of the calls under test. Opening and writing report failure as -1 or false and
// leave the reason in errno, while closing, creating, linking and renaming return the error number
// itself, 0 meaning success.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Returns void because the ASSERT macros leave the function with a plain return. Existing content
// is replaced.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t permissions(const QString& path)
{
    struct stat s {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &s), 0);
    // Drops the file type bits of st_mode, so the result compares directly with a value such as
    // 0640.
    return s.st_mode & 07777;
}

// Each test gets its own fixture, so its directory starts empty and goes away with it.
class Files : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(Files, WritingEmptiesOrAppends)
{
    const QString log = path("log.txt");
    writeFile(log, "old\r\n");
    // False appends and true empties first; the bytes go out unchanged, so the CR LF already there
    // stays.
    int fd = openFileForWriting(log, false);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeAllToFile(fd, "new", 3));
    EXPECT_EQ(closeFile(fd), 0);
    EXPECT_EQ(contents(log), QByteArray("old\r\nnew"));

    fd = openFileForWriting(log, true);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeAllToFile(fd, "x", 1));
    EXPECT_EQ(closeFile(fd), 0);
    EXPECT_EQ(contents(log), QByteArray("x"));
}

TEST_F(Files, FailuresGiveTheirErrno)
{
    EXPECT_EQ(openFileForWriting(path("missing/log.txt"), true), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(openFileForWriting(dir.path(), true), -1);
    EXPECT_EQ(errno, EISDIR);

    // A full device refuses the bytes.
    const int full = openFileForWriting(QStringLiteral("/dev/full"), false);
    // Skipped where the device can't be opened.
    if (full >= 0) {
        EXPECT_FALSE(writeAllToFile(full, "abc", 3));
        EXPECT_EQ(errno, ENOSPC);
        // The failed write has already reported the error, so closing still succeeds.
        EXPECT_EQ(closeFile(full), 0);
    }
    EXPECT_EQ(closeFile(-1), EBADF);
}

TEST_F(Files, ExclusiveCreationTakesThePermissionsOfTheFileItStandsFor)
{
    const QString target = path("project.ptn");
    writeFile(target, "doc");
    // Set with chmod because the umask could trim a mode given at creation.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    const QString staging = path("project.ptn.1.tmp");
    EXPECT_EQ(createEmptyFileExclusively(staging, target), 0);
    EXPECT_EQ(QFileInfo(staging).size(), 0);
    EXPECT_EQ(permissions(staging), 0640u);
    // Never over an existing file.
    writeFile(staging, "taken");
    EXPECT_EQ(createEmptyFileExclusively(staging, target), EEXIST);
    EXPECT_EQ(contents(staging), QByteArray("taken"));
    // Without the file it stands for: the default permissions.
    const QString fresh = path("fresh.tmp");
    // A missing model file is no error.
    EXPECT_EQ(createEmptyFileExclusively(fresh, path("none.ptn")), 0);
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

TEST_F(Files, RenameReplacesAndLinkKeepsASecondName)
{
    const QString target = path("project.ptn");
    const QString staged = path("staged.tmp");
    const QString kept = path("kept.tmp");
    writeFile(target, "old");
    writeFile(staged, "new");

    // The link must come before the rename: both names then lead to the old file, and the rename
    // moves only the target name to the new one, leaving the old content under kept.
    EXPECT_EQ(linkFile(target, kept), 0);
    EXPECT_EQ(linkFile(target, kept), EEXIST);
    EXPECT_EQ(renameReplacing(staged, target), 0);
    EXPECT_EQ(contents(target), QByteArray("new"));
    EXPECT_EQ(contents(kept), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(staged));
    // The first rename used up the staged name, so this one fails and must leave the target alone.
    EXPECT_EQ(renameReplacing(staged, target), ENOENT);
    EXPECT_EQ(contents(target), QByteArray("new"));
}

} // namespace
