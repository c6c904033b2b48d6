// The script file: its header, its text and the files that are refused.
#include "settingstestutil.h"

#include "settings/scriptfile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lets the cases be written with plain \n. The text must hold no CR LF already, as that would
// become CR CR LF.
QByteArray crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

// Takes raw bytes, so a test can hand over headers and line ends that the writer would not
// produce. The folder is temporary and goes when the function returns.
ScriptFileStatus readBytes(const QByteArray& bytes, QString& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.pts"));
    writeFileBytes(path, bytes);
    return readScriptFileText(path, text);
}

} // namespace

TEST(ScriptFile, WrittenWithHeaderAndFinalLineEnd)
{
    // The header has four lines: the mark, the version 1 and two empty ones. An empty script still
    // gets one line end after them.
    EXPECT_EQ(scriptFileBytes(QString()), crlf("TN_SCRIPTVERSION\n1\n\n\n\n"));
    EXPECT_EQ(scriptFileBytes(QStringLiteral("a = 1\r\nb = 2")), crlf("TN_SCRIPTVERSION\n1\n\n\na = 1\nb = 2\n"));
    // The final line end is added only where it is lacking, so "x" and "x\r\n" give the same file.
    EXPECT_EQ(scriptFileBytes(QStringLiteral("x\r\n")), crlf("TN_SCRIPTVERSION\n1\n\n\nx\n"));
    // The editor may hand over LF or CR alone; the file always has CR LF.
    EXPECT_EQ(scriptFileBytes(QStringLiteral("a\nb\rc\r\n\nd")), crlf("TN_SCRIPTVERSION\n1\n\n\na\nb\nc\n\nd\n"));
    // Windows-1252, one byte per character.
    EXPECT_EQ(scriptFileBytes(QStringLiteral("' \u00e4\u20ac")), QByteArray("TN_SCRIPTVERSION\r\n1\r\n\r\n\r\n' \xe4\x80\r\n"));
}

TEST(ScriptFile, TextRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.pts"));
    // What is read always ends with a line end here, so a text written without one comes back
    // longer. The last case shows that only the first four lines are taken as header: a script
    // that itself begins with the mark is kept whole.
    const struct {
        QString written;
        QString read;
    } cases[] = {
        {QString(), QStringLiteral("\r\n")},
        {QStringLiteral("MsgBox \"\u00fc\"\r\n"), QStringLiteral("MsgBox \"\u00fc\"\r\n")},
        {QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\r\n\r\nb\r\n")},
        {QStringLiteral("TN_SCRIPTVERSION\r\n1"), QStringLiteral("TN_SCRIPTVERSION\r\n1\r\n")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeScriptFile(path, c.written));
        QString text = QStringLiteral("stale");
        ASSERT_EQ(readScriptFileText(path, text), ScriptFileStatus::Ok);
        EXPECT_EQ(text, c.read);
    }
}

TEST(ScriptFile, HeaderChecks)
{
    const struct {
        const char* bytes;
        ScriptFileStatus status;
        const char* text;
    } cases[] = {
        {"  TN_SCRIPTVERSION \n1\nanything\nignored too\nx = 1\n", ScriptFileStatus::Ok, "x = 1\r\n"},
        {"TN_SCRIPTVERSION\n 1 \n\n\n", ScriptFileStatus::Ok, ""},
        {"TN_SCRIPTVERSION\n1\n\n\ny", ScriptFileStatus::Ok, "y\r\n"},
        {"TN_SCRIPTVERSION\n2\n\n\nx\n", ScriptFileStatus::NotAScriptFile, ""},
        {"tn_scriptversion\n1\n\n\nx\n", ScriptFileStatus::NotAScriptFile, ""},
        {"' just a script\n", ScriptFileStatus::NotAScriptFile, ""},
        {"TN_SCRIPTVERSION\n1\n\n", ScriptFileStatus::Unreadable, ""},
        {"TN_SCRIPTVERSION\none\n\n\nx\n", ScriptFileStatus::Unreadable, ""},
        {"", ScriptFileStatus::Unreadable, ""},
    };
    for (const auto& c : cases) {
        // The old content shows that text is cleared on failure too, so a caller is not left with
        // the previous script.
        QString text = QStringLiteral("stale");
        EXPECT_EQ(readBytes(crlf(c.bytes), text), c.status) << c.bytes;
        EXPECT_EQ(text, QLatin1String(c.text)) << c.bytes;
    }
    QString text = QStringLiteral("stale");
    EXPECT_EQ(readScriptFileText(QStringLiteral("/nonexistent/s.pts"), text), ScriptFileStatus::Unreadable);
    EXPECT_TRUE(text.isEmpty());
}

TEST(ScriptFile, LineEndsOfEveryKindRead)
{
    // These bytes bypass crlf(), so the file holds LF alone or CR alone. Both come back with CR
    // LF.
    for (const char* bytes : {"TN_SCRIPTVERSION\n1\n\n\na\nb\n", "TN_SCRIPTVERSION\r1\r\r\ra\rb\r"}) {
        QString text;
        ASSERT_EQ(readBytes(QByteArray(bytes), text), ScriptFileStatus::Ok);
        EXPECT_EQ(text, QStringLiteral("a\r\nb\r\n"));
    }
}

TEST(ScriptFile, FailedWriteLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.pts"));
    ASSERT_TRUE(writeScriptFile(path, QStringLiteral("old")));
    {
        // The header alone takes 25 bytes, so with 200 characters and a line end the file would
        // need 227, well over the limit of 40.
        FileSizeLimit limit(40);
        EXPECT_FALSE(writeScriptFile(path, QString(200, u'x')));
    }
    QString text;
    ASSERT_EQ(readScriptFileText(path, text), ScriptFileStatus::Ok);
    EXPECT_EQ(text, QStringLiteral("old\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.pts")});

    // A missing folder is not created; the write reports failure.
    EXPECT_FALSE(writeScriptFile(dir.filePath(QStringLiteral("missing/s.pts")), QStringLiteral("x")));
}
