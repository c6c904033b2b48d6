// Finding the files of a project whatever the case of their suffix.
#include "settingstestutil.h"

#include "settings/projectpaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProjectPaths, SplitIntoFolderAndName)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/data/p/Demo.ptp", "/data/p/", "Demo"},
        {"/data/p/Demo.PTN", "/data/p/", "Demo"},
        {"/data/p/Demo", "/data/p/", "Demo"},
        {"/data/p/my.project.ptp", "/data/p/", "my.project"},
        {"/data/p/a.ptp", "/data/p/", "a"},
        {"/data/p/.ptp", "/data/p/", ".ptp"}, // too short to lose an extension
        {"C:\\Projects\\Old.ptp", "C:\\Projects\\", "Old"},
        {"Demo.ptp", "", "Demo"},
    };
    for (const auto& c : cases) {
        QString folder, name;
        splitPathAndName(QLatin1String(c.path), folder, name);
        EXPECT_EQ(folder, QLatin1String(c.folder)) << c.path;
        EXPECT_EQ(name, QLatin1String(c.name)) << c.path;
    }
}

TEST(ProjectPaths, SuffixMatchedWithoutRegardToCaseBaseNameExactly)
{
    // The two Other files are separate only on a file system that tells upper from lower case.
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    for (const char* name : {"Demo.PTN", "Demo_AUTO.Pts", "demo.ptp", "Other.ptn", "Other.PTN"})
        writeFileBytes(folder + QLatin1String(name), "x");
    // A folder whose name would match, so a lookup that went by names alone would wrongly return
    // it.
    QDir(folder).mkdir(QStringLiteral("Folder.ptn"));

    EXPECT_EQ(findFileIgnoringSuffixCase(folder, QStringLiteral("Demo"), QStringLiteral(".ptn")),
              folder + QStringLiteral("Demo.PTN"));
    EXPECT_EQ(findFileIgnoringSuffixCase(folder, QStringLiteral("Demo"), QStringLiteral("_auto.pts")),
              folder + QStringLiteral("Demo_AUTO.Pts"));
    // The exact spelling wins over another case.
    EXPECT_EQ(findFileIgnoringSuffixCase(folder, QStringLiteral("Other"), QStringLiteral(".ptn")),
              folder + QStringLiteral("Other.ptn"));
    // Base names keep their case; folders are no files.
    EXPECT_TRUE(findFileIgnoringSuffixCase(folder, QStringLiteral("Demo"), QStringLiteral(".ptp")).isEmpty());
    EXPECT_TRUE(findFileIgnoringSuffixCase(folder, QStringLiteral("DEMO"), QStringLiteral(".ptn")).isEmpty());
    EXPECT_TRUE(findFileIgnoringSuffixCase(folder, QStringLiteral("Folder"), QStringLiteral(".ptn")).isEmpty());
    // A folder that does not exist gives the same empty result as a file that is not found.
    EXPECT_TRUE(findFileIgnoringSuffixCase(folder + QStringLiteral("gone/"), QStringLiteral("Demo"),
                                           QStringLiteral(".ptn"))
                    .isEmpty());

    // Saving reuses the spelling on disk, so Demo.PTN is overwritten instead of gaining a second
    // Demo.ptn beside it. With no such file, the suffix is used as passed in.
    EXPECT_EQ(fileForSaving(folder, QStringLiteral("Demo"), QStringLiteral(".ptn")), folder + QStringLiteral("Demo.PTN"));
    EXPECT_EQ(fileForSaving(folder, QStringLiteral("New"), QStringLiteral(".ptn")), folder + QStringLiteral("New.ptn"));
}

TEST(ProjectPaths, AtomicWriteKeepsThePreviousFileOnFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ptp"));
    ASSERT_TRUE(writeFileAtomically(path, "previous"));
    {
        // The 100 bytes do not fit the limit of 16, so the write has to fail. The block ends the
        // limit before the later write of "next".
        FileSizeLimit limit(16);
        EXPECT_FALSE(writeFileAtomically(path, QByteArray(100, 'n')));
    }
    EXPECT_EQ(readFileBytes(path), QByteArray("previous"));
    // The failed attempt must leave no partial or temporary file listed beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.ptp")});
    ASSERT_TRUE(writeFileAtomically(path, "next"));
    EXPECT_EQ(readFileBytes(path), QByteArray("next"));
}

TEST(ProjectPaths, TextsBecomeOneLine)
{
    EXPECT_EQ(toSingleLine(QStringLiteral("plain")), QStringLiteral("plain"));
    // CR LF counts as one line end and gives one space, as LF or CR alone does. The two line ends
    // at the end give two spaces: nothing is merged or trimmed.
    EXPECT_EQ(toSingleLine(QStringLiteral("a\r\nb\nc\rd\r\n\r\n")), QStringLiteral("a b c d  "));
}
