/*
 * Drives the options dialog and follows values from ProgramOptions into the controls and, after
 * OK, back into the options and the store. The fixture gives neighbouring controls different
 * values, so a mix-up shows, and keeps a copy for tests in which nothing may change. Field checks
 * are reached in two ways: by calling validateField(), and by moving the focus in a shown, active
 * window, where the order of check, message and click matters. The shortcut table is reached
 * through a free function and not the fixture, so the test that changes it has to restore it.
 */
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

// The colour swatch and its label of a text kind (0 comments, 1 channel 1, 2 channel 2).
ColorSwatch* textColor(const QWidget& d, size_t kind)
{
    // kind is used as an index without a check, so it has to be 0, 1 or 2.
    const std::array<const char*, 3> names{"PicOp1PicCmtColor", "PicOp1PicDir1Color", "PicOp1PicDir2Color"};
    return swatch(d, QString::fromLatin1(names[kind]));
}
// Takes the same kinds as textColor(), so one loop can check a swatch together with its label.
QLabel* textColorLabel(const QWidget& d, size_t kind)
{
    const std::array<const char*, 3> names{"PicOp1lblCmtColor", "PicOp1lblDir1Color", "PicOp1lblDir2Color"};
    return label(d, QString::fromLatin1(names[kind]));
}

class OptionsTest : public ::testing::Test {
protected:
    // Loading comes first because it would overwrite the values set below. The store is emptied
    // after it, since some tests take an empty group as the sign that nothing was saved.
    OptionsTest()
    {
        options.loadAllSettings(false); // the defaults of an empty store
        store.clear();
        UserOptions& o = options.values;
        // Colours are held with red in the lowest byte: 0x102030 is red 0x30, green 0x20 and blue
        // 0x10, and 0x0000FF is pure red.
        o.colors.DispBack = 0x102030;
        o.colors.CommTextColor = {0x0000FF, 0x00FF00, 0xFF0000};
        // Each style is on for a different text kind, so exchanged rows or columns of check boxes
        // would be noticed.
        o.textSetup.CommTextBold = {true, false, false};
        o.textSetup.CommTextItalics = {false, true, false};
        o.textSetup.CommTextUnderline = {false, false, true};
        o.textSetup.DispFontSize = 11;
        o.textSetup.CommDisplayModeEnabled = {true, false, true, false};
        o.textSetup.plainTextDisplay = 0;
        o.textSetup.ControlCharNameInASCII = true;
        o.textSetup.ControlCharSuppress = false;
        // Times are held in milliseconds and shown in seconds: 5000 appears as 5 and 500 as 0.5.
        // The interval stamp is on and the pause stamp off, which gives one enabled and one
        // disabled text box.
        o.stamp = {true, false, true, true, false, true, 5000, false, 500};
        // Copied after all the assignments, so it equals the state in which each test starts.
        before = o;
    }
    // Each call reads the options afresh, so within a loop a new dialog starts from what the round
    // before has stored.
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
    EXPECT_EQ(tabs(*d)->tabText(0), QStringLiteral("Display "));
    EXPECT_EQ(tabs(*d)->tabText(3), QStringLiteral("Control Characters Shortcuts"));
    EXPECT_EQ(swatch(*d, "PicOp1PicDispBackColor")->color(), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(textColor(*d, 0)->color(), QColor(255, 0, 0));
    EXPECT_EQ(textColor(*d, 1)->color(), QColor(0, 255, 0));
    EXPECT_EQ(textColor(*d, 2)->color(), QColor(0, 0, 255));
    EXPECT_TRUE(checkBox(*d, "CheckBld0")->isChecked());
    EXPECT_FALSE(checkBox(*d, "CheckBld1")->isChecked());
    EXPECT_TRUE(checkBox(*d, "CheckItl1")->isChecked());
    EXPECT_TRUE(checkBox(*d, "CheckUndrln2")->isChecked());
    EXPECT_EQ(combo(*d, "ComboFontSize")->currentText(), QStringLiteral("11"));
    EXPECT_TRUE(checkBox(*d, "CheckCommWindowModes0")->isChecked());
    EXPECT_FALSE(checkBox(*d, "CheckCommWindowModes1")->isChecked());
    EXPECT_TRUE(option(*d, "OptionOutputFormatting0")->isChecked());
    EXPECT_TRUE(checkBox(*d, "CheckControlCharName")->isChecked());
    EXPECT_FALSE(checkBox(*d, "CheckControlCharSuppress")->isChecked());
    EXPECT_TRUE(checkBox(*d, "PicOp1CheckDateStamp")->isChecked());
    EXPECT_FALSE(checkBox(*d, "PicOp1CheckTimeStamp")->isChecked());
    EXPECT_TRUE(checkBox(*d, "PicOp1CheckStampReturnToLine")->isChecked());
    EXPECT_TRUE(checkBox(*d, "chkStampIntervals")->isChecked());
    EXPECT_EQ(lineEdit(*d, "txtStampIntervals")->text(), QStringLiteral("5"));
    EXPECT_FALSE(checkBox(*d, "chkStampPause")->isChecked());
    EXPECT_EQ(lineEdit(*d, "txtStampPause")->text(), loc(0.5));
    // The text boxes follow their check boxes from the start, not just after a click.
    EXPECT_TRUE(lineEdit(*d, "txtStampIntervals")->isEnabled());
    EXPECT_FALSE(lineEdit(*d, "txtStampPause")->isEnabled());
}

// Two flags are mapped to three radio buttons. The second flag counts only while the first is set,
// so {false, true} and {false, false} both select option 2.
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
        EXPECT_TRUE(option(*d, QStringLiteral("optTimeResolution%1").arg(c.option))->isChecked()) << c.ms << c.v18;
    }
    // The way back: option 0 sets the first flag alone, 1 sets both and 2 clears both.
    for (int resolution = 0; resolution < 3; ++resolution) {
        auto d = open();
        option(*d, QStringLiteral("optTimeResolution%1").arg(resolution))->setChecked(true);
        button(*d, "cmdOK")->click();
        EXPECT_EQ(options.values.stamp.MilliSeconds, resolution < 2);
        EXPECT_EQ(options.values.stamp.MilliSecondsV18Stamp, resolution == 1);
    }
}

TEST_F(OptionsTest, FontSizeIsCorrectedSilentlyAndRoundedOnOk)
{
    // shown is the text after the check and stored the whole number taken on OK. They differ where
    // rounding happens on OK alone, as with 10.6, which stays on screen and is stored as 11.
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    };
    // The range is 6 to 32. 40 goes down to 32, and 3 goes up to 6, as does text without a number.
    // " 12pt" counts by its leading number and keeps its text, and 32.4 is left standing and
    // stored as 32.
    for (const Case c : {Case{"40", "32", 32}, Case{"3", "6", 6}, Case{"abc", "6", 6}, Case{"10.6", "10.6", 11},
                         Case{" 12pt", " 12pt", 12}, Case{"32.4", "32.4", 32}}) {
        auto d = open();
        combo(*d, "ComboFontSize")->setEditText(QString::fromLatin1(c.typed));
        // True even where the text was replaced: a wrong font size never holds the user back, and
        // no message appears.
        EXPECT_TRUE(d->validateField(combo(*d, "ComboFontSize")));
        EXPECT_EQ(combo(*d, "ComboFontSize")->currentText(), QString::fromLatin1(c.shown));
        button(*d, "cmdOK")->click();
        EXPECT_EQ(options.values.textSetup.DispFontSize, c.stored) << c.typed;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(OptionsTest, IntervalChecksKeepTheirRangesWithTheirMessage)
{
    // pause picks the text box to use. ok tells whether the typed value passes as it is; if not,
    // shown is the replacement, and storedMs is what OK makes of the box.
    struct Case {
        bool pause;
        QString typed;
        QString shown;
        bool ok;
        int storedMs;
    };
    // The interval box starts at 0.1 s and the pause box at 0.002 s, and both end at 99 s. A value
    // outside is moved to the nearer end, so 150 becomes 99 and is stored as 99000. Text without a
    // number, or no text, is treated as too small.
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
        // The pause box is disabled in this state, as its check box is off. Its value is checked
        // and stored all the same.
        QLineEdit* box = c.pause ? lineEdit(*d, "txtStampPause") : lineEdit(*d, "txtStampIntervals");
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
        // The check has already put a valid value into the box, so OK can go through and store it.
        button(*d, "cmdOK")->click();
        EXPECT_EQ(c.pause ? options.values.stamp.AdditionalStampPauseMs : options.values.stamp.AdditionalStampIntervalsMs,
                  c.storedMs);
    }
}

TEST_F(OptionsTest, LeavingAWrongIntervalShowsTheMessageAndKeepsTheFocus)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    // A control on a hidden page cannot hold the focus, so the page with the stamp boxes is
    // brought up first.
    tabs(*d)->setCurrentIndex(2);
    lineEdit(*d, "txtStampIntervals")->setFocus();
    lineEdit(*d, "txtStampIntervals")->setText(QStringLiteral("0"));
    // Leaving the box runs its check. The 0 is replaced by 0.1 and the focus comes back, so the
    // next attempt to leave finds a valid value and raises no second message.
    moveFocus(checkBox(*d, "chkStampPause"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(lineEdit(*d, "txtStampIntervals")->text(), loc(0.1));
    EXPECT_TRUE(lineEdit(*d, "txtStampIntervals")->hasFocus());
    // A good value lets the focus go.
    moveFocus(checkBox(*d, "chkStampPause"));
    EXPECT_TRUE(checkBox(*d, "chkStampPause")->hasFocus());
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(OptionsTest, OkChecksTheFieldThatHasTheFocusFirst)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    tabs(*d)->setCurrentIndex(2);
    // The check box for the pause is off in the fixture, and a disabled box cannot take the focus.
    lineEdit(*d, "txtStampPause")->setEnabled(true);
    lineEdit(*d, "txtStampPause")->setFocus();
    lineEdit(*d, "txtStampPause")->setText(QStringLiteral("100"));
    // This click is used up by the check: 100 becomes 99, the message appears, and the dialog
    // stays open with nothing stored. The second click meets a valid value and closes the dialog.
    QTest::mouseClick(button(*d, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Illegal value. Please correct.")});
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(options.values.stamp, before.stamp);
    QTest::mouseClick(button(*d, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(options.values.stamp.AdditionalStampPauseMs, 99000);
}

TEST_F(OptionsTest, TheLastDisplayModeCannotBeSwitchedOff)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    tabs(*d)->setCurrentIndex(1);
    QCheckBox* ascii = checkBox(*d, "CheckCommWindowModes0");
    QCheckBox* decimal = checkBox(*d, "CheckCommWindowModes2");
    // Modes 0 and 2 are on at the start. Switching 2 off leaves mode 0 and is accepted in silence;
    // switching 0 off as well leaves none, which is noticed when the focus moves on.
    decimal->setFocus();
    QTest::mouseClick(decimal, Qt::LeftButton, {}, indicator(decimal));
    EXPECT_TRUE(ui.messages.isEmpty());
    moveFocus(ascii);
    QTest::mouseClick(ascii, Qt::LeftButton, {}, indicator(ascii));
    moveFocus(checkBox(*d, "CheckCommWindowModes3"));
    EXPECT_EQ(ui.texts(),
              QStringList{QStringLiteral("At least one of the display modes (ASCII, HEX, ...) must be selected.")});
    EXPECT_TRUE(ascii->isChecked());
    EXPECT_TRUE(ascii->hasFocus());
    // The box was ticked again by the check, so OK stores mode 0 as the single one left.
    button(*d, "cmdOK")->click();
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
    tabs(*d)->setCurrentIndex(1);
    std::array<QCheckBox*, 4> boxes{};
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = checkBox(*d, QStringLiteral("CheckCommWindowModes%1").arg(i));
    // Each click moves the focus on from the box before, whose check still finds another mode
    // ticked. After box 2 none is left, yet there is no message, because that box has not been
    // left so far.
    for (size_t i : {0u, 1u, 2u}) {
        QTest::mouseClick(boxes[i], Qt::LeftButton, {}, indicator(boxes[i]));
        QCoreApplication::processEvents();
        EXPECT_FALSE(boxes[i]->isChecked()) << i;
    }
    EXPECT_TRUE(ui.messages.isEmpty());
    QTest::mouseClick(boxes[3], Qt::LeftButton, {}, indicator(boxes[3]));
    // Lets work that was queued during the click run before the state is read. The second round
    // takes care of events queued by the first.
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
    // The colour of the preview's first line is remembered, to show below that the preview follows
    // the switch at once and not just after OK.
    const QColor richLine = d->line1Color();
    option(*d, "OptionOutputFormatting1")->click();
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(textColor(*d, k)->isEnabled());
        EXPECT_FALSE(textColorLabel(*d, k)->isEnabled());
        EXPECT_FALSE(checkBox(*d, QStringLiteral("CheckBld%1").arg(k))->isEnabled());
        EXPECT_FALSE(checkBox(*d, QStringLiteral("CheckItl%1").arg(k))->isEnabled());
        EXPECT_FALSE(checkBox(*d, QStringLiteral("CheckUndrln%1").arg(k))->isEnabled());
    }
    EXPECT_FALSE(label(*d, "PictBld")->isEnabled());
    // Background and font size also matter for plain text, so they stay open to change.
    EXPECT_TRUE(swatch(*d, "PicOp1PicDispBackColor")->isEnabled());
    EXPECT_TRUE(combo(*d, "ComboFontSize")->isEnabled());
    EXPECT_NE(d->line1Color(), richLine);
    // Disabled controls keep their contents, and OK leaves the text styles and colours as they
    // were. Going back to formatted text later therefore brings the old look back.
    button(*d, "cmdOK")->click();
    EXPECT_EQ(options.values.textSetup.plainTextDisplay, 1);
    EXPECT_EQ(options.values.textSetup.CommTextBold, before.textSetup.CommTextBold);
    EXPECT_EQ(options.values.colors.CommTextColor, before.colors.CommTextColor);
}

TEST_F(OptionsTest, StampIntervalBoxesFollowTheirCheckBoxesAndTakeOnlyNumericKeys)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    tabs(*d)->setCurrentIndex(2);
    // One box is switched on and the other off, so both directions of the link are seen.
    checkBox(*d, "chkStampPause")->click();
    EXPECT_TRUE(lineEdit(*d, "txtStampPause")->isEnabled());
    checkBox(*d, "chkStampIntervals")->click();
    EXPECT_FALSE(lineEdit(*d, "txtStampIntervals")->isEnabled());
    lineEdit(*d, "txtStampPause")->clear();
    lineEdit(*d, "txtStampPause")->setFocus();
    // The counter may hold beeps from before, so just the increase is compared.
    const int beeps = headlessDesktopServices().beeps;
    QLineEdit* pause = lineEdit(*d, "txtStampPause");
    // Each refused key is dropped with one beep. Here x and a are refused, which leaves 12, the
    // decimal sign and 5, and adds two beeps.
    QTest::keyClicks(pause, QStringLiteral("1x2") + QLocale().decimalPoint() + QStringLiteral("5a"));
    EXPECT_EQ(pause->text(), QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("5"));
    EXPECT_EQ(headlessDesktopServices().beeps, beeps + 2);
}

TEST_F(OptionsTest, ColourPickerStartsFromTheSwatchAndCancelKeepsIt)
{
    auto d = open();
    // One colour is queued, for the first swatch clicked. The second click finds none, and the
    // fake then acts as if the user had cancelled.
    ui.colors = {QColor(1, 2, 3)};
    QTest::mouseClick(textColor(*d, 1), Qt::LeftButton);
    EXPECT_EQ(textColor(*d, 1)->color(), QColor(1, 2, 3));
    QTest::mouseClick(swatch(*d, "PicOp1PicDispBackColor"), Qt::LeftButton); // cancelled
    EXPECT_EQ(swatch(*d, "PicOp1PicDispBackColor")->color(), QColor(0x30, 0x20, 0x10));
    // The colours that the chooser was opened with, in order: each is what its swatch showed at
    // the moment of the click.
    EXPECT_EQ(ui.chooserStarts, (QList<QColor>{QColor(0, 255, 0), QColor(0x30, 0x20, 0x10)}));
    EXPECT_EQ(textColor(*d, 1)->toolTip(), QStringLiteral("Click to open color picker"));
    button(*d, "cmdOK")->click();
    // Red goes into the lowest byte again, so (1, 2, 3) becomes 0x030201.
    EXPECT_EQ(options.values.colors.CommTextColor[1], 0x030201);
    EXPECT_EQ(options.values.colors.DispBack, 0x102030);
}

TEST_F(OptionsTest, OkTakesEveryOptionBackSavesAllAndLetsTheWindowApplyThem)
{
    auto d = open();
    // The changes go both ways, some boxes on and others off, so an OK that merely added flags
    // would be noticed.
    checkBox(*d, "CheckBld1")->setChecked(true);
    checkBox(*d, "CheckItl0")->setChecked(true);
    checkBox(*d, "CheckUndrln2")->setChecked(false);
    combo(*d, "ComboFontSize")->setEditText(QStringLiteral("9"));
    checkBox(*d, "CheckCommWindowModes3")->setChecked(true);
    checkBox(*d, "CheckControlCharSuppress")->setChecked(true);
    checkBox(*d, "CheckControlCharName")->setChecked(false);
    checkBox(*d, "PicOp1CheckTimeStamp")->setChecked(true);
    checkBox(*d, "chkStampPause")->setChecked(true);
    lineEdit(*d, "txtStampIntervals")->setText(loc(0.5));
    // The grid counts from 1 here: 3 ends up as entry 2 of the shortcut table, as checked below.
    shortcutPage(*d)->assignShortcut(3, 'B', SHORTCUT_CTRL);
    button(*d, "cmdOK")->click();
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
    // Four fields for each shortcut. The first group is the new one: entry 2, with 66 as the key
    // code of B. The groups for 10 and 13 were not touched by this test.
    const QString shortcuts = QStringLiteral("2,2,66,b,10,3,13,n,13,2,13,r,");
    EXPECT_EQ(o.edit.userShortcuts, shortcuts);
    EXPECT_EQ(userShortcutTable()[2].keyCode, 'B');
    // Saved to the store, every group.
    EXPECT_EQ(store.read(QStringLiteral("Edit"), QStringLiteral("Usershortcuts"), QString()), shortcuts);
    EXPECT_EQ(store.read(QStringLiteral("TextSetup"), QStringLiteral("DispFontSize"), QString()), QStringLiteral("9"));
    EXPECT_FALSE(store.list(QStringLiteral("Colors")).isEmpty());
    // Comparing the whole list also fixes the order: the display overload is cleared before the
    // window applies the new options.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("clearDisplayOverload"), QStringLiteral("updateAfterOptionsChanged")}));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The table is not rebuilt with the fixture, so the defaults are put back for the tests that
    // follow.
    userShortcutsFromString(kDefaultUserShortcuts, userShortcutTable());
}

// A store that cannot keep the options, or a window that fails to apply them, is
// told; the options are taken all the same.
TEST_F(OptionsTest, FailuresOfOkAreToldAndTheOptionsStillTaken)
{
    // The two failures are set apart from each other, so each message can be tied to its cause.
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
        // Both switches are set in each round, which also turns off the failure of the round
        // before.
        store.failing = c.storeFails;
        host.updateFails = c.windowFails;
        auto d = open();
        combo(*d, "ComboFontSize")->setEditText(QStringLiteral("14"));
        button(*d, "cmdOK")->click();
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(options.values.textSetup.DispFontSize, 14);
        // The window is asked to apply the options even when they could not be saved.
        EXPECT_TRUE(host.calls.contains(QStringLiteral("updateAfterOptionsChanged")));
        // Puts the start value back, so that 14 is a real change in the next round too.
        options.values.textSetup.DispFontSize = 11;
    }
}

TEST_F(OptionsTest, CancelAndEscLeaveOptionsAndStoreUntouched)
{
    // Both ways out are tried after changes to a style, the output format, the font size, a
    // shortcut and a colour.
    for (bool esc : {false, true}) {
        auto d = open();
        ASSERT_TRUE(showAndActivate(*d));
        checkBox(*d, "CheckBld2")->setChecked(true);
        option(*d, "OptionOutputFormatting1")->click();
        combo(*d, "ComboFontSize")->setEditText(QStringLiteral("20"));
        shortcutPage(*d)->assignShortcut(3, 'B', SHORTCUT_CTRL);
        // A queued colour makes the swatch really change; without one the chooser would count as
        // cancelled and prove nothing.
        ui.colors = {QColor(9, 9, 9)};
        QTest::mouseClick(swatch(*d, "PicOp1PicDispBackColor"), Qt::LeftButton);
        if (esc)
            QTest::keyClick(checkBox(*d, "CheckBld2"), Qt::Key_Escape);
        else
            button(*d, "cmdCancel")->click();
        EXPECT_FALSE(d->isVisible());
    }
    // Equal edit options show that the new shortcut was held by the dialog alone until OK.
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
    // Start tabs count from 1, so 4 is the last page, at index 3. The next step forward therefore
    // has to wrap to 0.
    d->selectStartTab(4);
    EXPECT_EQ(tabs(*d)->currentIndex(), 3);
    findControl<QTableWidget>(*d, "gridCtrlCharacters")->setFocus();
    QTest::keyClick(findControl<QTableWidget>(*d, "gridCtrlCharacters"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs(*d)->currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs(*d)->currentIndex(), 3);
    // Collects the calls in the order in which they are made, so one comparison at the end covers
    // the Help button on all four pages and F1.
    QStringList expected;
    for (int page = 0; page < 4; ++page) {
        tabs(*d)->setCurrentIndex(page);
        button(*d, "cmdHelp")->click();
        expected << QStringLiteral("help %1").arg(frmOptions::kHelpContexts[static_cast<size_t>(page)]);
    }
    // F1 gives the same help as the button. The loop has left page 3 showing, so the topic is that
    // of the last page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    expected << QStringLiteral("help 17");
    EXPECT_EQ(host.calls, expected);
}

} // namespace
