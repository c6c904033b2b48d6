// FileInput..FileInput4 and FileOutput..FileOutput4 in a script run.
#include "scriptrig.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The scripts and the program's messages end their lines in CR LF, so the one-line scripts and the
// expected texts below are closed with it.
const QString kCrLf = QStringLiteral("\r\n");

// Returns a marker instead of an empty array when the file can't be opened, so that a comparison
// tells a file that was never made from one that is empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(FileObjects, WrittenAndReadBackByTheScript)
{
    ScriptRig rig;
    // Both outputs are open at once, which shows that the numbered objects hold separate files.
    // WriteLine with False leaves out the line end, so "sec" and "ond" become one line. Both files
    // are closed before they are read back.
    ASSERT_EQ(rig.run(scriptLines({"FileOutput.CreateFile \"out.txt\"",
                             "FileOutput.WriteLine \"first\"",
                             "FileOutput.WriteLine \"sec\", False",
                             "FileOutput.WriteLine \"ond\"",
                             "FileOutput2.CreateFile \"raw.bin\", True",
                             "For i = 0 To 255 : FileOutput2.WriteByte i : Next",
                             "FileOutput.CloseFile",
                             "FileOutput2.CloseFile",
                             "FileInput3.OpenFile \"out.txt\"",
                             "Do While Not FileInput3.EndOfFile : MsgBox FileInput3.GetLine() : Loop",
                             "FileInput4.OpenFile \"raw.bin\", True",
                             "n = 0 : s = 0",
                             "Do While Not FileInput4.EndOfFile : b = FileInput4.GetByte() : s = s + b : n = n + 1 : Loop",
                             "MsgBox n & \" \" & s & \" \" & FileInput4.IsOpen & \" \" & FileInput.IsOpen",
                             "MsgBox FileInput.FileExists(\"out.txt\") & \" \" & FileOutput.FileExists(\"*.bin\")"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    // The byte loop counts 256 bytes with the sum 255 * 256 / 2 = 32640. FileInput4 is still open
    // because the script doesn't close it, while FileInput was never opened. FileExists also
    // accepts a pattern: "*.bin" finds raw.bin.
    EXPECT_EQ(rig.reports(), (QStringList{"first", "second", "256 32640 True False", "True True"}));
    EXPECT_EQ(readFile(rig.folder + QStringLiteral("out.txt")), QByteArray("first\r\nsecond\r\n"));
    QByteArray all;
    // The counter is an int because a char could not reach 256. Going through all byte values
    // shows that binary mode leaves bytes such as 0, 10 and 13 as they are.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(readFile(rig.folder + QStringLiteral("raw.bin")), all);
}

TEST(FileObjects, AFileLeftOpenIsCompleteAfterTheRun)
{
    ScriptRig rig;
    // The script never calls CloseFile and even opens the file for reading while FileOutput4 still
    // has it. The run must end normally, with the line on disk afterwards.
    ASSERT_EQ(rig.run(scriptLines({"FileOutput4.CreateFile \"left.txt\"", "FileOutput4.WriteLine \"kept\"",
                             "FileInput2.OpenFile \"left.txt\""})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(readFile(rig.folder + QStringLiteral("left.txt")), QByteArray("kept\r\n"));
}

TEST(FileObjects, ErrorsNameTheObjectAndTheMethod)
{
    // Reports name the object without its number: FileInput2 and FileInput4 both appear as
    // FileInput. The help number goes with the kind of object, 69 for input and 70 for output. %1
    // stands where the rig's folder belongs.
    const struct {
        const char* script;
        const char* report;
        int help;
    } cases[] = {
        {"FileInput2.OpenFile \"\"", "FileInput.OpenFile: User aborted", 69},
        {"FileInput.OpenFile \"missing.txt\", True", "FileInput.OpenFile: Failed to open file \"%1missing.txt\"", 69},
        {"x = FileInput4.GetLine()", "FileInput.GetLine: No file open", 69},
        {"FileOutput3.CreateFile \"x.bin\", True, True", "FileOutput.CreateFile: For binary files you cannot use "
                                                          "appendData = True",
         70},
        {"FileOutput.WriteByte 1", "FileOutput.WriteByte: No file open", 70},
        {"FileOutput.CreateFile \"a.txt\" : FileOutput.CreateFile \"b.txt\"",
         "FileOutput.CreateFile: File already open (%1a.txt)", 70},
    };
    // A new rig for each case keeps a file left open, or the message of one case, out of the next.
    for (const auto& c : cases) {
        ScriptRig rig;
        rig.run(QString::fromUtf8(c.script) + kCrLf);
        // The checks below dereference the message, so a case without one ends the whole test
        // here.
        ASSERT_NE(rig.lastMessage(), nullptr) << c.script;
        const QString report = rig.inFolder(c.report);
        EXPECT_EQ(rig.lastMessage()->text, QStringLiteral("Error in line 1\r\n") + report + kCrLf) << c.script;
        EXPECT_EQ(rig.lastMessage()->helpContext, c.help) << c.script;
    }
    // An empty file name asks the user through a dialog. With no answer prepared this counts as
    // aborted, as in the first case above, but the request is still recorded and can be checked.
    ScriptRig dialog;
    dialog.run(scriptLines({"FileInput2.OpenFile \"\""}));
    ASSERT_EQ(dialog.scriptWindow.chooser.requests.size(), 1);
    EXPECT_EQ(dialog.scriptWindow.chooser.requests[0].title, QStringLiteral("FileInput.OpenFile - Open File"));
    EXPECT_EQ(dialog.scriptWindow.chooser.requests[0].directory, dialog.folder);
}

TEST(FileObjects, DialogsStartWhereTheLastOneEnded)
{
    ScriptRig rig;
    ASSERT_TRUE(QDir().mkpath(rig.folder + QStringLiteral("data")));
    // The answers are used up in order: the save dialog takes the first, the empty name in
    // OpenFile the second. Only in.txt has to exist, since picked.txt is merely returned as a
    // name.
    rig.scriptWindow.chooser.answers = {rig.folder + QStringLiteral("data/picked.txt"),
                                        rig.folder + QStringLiteral("data/in.txt")};
    QFile in(rig.folder + QStringLiteral("data/in.txt"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // The line ends in a bare LF, and GetLine must still return "line" without it.
    in.write("line\n");
    in.close();
    ASSERT_EQ(rig.run(scriptLines({"MsgBox FileOutput.Dialog(\"Where?\", \"proposal.txt\", \"Text (*.txt)|*.txt\")",
                             "FileInput.OpenFile \"\"", "MsgBox FileInput.GetLine()",
                             "MsgBox TN.GetEnvironment(\"TRAVINEL_DIALOGDIR\")"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.reports(), (QStringList{rig.folder + "data/picked.txt", "line", rig.folder + "data/"}));
    const auto& requests = rig.scriptWindow.chooser.requests;
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].title, QStringLiteral("Where?"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("Text (*.txt)|*.txt"));
    EXPECT_EQ(requests[0].fileName, QStringLiteral("proposal.txt"));
    EXPECT_EQ(requests[0].directory, rig.folder);
    // The first dialog started in the rig's folder; its answer lay in data/, so the second one
    // starts there.
    EXPECT_EQ(requests[1].directory, rig.folder + QStringLiteral("data/"));
}

TEST(FileObjects, AWriteFailureIsReportedAtTheEndOfTheRun)
{
    ScriptRig rig;
    // /dev/full takes every open and refuses every write.
    const int rc = rig.run(scriptLines({"FileOutput.CreateFile \"/dev/full\"", "FileOutput.WriteLine \"lost\""}));
    // The script itself runs to its end, since WriteLine raises no error. The failure shows when
    // the file is closed after the run, so the message names CloseFile, which the script never
    // calls, and has no "Error in line" heading.
    EXPECT_EQ(rc, ProgramMain::kExitScriptFailed);
    ASSERT_NE(rig.lastMessage(), nullptr);
    EXPECT_EQ(rig.lastMessage()->text,
              QStringLiteral("FileOutput.CloseFile: Error while writing to the file \"/dev/full\"\r\n"));
}

} // namespace
