// The documentation pane: subjects and titles, the lock and its blink, the keys of
// the box, and the documentation file through the project files.
#include "core/desktopservices.h"
#include "core/rtftext.h"
#include "mainwindow/documentationpane.h"
#include "mainwindow/statuswidgets.h"
#include "output/gui/clprojectnotesmgr.h"
#include "windowrig.h"

#include <QFile>
#include <QInputMethodEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Gives the plain text of an RTF string. A string that rtfToText refuses comes back unchanged, so
// a failed comparison then shows the raw string instead of an empty one.
QString plainOf(const QString& rtf)
{
    RtfText text;
    return rtfToText(rtf, text) ? text.plainText() : rtf;
}

// Each test starts with Ping and Reset as Send Sequences 0 and 1 and Pong as Receive Sequence 0. A
// subject is named by a pair of indexes, send then receive, with -1 for the side not meant; (-1,
// -1) is the project itself.
class DocPaneTest : public ::testing::Test {
protected:
    DocPaneTest()
    {
        for (const char* name : {"Ping", "Reset"}) {
            // The new element is taken from the end of the list, so count - 1 is its index: Ping
            // gets 0 and Reset gets 1, which the titles checked below rely on.
            rig.lists.sendSeq_addNewElement();
            rig.lists.sendSequence(rig.lists.sendSeqCount() - 1).name = QLatin1String(name);
        }
        rig.lists.receiveSeq_addNewElement();
        rig.lists.receiveSequence(0).name = QStringLiteral("Pong");
        headlessDesktopServices().clearClipboard();
        // Clears the modified state after the lists were filled, so projectModified() in a test
        // reports what that test did and not this setup.
        rig.window.projectHost().DisableSave();
    }
    DocumentationPane& pane() { return rig.docPane(); }
    QTextEdit& box() { return *rig.child<QTextEdit>("rtfDoc"); }
    QString text() { return box().toPlainText(); }
    QString title() { return pane().title(); }
    // Keys go to the widget with the focus, so tests call this again after changing the subject or
    // the lock and before typing. The events are processed so that the focus change is complete by
    // then.
    void focusBox()
    {
        box().setFocus();
        QApplication::processEvents();
    }
    // imgLockDoc0..2: the closed lock, the open lock, back to the project.
    LinkLabel* lockIcon(int i) { return rig.child<LinkLabel>(QStringLiteral("imgLockDoc%1").arg(i)); }
    // Emits the icon's signal directly instead of clicking with the mouse, so the position and
    // visibility of the icon play no part.
    void unlock() { emit lockIcon(0)->clicked(); }
    // "project notes" in the project's notes, "pong notes" in the Receive Sequence's;
    // the Receive Sequence stays shown.
    void typeProjectAndPongNotes()
    {
        // One unlock is enough for both texts, because choosing another subject leaves the pane
        // unlocked.
        unlock();
        focusBox();
        rig.type(QStringLiteral("project notes"));
        rig.window.selectDocumentationSubject(-1, 0);
        focusBox();
        rig.type(QStringLiteral("pong notes"));
    }
    // The texts shown for a subject without documentation: the tests expect number 3 while the
    // pane is locked and number 1 while it is unlocked.
    QString placeholder(int info) { return ClProjectNotesMgr::placeholderText(info); }

    WindowRig rig;
    QTemporaryDir dir;
};

TEST_F(DocPaneTest, StartsLockedOnTheProjectNotes)
{
    EXPECT_TRUE(pane().docLocked());
    EXPECT_TRUE(box().isReadOnly());
    EXPECT_EQ(text(), placeholder(3));
    // Without a project name the title ends after the blank, with no extension either; with the
    // name "demo" it reads "About project demo.ptp".
    EXPECT_EQ(title(), QStringLiteral("About project "));
    EXPECT_TRUE(lockIcon(0)->isVisible());
    EXPECT_FALSE(lockIcon(1)->isVisible());
    // The way back to the project has no use while the project is the subject shown.
    EXPECT_FALSE(lockIcon(2)->isVisible());

    unlock();
    EXPECT_FALSE(pane().docLocked());
    EXPECT_FALSE(box().isReadOnly());
    // The notes are still empty, so unlocking only exchanges one placeholder for the other.
    EXPECT_EQ(text(), placeholder(1));
    EXPECT_TRUE(lockIcon(1)->isVisible());
    EXPECT_FALSE(lockIcon(0)->isVisible());

    // Showing the script tab and back locks again.
    rig.child<QTabBar>("tsTabDocAndScript")->setCurrentIndex(1);
    // The unlock had hidden this icon already. It has to stay hidden on the script tab, and
    // docLocked() after the return tells whether the pane was locked again.
    EXPECT_FALSE(lockIcon(0)->isVisible());
    rig.child<QTabBar>("tsTabDocAndScript")->setCurrentIndex(0);
    EXPECT_TRUE(pane().docLocked());
    EXPECT_TRUE(lockIcon(0)->isVisible());
}

TEST_F(DocPaneTest, TypingReplacesThePlaceholderAndMarksTheProject)
{
    unlock();
    focusBox();
    rig.type(QStringLiteral("Hello"));
    // The placeholder is real text of the box, as toPlainText() returns it. It has to be removed
    // before the first character goes in, or "Hello" would be joined to it.
    EXPECT_EQ(text(), QStringLiteral("Hello"));
    EXPECT_TRUE(rig.window.projectModified());
}

TEST_F(DocPaneTest, ALockedPaneTakesNoEditsAndBlinks)
{
    focusBox();
    rig.type(QStringLiteral("x"));
    EXPECT_EQ(text(), placeholder(3));
    // The blink starts by hiding the closed lock, which is checked right after the key. The wait
    // then runs the event loop for at most two seconds until the icon is back.
    EXPECT_FALSE(lockIcon(0)->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return lockIcon(0)->isVisible(); }, 2000));
    // Checked before Delete is pressed, because that key marks the project even in a locked pane.
    EXPECT_FALSE(rig.window.projectModified());

    // Delete deletes nothing but marks the project.
    rig.press(Qt::Key_Delete);
    EXPECT_EQ(text(), placeholder(3));
    EXPECT_TRUE(rig.window.projectModified());
}

TEST_F(DocPaneTest, EditingKeysOfTheLockedAndTheUnlockedPane)
{
    unlock();
    focusBox();
    rig.type(QStringLiteral("41 42"));
    rig.window.setDocumentationLock(true);
    focusBox();
    // Select all and copy work while locked.
    rig.press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box().textCursor().selectedText(), QStringLiteral("41 42"));
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(headlessDesktopServices().plainText, QStringLiteral("41 42"));
    // Cut and paste only blink.
    rig.window.projectHost().DisableSave();
    rig.press(Qt::Key_X, Qt::ControlModifier);
    // The selection made by Ctrl+A is still there, so a cut that got through would have emptied
    // the box.
    EXPECT_EQ(text(), QStringLiteral("41 42"));
    EXPECT_FALSE(lockIcon(0)->isVisible());
    rig.press(Qt::Key_V, Qt::ControlModifier);
    // Shift+Insert is the second key for paste and has to be held back like Ctrl+V.
    rig.press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(text(), QStringLiteral("41 42"));
    // Typing before the lock had marked the project, and that state was cleared ahead of the cut,
    // so a mark found here would come from one of the three blocked keys.
    EXPECT_FALSE(rig.window.projectModified());

    // Unlocked they act and mark the project.
    rig.window.setDocumentationLock(false);
    focusBox();
    rig.press(Qt::Key_A, Qt::ControlModifier);
    rig.press(Qt::Key_X, Qt::ControlModifier);
    // A box emptied by a cut stays empty while it is edited; the placeholder does not come back at
    // this moment.
    EXPECT_TRUE(text().isEmpty());
    EXPECT_TRUE(rig.window.projectModified());
    rig.press(Qt::Key_V, Qt::ControlModifier);
    rig.press(Qt::Key_V, Qt::ControlModifier);
    // The first paste fills the empty box and the second goes in behind it, so "41 42" twice gives
    // "41 4241 42" without a separator.
    EXPECT_EQ(text(), QStringLiteral("41 4241 42"));
}

TEST_F(DocPaneTest, SubjectsKeepTheirEditsAndTitles)
{
    rig.options.values.paths.projectName = QStringLiteral("demo");
    unlock();
    rig.window.selectDocumentationSubject(0, -1);
    EXPECT_EQ(title(), QStringLiteral("About Send Sequence Index 0 : Ping"));
    EXPECT_TRUE(lockIcon(2)->isVisible());
    focusBox();
    rig.type(QStringLiteral("send text"));
    rig.window.selectDocumentationSubject(-1, 0);
    EXPECT_EQ(title(), QStringLiteral("About Receive Sequence Index 0 : Pong"));
    // The Receive Sequence has no text yet. Seeing the placeholder here shows that "send text" was
    // not carried over to the next subject.
    EXPECT_EQ(text(), placeholder(1));
    focusBox();
    rig.type(QStringLiteral("receive text"));
    rig.window.selectDocumentationSubject(0, -1);
    EXPECT_EQ(text(), QStringLiteral("send text"));
    // Leaving a subject writes the box back to its record. The record is read directly here, since
    // the pane already shows the Send Sequence again.
    EXPECT_EQ(plainOf(rig.lists.receiveSequence(0).documentation), QStringLiteral("receive text"));
    // A pair of indexes in range shows the Send Sequence.
    rig.window.selectDocumentationSubject(0, 0);
    // Both indexes are valid, so the send side wins; had the receive side been taken, the box
    // would show "receive text".
    EXPECT_EQ(text(), QStringLiteral("send text"));
    // The blank row at the end of a list is the project.
    rig.window.selectDocumentationSubject(2, -1);
    // Ping and Reset have the indexes 0 and 1, so 2 is one past the last Send Sequence.
    EXPECT_EQ(title(), QStringLiteral("About project demo.ptp"));
    EXPECT_FALSE(lockIcon(2)->isVisible());
    // The pane reports the subject it really shows, -1 for none, and not the 2 that was asked for.
    EXPECT_EQ(pane().docShownSendIndex(), -1);

    // The back icon shows the project and keeps the lock state.
    rig.window.selectDocumentationSubject(1, -1);
    emit lockIcon(2)->clicked();
    EXPECT_EQ(title(), QStringLiteral("About project demo.ptp"));
    EXPECT_FALSE(pane().docLocked());
}

TEST_F(DocPaneTest, SavingKeepsTheShownSubjectAndItsEdits)
{
    unlock();
    rig.window.selectDocumentationSubject(1, -1);
    focusBox();
    rig.type(QStringLiteral("reset notes"));
    const QString file = dir.filePath(QStringLiteral("p.ptn"));
    // No change of subject comes before the save, so the typed text is still in the box and the
    // save itself has to collect it.
    ASSERT_TRUE(rig.window.projectHost().SaveDocumentation(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds the texts of several subjects, so only the part for Reset is looked for: its
    // name line, a blank line, then its notes.
    EXPECT_TRUE(plainOf(QString::fromLatin1(saved.readAll())).contains(QStringLiteral("NAME=Reset\n\nreset notes")));
    EXPECT_EQ(title(), QStringLiteral("About Send Sequence Index 1 : Reset"));
    EXPECT_EQ(text(), QStringLiteral("reset notes"));
}

TEST_F(DocPaneTest, ProjectFilesCarryTheDocumentation)
{
    typeProjectAndPongNotes();
    int version = 0;
    ASSERT_TRUE(rig.lifecycle->saveProjectFile(dir.path() + QLatin1Char('/'), QStringLiteral("demo"), version));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("demo.ptn"))));

    rig.lifecycle->newProject();
    // Without this check the notes found after opening could be left over from before, instead of
    // coming from the file.
    EXPECT_TRUE(rig.window.projectHost().documentationIsEmpty());
    EXPECT_EQ(text(), placeholder(3));

    // Opening brings the notes forward, locked, on the Documentation tab.
    rig.child<QTabBar>("tsTabDocAndScript")->setCurrentIndex(1);
    ASSERT_TRUE(rig.lifecycle->openProject(dir.filePath(QStringLiteral("demo.ptp")), false, false));
    EXPECT_EQ(rig.child<QTabBar>("tsTabDocAndScript")->currentIndex(), 0);
    EXPECT_TRUE(pane().docLocked());
    // Trimmed, because this test is about which text arrives where;
    // RoundTripsKeepTheDocumentationExactly compares without trimming.
    EXPECT_EQ(text().trimmed(), QStringLiteral("project notes"));
    EXPECT_FALSE(rig.window.projectHost().documentationIsEmpty());
    rig.window.selectDocumentationSubject(-1, 0);
    EXPECT_EQ(text().trimmed(), QStringLiteral("pong notes"));

    // An import adds the sequences' texts behind the existing ones and keeps the notes.
    rig.window.selectDocumentationSubject(-1, -1);
    rig.child<QTabBar>("tsTabDocAndScript")->setCurrentIndex(1);
    // The last argument makes this an import: the project is added to the one already open, and
    // the tab chosen before stays in front.
    ASSERT_TRUE(rig.lifecycle->openProject(dir.filePath(QStringLiteral("demo.ptp")), false, true));
    EXPECT_EQ(rig.child<QTabBar>("tsTabDocAndScript")->currentIndex(), 1);
    // The existing Pong keeps index 0 and the imported one goes behind it, so one and one make
    // two.
    ASSERT_EQ(rig.lists.receiveSeqCount(), 2);
    EXPECT_EQ(plainOf(rig.lists.receiveSequence(1).documentation).trimmed(), QStringLiteral("pong notes"));
    EXPECT_EQ(plainOf(rig.lists.receiveSequence(0).documentation).trimmed(), QStringLiteral("pong notes"));
    rig.child<QTabBar>("tsTabDocAndScript")->setCurrentIndex(0);
    EXPECT_EQ(text().trimmed(), QStringLiteral("project notes"));
}

// Saved, opened, saved again (modified) and opened again: the texts come back as they
// were typed, and the file stays the same, however often the project goes round.
TEST_F(DocPaneTest, RoundTripsKeepTheDocumentationExactly)
{
    typeProjectAndPongNotes();
    // The project is made the shown subject so that text() after each opening can be compared with
    // the project notes.
    rig.window.selectDocumentationSubject(-1, -1);
    QByteArray previousFile;
    // The first round saves what was typed and the later ones save what was loaded, so a line end
    // gained or lost on each pass would show up.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int version = 0;
        // Marks the project as changed, so each round saves a modified project, also after an
        // opening.
        rig.window.projectHost().EnableSave();
        ASSERT_TRUE(rig.lifecycle->saveProjectFile(dir.path() + QLatin1Char('/'), QStringLiteral("demo"), version));
        QFile file(dir.filePath(QStringLiteral("demo.ptn")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (round > 0) {
            // The plain text is compared, not the bytes, so the formatting codes of the file may
            // differ between rounds. The first round has nothing to compare with.
            EXPECT_EQ(plainOf(QString::fromLatin1(bytes)), plainOf(QString::fromLatin1(previousFile)));
        }
        previousFile = bytes;
        ASSERT_TRUE(rig.lifecycle->openProject(dir.filePath(QStringLiteral("demo.ptp")), false, false));
        EXPECT_EQ(text(), QStringLiteral("project notes"));
        EXPECT_EQ(plainOf(rig.lists.receiveSequence(0).documentation), QStringLiteral("pong notes"));
        rig.window.selectDocumentationSubject(-1, 0);
        EXPECT_EQ(text(), QStringLiteral("pong notes"));
        rig.window.selectDocumentationSubject(-1, -1);
    }
}

// Dead keys, compose and the input methods of other scripts give text without a key
// press: the project is changed, so Save writes the text and closing asks.
TEST_F(DocPaneTest, TextOfAnInputMethodIsSavedWithTheProject)
{
    unlock();
    rig.window.selectDocumentationSubject(-1, 0);
    focusBox();
    // Text being composed is shown by the box but does not belong to its document until it is
    // committed.
    QInputMethodEvent composing(QStringLiteral("e"), {});
    QApplication::sendEvent(&box(), &composing);
    EXPECT_FALSE(rig.window.projectModified()) << "nothing is committed while composing";
    QInputMethodEvent committed;
    // "é" exists in Windows-1252 but the Chinese characters do not, so the round trip below also
    // shows that documentation is not limited to that code page.
    committed.setCommitString(QStringLiteral("é 中文"));
    QApplication::sendEvent(&box(), &committed);
    EXPECT_EQ(text(), QStringLiteral("é 中文")) << "the placeholder went";
    EXPECT_TRUE(rig.window.projectModified());

    int version = 0;
    ASSERT_TRUE(rig.lifecycle->saveProjectFile(dir.path() + QLatin1Char('/'), QStringLiteral("demo"), version));
    rig.lifecycle->newProject();
    ASSERT_TRUE(rig.lifecycle->openProject(dir.filePath(QStringLiteral("demo.ptp")), false, false));
    EXPECT_EQ(plainOf(rig.lists.receiveSequence(0).documentation), QStringLiteral("é 中文"));
}

TEST_F(DocPaneTest, AFailedLoadChangesNothing)
{
    unlock();
    focusBox();
    rig.type(QStringLiteral("kept"));
    rig.window.selectDocumentationSubject(-1, 0);
    focusBox();
    rig.type(QStringLiteral("pong"));
    const QString file = dir.filePath(QStringLiteral("bad.ptn"));
    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The content is not RTF, so the load has to find this out before it replaces any text, title
    // or lock state.
    bad.write("no rich text");
    bad.close();
    EXPECT_FALSE(rig.window.projectHost().LoadDocumentation(file, false, 0, 0));
    EXPECT_EQ(text(), QStringLiteral("pong"));
    EXPECT_EQ(title(), QStringLiteral("About Receive Sequence Index 0 : Pong"));
    EXPECT_FALSE(pane().docLocked());
    rig.window.selectDocumentationSubject(-1, -1);
    // The project notes were not in the box during the failed load, so this checks the stored text
    // as well as the shown one.
    EXPECT_EQ(text(), QStringLiteral("kept"));
}

} // namespace
