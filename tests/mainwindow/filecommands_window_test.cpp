// The project file commands, drops, About and Welcome in the main window: what the
// menus, the toolbar keys and the drop targets reach, the window's real message boxes,
// the end of the desktop session, and the Welcome dialog at start-up.
#include "whenmodal.h"
#include "windowrig.h"

#include "app/programmain.h"
#include "core/desktopservices.h"
#include "core/pathutil.h"
#include "core/representation.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmwelcome.h"
#include "mainwindow/projectcommands.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scripteditorpane.h"
#include "settings/projectfile.h"
#include "controls/common/seqlistcontrol.h"
#include "controls/common/seqlistview.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kSaveQuestion = QStringLiteral("Save changes for this project?");

// Works in a temporary folder that is also the project directory. Answers for message boxes and
// file dialogs are queued in the rig before a command runs, and the rig records what was asked.
class WindowFiles : public ::testing::Test {
protected:
    WindowFiles()
    {
        folder = dir.path() + QLatin1Char('/');
        rig.options.values.paths.projectDirectory = folder;
    }

    QAction* item(const char* name) const { return rig.child<QAction>(name); }
    // Gives the names in list order, so one comparison checks number, content and order of the
    // sequences.
    QStringList sendNames() const
    {
        QStringList names;
        for (int i = 0; i < rig.lists.sendSeqCount(); ++i)
            names << rig.lists.sendSequence(i).name;
        return names;
    }
    const PathOptions& paths() const { return rig.options.values.paths; }

    QTemporaryDir dir;
    QString folder;
    // Declared last and therefore destroyed first, so the window is gone before the temporary
    // folder is removed.
    WindowRig rig;
};

// ---- menus and keys --------------------------------------------------------------------------------

TEST_F(WindowFiles, EveryProjectCommandOfTheMenusAndKeysReachesItsCommand)
{
    struct Case {
        const char* item; // a menu item, or a toolbar key when it has no "mnu"
        bool savesFirst;  // asks the save question of a changed project
        // The title of the file dialog expected after No; empty for a command that opens none.
        const char* dialog;
    };
    const Case cases[] = {
        {"mnuFileNew", true, ""},
        {"mnuFileOpen", true, "Open Project"},
        {"mnuFileImport", true, "Import Sequence List"},
        {"mnuEditSwap", true, ""},
        {"mnuFileSave", false, "Save Project"},
        {"mnuFileSaveAs", false, "Save Project"},
        {"New", true, ""},
        {"Open", true, "Open Project"},
        {"Save", false, "Save Project"},
    };
    // Adding a sequence marks the project as changed, which is the state the save question depends
    // on.
    rig.addSendSequence(QStringLiteral("Kept"), QStringLiteral("4B"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A menu item is triggered as an action, whereas a toolbar key is stored and then
        // executed, the two steps its command takes in the window.
        auto run = [&] {
            if (QLatin1String(c.item).startsWith(QLatin1String("mnu"))) {
                item(c.item)->trigger();
            } else {
                rig.window.storeCommand(QLatin1String(c.item));
                rig.window.executeToolbarCommand();
            }
        };
        // A changed project: Cancel at the question keeps it, and no dialog opens.
        rig.messages.clear();
        rig.commonDialog.requests.clear();
        rig.answers = {MessageAnswer::Cancel};
        run();
        EXPECT_EQ(rig.projectPrompts(), c.savesFirst ? 1 : 0);
        // The save commands ask no question and go straight to their dialog, so the absence of a
        // dialog is expected only from the others.
        if (c.savesFirst) {
            EXPECT_TRUE(rig.commonDialog.requests.isEmpty());
        }
        EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Kept")});
        EXPECT_TRUE(rig.window.projectModified());
        EXPECT_TRUE(rig.window.noticeText().isEmpty()) << rig.window.noticeText().toStdString();
        // No at the question: the dialog (cancelled here) or the command's own question.
        rig.messages.clear();
        rig.commonDialog.requests.clear();
        // No answers the save question and Cancel a second one, which the swap asks for itself.
        // Commands with fewer questions leave answers unused; the next pass sets the list again.
        rig.answers = {MessageAnswer::No, MessageAnswer::Cancel};
        run();
        // Looks at the first character, so an empty title means that no dialog is expected.
        if (*c.dialog) {
            ASSERT_EQ(rig.commonDialog.requests.size(), 1);
            EXPECT_EQ(rig.commonDialog.requests[0].title, QLatin1String(c.dialog));
        } else {
            EXPECT_TRUE(rig.commonDialog.requests.isEmpty());
        }
        // New has thrown the sequence away, so it is put back to let the next case start from the
        // same changed project.
        if (QLatin1String(c.item) == QLatin1String("mnuFileNew") || QLatin1String(c.item) == QLatin1String("New")) {
            EXPECT_EQ(rig.lists.sendSeqCount(), 0) << "No discards";
            rig.addSendSequence(QStringLiteral("Kept"), QStringLiteral("4B"));
        }
        if (QLatin1String(c.item) == QLatin1String("mnuEditSwap")) {
            EXPECT_EQ(rig.messages.last().title, QStringLiteral("Swap Send and Receive Sequence List"));
        }
    }
}

TEST_F(WindowFiles, SaveFollowsTheProjectsStateAndSaveAsNamesTheWindow)
{
    QAction* save = item("mnuFileSave");
    rig.lifecycle->newProject();
    EXPECT_FALSE(save->isEnabled());
    rig.addSendSequence(QStringLiteral("Hello"), QStringLiteral("48 49"));
    EXPECT_TRUE(save->isEnabled());

    rig.commonDialog.choose(folder + QStringLiteral("Named.ptp"));
    item("mnuFileSaveAs")->trigger();
    // Save is enabled only with something to save, so a successful Save As switches it off just as
    // a new project does.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(rig.window.projectModified());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Named.ptp")));
    // The window title has the name without the extension: Named.ptp is shown as "Named".
    EXPECT_TRUE(rig.window.windowTitle().endsWith(QStringLiteral(" - Project: Named")));

    // A named project is saved without the dialog.
    rig.addSendSequence(QStringLiteral("More"), QStringLiteral("4D"));
    rig.window.storeCommand(QStringLiteral("Save"));
    rig.window.executeToolbarCommand();
    // The requests add up over the test. The one counted here is that of Save As, so Save has
    // added none.
    EXPECT_EQ(rig.commonDialog.requests.size(), 1);
    EXPECT_FALSE(rig.window.projectModified());
}

// A name the project file cannot hold: the window says which characters and where
// before it saves; No goes back with nothing saved, Yes saves them as "?".
TEST_F(WindowFiles, CharactersTheFileCannotHoldAreAskedAboutBeforeTheSave)
{
    // The Greek letter is not in Windows-1252, while the blank and "meter" are, so exactly one
    // character has to be reported.
    rig.addSendSequence(QStringLiteral("Ω meter"), QStringLiteral("41"));
    const QString target = folder + QStringLiteral("Meter.ptp");
    rig.answers = {MessageAnswer::No};
    rig.commonDialog.choose(target);
    item("mnuFileSaveAs")->trigger();
    ASSERT_FALSE(rig.messages.isEmpty());
    // Kept as a copy, because the list of messages can grow when the save is tried again.
    const MessageBoxRequest question = rig.messages.last();
    EXPECT_EQ(question.text,
              QStringLiteral("Some characters cannot be kept in the project file, which holds Windows-1252 text; they "
                             "are saved as \"?\":\r\n- \"Ω\" in the name of Send Sequence Index 0\r\n\r\nSave "
                             "anyway? With No nothing is saved, so the texts can be changed first."));
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    // With No as the default, pressing Enter by habit does not replace characters in the file.
    EXPECT_TRUE(question.noIsDefault);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(rig.window.projectModified());
    // The refused save must not give the project the chosen name either, or a later Save would
    // write there without a dialog.
    EXPECT_TRUE(paths().projectName.isEmpty());

    rig.answers = {MessageAnswer::Yes};
    rig.commonDialog.choose(target);
    item("mnuFileSaveAs")->trigger();
    EXPECT_FALSE(rig.window.projectModified());
    ProjectFileContent saved;
    ProjectReadRequest request;
    // The reader is told how many sequences it may take; ten for each list is well above the
    // single one in the file.
    request.sendCapacity = request.receiveCapacity = 10;
    ASSERT_EQ(readProjectFileContent(target, request, saved).status, ProjectReadStatus::Ok);
    ASSERT_EQ(saved.sendSequences.size(), 1);
    // The one character is replaced by one question mark and the rest stays: "Ω meter" is read
    // back as "? meter".
    EXPECT_EQ(saved.sendSequences[0].name, QStringLiteral("? meter"));
}

TEST_F(WindowFiles, RecentProjectsKeepTheirPathAndShowAnAmpersand)
{
    // Both the folder and the file name have an ampersand, so the path is tested as well as the
    // name.
    const QString odd = folder + QStringLiteral("R&D/");
    QDir().mkpath(odd);
    rig.addSendSequence(QStringLiteral("Lab"), QStringLiteral("4C"));
    rig.commonDialog.choose(odd + QStringLiteral("Lab & Co.ptp"));
    item("mnuFileSaveAs")->trigger();
    QAction* recent = item("mnuRecentProject0");
    EXPECT_TRUE(recent->isVisible());
    EXPECT_EQ(recent->data().toString(), odd + QStringLiteral("Lab & Co"));
    // A single ampersand in an action's text marks a shortcut letter, so it is doubled for
    // display: "Lab & Co" becomes "Lab && Co". The path in data() keeps the single one, since the
    // file is opened by it.
    EXPECT_EQ(recent->text(), QString(odd + QStringLiteral("Lab & Co")).replace(QStringLiteral("&"), QStringLiteral("&&")));

    item("mnuFileNew")->trigger();
    ASSERT_EQ(rig.lists.sendSeqCount(), 0);
    recent->trigger();
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Lab")});
    EXPECT_EQ(paths().projectName, QStringLiteral("Lab & Co"));
    EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.value(0).text.toStdString();
}

TEST_F(WindowFiles, SwapWritesThePaneBackAndCarriesTheDocumentation)
{
    rig.addSendSequence(QStringLiteral("S"), QStringLiteral("41"));
    rig.lists.sendSequence(0).documentation = QStringLiteral("old");
    rig.window.selectDocumentationSubject(0, -1);
    rig.window.setDocumentationLock(false);
    QTextEdit* doc = rig.child<QTextEdit>("rtfDoc");
    // Changes the box alone; the record still holds "old", so the swap has to write the pane back
    // before it moves the records.
    doc->setPlainText(QStringLiteral("typed into the pane"));
    // No at the save question goes on without saving, and Ok confirms the swap itself.
    rig.answers = {MessageAnswer::No, MessageAnswer::Ok};
    item("mnuEditSwap")->trigger();
    ASSERT_EQ(rig.lists.receiveSeqCount(), 1);
    const QString carried = rig.lists.receiveSequence(0).documentation;
    // The carried text may hold markup, so the words are looked for in the raw string and also in
    // what a text box makes of it.
    QTextEdit check;
    check.setHtml(carried);
    EXPECT_TRUE(carried.contains(QStringLiteral("typed into the pane")) ||
                check.toPlainText().contains(QStringLiteral("typed into the pane")))
        << carried.toStdString();
    // The only sequence has moved to the receive side, so Send Sequence 0, which the pane showed,
    // no longer exists.
    EXPECT_EQ(rig.docPane().docShownSendIndex(), -1) << "the pane shows the project notes";
    EXPECT_EQ(rig.docPane().docShownReceiveIndex(), -1);
}

// ---- the window's message boxes --------------------------------------------------------------------

TEST(WindowMessageBoxes, YesNoCancelBoxesAnswerWithTheButtonPressed)
{
    // One box and the way it is answered. Enter shows which button is the default, Escape shows
    // what leaving the box means, and a click names the button by its text, including the
    // ampersand.
    struct Case {
        MessageButtons buttons;
        bool noIsDefault;
        int key; // 0: click the button named
        const char* button;
        MessageAnswer answer;
        int buttonCount;
    };
    const Case cases[] = {
        {MessageButtons::YesNoCancel, false, 0, "&No", MessageAnswer::No, 3},
        {MessageButtons::YesNoCancel, false, 0, "&Yes", MessageAnswer::Yes, 3},
        {MessageButtons::YesNoCancel, false, Qt::Key_Escape, "", MessageAnswer::Cancel, 3},
        {MessageButtons::YesNoCancel, false, Qt::Key_Return, "", MessageAnswer::Yes, 3},
        {MessageButtons::YesNoCancel, true, Qt::Key_Return, "", MessageAnswer::No, 3},
        {MessageButtons::YesNo, true, Qt::Key_Return, "", MessageAnswer::No, 2},
        {MessageButtons::YesNo, false, 0, "&Yes", MessageAnswer::Yes, 2},
        {MessageButtons::OkCancel, false, Qt::Key_Escape, "", MessageAnswer::Cancel, 2},
    };
    frmMain window;
    for (const Case& c : cases) {
        // Both traces are needed, as cases answered by a key have an empty button text and those
        // answered by a click have key 0.
        SCOPED_TRACE(c.button);
        SCOPED_TRACE(c.key);
        int buttons = 0;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Has to be arranged before showMessageBox(), which returns only after the box has closed.
        // The values are copied out because the box cannot be examined afterwards.
        whenModal<QMessageBox>([&](QMessageBox& box) {
            buttons = static_cast<int>(box.buttons().size());
            title = box.windowTitle();
            icon = box.icon();
            if (c.key) {
                QTest::keyClick(&box, static_cast<Qt::Key>(c.key));
                return;
            }
            for (QAbstractButton* b : box.buttons())
                if (b->text() == QLatin1String(c.button))
                    b->click();
        });
        MessageBoxRequest request;
        request.text = kSaveQuestion;
        request.icon = MessageIcon::Question;
        request.buttons = c.buttons;
        request.noIsDefault = c.noIsDefault;
        // The same Enter gives different answers: Yes for YesNoCancel as it stands, No once
        // noIsDefault is set.
        EXPECT_EQ(window.showMessageBox(request), c.answer);
        EXPECT_EQ(buttons, c.buttonCount);
        EXPECT_EQ(title, getApplicationTitle());
        EXPECT_EQ(icon, QMessageBox::Question);
    }
}

// A box shown while the window is busy (a failed start, for one) has the normal
// pointer; the busy pointer is back when it closes.
TEST(WindowMessageBoxes, TheBoxShowsTheNormalPointerWhileTheWindowIsBusy)
{
    frmMain window;
    window.setBusyPointer(true);
    // Starts with a shape that is not expected, so the test also fails when the lambda never runs.
    Qt::CursorShape during = Qt::BusyCursor;
    whenModal<QMessageBox>([&](QMessageBox& box) {
        // Without an override pointer the normal one shows, so that case counts as the arrow.
        during = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        box.accept();
    });
    MessageBoxRequest request;
    request.text = QStringLiteral("The communication port COM9 could not be opened.");
    request.icon = MessageIcon::Critical;
    window.showMessageBox(request);
    EXPECT_EQ(during, Qt::ArrowCursor);
    // The next check reads the pointer's shape and needs an override pointer to be there, so the
    // test stops here without one.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    window.setBusyPointer(false);
    // Qt keeps override pointers on a stack. If showing the box had left one there, a single
    // setBusyPointer(false) would not bring this back to null.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- closing ------------------------------------------------------------------------------------------

TEST_F(WindowFiles, ClosingAChangedProjectYesSavesNoDiscardsCancelKeepsTheWindow)
{
    rig.addSendSequence(QStringLiteral("Hello"), QStringLiteral("48 49"));
    rig.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(rig.window.close());
    EXPECT_TRUE(rig.window.isVisible());
    // This flag is what tells the rest of the program to end, so a cancelled close must not set
    // it.
    EXPECT_FALSE(rig.engine->runFlags().quitRequested);

    // Yes on a new project: the Save Project dialog; its Cancel cancels the close too.
    rig.answers = {MessageAnswer::Yes};
    rig.commonDialog.cancel();
    EXPECT_FALSE(rig.window.close());
    EXPECT_FALSE(rig.engine->runFlags().quitRequested);

    rig.answers = {MessageAnswer::Yes};
    rig.commonDialog.choose(folder + QStringLiteral("AtClose.ptp"));
    EXPECT_TRUE(rig.window.close());
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    EXPECT_TRUE(QFile(folder + QStringLiteral("AtClose.ptp")).size() > 0);
    // Three attempts to close and three questions: each attempt asks once, also when a save dialog
    // follows.
    EXPECT_EQ(rig.projectPrompts(), 3);
}

TEST_F(WindowFiles, TheEndOfTheDesktopSessionAsksWhenTheUserIsThere)
{
    rig.addSendSequence(QStringLiteral("Hello"), QStringLiteral("48 49"));
    rig.answers = {MessageAnswer::Cancel};
    // The argument says whether the user can be asked. The result true means that the session
    // should wait, here because of Cancel.
    EXPECT_TRUE(rig.window.endOfSession(true)) << "the session is asked to wait";
    EXPECT_EQ(rig.projectPrompts(), 1);
    EXPECT_FALSE(rig.engine->runFlags().quitRequested);

    rig.answers = {MessageAnswer::No};
    EXPECT_FALSE(rig.window.endOfSession(true));
    EXPECT_EQ(rig.projectPrompts(), 2);
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    // The user has answered the question, so this end counts as a normal close and not as one
    // forced from outside.
    EXPECT_FALSE(rig.window.endedFromOutside());
    EXPECT_TRUE(rig.store.contains(QStringLiteral("Settings"), QStringLiteral("MainWidth"))) << "saved as a close";
}

TEST_F(WindowFiles, TheEndOfTheDesktopSessionWithoutTheUserAsksNothing)
{
    rig.addSendSequence(QStringLiteral("Hello"), QStringLiteral("48 49"));
    // Nobody is there to answer, so the changed project does not hold the session up and false is
    // returned at once.
    EXPECT_FALSE(rig.window.endOfSession(false));
    EXPECT_EQ(rig.projectPrompts(), 0);
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    EXPECT_TRUE(rig.window.endedFromOutside());
}

// ---- dropped files --------------------------------------------------------------------------------------

class WindowDrops : public WindowFiles {
protected:
    // Saves a project with one sequence to drop later, then starts a new one, so that the name and
    // the sequence can only come back by opening the file.
    WindowDrops()
    {
        SendSequenceRecord record;
        record.name = QStringLiteral("Dropped");
        rig.lists.InsertAction(record, 0, false);
        int version = 0;
        // An ASSERT returns from its function with a value-less return and cannot be used in a
        // constructor, so this is an EXPECT.
        EXPECT_TRUE(rig.lifecycle->saveProjectFile(folder, QStringLiteral("dropped"), version));
        rig.lifecycle->newProject();
        // The text file comes first, so the project has to be found among the dropped files and
        // not just in first place.
        data.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("notes.txt")),
                      QUrl::fromLocalFile(folder + QStringLiteral("dropped.ptp"))});
    }
    // A drag entering target at pos (target coordinates): accepted.
    bool over(QWidget* target, const QPoint& pos)
    {
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The event is refused beforehand, so a target that does not handle it cannot pass as one
        // that accepts.
        enter.ignore();
        QApplication::sendEvent(target, &enter);
        // Move is offered too, but the window has to choose copy, as the source would otherwise be
        // entitled to remove the dropped file.
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }
    // Drops there and lets the window open the file after the drop.
    void drop(QWidget* target, const QPoint& pos)
    {
        // Sends the enter event first, as a real drag does. Its result is ignored, so the drop
        // also reaches a target that refused and the drop handler has to refuse by itself.
        over(target, pos);
        QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        // The file is opened after the drop event has returned, so the event loop gets 20 ms to do
        // it.
        QTest::qWait(20);
    }
    QPoint onWindow(QWidget* part) const { return part->mapTo(&rig.window, part->rect().center()); }
    // The rows of a list control, where Qt brings a drag over the list.
    QWidget* rowsOf(const char* list) const { return rig.child<SeqListControl>(list)->view()->viewport(); }
    QWidget* list() const { return rowsOf("SendSeqList1"); }
    QPoint centre(QWidget* w) const { return w->rect().center(); }

    // The events keep only a pointer to the data, so it belongs to the fixture and outlives them.
    QMimeData data;
};

TEST_F(WindowDrops, PanesTakeAProjectButTheCommunicationWindowsNone)
{
    EXPECT_TRUE(over(list(), centre(list())));
    EXPECT_TRUE(over(rowsOf("ReceiveSeqList1"), centre(rowsOf("ReceiveSeqList1"))));
    // A part without drops of its own: the window takes it.
    EXPECT_TRUE(over(&rig.window, onWindow(rig.child("lblClickShowHideSequence"))));
    QWidget* commWindow = rig.commWindow(0);
    // The communication window leaves the drag to the main window around it, so the main window
    // has to refuse by position, which the next check tests.
    EXPECT_FALSE(commWindow->acceptDrops());
    EXPECT_FALSE(over(&rig.window, onWindow(commWindow)));
    drop(&rig.window, onWindow(commWindow));
    EXPECT_TRUE(paths().projectName.isEmpty());

    // The documentation box shows copy for any file and opens a project.
    QWidget* doc = rig.child<QTextEdit>("rtfDoc")->viewport();
    EXPECT_TRUE(over(doc, doc->rect().center()));
    drop(doc, doc->rect().center());
    EXPECT_EQ(paths().projectName, QStringLiteral("dropped"));
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Dropped")});
}

TEST_F(WindowDrops, ADropWhileCommunicationRunsStopsItFirst)
{
    LoopbackPeer peer;
    rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    rig.engine->startCommunication(true);
    ASSERT_TRUE(rig.engine->commRunning());
    drop(list(), centre(list()));
    EXPECT_FALSE(rig.engine->commRunning());
    // The project was unchanged, so no save question stands between the stop and the opening.
    EXPECT_EQ(paths().projectName, QStringLiteral("dropped"));
}

TEST_F(WindowDrops, NoDropWhileAScriptRunsOrAModalDialogIsOpen)
{
    rig.scripting.state = SCRIPT_RUNNING;
    EXPECT_FALSE(over(list(), centre(list())));
    drop(list(), centre(list()));
    EXPECT_TRUE(paths().projectName.isEmpty());
    // The drop is turned down before anything is done for it: the script is not even asked to
    // stop.
    EXPECT_EQ(rig.scripting.stopRequests, 0);
    // Back to idle, so that the refusals below can come only from the open dialog.
    rig.scripting.state = SCRIPT_IDLE;

    QDialog modal(&rig.window);
    modal.setModal(true);
    // Shown with show() and not exec(), so the dialog is modal while the test goes on.
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    EXPECT_FALSE(over(list(), centre(list())));
    drop(list(), centre(list()));
    EXPECT_TRUE(paths().projectName.isEmpty());
    modal.hide();
    // The same drag is accepted once the dialog is hidden, which shows that the dialog was the
    // reason.
    EXPECT_TRUE(over(list(), centre(list())));
}

TEST_F(WindowDrops, CancelAtTheQuestionDropsNothing)
{
    rig.addSendSequence(QStringLiteral("Unsaved"), QStringLiteral("55"));
    rig.answers = {MessageAnswer::Cancel};
    drop(list(), centre(list()));
    // The question comes up because adding the sequence marked the project as changed.
    EXPECT_EQ(rig.projectPrompts(), 1);
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Unsaved")});
}

// ---- About and Welcome from the Help menu ------------------------------------------------------------------

TEST_F(WindowFiles, HelpShowsAboutAndTheWelcomeDialogAgain)
{
    QString aboutTitle;
    QString version;
    whenModal<frmAbout>([&](frmAbout& about) {
        aboutTitle = about.windowTitle();
        version = findControl<QLabel>(about, "lblVersion")->text();
        QTest::keyClick(&about, Qt::Key_Escape);
    });
    item("mnuHelpAbout")->trigger();
    EXPECT_EQ(aboutTitle, QStringLiteral("About Travinel"));
    EXPECT_EQ(version, getVersionText());

    rig.options.values.paths.skipWelcomeScreen = true;
    // Starts as true, so the later expectation of false also fails if the dialog never appears.
    bool ticked = true;
    whenModal<frmWelcome>([&](frmWelcome& welcome) {
        ticked = findControl<QCheckBox>(welcome, "chkSkipNextTime")->isChecked();
        findControl<QPushButton>(welcome, "cmdContinue")->click();
    });
    item("mnuHelpWelcome")->trigger();
    EXPECT_FALSE(ticked);
    // The menu shows the dialog in spite of the option, with a clear box, and Continue stores that
    // clear box over the option set before.
    EXPECT_FALSE(paths().skipWelcomeScreen) << "shown again from the menu, on for the next start";
    EXPECT_TRUE(rig.window.noticeText().isEmpty());
}

// Shows the Welcome dialog and continues with an option.
void continueWith(frmMain& window, int option)
{
    whenModal<frmWelcome>([option](frmWelcome& welcome) {
        // The number of the step, one of the constants of frmWelcome, is also the end of the radio
        // button's name.
        findControl<QRadioButton>(welcome, QStringLiteral("optAction%1").arg(option))->setChecked(true);
        findControl<QPushButton>(welcome, "cmdContinue")->click();
    });
    window.showWelcomeDialog();
}

TEST_F(WindowFiles, WelcomeStepsOpenTheSamplesFolderDialogs)
{
    rig.commonDialog.cancel();
    continueWith(rig.window, frmWelcome::OpenProject);
    ASSERT_EQ(rig.commonDialog.requests.size(), 1);
    EXPECT_EQ(rig.commonDialog.requests[0].title, QStringLiteral("Open Project"));
    // The dialog starts in the samples folder of the program, not in the project directory set by
    // the fixture.
    EXPECT_EQ(rig.commonDialog.requests[0].initDir, getAppPath() + QStringLiteral("Samples/"));

    rig.commonDialog.cancel();
    continueWith(rig.window, frmWelcome::OpenScript);
    ASSERT_EQ(rig.commonDialog.requests.size(), 2);
    // The requests add up, so the second dialog is at index 1.
    EXPECT_EQ(rig.commonDialog.requests[1].title, QStringLiteral("Open Script"));
    EXPECT_EQ(rig.commonDialog.requests[1].initDir, getAppPath() + QStringLiteral("ScriptSamples/"));
}

TEST_F(WindowFiles, WelcomeSampleAsksTheSaveQuestionsBeforeReplacingProjectAndScript)
{
    rig.addSendSequence(QStringLiteral("Unsaved"), QStringLiteral("55"));
    // Marks the script as changed too, so that two separate questions are due.
    rig.window.scriptPane().files().EnableScriptSave();
    // The list of opened addresses does not belong to the rig and may hold earlier entries, so its
    // length is noted to recognise a new one.
    const int opened = static_cast<int>(headlessDesktopServices().openedUrls.size());

    // The answers are used in order: Cancel keeps the project, then No gives up the script.
    rig.answers = {MessageAnswer::Cancel, MessageAnswer::No};
    continueWith(rig.window, frmWelcome::SampleScript);
    EXPECT_EQ(rig.projectPrompts(), 1);
    EXPECT_EQ(sendNames(), QStringList{QStringLiteral("Unsaved")}) << "kept";
    ASSERT_EQ(rig.messages.size(), 2);
    EXPECT_EQ(rig.messages[1].text, QStringLiteral("Save changes for this script ?"));
    EXPECT_EQ(paths().scriptName, QStringLiteral("ModemScript")) << "the script has its own question";

    // One answer is enough now: the project is still changed, but the script was just loaded from
    // the sample and has nothing to save.
    rig.answers = {MessageAnswer::No};
    continueWith(rig.window, frmWelcome::SampleScript);
    EXPECT_EQ(paths().projectName, QStringLiteral("ModemATCommands"));
    EXPECT_EQ(rig.lists.sendSeqCount(), 5);
    EXPECT_TRUE(rig.window.projectHost().scriptEditorText().contains(QStringLiteral("TN.SendSequence")));
    // The help topic of the sample, after project and script.
    const QStringList& urls = headlessDesktopServices().openedUrls;
    ASSERT_GT(urls.size(), opened);
    EXPECT_TRUE(urls.last().endsWith(QStringLiteral("/help/41.html"))) << urls.last().toStdString();
    for (const MessageBoxRequest& m : rig.messages)
        EXPECT_FALSE(m.text.startsWith(QStringLiteral("Missing to Help Topic"))) << "the page is there";
}

// ---- Welcome at start-up -------------------------------------------------------------------------------------

// One windowed run of the program that the user closes after a few passes of the main
// loop; onWelcome answers the Welcome dialog. The number of Welcome dialogs shown.
int runProgram(SettingsStore& store, const QStringList& arguments, const std::function<void(frmWelcome&)>& onWelcome)
{
    int shown = 0;
    frmMain window;
    // Every message box is answered with its default, so none can hold up the run.
    window.setMessageBoxAnswer([](const MessageBoxRequest& r) { return defaultMessageAnswer(r); });
    // Set up before the program starts, because the Welcome dialog opens inside Main().
    QPointer<QTimer> watch = whenModal<frmWelcome>([&](frmWelcome& welcome) {
        ++shown;
        if (onWelcome)
            onWelcome(welcome);
        else
            findControl<QPushButton>(welcome, "cmdContinue")->click();
    });
    int passes = 0;
    window.setSystemCloseRequest([&] {
        // The close is posted with a zero timer on the fifth pass, so it runs from the event loop
        // and not inside this callback.
        if (++passes == 5)
            QTimer::singleShot(0, &window, [&window] { window.close(); });
        return passes > 2000; // a safety end only
    });
    HelperLibrary library;
    ProgramMain program(store, library, &window);
    EXPECT_EQ(program.Main(arguments), ProgramMain::kExitNormal);
    EXPECT_FALSE(window.endedFromOutside());
    // The timer is still waiting when no dialog came. If it is already gone, the QPointer is null
    // and deleting it does nothing.
    delete watch; // no dialog came
    return shown;
}

TEST(WelcomeAtStartUp, ShownUntilSwitchedOffAndNeverWithAFileToOpen)
{
    // One store serves all four runs, so each run finds what the one before it saved, like
    // successive starts of the program.
    MemorySettingsStore store;
    // A start with a file shows no dialog and does not count as the first one: the next run still
    // shows it.
    EXPECT_EQ(runProgram(store, {QStringLiteral(TRAVINEL_SAMPLES_DIR "/demo.ptp")}, {}), 0);
    EXPECT_EQ(runProgram(store, {}, {}), 1) << "the first start";
    const auto tick = [](frmWelcome& welcome) {
        findControl<QCheckBox>(welcome, "chkSkipNextTime")->setChecked(true);
        findControl<QPushButton>(welcome, "cmdContinue")->click();
    };
    // The run before continued with the box clear, so the dialog comes once more; this time the
    // box is ticked.
    EXPECT_EQ(runProgram(store, {}, tick), 1);
    EXPECT_EQ(runProgram(store, {}, {}), 0) << "switched off at the last start";
}

} // namespace
