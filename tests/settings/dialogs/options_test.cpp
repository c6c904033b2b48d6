#include "dialogtestutil.h"

#include "core/desktopservices.h"
#include "settings/dialogs/dialogwidgets.h"
#include "settings/dialogs/frmoptions.h"
#include "settings/dialogs/shortcutgridpage.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

// Where a click hits a check box (its indicator).
QPoint indicator(const QWidget* box) { return QPoint(6, box->height() / 2); }

QString loc(double v) { return QLocale().toString(v, 'g', 7); }

class OptionsTest : public ::testing::Test {
protected:
    OptionsTest()
    {
        options.loadAllSettings(false); // the defaults of an empty store
        store.clear();
        UserOptions& o = options.values;
        o.colors.DispBack = 0x102030;
        o.colors.CommTextColor = {0x0000FF, 0x00FF00, 0xFF0000};
        o.textSetup.CommTextBold = {true, false, false};
        o.textSetup.CommTextItalics = {false, true, false};
        o.textSetup.CommTextUnderline = {false, false, true};
        o.textSetup.DispFontSize = 11;
        o.textSetup.CommDisplayModeEnabled = {true, false, true, false};
        o.textSetup.plainTextDisplay = 0;
        o.textSetup.ControlCharNameInASCII = true;
        o.textSetup.ControlCharSuppress = false;
        o.stamp = {true, false, true, true, false, true, 5000, false, 500};
        before = o;
    }
    std::unique_ptr<frmOptions> open() { return std::make_unique<frmOptions>(options, host, ui); }

    FlakyStore store;
    ProgramOptions options{store};
    RecordingDialogHost host;
    FakeDialogUi ui;
    UserOptions before;
};

TEST_F(OptionsTest, LoadsTheOptionsIntoItsControls)
{
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(d->tbsOptions->tabText(0), QStringLiteral("Display "));
    EXPECT_EQ(d->tbsOptions->tabText(3), QStringLiteral("Control Characters Shortcuts"));
    EXPECT_EQ(d->PicOp1PicDispBackColor->color(), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(d->textColorSwatches[0]->color(), QColor(255, 0, 0));
    EXPECT_EQ(d->textColorSwatches[1]->color(), QColor(0, 255, 0));
    EXPECT_EQ(d->textColorSwatches[2]->color(), QColor(0, 0, 255));
    EXPECT_EQ(d->textColorSwatches[0]->objectName(), QStringLiteral("PicOp1PicCmtColor"));
    EXPECT_TRUE(d->CheckBld[0]->isChecked());
    EXPECT_FALSE(d->CheckBld[1]->isChecked());
    EXPECT_TRUE(d->CheckItl[1]->isChecked());
    EXPECT_TRUE(d->CheckUndrln[2]->isChecked());
    EXPECT_EQ(d->ComboFontSize->currentText(), QStringLiteral("11"));
    EXPECT_TRUE(d->CheckCommWindowModes[0]->isChecked());
    EXPECT_FALSE(d->CheckCommWindowModes[1]->isChecked());
    EXPECT_TRUE(d->OptionOutputFormatting[0]->isChecked());
    EXPECT_TRUE(d->CheckControlCharName->isChecked());
    EXPECT_FALSE(d->CheckControlCharSuppress->isChecked());
    EXPECT_TRUE(d->PicOp1CheckDateStamp->isChecked());
    EXPECT_FALSE(d->PicOp1CheckTimeStamp->isChecked());
    EXPECT_TRUE(d->PicOp1CheckStampReturnToLine->isChecked());
    EXPECT_TRUE(d->chkStampIntervals->isChecked());
    EXPECT_EQ(d->txtStampIntervals->text(), QStringLiteral("5"));
    EXPECT_FALSE(d->chkStampPause->isChecked());
    EXPECT_EQ(d->txtStampPause->text(), loc(0.5));
    EXPECT_TRUE(d->txtStampIntervals->isEnabled());
    EXPECT_FALSE(d->txtStampPause->isEnabled());
}

TEST_F(OptionsTest, TimeResolutionFollowsBothMillisecondOptions)
{
    struct Case {
        bool ms;
        bool v18;
        int option;
    };
    for (const Case c : {Case{true, false, 0}, Case{true, true, 1}, Case{false, true, 2}, Case{false, false, 2}}) {
        options.values.stamp.MilliSeconds = c.ms;
        options.values.stamp.MilliSecondsV18Stamp = c.v18;
        auto d = open();
        EXPECT_TRUE(d->optTimeResolution[static_cast<size_t>(c.option)]->isChecked()) << c.ms << c.v18;
    }
    for (int option = 0; option < 3; ++option) {
        auto d = open();
        d->optTimeResolution[static_cast<size_t>(option)]->setChecked(true);
        d->cmdOK->click();
        EXPECT_EQ(options.values.stamp.MilliSeconds, option < 2);
        EXPECT_EQ(options.values.stamp.MilliSecondsV18Stamp, option == 1);
    }
}

TEST_F(OptionsTest, FontSizeIsCorrectedSilentlyAndRoundedOnOk)
{
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    };
    for (const Case c : {Case{"40", "32", 32}, Case{"3", "6", 6}, Case{"abc", "6", 6}, Case{"10.6", "10.6", 11},
                         Case{" 12pt", " 12pt", 12}, Case{"32.4", "32.4", 32}}) {
        auto d = open();
        d->ComboFontSize->setEditText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(d->validateField(d->ComboFontSize));
        EXPECT_EQ(d->ComboFontSize->currentText(), QString::fromLatin1(c.shown));
        d->cmdOK->click();
        EXPECT_EQ(options.values.textSetup.DispFontSize, c.stored) << c.typed;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(OptionsTest, IntervalChecksKeepTheirRangesWithTheirMessage)
{
    struct Case {
        bool pause;
        QString typed;
        QString shown;
        bool ok;
        int storedMs;
    };
    const QList<Case> cases{
        {false, loc(0.05), loc(0.1), false, 100},
        {false, QStringLiteral("150"), QStringLiteral("99"), false, 99000},
        {false, QStringLiteral("abc"), loc(0.1), false, 100},
        {false, loc(2.5), loc(2.5), true, 2500},
        {false, loc(0.1), loc(0.1), true, 100},
        {true, loc(0.002), loc(0.002), true, 2},
        {true, loc(0.001), loc(0.002), false, 2},
        {true, QStringLiteral("99"), QStringLiteral("99"), true, 99000},
        {true, QStringLiteral(""), loc(0.002), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ui.messages.clear();
        auto d = open();
        QLineEdit* box = c.pause ? d->txtStampPause : d->txtStampIntervals;
        box->setText(c.typed);
        EXPECT_EQ(d->validateField(box), c.ok);
        EXPECT_EQ(box->text(), c.shown);
        if (c.ok) {
            EXPECT_TRUE(ui.messages.isEmpty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, QStringLiteral("Illegal value. Please correct."));
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Options"));
            EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
        }
        d->cmdOK->click();
        EXPECT_EQ(c.pause ? options.values.stamp.AdditionalStampPauseMs : options.values.stamp.AdditionalStampIntervalsMs,
                  c.storedMs);
    }
}

TEST_F(OptionsTest, LeavingAWrongIntervalShowsTheMessageAndKeepsTheFocus)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    d->tbsOptions->setCurrentIndex(2);
    d->txtStampIntervals->setFocus();
    d->txtStampIntervals->setText(QStringLiteral("0"));
    moveFocus(d->chkStampPause);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(d->txtStampIntervals->text(), loc(0.1));
    EXPECT_TRUE(d->txtStampIntervals->hasFocus());
    // A good value lets the focus go.
    moveFocus(d->chkStampPause);
    EXPECT_TRUE(d->chkStampPause->hasFocus());
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(OptionsTest, OkChecksTheFieldThatHasTheFocusFirst)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    d->tbsOptions->setCurrentIndex(2);
    d->txtStampPause->setEnabled(true);
    d->txtStampPause->setFocus();
    d->txtStampPause->setText(QStringLiteral("100"));
    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Illegal value. Please correct.")});
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(options.values.stamp, before.stamp);
    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(options.values.stamp.AdditionalStampPauseMs, 99000);
}

TEST_F(OptionsTest, TheLastDisplayModeCannotBeSwitchedOff)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    d->tbsOptions->setCurrentIndex(1);
    d->CheckCommWindowModes[2]->setFocus();
    QTest::mouseClick(d->CheckCommWindowModes[2], Qt::LeftButton, {}, indicator(d->CheckCommWindowModes[2]));
    EXPECT_TRUE(ui.messages.isEmpty());
    moveFocus(d->CheckCommWindowModes[0]);
    QTest::mouseClick(d->CheckCommWindowModes[0], Qt::LeftButton, {}, indicator(d->CheckCommWindowModes[0]));
    moveFocus(d->CheckCommWindowModes[3]);
    EXPECT_EQ(ui.texts(),
              QStringList{QStringLiteral("At least one of the display modes (ASCII, HEX, ...) must be selected.")});
    EXPECT_TRUE(d->CheckCommWindowModes[0]->isChecked());
    EXPECT_TRUE(d->CheckCommWindowModes[0]->hasFocus());
    d->cmdOK->click();
    EXPECT_EQ(options.values.textSetup.CommDisplayModeEnabled, (std::array<bool, 4>{true, false, false, false}));
}

// The check of the mode box left runs as the focus moves to the next mode box, before
// the click can tick that one: unticking the last mode and clicking another shows the
// message, ticks the left box again, and the click does not tick the other.
TEST_F(OptionsTest, LeavingTheLastModeForAnotherModeBoxIsChecked)
{
    options.values.textSetup.CommDisplayModeEnabled = {true, true, true, false};
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    d->tbsOptions->setCurrentIndex(1);
    const auto& boxes = d->CheckCommWindowModes;
    for (size_t i : {0u, 1u, 2u}) {
        QTest::mouseClick(boxes[i], Qt::LeftButton, {}, indicator(boxes[i]));
        QCoreApplication::processEvents();
        EXPECT_FALSE(boxes[i]->isChecked()) << i;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
    QTest::mouseClick(boxes[3], Qt::LeftButton, {}, indicator(boxes[3]));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.texts(),
              QStringList{QStringLiteral("At least one of the display modes (ASCII, HEX, ...) must be selected.")});
    EXPECT_TRUE(boxes[2]->isChecked());
    EXPECT_FALSE(boxes[3]->isChecked());
    EXPECT_TRUE(boxes[2]->hasFocus());
    // The next click is the user's own again.
    QTest::mouseClick(boxes[3], Qt::LeftButton, {}, indicator(boxes[3]));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes[3]->isChecked());
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(OptionsTest, PlainTextDisablesTextColoursAndStylesButKeepsTheirValues)
{
    auto d = open();
    const QColor richLine = d->line1Color();
    d->OptionOutputFormatting[1]->click();
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(d->textColorSwatches[k]->isEnabled());
        EXPECT_FALSE(d->textColorLabels[k]->isEnabled());
        EXPECT_FALSE(d->CheckBld[k]->isEnabled());
        EXPECT_FALSE(d->CheckItl[k]->isEnabled());
        EXPECT_FALSE(d->CheckUndrln[k]->isEnabled());
    }
    EXPECT_FALSE(d->PictBld->isEnabled());
    EXPECT_TRUE(d->PicOp1PicDispBackColor->isEnabled());
    EXPECT_TRUE(d->ComboFontSize->isEnabled());
    EXPECT_NE(d->line1Color(), richLine);
    d->cmdOK->click();
    EXPECT_EQ(options.values.textSetup.plainTextDisplay, 1);
    EXPECT_EQ(options.values.textSetup.CommTextBold, before.textSetup.CommTextBold);
    EXPECT_EQ(options.values.colors.CommTextColor, before.colors.CommTextColor);
}

TEST_F(OptionsTest, StampIntervalBoxesFollowTheirCheckBoxesAndTakeOnlyNumericKeys)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    d->tbsOptions->setCurrentIndex(2);
    d->chkStampPause->click();
    EXPECT_TRUE(d->txtStampPause->isEnabled());
    d->chkStampIntervals->click();
    EXPECT_FALSE(d->txtStampIntervals->isEnabled());
    d->txtStampPause->clear();
    d->txtStampPause->setFocus();
    const int beeps = headlessDesktopServices().beeps;
    QTest::keyClicks(d->txtStampPause, QStringLiteral("1x2") + QLocale().decimalPoint() + QStringLiteral("5a"));
    EXPECT_EQ(d->txtStampPause->text(), QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("5"));
    EXPECT_EQ(headlessDesktopServices().beeps, beeps + 2);
}

TEST_F(OptionsTest, ColourPickerStartsFromTheSwatchAndCancelKeepsIt)
{
    auto d = open();
    ui.colors = {QColor(1, 2, 3)};
    QTest::mouseClick(d->textColorSwatches[1], Qt::LeftButton);
    EXPECT_EQ(d->textColorSwatches[1]->color(), QColor(1, 2, 3));
    QTest::mouseClick(d->PicOp1PicDispBackColor, Qt::LeftButton); // cancelled
    EXPECT_EQ(d->PicOp1PicDispBackColor->color(), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(ui.chooserStarts, (QList<QColor>{QColor(0, 255, 0), QColor(0x30, 0x20, 0x10)}));
    EXPECT_EQ(d->textColorSwatches[1]->toolTip(), QStringLiteral("Click to open color picker"));
    d->cmdOK->click();
    EXPECT_EQ(options.values.colors.CommTextColor[1], 0x030201);
    EXPECT_EQ(options.values.colors.DispBack, 0x102030);
}

TEST_F(OptionsTest, OkTakesEveryOptionBackSavesAllAndLetsTheWindowApplyThem)
{
    auto d = open();
    d->CheckBld[1]->setChecked(true);
    d->CheckItl[0]->setChecked(true);
    d->CheckUndrln[2]->setChecked(false);
    d->ComboFontSize->setEditText(QStringLiteral("9"));
    d->CheckCommWindowModes[3]->setChecked(true);
    d->CheckControlCharSuppress->setChecked(true);
    d->CheckControlCharName->setChecked(false);
    d->PicOp1CheckTimeStamp->setChecked(true);
    d->chkStampPause->setChecked(true);
    d->txtStampIntervals->setText(loc(0.5));
    d->shortcutPage->assignShortcut(3, 'B', SHORTCUT_CTRL);
    d->cmdOK->click();
    const UserOptions& o = options.values;
    EXPECT_EQ(o.textSetup.CommTextBold, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(o.textSetup.CommTextItalics, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(o.textSetup.CommTextUnderline, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(o.textSetup.DispFontSize, 9);
    EXPECT_EQ(o.textSetup.CommDisplayModeEnabled, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_TRUE(o.textSetup.ControlCharSuppress);
    EXPECT_FALSE(o.textSetup.ControlCharNameInASCII);
    EXPECT_TRUE(o.stamp.Time);
    EXPECT_TRUE(o.stamp.AdditionalStampPause);
    EXPECT_EQ(o.stamp.AdditionalStampIntervalsMs, 500);
    const QString shortcuts = QStringLiteral("2,2,66,b,10,3,13,n,13,2,13,r,");
    EXPECT_EQ(o.edit.userShortcuts, shortcuts);
    EXPECT_EQ(userShortcutTable()[2].keyCode, 'B');
    // Saved to the store, every group.
    EXPECT_EQ(store.read(QStringLiteral("Edit"), QStringLiteral("Usershortcuts"), QString()), shortcuts);
    EXPECT_EQ(store.read(QStringLiteral("TextSetup"), QStringLiteral("DispFontSize"), QString()), QStringLiteral("9"));
    EXPECT_FALSE(store.list(QStringLiteral("Colors")).isEmpty());
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("clearDisplayOverload"), QStringLiteral("updateAfterOptionsChanged")}));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    userShortcutsFromString(kDefaultUserShortcuts, userShortcutTable());
}

// A store that cannot keep the options, or a window that fails to apply them, is
// told; the options are taken all the same.
TEST_F(OptionsTest, FailuresOfOkAreToldAndTheOptionsStillTaken)
{
    struct Case {
        const char* name;
        bool storeFails;
        bool windowFails;
        QStringList messages;
    };
    const QList<Case> cases{
        {"store", true, false, {kOptionsNotSaved}},
        {"window", false, true,
         {QStringLiteral("The new options could not be applied to the windows completely: the window is gone")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        host.calls.clear();
        store.failing = c.storeFails;
        host.updateFails = c.windowFails;
        auto d = open();
        d->ComboFontSize->setEditText(QStringLiteral("14"));
        d->cmdOK->click();
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(options.values.textSetup.DispFontSize, 14);
        EXPECT_TRUE(host.calls.contains(QStringLiteral("updateAfterOptionsChanged")));
        options.values.textSetup.DispFontSize = 11;
    }
}

TEST_F(OptionsTest, CancelAndEscLeaveOptionsAndStoreUntouched)
{
    for (bool esc : {false, true}) {
        auto d = open();
        ASSERT_TRUE(showAndActivate(*d));
        d->CheckBld[2]->setChecked(true);
        d->OptionOutputFormatting[1]->click();
        d->ComboFontSize->setEditText(QStringLiteral("20"));
        d->shortcutPage->assignShortcut(3, 'B', SHORTCUT_CTRL);
        ui.colors = {QColor(9, 9, 9)};
        QTest::mouseClick(d->PicOp1PicDispBackColor, Qt::LeftButton);
        if (esc)
            QTest::keyClick(d->CheckBld[2], Qt::Key_Escape);
        else
            d->cmdCancel->click();
        EXPECT_FALSE(d->isVisible());
    }
    EXPECT_EQ(options.values.textSetup, before.textSetup);
    EXPECT_EQ(options.values.colors, before.colors);
    EXPECT_EQ(options.values.edit, before.edit);
    EXPECT_TRUE(store.list(QStringLiteral("TextSetup")).isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(OptionsTest, TabsWrapWithCtrlTabAndHelpShowsTheVisiblePagesTopic)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    d->selectStartTab(4);
    EXPECT_EQ(d->tbsOptions->currentIndex(), 3);
    d->shortcutPage->gridCtrlCharacters->setFocus();
    QTest::keyClick(d->shortcutPage->gridCtrlCharacters, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d->tbsOptions->currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d->tbsOptions->currentIndex(), 3);
    QStringList expected;
    for (int page = 0; page < 4; ++page) {
        d->tbsOptions->setCurrentIndex(page);
        d->cmdHelp->click();
        expected << QStringLiteral("help %1").arg(frmOptions::kHelpContexts[static_cast<size_t>(page)]);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    expected << QStringLiteral("help 17");
    EXPECT_EQ(host.calls, expected);
}

} // namespace
