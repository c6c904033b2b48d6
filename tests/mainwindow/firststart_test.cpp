// The window at the size of a first start (no stored placement, a 1280 x 800 screen):
// what it shows fits, whatever the texts are long.
#include "mainwindow/scripteditorpane.h"
#include "mainwindow/statuswidgets.h"
#include "scripting/externalscripteditor.h"
#include "settings/dialogs/monitors.h"
#include "support/standineditor.h"
#include "windowrig.h"

#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FirstStart : public ::testing::Test {
protected:
    FirstStart()
    {
        rig.window.setMonitorPlatform(&screen);
        rig.window.optionsHost().loadWindowLayout(rig.store);
        settle();
        firstSize = rig.window.size();
    }
    ~FirstStart() override { rig.window.setMonitorPlatform(nullptr); }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Visible and not cut by its parents: all of it lies inside every ancestor.
    static bool wholeInView(const QWidget* w, const QRect& part)
    {
        if (!w->isVisible())
            return false;
        for (const QWidget* p = w; p->parentWidget(); p = p->parentWidget()) {
            const QRect inParent(w->mapTo(p->parentWidget(), part.topLeft()), part.size());
            if (!p->parentWidget()->rect().contains(inParent))
                return false;
        }
        return true;
    }

    WindowRig rig;
    FixedMonitorPlatform screen{{{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)}}, QSize(1280, 800)};
    QSize firstSize;
};

TEST_F(FirstStart, TheWindowHasTheSizeOfAFirstStart)
{
    EXPECT_EQ(firstSize, QSize(854, 534));
}

// A long documentation title shortens itself; every tab of the area stays whole and can
// be clicked, also after the area and the lists were hidden and shown again.
TEST_F(FirstStart, ALongDocumentationTitleLeavesTheTabsWhole)
{
    const QString name = QStringLiteral("Command number 02 with a long descriptive name");
    rig.addSendSequence(QStringLiteral("Hello"), QStringLiteral("48 65 6C 6C 6F"));
    rig.addSendSequence(QStringLiteral("Status"), QStringLiteral("53 54"));
    rig.addSendSequence(name, QStringLiteral("50 49 4E 47"));
    // A script's output: the Output tab is there too.
    rig.window.scriptPane().SetUserOutput(QStringLiteral("result"), false, false, false);
    auto* tabs = rig.child<QTabBar>("tsTabDocAndScript");
    auto* title = rig.child<ElidedLabel>("lblTitleDocAndScript");
    ASSERT_EQ(tabs->count(), 3);
    tabs->setCurrentIndex(0);
    rig.window.selectDocumentationSubject(2, -1);
    settle();
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        settle();
        EXPECT_EQ(rig.window.size(), firstSize) << "the window grew";
        EXPECT_EQ(title->text(), QStringLiteral("About Send Sequence Index 2 : ") + name);
        EXPECT_NE(title->shownText(), title->text()) << "no room for the whole title at this size";
        EXPECT_TRUE(title->shownText().startsWith(QStringLiteral("About Send Sequence")));
        EXPECT_GE(tabs->width(), tabs->sizeHint().width());
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_TRUE(wholeInView(tabs, tabs->tabRect(i))) << tabs->tabText(i).toStdString();
        // A click on a tab reaches it.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        EXPECT_EQ(tabs->currentIndex(), 2);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        EXPECT_EQ(tabs->currentIndex(), 0);
    };
    check("selected");
    rig.press(Qt::Key_F12);
    settle();
    rig.press(Qt::Key_F12);
    check("after F12 twice");
    rig.press(Qt::Key_F12, Qt::ShiftModifier);
    settle();
    // Without the lists the title has room.
    EXPECT_EQ(title->shownText(), title->text());
    rig.press(Qt::Key_F12, Qt::ShiftModifier);
    check("after Shift+F12 twice");
}

// The panel of the external editor shows its texts whole, also the name of the copy
// once the editor was started.
TEST_F(FirstStart, TheExternalEditorPanelShowsItsTextsWhole)
{
    QTemporaryDir dir;
    StandInEditor standIn{QStringLiteral(TRAVINEL_BIN_DIR), dir.path() + QStringLiteral("/editor")};
    ScriptEditorOptions& scripting = rig.options.values.scripting;
    scripting.externalEditorInUse = true;
    scripting.applicationControlText = standIn.pathLine() + QStringLiteral("\r\nopen: ") +
                                       standIn.command(QStringLiteral("\"%FILE%\"")) +
                                       QStringLiteral("\r\nclose: endtask\r\n");
    rig.window.updateAfterOptionsChanged();
    rig.child<QTabBar>("tsTabDocAndScript")->setCurrentIndex(1);
    ScriptEditorPane& pane = rig.window.scriptPane();
    auto* text = rig.child<QLabel>("labExternalEditorDoc");
    const auto whole = [&](QLabel* label) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_TRUE(wholeInView(label, label->rect()));
    };
    settle();
    ASSERT_TRUE(rig.child("picExtEditor")->isVisible());
    EXPECT_EQ(rig.window.size(), firstSize);
    whole(text);

    rig.window.storeCommand(QStringLiteral("ScriptOpenExtEditor"));
    rig.window.executeToolbarCommand();
    ASSERT_FALSE(pane.externalEditor().externalEditorTempFile().isEmpty());
    settle();
    EXPECT_EQ(rig.window.size(), firstSize);
    for (QLabel* label : {text, rig.child<QLabel>("labTempFileCaption"), rig.child<QLabel>("labTempEditorFile")})
        whole(label);
}

} // namespace
