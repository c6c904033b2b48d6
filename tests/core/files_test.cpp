/*
 * Checks the file reader, the string collector and the path helpers against real files in
 * temporary locations and tables of inputs with expected results. The reader tests share two
 * helpers: writeFile puts exact bytes on disk and returns the path, which most callers hand to
 * readLines or straight to a ClInputFile. readLines drains the file into a list, so line breaking
 * can be compared as a whole.
 */
#include "core/fileerror.h"
#include "core/inputfile.h"
#include "core/pathutil.h"
#include "core/stringconcat.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The file name is fixed, so a second call on the same directory truncates the earlier content;
// read one case before writing the next. The QFile closes as it leaves scope, which flushes the
// bytes before the caller opens the path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    return path;
}

// The end is tested before each read because a read past it throws. An empty file therefore gives
// an empty list, not one empty line.
QStringList readLines(const QString& path)
{
    ClInputFile in;
    in.OpenFile(path);
    QStringList lines;
    while (!in.EndOfFile())
        lines << in.ReadInfo();
    return lines;
}

} // namespace

TEST(InputFile, LinesEndAtCrLfOrEitherAlone)
{
    QTemporaryDir dir;
    struct Case { QByteArray content; QStringList lines; };
    // CR followed by LF is one break, but LF followed by CR is two, so "a\n\rb" has an empty line
    // in the middle. A break at the end of the file adds no empty last line. The last case goes
    // through the ANSI table: byte 0x80 becomes the euro sign.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        {"", {}},
        {"\xe4\x80", {QStringLiteral("\u00e4\u20ac")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readLines(writeFile(dir, c.content)), c.lines) << c.content.toStdString();
}

TEST(InputFile, CrLfSplitAcrossTheReadBufferIsOneBreak)
{
    QTemporaryDir dir;
    // The filler fills offsets 0 to 65534, so the CR is the last byte of the first 64 KiB and the
    // LF the first byte after it. Losing track of the CR between blocks would add an empty line
    // and give three lines instead of two.
    QByteArray content(64 * 1024 - 1, 'x');
    content += "\r\nend";
    const QStringList lines = readLines(writeFile(dir, content));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 64 * 1024 - 1);
    EXPECT_EQ(lines[1], QStringLiteral("end"));
}

TEST(InputFile, BinaryAndCharacterReadsReturnTheStoredBytes)
{
    QTemporaryDir dir;
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString path = writeFile(dir, all);

    ClInputFile bin;
    bin.OpenBinaryFile(path);
    EXPECT_TRUE(bin.isBinary());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(bin.ReadByteInfo(), i);
    EXPECT_TRUE(bin.EndOfFile());
    EXPECT_THROW(bin.ReadByteInfo(), FileError);

    ClInputFile text;
    text.OpenFile(path);
    // The range ends with 0x80, where the ANSI byte and the Unicode value (0x20AC) differ, so it
    // proves that the stored byte comes back. CR and LF are returned like other characters here.
    for (int i = 0; i < 0x81; ++i)
        ASSERT_EQ(text.ReadCharacter(), i);
}

TEST(InputFile, FailuresAreRaised)
{
    ClInputFile in;
    // A reader that was never opened counts as being at its end, so a drain loop on it stops at
    // once.
    EXPECT_TRUE(in.EndOfFile());
    EXPECT_THROW(in.OpenFile(QStringLiteral("/nonexistent/file.txt")), FileError);
    EXPECT_FALSE(in.isOpen());
    QTemporaryDir dir;
    in.OpenFile(writeFile(dir, "x"));
    EXPECT_EQ(in.ReadInfo(), QStringLiteral("x"));
    EXPECT_THROW(in.ReadInfo(), FileError);
    in.CloseFile();
    EXPECT_TRUE(in.EndOfFile());
}

TEST(StringConcat, GrowsBy64AndKeepsOrder)
{
    ClStringConcat s;
    EXPECT_EQ(s.slotCount(), 64);
    s.replace(QStringLiteral("first"));
    EXPECT_EQ(s.getResult(), QStringLiteral("first"));
    s.reset();
    QString expected;
    for (int i = 0; i < 65; ++i) {
        s.append(QString::number(i) + u',');
        expected += QString::number(i) + u',';
    }
    // Pieces 0 to 63 fill the first block of 64 slots; the 65th piece needs a second block.
    EXPECT_EQ(s.slotCount(), 128);
    EXPECT_EQ(s.getResult(), expected);
    EXPECT_EQ(s.size(), expected.size());
    // Only the last piece is replaced. That piece is "64,", three characters long, hence the chop
    // of 3 on the expected text.
    s.replace(QStringLiteral("END"));
    expected.chop(3);
    expected += QStringLiteral("END");
    EXPECT_EQ(s.getResult(), expected);
    EXPECT_EQ(s.size(), expected.size());
}

TEST(Paths, SplitAndExtensions)
{
    struct Case { const char* fn; QString in; QString out; };
    // Either kind of slash splits a path, and the last one counts: "sub\\dir/x.pts" gives "x.pts".
    // A directory keeps its closing separator, which is why "b.ptp" has an empty one. Removal is
    // narrower than lookup: "a.b" and "test.html" stay whole.
    const Case cases[] = {
        {"name", "C:\\a\\b.ptp", "b.ptp"},
        {"name", "C:\\a\\", ""},
        {"name", "b.ptp", "b.ptp"},
        {"name", "/home/u/p.ptp", "p.ptp"},
        {"name", "sub\\dir/x.pts", "x.pts"},
        {"dir", "C:\\a\\b.ptp", "C:\\a\\"},
        {"dir", "b.ptp", ""},
        {"dir", "/home/u/p.ptp", "/home/u/"},
        {"dir", " /home/u/ ", "/home/u/"},
        {"noext", "test.ptp", "test"},
        {"noext", "test.html", "test.html"},
        {"noext", "a.b", "a.b"},
        {"noext", " x.ptp ", "x"},
        {"ext", "test.ptp", ".ptp"},
        {"ext", "test.ab", ".ab"},
        {"ext", "a.ptp", ".ptp"},
        {"ext", ".ptp", ""},
        {"ext", "noextension", ""},
    };
    for (const auto& c : cases) {
        const std::string fn = c.fn;
        QString got = fn == "name" ? getFileNameFromPath(c.in)
                      : fn == "dir" ? getDirectoryFromPath(c.in)
                      : fn == "noext" ? removeFileExtension(c.in)
                                      : getFileExtension(c.in);
        EXPECT_EQ(got, c.out) << c.fn << " " << c.in.toStdString();
    }
}

TEST(Paths, TrailingSeparatorAndFolders)
{
    // Blanks at the end are trimmed before the slash is added. A path that already ends in a slash
    // of either kind stays unchanged, so repeated calls do not pile up separators.
    QString p = QStringLiteral("/tmp/x  ");
    addTrailingBackslash(p);
    EXPECT_EQ(p, QStringLiteral("/tmp/x/"));
    addTrailingBackslash(p);
    EXPECT_EQ(p, QStringLiteral("/tmp/x/"));
    QString w = QStringLiteral("C:\\x\\");
    addTrailingBackslash(w);
    EXPECT_EQ(w, QStringLiteral("C:\\x\\"));
    EXPECT_TRUE(getAppPath().endsWith(u'/'));
    EXPECT_TRUE(getCurrentDir().endsWith(u'/'));
    EXPECT_EQ(getSpecialFolderPath(0x7777, false), QString());
    EXPECT_EQ(toNativeRelativePath(QStringLiteral("inc\\lib.pts")), QStringLiteral("inc/lib.pts"));
}

TEST(Paths, TempFilesAreNewAndDistinct)
{
    // The call creates an empty file as well as choosing its name, so the test must delete the
    // files itself.
    const QString a = getTempFileName(QStringLiteral("trv"));
    const QString b = getTempFileName(QStringLiteral("trv"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("trv")));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(QFileInfo(a).size(), 0);
    QFile::remove(a);
    QFile::remove(b);
}
