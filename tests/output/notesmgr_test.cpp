// The project documentation: the file's layout, saving and loading with the sections
// found by their headings (also at import offsets), the box's placeholders and its
// editing commands.
#include "core/desktopservices.h"
#include "core/rtftext.h"
#include "core/sequencelists.h"
#include "output/gui/clprojectnotesmgr.h"
#include "output/gui/richtextdocument.h"
#include "outputtestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Gives the plain text of RTF. Text that is not RTF comes back unchanged, so documentation stored
// as plain text can be compared in the same way.
QString plainOf(const QString& rtf)
{
    RtfText text;
    if (!rtfToText(rtf, text))
        return rtf;
    return text.plainText();
}

// Builds RTF from one run without attributes. The size 10 matches the display font size set by the
// fixture.
QString rtfOf(const QString& plain)
{
    RtfText text;
    text.fontName = QStringLiteral("Calibri");
    text.fontSize = 10;
    text.append(RtfTextRun{plain});
    return rtfFromText(text);
}

class NotesTest : public ::testing::Test {
protected:
    // The two callbacks read and count the fixture's members when they are called, so a test can
    // change modified after the manager was built.
    NotesTest()
        : mgr(lists, options, {[this] { return modified; }, [this] { ++saves; }})
    {
        options.textSetup.DispFontSize = 10;
        // The box is declared after the manager and does not exist yet while the manager is
        // constructed, so it can be attached only here.
        mgr.SetRtfControl(&box);
        // The clipboard does not belong to the fixture, so what an earlier test left there has to
        // be cleared.
        headless().clearClipboard();
    }
    static HeadlessDesktopServices& headless() { return headlessDesktopServices(); }
    // The list keeps a blank record behind the counted sequences, so after adding, the new
    // sequence is at count - 1 and the index count is the blank one.
    void addSend(const QString& name)
    {
        lists.sendSeq_addNewElement();
        lists.sendSequence(lists.sendSeqCount() - 1).name = name;
    }
    void addReceive(const QString& name)
    {
        lists.receiveSeq_addNewElement();
        lists.receiveSequence(lists.receiveSeqCount() - 1).name = name;
    }
    QString file() const { return dir.filePath(QStringLiteral("project.ptn")); }
    // Latin-1 turns each byte into one character, so the RTF reader sees the bytes of the file
    // unchanged.
    QString fileText() const { return plainOf(QString::fromLatin1(fileBytes(file()))); }
    QString boxText() const { return box.toPlainText(); }
    // The box is emptied first, so the text replaces a placeholder instead of joining it.
    void typeIntoBox(const QString& text)
    {
        box.clear();
        QTextCursor cursor(box.document());
        cursor.insertText(text);
    }

    QTemporaryDir dir;
    SequenceLists lists;
    UserOptions options;
    // While this is true, saving builds the file from the sequences and the notes; when it is
    // false, saving writes the contents kept from the last load or save.
    bool modified = true;
    int saves = 0;
    ClProjectNotesMgr mgr;
    QTextEdit box;
    // Scratch document for SaveRTFContents and LoadRTFContents; the text the user sees is in box.
    QTextDocument buffer;
};

TEST_F(NotesTest, WithoutDocumentationNoFileIsKept)
{
    addSend(QStringLiteral("s0"));
    // An old file is in place, so the test shows that saving without documentation deletes it
    // rather than skipping the write.
    ASSERT_TRUE(writeFile(file(), "{\\rtf1 old}"));
    EXPECT_TRUE(mgr.SaveRTFContents(buffer, file()));
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_TRUE(mgr.rtfDocFileContents.isEmpty());
    // Blank texts count as none.
    mgr.rtfDocNotepadPart = rtfOf(QStringLiteral("\n \n\t"));
    // RTF holding nothing but white space is not an empty string, so the check for missing
    // documentation has to look at its plain text.
    lists.sendSequence(0).documentation = rtfOf(QStringLiteral("\n\n"));
    EXPECT_TRUE(mgr.SaveRTFContents(buffer, file()));
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(NotesTest, FileHasTheMarkerAndAHeadingForEverySequence)
{
    addSend(QStringLiteral("s0"));
    addSend(QStringLiteral("s1"));
    addReceive(QStringLiteral("r0"));
    addReceive(QStringLiteral("r1"));
    // Only the last of the four sequences has a text. The others still get their headings.
    lists.receiveSequence(1).documentation = rtfOf(QStringLiteral("Hello"));
    ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));
    // The notes come first, then the Send and the Receive Sequences, each kind counted from 0. A
    // line break stands before each heading and two behind it, so an empty section is just its
    // heading.
    const QString expected = QStringLiteral(
        "\n|~~~~ TRAVINEL PROJECT DOCUMENTATION\n\n"
        "\n|~~~~ TRAVINEL SEND SEQUENCE INDEX= 0    NAME=s0\n\n"
        "\n|~~~~ TRAVINEL SEND SEQUENCE INDEX= 1    NAME=s1\n\n"
        "\n|~~~~ TRAVINEL RECEIVE SEQUENCE INDEX= 0    NAME=r0\n\n"
        "\n|~~~~ TRAVINEL RECEIVE SEQUENCE INDEX= 1    NAME=r1\n\nHello");
    EXPECT_EQ(fileText(), expected);
    // The heading lines are underlined, the texts are not.
    RtfText runs;
    // The underline is looked up run by run, because plain text no longer shows which characters
    // carry it.
    ASSERT_TRUE(rtfToText(QString::fromLatin1(fileBytes(file())), runs));
    EXPECT_EQ(runs.fontName, QStringLiteral("Calibri"));
    for (const RtfTextRun& run : runs.runs) {
        if (run.text.contains(QStringLiteral("|~~~~"))) {
            EXPECT_TRUE(run.underline) << run.text.toStdString();
        }
        if (run.text.contains(QStringLiteral("Hello"))) {
            EXPECT_FALSE(run.underline);
        }
    }

    // Back again: the text goes to its sequence, the notes stay empty.
    mgr.clearDocumentation();
    // The offsets 0, 0 mean that the indexes in the file are those of the lists.
    ASSERT_TRUE(mgr.LoadRTFContents(buffer, file(), 0, 0));
    EXPECT_EQ(plainOf(lists.receiveSequence(1).documentation).trimmed(), QStringLiteral("Hello"));
    EXPECT_TRUE(lists.receiveSequence(0).documentation.isEmpty());
    // An empty section gives an empty string, not RTF without text, so isEmpty() is enough to tell
    // that a sequence has no documentation.
    EXPECT_TRUE(lists.sendSequence(0).documentation.isEmpty());
    EXPECT_TRUE(mgr.rtfDocNotepadPart.isEmpty());
    EXPECT_FALSE(mgr.rtfDocFileContents.isEmpty());
    // The notes are shown, locked.
    EXPECT_EQ(boxText(), ClProjectNotesMgr::placeholderText(ClProjectNotesMgr::NOTE_LOCKED));
}

TEST_F(NotesTest, NotesAndFormattedTextsSurviveARoundTrip)
{
    addSend(QStringLiteral("Query"));
    addReceive(QStringLiteral("Answer"));
    // Notes with a bold red word, typed into the box.
    typeIntoBox(QStringLiteral("General "));
    QTextCursor cursor(box.document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat strong;
    strong.setFontWeight(QFont::Bold);
    strong.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("notes"), strong);
    // The two arguments pick the subject: -1, -1 is the notes, 0, -1 the first Send Sequence and
    // -1, 0 the first Receive Sequence.
    mgr.writeRtfToSequence(-1, -1);
    typeIntoBox(QStringLiteral("About the query\nsecond line"));
    mgr.writeRtfToSequence(0, -1);
    ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));

    mgr.clearDocumentation();
    ASSERT_TRUE(mgr.LoadRTFContents(buffer, file(), 0, 0));
    // Loading also shows the notes in the box, so no read is needed before this check.
    EXPECT_EQ(boxText().trimmed(), QStringLiteral("General notes"));
    bool foundStrong = false;
    // A fragment is a stretch of characters with one format, so the bold red word comes back as a
    // fragment of its own, apart from "General ".
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == QStringLiteral("notes")) {
                foundStrong = true;
                EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
                EXPECT_EQ(it.fragment().charFormat().foreground().color(), QColor(255, 0, 0));
            }
    EXPECT_TRUE(foundStrong);
    mgr.readRtfFromSequence(false, 0, -1);
    EXPECT_EQ(boxText().trimmed(), QStringLiteral("About the query\nsecond line"));
    mgr.readRtfFromSequence(false, -1, 0);
    // With false as its first argument the read shows the editable placeholder for a sequence
    // without text, whereas loading shows the locked one.
    EXPECT_EQ(boxText(), ClProjectNotesMgr::placeholderText(ClProjectNotesMgr::NOTE_EDITABLE));
}

TEST_F(NotesTest, SectionsThatNoLongerFitStayInTheNotes)
{
    addSend(QStringLiteral("Alpha"));
    addSend(QStringLiteral("Beta"));
    lists.sendSequence(0).documentation = rtfOf(QStringLiteral("alpha text"));
    lists.sendSequence(1).documentation = rtfOf(QStringLiteral("beta text"));
    ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));

    mgr.clearDocumentation();
    // A section goes to a sequence only if index and name both fit. The index 0 still exists, but
    // the name Alpha is gone.
    lists.sendSequence(0).name = QStringLiteral("Renamed");
    lists.sendSequence(1).name = QStringLiteral("BETA"); // letter case does not matter
    ASSERT_TRUE(mgr.LoadRTFContents(buffer, file(), 0, 0));
    EXPECT_TRUE(lists.sendSequence(0).documentation.isEmpty());
    EXPECT_EQ(plainOf(lists.sendSequence(1).documentation).trimmed(), QStringLiteral("beta text"));
    const QString notes = plainOf(mgr.rtfDocNotepadPart);
    // The heading is kept with the text, so the user can see where it belonged and nothing is lost
    // at the next save.
    EXPECT_TRUE(notes.contains(QStringLiteral("|~~~~ TRAVINEL SEND SEQUENCE INDEX= 0    NAME=Alpha\n\nalpha text")))
        << notes.toStdString();
    EXPECT_FALSE(notes.contains(QStringLiteral("beta")));
}

// A user's text may hold the section mark, even as a whole heading line, or the
// zero-width space that protects it: every text reads back exactly, also after
// further saves.
TEST_F(NotesTest, TextsHoldingTheSectionMarkReadBackExactly)
{
    const QString zwsp(QChar(0x200B));
    addSend(QStringLiteral("s"));
    addReceive(QStringLiteral("r"));
    // A complete notes heading inside the notes; unprotected, it would end them after the first
    // line.
    const QString notes = QStringLiteral("notes\n|~~~~ TRAVINEL PROJECT DOCUMENTATION\nend");
    // This heading names the Receive Sequence that really exists, so unprotected the word "after"
    // would become the documentation of r.
    const QString send = QStringLiteral("before\n|~~~~ TRAVINEL RECEIVE SEQUENCE INDEX= 0    NAME=r\nafter");
    // Mixes a mark in small letters, a mark already followed by two zero-width spaces, and one
    // whose zero-width space is followed by something else. Removing the protection must not take
    // away a space that the user had typed.
    const QString receive = QStringLiteral("a |~~~~ travinel b |~~~~") + zwsp + zwsp +
                            QStringLiteral(" TRAVINEL c |~~~~") + zwsp + QStringLiteral("x");
    mgr.rtfDocNotepadPart = rtfOf(notes);
    lists.sendSequence(0).documentation = rtfOf(send);
    lists.receiveSequence(0).documentation = rtfOf(receive);
    ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));
    // The file holds no mark that ends a section early.
    const QString filePlain = plainOf(QString::fromLatin1(fileBytes(file())));
    // The three marks left are the real headings: the notes, one Send and one Receive Sequence.
    // The count ignores letter case because headings are matched that way, so the mark in small
    // letters has to be broken up too.
    EXPECT_EQ(filePlain.count(QStringLiteral("|~~~~ TRAVINEL"), Qt::CaseInsensitive), 3);

    mgr.clearDocumentation();
    ASSERT_TRUE(mgr.LoadRTFContents(buffer, file(), 0, 0));
    EXPECT_EQ(plainOf(mgr.rtfDocNotepadPart).trimmed(), notes);
    EXPECT_EQ(plainOf(lists.sendSequence(0).documentation).trimmed(), send);
    EXPECT_EQ(plainOf(lists.receiveSequence(0).documentation).trimmed(), receive);

    // Saved and loaded again, the texts stay as they are: no escape is added twice.
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));
        mgr.clearDocumentation();
        ASSERT_TRUE(mgr.LoadRTFContents(buffer, file(), 0, 0));
    }
    EXPECT_EQ(plainOf(mgr.rtfDocNotepadPart).trimmed(), notes);
    EXPECT_EQ(plainOf(lists.sendSequence(0).documentation).trimmed(), send);
    EXPECT_EQ(plainOf(lists.receiveSequence(0).documentation).trimmed(), receive);
}

// A section is read whole, however long its RTF, so the next save keeps all of it.
TEST_F(NotesTest, LongSectionsAreReadWhole)
{
    addSend(QStringLiteral("long"));
    QString text;
    // Each line has 6 digits, a blank, 93 letters and a line break, 101 characters in all. 11000
    // lines make 1,111,000 characters, and the numbering makes a missing or doubled piece visible.
    for (int line = 0; line < 11000; ++line)
        text += QStringLiteral("%1 ").arg(line, 6, 10, QLatin1Char('0')) + QString(93, u'x') + u'\n';
    text += QStringLiteral("the end");
    lists.sendSequence(0).documentation = rtfOf(text);
    mgr.rtfDocNotepadPart = rtfOf(text);
    // Guards the test itself: with a shorter text it would pass without reaching the length it is
    // meant for.
    ASSERT_GT(lists.sendSequence(0).documentation.size(), 1000000);
    ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));

    mgr.clearDocumentation();
    ASSERT_TRUE(mgr.LoadRTFContents(buffer, file(), 0, 0));
    EXPECT_EQ(plainOf(lists.sendSequence(0).documentation).trimmed(), text);
    EXPECT_EQ(plainOf(mgr.rtfDocNotepadPart).trimmed(), text);
}

TEST_F(NotesTest, ImportedSectionsLandBehindTheExistingSequences)
{
    // The imported project: one Send and one Receive Sequence.
    addSend(QStringLiteral("new send"));
    addReceive(QStringLiteral("new receive"));
    lists.sendSequence(0).documentation = rtfOf(QStringLiteral("send doc"));
    lists.receiveSequence(0).documentation = rtfOf(QStringLiteral("receive doc"));
    ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));

    // The open project has three and two; the imported ones are appended.
    lists.sendSeq_initList();
    // Both lists are emptied, but the file written above stays and plays the part of the imported
    // project.
    lists.receiveSeq_initList();
    for (const char* name : {"a", "b", "c", "new send"})
        addSend(QLatin1String(name));
    for (const char* name : {"x", "y", "new receive"})
        addReceive(QLatin1String(name));
    lists.sendSequence(0).documentation = rtfOf(QStringLiteral("kept"));
    // The offsets are added to the indexes in the file: Send 0 + 3 is "new send" and Receive 0 + 2
    // is "new receive". The names have to fit at these places as well.
    ASSERT_TRUE(mgr.LoadRTFContents(buffer, file(), 3, 2));
    EXPECT_EQ(plainOf(lists.sendSequence(3).documentation).trimmed(), QStringLiteral("send doc"));
    EXPECT_EQ(plainOf(lists.receiveSequence(2).documentation).trimmed(), QStringLiteral("receive doc"));
    // Sequences below the offsets are not touched, so the documentation of the open project
    // survives the import.
    EXPECT_EQ(plainOf(lists.sendSequence(0).documentation), QStringLiteral("kept"));
    EXPECT_TRUE(lists.receiveSequence(0).documentation.isEmpty());
}

TEST_F(NotesTest, FilesOfOtherProgramsAndFailedLoads)
{
    addSend(QStringLiteral("s"));
    lists.sendSequence(0).documentation = rtfOf(QStringLiteral("mine"));
    mgr.rtfDocNotepadPart = rtfOf(QStringLiteral("my notes"));

    // Not RTF: nothing changes.
    ASSERT_TRUE(writeFile(file(), "plain words"));
    // The check comes before anything is cleared, so a failed load leaves the notes and the
    // sequences as they were.
    EXPECT_FALSE(mgr.LoadRTFContents(buffer, file(), 0, 0));
    EXPECT_EQ(plainOf(mgr.rtfDocNotepadPart), QStringLiteral("my notes"));
    EXPECT_EQ(plainOf(lists.sendSequence(0).documentation), QStringLiteral("mine"));

    // A word processor's document: all of it as plain-text notes.
    ASSERT_TRUE(writeFile(file(), "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0 Dear {\\b reader}\\par second}"));
    ASSERT_TRUE(mgr.LoadRTFContents(buffer, file(), 0, 0));
    // The formatting is dropped, and \par becomes a carriage return with a line feed. The box
    // below shows the same break as a single line feed.
    EXPECT_EQ(mgr.rtfDocNotepadPart, QStringLiteral("Dear reader\r\nsecond"));
    EXPECT_EQ(boxText(), QStringLiteral("Dear reader\nsecond"));
    // A document without headings names no sequence, so their documentation stays.
    EXPECT_EQ(plainOf(lists.sendSequence(0).documentation), QStringLiteral("mine"));

    // No file: no documentation of the project, shown locked.
    ASSERT_TRUE(mgr.LoadRTFContents(buffer, dir.filePath(QStringLiteral("none.ptn")), 0, 0));
    // A missing file is a successful load, since saving without documentation leaves no file. The
    // notes of the former project have to go.
    EXPECT_TRUE(mgr.rtfDocNotepadPart.isEmpty());
    EXPECT_TRUE(mgr.rtfDocFileContents.isEmpty());
    EXPECT_EQ(boxText(), ClProjectNotesMgr::placeholderText(ClProjectNotesMgr::NOTE_LOCKED));
}

TEST_F(NotesTest, SavingFailsWhereItCannotWrite)
{
    mgr.rtfDocNotepadPart = rtfOf(QStringLiteral("notes"));
    // Missing folders are not created; the save fails instead.
    EXPECT_FALSE(mgr.SaveRTFContents(buffer, dir.filePath(QStringLiteral("missing/folder/p.ptn"))));
    // A folder in the file's place stays as it is.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.ptn")));
    EXPECT_FALSE(mgr.SaveRTFContents(buffer, dir.filePath(QStringLiteral("taken.ptn"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.ptn"))).isDir());
    // Nor does an empty documentation delete it.
    mgr.clearDocumentation();
    // Without documentation saving normally deletes the file. Here the name belongs to a folder,
    // so it reports failure instead of removing it.
    EXPECT_FALSE(mgr.SaveRTFContents(buffer, dir.filePath(QStringLiteral("taken.ptn"))));
    EXPECT_FALSE(mgr.LoadRTFContents(buffer, dir.filePath(QStringLiteral("taken.ptn")), 0, 0));
}

TEST_F(NotesTest, AnUnmodifiedProjectWritesTheFileAsLoaded)
{
    addSend(QStringLiteral("s"));
    lists.sendSequence(0).documentation = rtfOf(QStringLiteral("text"));
    ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));
    const QByteArray first = fileBytes(file());
    modified = false;
    // Changed without setting modified, so this text must not reach the file.
    lists.sendSequence(0).documentation = rtfOf(QStringLiteral("changed without marking"));
    ASSERT_TRUE(mgr.SaveRTFContents(buffer, file()));
    EXPECT_EQ(fileBytes(file()), first);
    // Although the file was not rebuilt, the buffer holds the same document after the save. The
    // range 0 to -1 takes it from the start to the end. Plain texts are compared, as the RTF may
    // be worded differently.
    EXPECT_EQ(plainOf(documentRtf(buffer, 0, -1, QStringLiteral("Calibri"), 10)), plainOf(QString::fromLatin1(first)));
}

TEST_F(NotesTest, PlaceholdersAndEmptiness)
{
    // A box counts as empty if it holds one of the three placeholders, with or without white space
    // around it, or nothing. One more letter makes it a text of the user.
    struct Case {
        QString text;
        bool empty;
    } cases[] = {
        {ClProjectNotesMgr::placeholderText(1), true},
        {ClProjectNotesMgr::placeholderText(2), true},
        {QStringLiteral(" \t\n ") + ClProjectNotesMgr::placeholderText(3) + QStringLiteral("\n"), true},
        {QString(), true},
        {QStringLiteral("x"), false},
        {ClProjectNotesMgr::placeholderText(1) + QStringLiteral("x"), false},
    };
    for (const Case& c : cases) {
        typeIntoBox(c.text);
        EXPECT_EQ(mgr.IsEmpty(), c.empty) << c.text.toStdString();
    }
    typeIntoBox(QString());
    // True puts placeholder 3 into the empty box. The later call with false exchanges it for
    // placeholder 1, because a placeholder does not count as content.
    mgr.adjustDefaultText(true);
    EXPECT_EQ(boxText(), ClProjectNotesMgr::placeholderText(3));
    mgr.adjustDefaultText(false);
    EXPECT_EQ(boxText(), ClProjectNotesMgr::placeholderText(1));
    // The placeholder is selected, so the first key the user presses replaces it.
    EXPECT_EQ(box.textCursor().selectedText(), ClProjectNotesMgr::placeholderText(1));
    // A placeholder is never handed out as contents, so it cannot be stored as documentation.
    EXPECT_TRUE(mgr.getRtfContents().isEmpty());
    mgr.clearDefaultText();
    EXPECT_TRUE(boxText().isEmpty());
    typeIntoBox(QStringLiteral("real"));
    // Neither call may touch a real text: no placeholder is put in, and nothing is cleared.
    mgr.adjustDefaultText(true);
    mgr.clearDefaultText();
    EXPECT_EQ(boxText(), QStringLiteral("real"));
}

TEST_F(NotesTest, BlankLinesAtTheEndsAreTrimmedWhenShown)
{
    mgr.rtfDocNotepadPart = rtfOf(QStringLiteral("\n\n\nText\n\n\n"));
    mgr.readRtfFromSequence(false, -1, -1);
    // Several blank lines shrink to one at each end: three line breaks become one. A single one,
    // as in the case below, stays.
    EXPECT_EQ(boxText(), QStringLiteral("\nText\n"));
    EXPECT_EQ(box.textCursor().position(), 0);
    mgr.rtfDocNotepadPart = rtfOf(QStringLiteral("Text\n"));
    mgr.readRtfFromSequence(false, -1, -1);
    EXPECT_EQ(boxText(), QStringLiteral("Text\n"));
}

TEST_F(NotesTest, SubjectsAndLabels)
{
    addSend(QStringLiteral("tx"));
    addReceive(QStringLiteral("rx"));
    lists.sendSequence(0).documentation = rtfOf(QStringLiteral("send"));
    lists.receiveSequence(0).documentation = rtfOf(QStringLiteral("receive"));
    mgr.rtfDocNotepadPart = rtfOf(QStringLiteral("notes"));
    // The Send index decides first, and the Receive index counts only when it is -1. With one
    // sequence of each kind, index 1 is the blank record, so the notes are shown and the label is
    // empty.
    struct Case {
        int action, event;
        QString text, label;
    } cases[] = {
        {0, 0, QStringLiteral("send"), QStringLiteral("Send Sequence Index 0 : tx")},
        {-1, 0, QStringLiteral("receive"), QStringLiteral("Receive Sequence Index 0 : rx")},
        {1, 1, QStringLiteral("notes"), QString()}, // the blank records are no subjects
        {-1, -1, QStringLiteral("notes"), QString()},
    };
    for (const Case& c : cases) {
        mgr.readRtfFromSequence(false, c.action, c.event);
        EXPECT_EQ(boxText(), c.text);
        EXPECT_EQ(mgr.getSequenceDocLabel(c.action, c.event), c.label);
    }
    // Storing an empty box empties the subject.
    typeIntoBox(QStringLiteral("  "));
    // The box holds blanks, not a placeholder. They count as no text, so the old documentation is
    // removed instead of being replaced by RTF of two blanks.
    mgr.writeRtfToSequence(-1, 0);
    EXPECT_TRUE(lists.receiveSequence(0).documentation.isEmpty());
}

TEST_F(NotesTest, CopyFeedsTheSequenceClipboardAndPasteMarksTheProject)
{
    // The window number decides how copied text is read as a sequence: in HEX, "41 42" is the two
    // characters 0x41 and 0x42, not five ASCII characters.
    options.textSetup.currentCommWindow = 1; // HEX
    typeIntoBox(QStringLiteral("41 42"));
    mgr.NotepadCopy(); // nothing selected: nothing copied
    EXPECT_TRUE(headless().plainText.isEmpty());
    mgr.NotepadSelectAll();
    mgr.NotepadCopy();
    // The copy goes to the clipboard as plain text and as RTF, and to the sequence clipboard as
    // well.
    EXPECT_EQ(headless().plainText, QStringLiteral("41 42"));
    EXPECT_EQ(plainOf(headless().richText), QStringLiteral("41 42"));
    const ClSequence& copied = lists.sequenceClipboard().clipboardSequence;
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied.getCharacter(0), 0x41);
    EXPECT_EQ(copied.getCharacter(1), 0x42);

    // Paste into a locked, empty box: the placeholder goes and the project is modified.
    mgr.NotepadReset(ClProjectNotesMgr::NOTE_LOCKED);
    // Read-only stops the keyboard but not a change made through the document, so the paste can
    // still fill the box.
    box.setReadOnly(true);
    mgr.NotepadPaste();
    EXPECT_EQ(boxText(), QStringLiteral("41 42"));
    // The paste calls the second callback, which marks the project as modified; copying did not.
    EXPECT_EQ(saves, 1);

    // Plain text only.
    headless().clearClipboard();
    // Without RTF on the clipboard the paste falls back to the plain text. The selection made
    // before it is replaced, not added to.
    headless().setClipboardText(QStringLiteral("line\r\nnext"), CF_PLAINTEXT);
    mgr.NotepadSelectAll();
    mgr.NotepadPaste();
    EXPECT_EQ(boxText(), QStringLiteral("line\nnext"));
    EXPECT_EQ(saves, 2);

    // Cut takes it away; an empty clipboard pastes nothing.
    mgr.NotepadSelectAll();
    mgr.NotepadCut();
    EXPECT_TRUE(boxText().isEmpty());
    EXPECT_EQ(headless().plainText, QStringLiteral("line\r\nnext"));
    headless().clearClipboard();
    mgr.NotepadPaste();
    // The count is still 2: neither the cut nor the paste from an empty clipboard called the
    // callback.
    EXPECT_EQ(saves, 2);
}

TEST_F(NotesTest, DefaultFontIsPlainAtTheCommunicationFontSize)
{
    options.textSetup.DispFontSize = 14;
    typeIntoBox(QStringLiteral("x"));
    mgr.NotepadSelectAll();
    QTextCursor cursor = box.textCursor();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontUnderline(true);
    // Merging into the selection changes weight and underline and keeps the rest. The box's own
    // selection still covers the text, and SetDefaultFont works on that.
    cursor.mergeCharFormat(bold);
    mgr.SetDefaultFont();
    const QTextCharFormat format = box.document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(format.fontWeight(), QFont::Normal);
    EXPECT_FALSE(format.fontUnderline());
    // The size comes from the communication display, set to 14 above, not from the size the text
    // had before.
    EXPECT_EQ(format.fontPointSize(), 14);
}

} // namespace
