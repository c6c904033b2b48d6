#include "dialogtestutil.h"

#include "comm/commchannel.h"
#include "platform/helperlib/comportmap.h"
#include "settings/dialogs/channellists.h"
#include "settings/dialogs/dialogwidgets.h"
#include "settings/dialogs/frmprojectsettings.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QLayout>
#include <QTest>
#include <QTabBar>

#include <functional>

namespace {

// Shared by the baud rate check and the parity error character check. Wrong channel texts have
// messages of their own.
const QString kIllegal = QStringLiteral("Illegal value. Please correct.");
const QString kPortLine = QStringLiteral("COM3  (Built-in - /dev/ttyS2)");

// Member order matters here: options is built from store and channels, and discovery from ports,
// map and ftdi, so those must be declared above them. googletest builds a new fixture for each
// test, so recorded calls and stored values do not leak between tests, but they do add up over the
// cases of a loop inside one test.
class ProjectSettingsTest : public ::testing::Test {
protected:
    // Gives the tests a valid Send/Receive setup as the start. Most values differ from zero, so a
    // control that was not loaded shows up in the comparison.
    ProjectSettingsTest()
    {
        // The number in the device name is one below the COM number: ttyS2 is offered as COM3, and
        // ttyS9 further down as COM10.
        ports.ports = {{QStringLiteral("/dev/ttyS2"), QStringLiteral("Built-in")}};
        CommSettings& c = options.values.comm;
        c.CommType = 0;
        c.CommChannelA = QStringLiteral("COM3");
        c.CommChannelB = QStringLiteral("COM4");
        c.CommSpeed = 19200;
        c.CommParity = 0;
        c.CommParErrChar = 63;
        // Stored one above the position in the list: 3 selects the third entry, "7". Parity and
        // stop bits store the list position itself.
        c.CommDataBits = 3;
        c.CommStopBits = 2;
        c.CommFlowControl = 2;
        c.QuorrelSignalingLevel = 1;
        c.ChannelAliasA = QStringLiteral("PLC");
        c.ChannelAliasB = QStringLiteral("HMI");
        // Lies outside CommSettings, so the copy in before does not cover it and tests have to
        // compare it separately.
        options.values.ContentFilter = 2;
        // Taken last, after the fields above are set, because tests use it both as the expected
        // result and to reset the options between cases.
        before = c;
    }
    // Builds the dialog without showing it. The controls take their values from the options at
    // this moment, so a test must change the options before the call. The caller owns the dialog,
    // and as a local of the test body it is gone before the fixture members it was given.
    std::unique_ptr<frmProjectSettings> open()
    {
        return std::make_unique<frmProjectSettings>(options, host, ui, discovery);
    }
    // Looks at the store and not at the options, so it tells whether anything of the section was
    // saved. It stays true after the first write in a test, which lets a loop notice a write from
    // an earlier case.
    bool communicationWritten() const { return !store.list(QStringLiteral("Communication")).isEmpty(); }

    // Setting its failing flag makes saving fail, which is how the message about an options file
    // that cannot be written is reached.
    FlakyStore store;
    ChannelRecordingHost channels;
    ProgramOptions options{store, &channels};
    // Notes the calls the dialog makes to its owner as text, such as "EnableSave" or "help 22", in
    // the order they came.
    RecordingDialogHost host;
    // Collects message requests instead of showing boxes. Answers are queued beforehand, and
    // onMessage lets a test run code while a message is up.
    FakeDialogUi ui;
    FakeSerialPorts ports;
    ComPortMap map;
    FakeFtdi ftdi;
    ClDeviceDiscovery discovery{ports, map, ftdi};
    // The settings as the constructor left them.
    CommSettings before;
};

// ---- loading ---------------------------------------------------------------------------

TEST_F(ProjectSettingsTest, LoadsTheCommunicationSettingsIntoItsControls)
{
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Project Settings"));
    EXPECT_TRUE(option(*d, "PicOp0OptionType0")->isChecked());
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(combo(*d, "comboChannel2")->currentText(), QStringLiteral("COM4"));
    // The box is filled even though Send/Receive does not show it. isHidden() is asked because the
    // dialog itself is not shown here: isVisible() would be false for its controls whatever their
    // own state.
    EXPECT_TRUE(combo(*d, "comboChannel2")->isHidden());
    EXPECT_EQ(combo(*d, "comboCommSpeed")->currentText(), QStringLiteral("19200"));
    // 230400 is at index 14, followed by the custom entry at 15 and "None" at 16, which makes 17.
    EXPECT_EQ(combo(*d, "comboCommSpeed")->count(), 17);
    EXPECT_EQ(combo(*d, "PicOp0ParityCombo")->currentText(), QStringLiteral("Even"));
    EXPECT_EQ(combo(*d, "PicOp0ParErrCombo")->currentText(), QStringLiteral("63 ('?')"));
    EXPECT_EQ(combo(*d, "PicOp0DataBitsCombo")->currentText(), QStringLiteral("7"));
    EXPECT_EQ(combo(*d, "PicOp0StopBitsCombo")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(combo(*d, "comboQuorrelSigLevel")->currentText(), QStringLiteral("1-RS485/422"));
    EXPECT_TRUE(option(*d, "optFlowControl2")->isChecked());
    EXPECT_TRUE(option(*d, "optContentFilter2")->isChecked());
    EXPECT_EQ(lineEdit(*d, "txtAlias1")->text(), QStringLiteral("PLC"));
    // In Send/Receive the default names are the directions. In Monitoring they are the channel
    // names.
    EXPECT_EQ(lineEdit(*d, "txtDefault1")->text(), QStringLiteral("TX"));
    EXPECT_EQ(lineEdit(*d, "txtDefault2")->text(), QStringLiteral("RX"));
    EXPECT_EQ(comboItems(combo(*d, "PicOp0ParErrCombo")),
              (QStringList{"(ignore)", "35 ('#')", "42 ('*')", "63 ('?')", QStringLiteral("248 ('ø')")}));
    EXPECT_TRUE(d->portListTimerRunning());
    // Nothing was edited, so reading the controls back must give the loaded settings. A wrong
    // conversion in one direction would break this.
    EXPECT_EQ(d->editedSettings(), before);
}

TEST_F(ProjectSettingsTest, BaudRateBoxShowsStandardCustomOrNone)
{
    struct Case {
        std::int32_t speed;
        const char* text;
        int index;
    };
    // 250000 is not one of the list's rates, so it takes the custom entry at index 15 and shows
    // its number there. A stored 0 stands for no baud rate and selects "None".
    for (const Case c : {Case{9600, "9600", 6}, Case{230400, "230400", 14}, Case{250000, "250000", 15},
                         Case{0, "None", 16}}) {
        options.values.comm.CommSpeed = c.speed;
        auto d = open();
        EXPECT_EQ(combo(*d, "comboCommSpeed")->currentText(), QString::fromLatin1(c.text));
        EXPECT_EQ(combo(*d, "comboCommSpeed")->currentIndex(), c.index);
    }
}

TEST_F(ProjectSettingsTest, MonitoringShowsTheSecondChannelAndItsTexts)
{
    options.values.comm.CommType = 1;
    auto d = open();
    EXPECT_TRUE(option(*d, "PicOp0OptionType1")->isChecked());
    EXPECT_FALSE(combo(*d, "comboChannel2")->isHidden());
    EXPECT_FALSE(label(*d, "PicOp0lblSelectPortA_Intercept")->isHidden());
    EXPECT_TRUE(label(*d, "PicOp0lblSelectPortA")->isHidden());
    EXPECT_FALSE(label(*d, "labCommChnlHelp3")->isHidden());
    EXPECT_TRUE(label(*d, "labCommChnlHelp2")->isHidden());
    EXPECT_EQ(lineEdit(*d, "txtDefault1")->text(), QStringLiteral("COM3"));
    EXPECT_EQ(lineEdit(*d, "txtDefault2")->text(), QStringLiteral("COM4"));
    EXPECT_FALSE(findControl<QGroupBox>(*d, "FrameFlowControl")->isEnabled());
    // With both channel boxes shown the first one has to be narrow. Back in Send/Receive it takes
    // the free width, hence the lower limit of 250 below.
    EXPECT_LT(combo(*d, "comboChannel1")->width(), 200);
    // click() acts as the user does and so runs the mode change, which is checked on the controls
    // after it.
    option(*d, "PicOp0OptionType0")->click();
    EXPECT_TRUE(combo(*d, "comboChannel2")->isHidden());
    EXPECT_GT(combo(*d, "comboChannel1")->width(), 250);
    EXPECT_TRUE(findControl<QGroupBox>(*d, "FrameFlowControl")->isEnabled());
}

// ---- field checks -----------------------------------------------------------------------

TEST_F(ProjectSettingsTest, BaudRateCheckCorrectsAndReports)
{
    struct Case {
        const char* typed;
        const char* shown;
        bool ok;
    };
    // Fractions are cut off, so "1234.5" becomes 1234. A plain "0" means "None", but "0.4" does
    // not: it is refused and replaced by 1, like text, negative numbers and an empty box. Too
    // large a number is cut to the upper limit of 99999999 and reported. An unusual rate such as
    // 1234 passes here without a question, since that is asked by OK.
    const QList<Case> cases{
        {"none", "None", true},       {"NONE", "None", true},        {"0", "None", true},
        {"230400", "230400", true},   {"1234.5", "1234", true},      {" 300 ", "300", true},
        {"100000000", "99999999", false}, {"abc", "1", false},       {"0.4", "1", false},
        {"-5", "1", false},           {"", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The message list belongs to the fixture, so without this a case would also see the
        // messages of the case before it.
        ui.messages.clear();
        auto d = open();
        combo(*d, "comboCommSpeed")->setEditText(QString::fromLatin1(c.typed));
        // Called directly, so the check can be tested without showing the dialog or moving the
        // focus. It returns false when it had to report, although it has already corrected the
        // text.
        EXPECT_EQ(d->validateField(combo(*d, "comboCommSpeed")), c.ok);
        EXPECT_EQ(combo(*d, "comboCommSpeed")->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(ui.texts(), c.ok ? QStringList{} : QStringList{kIllegal});
        if (!c.ok) {
            EXPECT_EQ(ui.messages[0].title, QStringLiteral("Project Settings"));
        }
    }
}

TEST_F(ProjectSettingsTest, NoBaudRateHidesTheLineSettingsAndSwitchesFlowControlOff)
{
    auto d = open();
    combo(*d, "comboCommSpeed")->setEditText(QStringLiteral("none"));
    d->validateField(combo(*d, "comboCommSpeed"));
    EXPECT_TRUE(d->speedNone());
    // These controls describe the serial line and have no meaning without a baud rate, so they are
    // expected to disappear together.
    for (const char* name :
         {"PicOp0ParityCombo", "labParity", "PicOp0ParErrCombo", "PicOp0DataBitsCombo", "PicOp0StopBitsCombo"})
        EXPECT_TRUE(findControl(*d, name)->isHidden()) << name;
    EXPECT_FALSE(label(*d, "labNoBaudRate")->isHidden());
    EXPECT_FALSE(label(*d, "labNoBaudRate2")->isHidden());
    // Both stored channels are COM ports, so the note about TAP ports must stay away.
    EXPECT_TRUE(label(*d, "labNoBaudRateTap")->isHidden());
    // The fixture starts with flow control 2. Without a baud rate the choice falls back to 0, and
    // OK stores that 0 below.
    EXPECT_TRUE(option(*d, "optFlowControl0")->isChecked());
    EXPECT_FALSE(findControl<QGroupBox>(*d, "FrameFlowControl")->isEnabled());
    EXPECT_FALSE(label(*d, "labNoBaudRate3")->isHidden());
    // This note belongs to network channels. The reason here is the missing baud rate, which
    // labNoBaudRate3 explains.
    EXPECT_TRUE(label(*d, "labFlowControlUnavailable1")->isHidden());
    EXPECT_FALSE(label(*d, "labChangeCommMode")->isHidden());
    tabs(*d)->setCurrentIndex(1);
    // The label works as a link: the click brings the user back to the first page, where the baud
    // rate is set.
    QTest::mouseClick(label(*d, "labChangeCommMode"), Qt::LeftButton);
    EXPECT_EQ(tabs(*d)->currentIndex(), 0);
    button(*d, "cmdOK")->click();
    EXPECT_EQ(options.values.comm.CommSpeed, 0);
    EXPECT_EQ(options.values.comm.CommFlowControl, 0);
}

TEST_F(ProjectSettingsTest, CustomRateEmptiesTheBoxForTyping)
{
    auto d = open();
    combo(*d, "comboCommSpeed")->setCurrentIndex(15);
    // QComboBox sends activated() only when the user picks an entry, not on setCurrentIndex(), so
    // the test has to send it itself.
    emit combo(*d, "comboCommSpeed")->activated(15);
    EXPECT_EQ(combo(*d, "comboCommSpeed")->currentText(), QString());
}

TEST_F(ProjectSettingsTest, ParityErrorCharacterCheck)
{
    struct Case {
        QString typed;
        QString shown;
        int code;
        bool ok;
    };
    // A single character counts as that character, digits included: "7" becomes code 55. Two or
    // more digits are read as a code, so "05" means 5. Codes outside 0 to 255 are cut to the
    // nearest end and reported: 300 gives 255, and -3 gives 0, shown as "(ignore)". The euro sign
    // gives 128, its place in Windows-1252, while the omega, which that set lacks, ends as a
    // question mark without a message.
    const QList<Case> cases{
        {"#", "35 ('#')", 35, true},
        {"35", "35 ('#')", 35, true},
        {"7", "55 ('7')", 55, true},
        {"5", "53 ('5')", 53, true},
        {"05", "05", 5, true},
        {"(ignore)", "(ignore)", 0, true},
        {QStringLiteral("248 ('ø')"), "248", 248, true},
        {"127", "127 ('\x7f')", 127, true},
        {"300", "255", 255, false},
        {"-3", "(ignore)", 0, false},
        {"xyz", "63 ('?')", 63, false},
        {QStringLiteral("€"), "128", 128, true},
        {QStringLiteral("Ω"), "63 ('?')", 63, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ui.messages.clear();
        // OK at the end of each case stores that case's code, so the start value has to be put
        // back before the next dialog opens.
        options.values.comm.CommParErrChar = 63;
        auto d = open();
        combo(*d, "PicOp0ParErrCombo")->setEditText(c.typed);
        EXPECT_EQ(d->validateField(combo(*d, "PicOp0ParErrCombo")), c.ok);
        EXPECT_EQ(combo(*d, "PicOp0ParErrCombo")->currentText(), c.shown);
        // The code is already right before OK, read from the corrected text in the box.
        EXPECT_EQ(d->editedSettings().CommParErrChar, c.code);
        EXPECT_EQ(ui.texts(), c.ok ? QStringList{} : QStringList{kIllegal});
        // OK is clicked even after a refused text. The check has replaced the text with a valid
        // one, so the corrected code is stored, for example 255 for a typed 300.
        button(*d, "cmdOK")->click();
        EXPECT_EQ(options.values.comm.CommParErrChar, c.code);
    }
}

TEST_F(ProjectSettingsTest, EnterInTheParityErrorBoxChecksItWithoutClosing)
{
    auto d = open();
    // The key press must reach a box that has the focus, and for that the dialog has to be the
    // active window.
    ASSERT_TRUE(showAndActivate(*d));
    combo(*d, "PicOp0ParErrCombo")->setFocus();
    combo(*d, "PicOp0ParErrCombo")->setEditText(QStringLiteral("42"));
    // In a QDialog the Enter key normally presses the default button. Here it must only run the
    // check, so 42 gets its character added and the dialog stays open.
    QTest::keyClick(combo(*d, "PicOp0ParErrCombo"), Qt::Key_Return);
    EXPECT_EQ(combo(*d, "PicOp0ParErrCombo")->currentText(), QStringLiteral("42 ('*')"));
    EXPECT_TRUE(d->isVisible());
}

TEST_F(ProjectSettingsTest, AliasesAreTrimmedWhenLeft)
{
    auto d = open();
    lineEdit(*d, "txtAlias1")->setText(QStringLiteral("  Sensor  "));
    // The same call that checks numbers and channels also tidies the alias boxes. Trimming is not
    // an error, so it returns true.
    EXPECT_TRUE(d->validateField(lineEdit(*d, "txtAlias1")));
    EXPECT_EQ(lineEdit(*d, "txtAlias1")->text(), QStringLiteral("Sensor"));
}

TEST_F(ProjectSettingsTest, LeavingAWrongFieldKeepsTheFocusThere)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    combo(*d, "comboCommSpeed")->setFocus();
    combo(*d, "comboCommSpeed")->setEditText(QStringLiteral("fast"));
    // The check runs because the focus leaves the box. After the message the focus must be back in
    // the wrong field, which already holds the corrected value 1.
    moveFocus(combo(*d, "PicOp0ParityCombo"));
    EXPECT_EQ(ui.texts(), QStringList{kIllegal});
    EXPECT_TRUE(combo(*d, "comboCommSpeed")->hasFocus());
    EXPECT_EQ(combo(*d, "comboCommSpeed")->currentText(), QStringLiteral("1"));
    // A wrong channel text is checked the same way.
    combo(*d, "comboChannel1")->setFocus();
    combo(*d, "comboChannel1")->setEditText(QStringLiteral("COM300"));
    moveFocus(combo(*d, "comboCommSpeed"));
    // Only the last message is compared, as the one about the baud rate is still in the list.
    EXPECT_EQ(ui.texts().last(),
              QStringLiteral("Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256."));
    EXPECT_TRUE(combo(*d, "comboChannel1")->hasFocus());
}

// ---- control states ------------------------------------------------------------------------

TEST_F(ProjectSettingsTest, NetworkChannelHidesTheComSettingsButOkStillTakesTheSpeed)
{
    auto d = open();
    combo(*d, "comboChannel1")->setEditText(QStringLiteral("server:3001"));
    // The check also rewrites the text in capitals. The controls below follow the checked channel,
    // so the test stops here if the check fails.
    ASSERT_TRUE(d->validateField(combo(*d, "comboChannel1")));
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("SERVER:3001"));
    EXPECT_TRUE(findControl<QGroupBox>(*d, "FrameCOMPortSettings")->isHidden());
    EXPECT_FALSE(label(*d, "labFlowControlUnavailable1")->isHidden());
    // The box is switched off but keeps its value, which is why OK can still store 19200 for a
    // channel that has no serial line.
    EXPECT_FALSE(combo(*d, "comboCommSpeed")->isEnabled());
    EXPECT_TRUE(option(*d, "optFlowControl0")->isChecked());
    button(*d, "cmdOK")->click();
    EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("SERVER:3001"));
    EXPECT_EQ(options.values.comm.CommSpeed, 19200);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ProjectSettingsTest, TapAndProfessionalTapPortsShowTheirNotes)
{
    // Monitoring makes both channels count, and the missing baud rate is what brings up the notes
    // compared below.
    options.values.comm.CommType = 1;
    options.values.comm.CommSpeed = 0;
    struct Case {
        const char* a;
        const char* b;
        bool kavrin;
        bool usbTap;
    };
    // One TAP port is enough for the TAP note, as the pair COM3 and TAP1 shows. The plain pair at
    // the end proves that the general note returns when neither kind is chosen.
    for (const Case c : {Case{"QRL0", "QRL1", true, false}, Case{"TAP0", "TAP1", false, true},
                         Case{"COM3", "TAP1", false, true}, Case{"COM3", "COM4", false, false}}) {
        options.values.comm.CommChannelA = QString::fromLatin1(c.a);
        options.values.comm.CommChannelB = QString::fromLatin1(c.b);
        auto d = open();
        SCOPED_TRACE(c.a);
        EXPECT_EQ(d->kavrinPortSelected(), c.kavrin);
        EXPECT_EQ(d->usbTapSelected(), c.usbTap);
        EXPECT_EQ(label(*d, "labNoBaudRateProScan")->isHidden(), !c.kavrin);
        EXPECT_EQ(label(*d, "labNoBaudRateTap")->isHidden(), !c.usbTap);
        // The general note gives way to the special ones, so only one of the three is shown.
        EXPECT_EQ(label(*d, "labNoBaudRate")->isHidden(), c.kavrin || c.usbTap);
        EXPECT_EQ(combo(*d, "comboQuorrelSigLevel")->isHidden(), !c.kavrin);
        EXPECT_TRUE(label(*d, "labNoBaudRate3")->isHidden()); // Monitoring
    }
}

TEST_F(ProjectSettingsTest, AFlowControlCodeWithoutOptionIsKeptWhileLineSettingsAreOn)
{
    options.values.comm.CommFlowControl = 4;
    {
        auto d = open();
        // Codes 4 and 5 have no option button. With 4 stored, none of the buttons is checked, and
        // OK must keep the 4 instead of taking the missing choice for a 0.
        for (int code : {0, 1, 2, 3, 6})
            EXPECT_FALSE(option(*d, QStringLiteral("optFlowControl%1").arg(code))->isChecked()) << code;
        button(*d, "cmdOK")->click();
        EXPECT_EQ(options.values.comm.CommFlowControl, 4);
    }
    // Without a baud rate the rule is different: flow control is switched off, so a code without a
    // button becomes 0 as well.
    options.values.comm.CommFlowControl = 5;
    options.values.comm.CommSpeed = 0;
    auto d = open();
    EXPECT_TRUE(option(*d, "optFlowControl0")->isChecked());
    button(*d, "cmdOK")->click();
    EXPECT_EQ(options.values.comm.CommFlowControl, 0);
}

// ---- OK -------------------------------------------------------------------------------------

TEST_F(ProjectSettingsTest, OkWithUnchangedValuesStillMarksTheProjectAndWritesTheSection)
{
    auto d = open();
    button(*d, "cmdOK")->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The timer ran while the dialog was open. OK has to stop it, or the port list would go on
    // being refreshed behind a closed dialog.
    EXPECT_FALSE(d->portListTimerRunning());
    EXPECT_EQ(options.values.comm, before);
    EXPECT_EQ(options.values.ContentFilter, 2);
    // Comparing the whole list also proves that the call came exactly once, even though no value
    // changed. The same holds for the channel call after it.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("EnableSave")});
    EXPECT_EQ(channels.calls, QStringList{QStringLiteral("channels COM3 COM4")});
    EXPECT_EQ(store.read(QStringLiteral("Communication"), QStringLiteral("CommSpeedStr"), QString()),
              QStringLiteral("19200"));
    // The filter travels with the project only.
    for (const auto& pair : store.list(QStringLiteral("Communication")))
        EXPECT_FALSE(pair.first.contains(QLatin1String("Filter"), Qt::CaseInsensitive));
}

TEST_F(ProjectSettingsTest, AStoreThatCannotKeepTheSettingsIsTold)
{
    // Set before OK is clicked, since that is when the section is written.
    store.failing = true;
    auto d = open();
    combo(*d, "comboCommSpeed")->setEditText(QStringLiteral("115200"));
    button(*d, "cmdOK")->click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("The communication settings could not be saved to the options "
                                                     "file. They apply until the program ends, and a saved project "
                                                     "keeps them.")});
    // A failed write does not hold the dialog open. The new speed applies in memory and the
    // project is still marked for saving.
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(options.values.comm.CommSpeed, 115200);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("EnableSave")});
}

TEST_F(ProjectSettingsTest, OkTakesEveryControlBack)
{
    auto d = open();
    // The mode is switched first, because the second channel box is shown, and so checked, only in
    // Monitoring.
    option(*d, "PicOp0OptionType1")->click();
    combo(*d, "comboChannel1")->setEditText(QStringLiteral("udp:localhost:5000"));
    combo(*d, "comboChannel2")->setEditText(QStringLiteral("pipe:Sniffer"));
    combo(*d, "comboCommSpeed")->setEditText(QStringLiteral("38400"));
    // Parity and stop bits store the chosen index as it is, 4 and 1 here. Data bits store one
    // more, so index 0 becomes 1.
    combo(*d, "PicOp0ParityCombo")->setCurrentIndex(4);
    combo(*d, "PicOp0DataBitsCombo")->setCurrentIndex(0);
    combo(*d, "PicOp0StopBitsCombo")->setCurrentIndex(1);
    option(*d, "optContentFilter3")->setChecked(true);
    lineEdit(*d, "txtAlias1")->setText(QStringLiteral("Left"));
    lineEdit(*d, "txtAlias2")->setText(QStringLiteral("Right"));
    // Checking puts the channel into its stored form. An UDP host is turned into capitals, but for
    // a pipe only the prefix is: the name keeps its case.
    ASSERT_TRUE(d->validateField(combo(*d, "comboChannel1")));
    ASSERT_TRUE(d->validateField(combo(*d, "comboChannel2")));
    button(*d, "cmdOK")->click();
    const CommSettings& c = options.values.comm;
    EXPECT_EQ(c.CommType, 1);
    EXPECT_EQ(c.CommChannelA, QStringLiteral("UDP:LOCALHOST:5000"));
    EXPECT_EQ(c.CommChannelB, QStringLiteral("PIPE:Sniffer"));
    EXPECT_EQ(c.CommSpeed, 38400);
    EXPECT_EQ(c.CommParity, 4);
    EXPECT_EQ(c.CommDataBits, 1);
    EXPECT_EQ(c.CommStopBits, 1);
    EXPECT_EQ(c.ChannelAliasA, QStringLiteral("Left"));
    EXPECT_EQ(c.ChannelAliasB, QStringLiteral("Right"));
    EXPECT_EQ(options.values.ContentFilter, 3);
    // Both network channels went to the recent list, channel 1 above channel 2.
    QStringList recent;
    ASSERT_TRUE(options.getRecentList(RecentNetworks, recent));
    // Positions count from 1. Channel 1 must be on top, so it has to end up as the newest entry
    // although both are added by the same OK.
    EXPECT_EQ(options.findInRecentList(RecentNetworks, c.CommChannelA), 1);
    EXPECT_EQ(options.findInRecentList(RecentNetworks, QStringLiteral("PIPE:Sniffer")), 2);
}

TEST_F(ProjectSettingsTest, ChannelChecksOfOkStopAtTheFirstFailure)
{
    struct Case {
        const char* name;
        int type;
        const char* a;
        const char* b;
        std::int32_t speed;
        QStringList messages;
        // Object name of the control that must have the focus after the refusal.
        const char* focus;
    };
    const QString qrl = QStringLiteral(
        "You need to use a QRL (Kavrin / Quorrel) port for BOTH monitoring directions. Please correct.");
    const QString same =
        QStringLiteral("You cannot use the same communication port for channel 1 and channel 2. Please correct.");
    const QString tapSendReceive =
        QStringLiteral("The TAP ports are for Monitoring Mode only. For Send/Receive, use a COM port.");
    const QString tapSpeed = QStringLiteral(
        "For a TAP port you always need to specify serial communication parameters (baud rate, ...). Please correct.");
    // With one QRL port the focus goes to the box that lacks it. Equal ports are found in spite of
    // case and blanks, so " com3 " matches COM3. A TAP port in Send/Receive does not end the
    // checks: with speed 0 the baud rate message follows as well, and the focus ends on the speed
    // box.
    const QList<Case> cases{
        {"QRL with COM", 1, "QRL0", "COM3", 9600, {qrl}, "comboChannel2"},
        {"COM with QRL", 1, "COM3", "QRL1", 9600, {qrl}, "comboChannel1"},
        {"same port, other case", 1, "COM3", " com3 ", 9600, {same}, "comboChannel2"},
        {"tap in Send/Receive", 0, "TAP0", "COM4", 9600, {tapSendReceive}, "comboChannel1"},
        {"tap in Send/Receive without speed", 0, "TAP0", "COM4", 0, {tapSendReceive, tapSpeed}, "comboCommSpeed"},
        {"taps without speed", 1, "TAP0", "TAP1", 0, {tapSpeed}, "comboCommSpeed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.values.comm.CommType = c.type;
        options.values.comm.CommChannelA = QString::fromLatin1(c.a);
        options.values.comm.CommChannelB = QString::fromLatin1(c.b);
        options.values.comm.CommSpeed = c.speed;
        // The expected state after the refusal. It has to be copied per case, as each case changes
        // the options itself.
        const CommSettings stored = options.values.comm;
        auto d = open();
        ASSERT_TRUE(showAndActivate(*d));
        combo(*d, "comboChannel2")->setEditText(QString::fromLatin1(c.b)); // as typed, blanks kept
        // Starting on the last page makes sure that the refusal really brings the first page
        // forward, where the wrong control is.
        tabs(*d)->setCurrentIndex(2);
        ui.messages.clear();
        button(*d, "cmdOK")->click();
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(tabs(*d)->currentIndex(), 0);
        // Stops the test before the next line would use a null pointer when nothing has the focus.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
        EXPECT_EQ(options.values.comm, stored);
        EXPECT_FALSE(communicationWritten());
        EXPECT_TRUE(host.calls.isEmpty());
    }
}

TEST_F(ProjectSettingsTest, UnusualBaudRatesAndRs485AreConfirmed)
{
    const QString nonStandard = QStringLiteral(
        "You are using a non-standard baud rate (250000 baud). \r\nPlease note that the actual baud rate on the serial "
        "line depends on the capabilities of your COM port's UART chip. You will receive no warning, if the baud rate "
        "setting cannot be applied correctly. Are you sure you want to apply the new settings?");
    const QString low = QStringLiteral(
        "You are using an extremly low baud rate (50 baud). \r\nPlease make sure this baud rate is really supported by "
        "your COM port device. Please also note that very large delays (> 10 second) may occur when closing the COM "
        "port, and Travinel may appear frozen. Are you sure you want to apply the new settings?");
    const QString rs485 = QStringLiteral(
        "You are using Flow Control: RS485 Transceiver Control. This option can cause problems with many "
        "USB-to-Serial or Virtual COM devices. Are you sure you want to apply the new settings?");
    struct Case {
        const char* name;
        const char* speed;
        bool rs485;
        // Used up in the order the questions come. An empty queue goes with the case that expects
        // no question.
        std::deque<MessageAnswer> answers;
        QStringList questions;
        bool accepted;
        int tab;
    };
    // The baud rate is confirmed before RS485, and a refusal ends the checks: for 250000 with
    // RS485 a Cancel leaves the second question unasked. A refusal also opens the page of the
    // refused setting, 0 for the rate and 1 for flow control. For 50 baud only the low rate text
    // is expected, not the non-standard one too.
    const QList<Case> cases{
        {"standard rate", "230400", false, {}, {}, true, 0},
        {"non-standard rate", "250000", false, {MessageAnswer::Ok}, {nonStandard}, true, 0},
        {"low rate refused", "50", false, {MessageAnswer::Cancel}, {low}, false, 0},
        {"RS485 after a refused rate", "250000", true, {MessageAnswer::Cancel}, {nonStandard}, false, 0},
        {"RS485 refused", "9600", true, {MessageAnswer::Cancel}, {rs485}, false, 1},
        {"both accepted", "250000", true, {MessageAnswer::Ok, MessageAnswer::Ok}, {nonStandard, rs485}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ui.answers = c.answers;
        auto d = open();
        combo(*d, "comboCommSpeed")->setEditText(QString::fromLatin1(c.speed));
        if (c.rs485)
            option(*d, "optFlowControl6")->setChecked(true);
        button(*d, "cmdOK")->click();
        EXPECT_EQ(ui.texts(), c.questions);
        // Cancel is the default button in both questions, so an Enter pressed by habit does not
        // apply an unusual setting.
        for (const MessageBoxRequest& q : ui.messages) {
            EXPECT_EQ(q.buttons, MessageButtons::OkCancel);
            EXPECT_TRUE(q.cancelIsDefault);
            EXPECT_EQ(q.icon, MessageIcon::Warning);
        }
        EXPECT_EQ(d->result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(tabs(*d)->currentIndex(), c.tab);
        }
    }
    // These are the values of the last case, the only one that was accepted with RS485. Refused
    // cases must not have stored anything, but that shows only where a later accepted case does
    // not overwrite it.
    EXPECT_EQ(options.values.comm.CommFlowControl, 6);
    EXPECT_EQ(options.values.comm.CommSpeed, 250000);
}

TEST_F(ProjectSettingsTest, CancelAndEscChangeNothing)
{
    // Both ways out are tried on a new dialog each, and the checks after the loop cover the two
    // together.
    for (bool esc : {false, true}) {
        auto d = open();
        ASSERT_TRUE(showAndActivate(*d));
        // One control of each kind is changed, so a value that was applied at once and not on OK
        // would be found below.
        option(*d, "PicOp0OptionType1")->click();
        combo(*d, "comboCommSpeed")->setEditText(QStringLiteral("115200"));
        lineEdit(*d, "txtAlias1")->setText(QStringLiteral("x"));
        option(*d, "optContentFilter0")->setChecked(true);
        if (esc)
            QTest::keyClick(lineEdit(*d, "txtAlias1"), Qt::Key_Escape);
        else
            button(*d, "cmdCancel")->click();
        EXPECT_FALSE(d->isVisible());
    }
    EXPECT_EQ(options.values.comm, before);
    EXPECT_EQ(options.values.ContentFilter, 2);
    EXPECT_FALSE(communicationWritten());
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(channels.calls.isEmpty());
}

TEST_F(ProjectSettingsTest, TabsWrapAndHelpFollowsThePage)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    lineEdit(*d, "txtAlias1")->setFocus(); // not on the first page: the tab strip moves anyway
    tabs(*d)->setCurrentIndex(0);
    combo(*d, "comboChannel1")->setFocus();
    // Going back from the first page must wrap to the last one, index 2.
    QTest::keyClick(combo(*d, "comboChannel1"), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs(*d)->currentIndex(), 2);
    button(*d, "cmdHelp")->click();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs(*d)->currentIndex(), 0);
    button(*d, "cmdHelp")->click();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    button(*d, "cmdHelp")->click();
    // Pages were visited in the order 2, 0, 1, so 22 belongs to the last page, 6 to the first and
    // 18 to the middle one.
    EXPECT_EQ(host.calls, (QStringList{"help 22", "help 6", "help 18"}));
    // Start pages are counted from 1 while the tab widget counts from 0, so 3 means index 2.
    d->selectStartTab(3);
    EXPECT_EQ(tabs(*d)->currentIndex(), 2);
}

// ---- as a user works it -----------------------------------------------------------------

// A message box takes the focus as the real one does, and the dialog stays inactive
// until the user comes back to it (a window system without a manager leaves it so).
class MessageBoxWindow {
public:
    // Hooks itself into the fake, which keeps a pointer to this object. It must therefore live as
    // long as messages can come. The tests declare it before the dialog, so the dialog is
    // destroyed first.
    explicit MessageBoxWindow(FakeDialogUi& ui)
    {
        m_box.setWindowTitle(QStringLiteral("message"));
        ui.onMessage = [this](const MessageBoxRequest&) {
            m_box.show();
            m_box.activateWindow();
            // Waiting runs the event loop while the dialog's check is still in progress, so the
            // dialog gets its focus and activation events in the middle of it, as with a real
            // message box.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&m_box));
            m_box.hide();
        };
    }

private:
    QWidget m_box;
};

// The user comes back to the dialog, clicks into a channel box and replaces its text.
void typeInto(QDialog& dialog, QComboBox* box, const QString& text)
{
    dialog.activateWindow();
    // An ASSERT leaves only this function and not the test that called it. The failure is
    // recorded, but the caller goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    // The line edit of a combo box passes its focus on to the box, so the box is expected here and
    // not the clicked line edit.
    ASSERT_EQ(QApplication::focusWidget(), box);
    // Selects the old text, so the typed keys replace it instead of being added.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void pressTab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    // Gives work queued by the focus change time to run, so callers see the finished check with
    // its message and corrected text.
    QCoreApplication::processEvents();
}

TEST_F(ProjectSettingsTest, EveryLeaveAndOkCheckTheChannelWhateverCameBefore)
{
    const QString com = QStringLiteral("Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256.");
    const QString server = QStringLiteral("Illegal settings for a TCP server. Specify a valid port number, e.g. SERVER:3001");
    // Must stand before the dialog, see the class.
    MessageBoxWindow boxes(ui);
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));

    typeInto(*d, combo(*d, "comboChannel1"), QStringLiteral("COM300"));
    pressTab();
    EXPECT_EQ(ui.texts(), QStringList{com});
    // The next text is checked too, after the message box had the focus.
    typeInto(*d, combo(*d, "comboChannel1"), QStringLiteral("SERVER:99999"));
    pressTab();
    EXPECT_EQ(ui.texts(), (QStringList{com, server}));
    typeInto(*d, combo(*d, "comboChannel1"), QStringLiteral("server:50600"));
    pressTab();
    EXPECT_EQ(ui.texts().size(), 2);
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("SERVER:50600"));
    // Going back from a network channel to a COM port must bring the serial settings back and
    // enable them again.
    typeInto(*d, combo(*d, "comboChannel1"), QStringLiteral("com3"));
    pressTab();
    EXPECT_EQ(combo(*d, "comboChannel1")->currentText(), QStringLiteral("COM3"));
    EXPECT_TRUE(d->devicePortSelected());
    EXPECT_FALSE(findControl<QGroupBox>(*d, "FrameCOMPortSettings")->isHidden());
    EXPECT_TRUE(combo(*d, "PicOp0ParityCombo")->isEnabled());
    EXPECT_TRUE(findControl<QGroupBox>(*d, "FrameFlowControl")->isEnabled());

    // OK checks the box it is clicked from.
    typeInto(*d, combo(*d, "comboChannel1"), QStringLiteral("SERVER:99999"));
    QTest::mouseClick(button(*d, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), (QStringList{com, server, server}));
    // And OK clicked while the message box still left the dialog without a focus.
    QTest::mouseClick(button(*d, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), (QStringList{com, server, server, server}));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(options.values.comm, before);
    EXPECT_FALSE(communicationWritten());
    EXPECT_TRUE(host.calls.isEmpty());

    typeInto(*d, combo(*d, "comboChannel1"), QStringLiteral("server:3001"));
    // A valid channel goes through at once, so the refusals before it have left nothing behind
    // that blocks OK. The text has not been left with Tab, and it is stored in capitals all the
    // same.
    QTest::mouseClick(button(*d, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("SERVER:3001"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

// The size stays whatever mode, channel and baud rate the dialog shows, and the
// content always fits.
TEST_F(ProjectSettingsTest, KeepsItsSizeAndItsButtonsInPlace)
{
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    // Lets the layout settle before the size and the button position are taken as the measure for
    // the later states.
    QCoreApplication::processEvents();
    const QSize size = d->size();
    // Mapped to the dialog, since a plain pos() would be relative to the button's parent.
    const QPoint ok = button(*d, "cmdOK")->mapTo(d.get(), QPoint());
    const auto unchanged = [&](const char* state) {
        SCOPED_TRACE(state);
        QCoreApplication::processEvents();
        EXPECT_EQ(d->size(), size);
        // Fixed for the window manager too: it cannot shrink the dialog.
        EXPECT_EQ(d->minimumSize(), size);
        EXPECT_EQ(d->maximumSize(), size);
        EXPECT_EQ(button(*d, "cmdOK")->mapTo(d.get(), QPoint()), ok);
        // An equal size alone would not notice cut off content, so the space the layout needs is
        // compared too.
        const QSize needed = d->layout()->totalMinimumSize();
        EXPECT_LE(needed.width(), size.width());
        EXPECT_LE(needed.height(), size.height());
    };
    const auto channel = [&](QComboBox* box, const char* text) {
        box->setEditText(QString::fromLatin1(text));
        // Setting the text alone does not update the controls that depend on it. The check does,
        // so the states below rely on it.
        ASSERT_TRUE(d->validateField(box));
    };
    const auto speed = [&](const char* text) {
        combo(*d, "comboCommSpeed")->setEditText(QString::fromLatin1(text));
        ASSERT_TRUE(d->validateField(combo(*d, "comboCommSpeed")));
    };
    unchanged("opened");
    option(*d, "PicOp0OptionType1")->click();
    unchanged("monitoring");
    // Both boxes get their port before the speed is taken away, so the state compared next has the
    // QRL notes in place.
    channel(combo(*d, "comboChannel1"), "QRL0");
    channel(combo(*d, "comboChannel2"), "QRL1");
    speed("none");
    unchanged("professional tap scanning");
    channel(combo(*d, "comboChannel1"), "TAP0");
    channel(combo(*d, "comboChannel2"), "TAP1");
    unchanged("USB tap without baud rate");
    option(*d, "PicOp0OptionType0")->click();
    channel(combo(*d, "comboChannel1"), "COM3");
    unchanged("serial port without baud rate");
    // The field check accepts this rate silently. The question about non-standard rates belongs to
    // OK, which is not clicked here.
    speed("250000");
    unchanged("serial port");
    channel(combo(*d, "comboChannel1"), "server:3001");
    unchanged("network");
    tabs(*d)->setCurrentIndex(1);
    unchanged("flow control page");
    tabs(*d)->setCurrentIndex(2);
    unchanged("alias page");
}

} // namespace

// The pages are filled after the dialog's buttons exist; Tab still goes from the tabs
// through the shown page and then to OK, Cancel and Help.
TEST_F(ProjectSettingsTest, TabGoesThroughThePageBeforeTheButtons)
{
    auto dialog = open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Remembered before the first key, to tell controls of the page from the buttons.
    QWidget* page = tabs(*dialog)->currentWidget();
    tabs(*dialog)->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(page->isAncestorOf(QApplication::focusWidget()))
        << "went to " << QApplication::focusWidget()->objectName().toStdString();
    // The page's controls are not counted, so new ones do not break the test. The limit of 30 ends
    // the loop if the focus never leaves the page, and the next check then fails.
    for (int i = 0; i < 30 && page->isAncestorOf(QApplication::focusWidget()); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (QWidget* button : {button(*dialog, "cmdOK"), button(*dialog, "cmdCancel"), button(*dialog, "cmdHelp")}) {
        EXPECT_EQ(QApplication::focusWidget(), button) << button->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // After Help the focus must close the circle and come back to the tab strip.
    EXPECT_EQ(QApplication::focusWidget(), tabs(*dialog)->tabBar());
}

// A box that is not shown is not checked: a wrong channel 2 left behind in Monitoring
// neither holds up the switch to Send/Receive nor OK there.
TEST_F(ProjectSettingsTest, AHiddenChannelBoxIsNotChecked)
{
    const QString com = QStringLiteral("Illegal settings for a local serial port (COM). Valid ports are COM1 to COM256.");
    options.values.comm.CommType = 1;
    MessageBoxWindow boxes(ui);
    auto d = open();
    ASSERT_TRUE(showAndActivate(*d));
    typeInto(*d, combo(*d, "comboChannel2"), QStringLiteral("COM300"));
    // Leaving the box for the mode option checks it while it is still shown.
    option(*d, "PicOp0OptionType0")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{com});
    // The message box took the activation, and the dialog does not get it back by itself. Without
    // this the click would not meet the state a user has.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    QTest::mouseClick(option(*d, "PicOp0OptionType0"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(combo(*d, "comboChannel2")->isHidden());
    // Still the single message from leaving the box. A second one would mean that the mode switch
    // checked channel 2 again.
    EXPECT_EQ(ui.texts(), QStringList{com}) << "the switch checked the hidden box";
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    QTest::mouseClick(button(*d, "cmdOK"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{com}) << "OK checked the hidden box";
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(options.values.comm.CommType, 0);
    EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("COM3"));

    // Back in Monitoring the box is shown and checked again.
    options.values.comm.CommType = 0;
    // The wrong channel now comes from the options and was not typed, so here it is OK alone that
    // has to decide whether to check it.
    options.values.comm.CommChannelB = QStringLiteral("COM300");
    ui.messages.clear();
    auto again = open();
    ASSERT_TRUE(showAndActivate(*again));
    QTest::mouseClick(button(*again, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(ui.texts().isEmpty());
    // Only the mode changes. The wrong channel 2 must have survived the OK in Send/Receive, or
    // there would be nothing to refuse now.
    options.values.comm.CommType = 1;
    auto monitoring = open();
    ASSERT_TRUE(showAndActivate(*monitoring));
    QTest::mouseClick(button(*monitoring, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{com});
    EXPECT_TRUE(monitoring->isVisible());
}

// The lists offer entries; what is typed is what the check sees, also when it is the
// start of an entry, and Tab or OK take the typed text.
TEST_F(ProjectSettingsTest, TypedStartsOfListEntriesStayAsTyped)
{
    ports.ports = {{QStringLiteral("/dev/ttyS9"), QStringLiteral("Built-in")}}; // COM10
    struct Case {
        const char* box;
        const char* typed;
        // With true, Tab comes first and OK is still clicked after it, as only OK stores the
        // value.
        bool tab; // else OK
        QStringList messages;
        // Run after OK. It compares the one option the case is about, as the boxes belong to
        // different options.
        std::function<void()> stored;
    };
    const QString udp = QStringLiteral(
        "Illegal settings for an UDP peer. Specify remote IP address and UDP port (e.g. UDP:10.0.0.1:3001). Add a "
        "local port to listen to, if required (e.g. UDP:10.0.0.1:3001:3002 - send to port 3001, receive on port "
        "3002).");
    // "COM1" starts the offered COM10 and "5760" starts 57600, yet both must stay as typed. A host
    // or SERVER without a port gets port 10001, while a bare "UDP" is refused and the stored COM3
    // remains. In the parity error box "2" is the character with code 50, not the start of "248
    // ('ø')".
    const QList<Case> cases{
        {"comboChannel1", "COM1", true, {}, [this] {
             EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("COM1")); }},
        {"comboChannel1", "10.0.0.1", false, {}, [this] {
             EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("10.0.0.1:10001")); }},
        {"comboChannel1", "SERVER", false, {}, [this] {
             EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("SERVER:10001")); }},
        {"comboChannel1", "UDP", false, {udp}, [this] {
             EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("COM3")); }},
        {"comboCommSpeed", "5760", false, {}, [this] {
             EXPECT_EQ(options.values.comm.CommSpeed, 5760); }},
        {"PicOp0ParErrCombo", "2", true, {}, [this] {
             EXPECT_EQ(options.values.comm.CommParErrChar, 50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        ui.messages.clear();
        // Accepted cases change the options, so each one starts again from the fixture's values.
        options.values.comm = before;
        auto d = open();
        ASSERT_TRUE(showAndActivate(*d));
        auto* box = d->findChild<QComboBox*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        box->lineEdit()->setFocus(Qt::MouseFocusReason);
        // The first key then replaces the loaded text, so the box holds just what the case types.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(c.typed));
        // Checked before the focus moves: a list that completed the text by itself would already
        // show here.
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.typed));
        if (c.tab)
            pressTab();
        QTest::mouseClick(button(*d, "cmdOK"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QStringList shown = ui.texts();
        // The question about an unusual rate is not the subject here, so it is taken out before
        // the comparison with the expected refusals.
        shown.removeIf([](const QString& t) { return t.startsWith(QLatin1String("You are using a non-standard")); });
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(d->result() == QDialog::Accepted, c.messages.isEmpty());
        c.stored();
    }
}
