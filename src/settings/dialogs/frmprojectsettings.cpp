/*
 * Lets the user edit the communication mode, the channels, the serial line settings, flow control,
 * the contents filter and the channel aliases. The constructor builds three pages, registers the
 * field checks and loads a working copy of the stored settings into the controls. An accepted
 * channel or a checked baud rate has its text normalised and then runs updateControlStates, which
 * derives from the latest check results what is shown and enabled. A device watcher refreshes the
 * channel lists meanwhile and leaves the typed text alone. OK tests combinations across fields,
 * asks about unusual choices and only then writes the working copy to the program options and
 * saves it.
 */
#include "settings/dialogs/frmprojectsettings.h"

#include "core/ansi.h"
#include "core/failurelog.h"
#include "model/channeldevices.h"
#include "model/devicewatcher.h"
#include "model/serialvocabulary.h"
#include "settings/dialogs/channellists.h"
#include "settings/dialogs/dialogui.h"
#include "settings/dialogs/dialogwidgets.h"
#include "settings/dialogs/settingsdialoghost.h"
#include "settings/optionconvert.h"
#include "settings/programoptions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kIllegalValue = QStringLiteral("Illegal value. Please correct.");
// kNone and kCustomRate are list entries and also the values the code compares the box text with.
// updateControlStates matches kNone exactly, so a new wording has to come from these constants
// everywhere.
const QString kNone = QStringLiteral("None");
const QString kCustomRate = QStringLiteral("Custom Rate");
constexpr int kTwipsPerPixel = 15;
// Integer division: 2775 / 15 gives 185 pixels, and 4235 / 15 gives 282, with the fraction
// dropped. The narrow width makes room for the second channel box beside the first.
constexpr int kChannel1WidthMonitoring = 2775 / kTwipsPerPixel;
constexpr int kChannel1WidthSendReceive = 4235 / kTwipsPerPixel;
// Fits into std::int32_t, so a value that passed this limit in checkCommSpeed can be cast without
// overflow.
constexpr std::int32_t kMaxSpeed = 99999999;
// Flow-control codes that have an option button.
constexpr std::array<int, 5> kFlowCodes{0, 1, 2, 3, 6};

QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QComboBox* comboBox(bool editable, QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    if (editable) {
        // Without this, Enter would add the typed text to the list. Positions carry meaning here:
        // selectChannelListEntry pairs the two channel lists by position, and fillCommSpeedCombo
        // selects its entries by fixed index.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The list offers; what is typed stays as typed (COM1 is not COM10 because
        // COM10 is listed), so no completion puts an entry into the text.
        box->setCompleter(nullptr);
    }
    return box;
}

} // namespace

frmProjectSettings::frmProjectSettings(ProgramOptions& options, SettingsDialogHost& host, DialogUi& ui,
                                       ChannelDevices& devices, QWidget* parent)
    : SettingsDialog(QStringLiteral("Project Settings"), host, ui, parent), m_options(options), m_devices(devices)
{
    setObjectName(QStringLiteral("frmProjectSettings"));
    // Created and connected before Form_Load, which starts it, so that no change it reports is
    // missed.
    m_watcher = std::make_unique<ClDeviceWatcher>(m_devices);
    connect(m_watcher.get(), &ClDeviceWatcher::devicesChanged, this, &frmProjectSettings::refreshChannelLists);

    buildCommunicationPage(addPage(QStringLiteral("Communication"), kHelpContexts[0]));
    buildFlowControlPage(addPage(QStringLiteral("Flow Control"), kHelpContexts[1]));
    buildFilterPage(addPage(QStringLiteral("Comm. Filter / Alias"), kHelpContexts[2]));
    nameControls();
    finishLayout();
    // The filter page shows the current channel texts as the original names, and the flow control
    // page depends on the channel and the baud rate. Refreshing on each page change keeps them in
    // step with text typed on another page.
    connect(this, &SettingsDialog::pageShown, this, &frmProjectSettings::updateControlStates);

    // These checks may rewrite the text of their field, even when they fail. A failed check
    // returns false and puts its reason into the message.
    addCheckedField(m_channel1, [this](QString& m) { return checkChannelBox(1, m); });
    addCheckedField(m_channel2, [this](QString& m) { return checkChannelBox(2, m); });
    addCheckedField(m_speed, [this](QString& m) { return checkCommSpeed(m); });
    addCheckedField(m_parityErrorChar, [this](QString& m) { return checkParErrChar(m); });
    // An alias has no illegal value. The check only trims the blanks at both ends and always
    // passes.
    for (QLineEdit* alias : {m_alias1, m_alias2})
        addCheckedField(alias, [this, alias](QString&) {
            alias->setText(alias->text().trimmed());
            updateControlStates();
            return true;
        });
    // Needs the controls of all three pages, because loading fills them and updateControlStates
    // touches them without null tests.
    Form_Load();
    // The size of the largest state: the dialog keeps it, whatever mode, channel or
    // baud rate it shows later.
    m_channel1->setFixedWidth(kChannel1WidthSendReceive);
    // Measured with channel 1 at its wider Send/Receive width of 282 pixels, set just above. The
    // widgets listed are those that come and go with the mode, the channel type or the baud rate;
    // one that is added later and also changes its visibility belongs in this list.
    keepSizeOfLargestState({m_sendReceiveLabel, m_receive1Label, m_receive2Label, m_channel2, m_channelHelp[2],
                            m_channelHelp[3], m_comSettingsFrame, m_parityLabel, m_parity, m_parityErrorCharLabel,
                            m_parityErrorChar, m_dataBitsLabel, m_dataBits, m_stopBitsLabel, m_stopBits,
                            m_signalLevelLabel, m_signalLevel, m_noBaudRateNote, m_noBaudRateNote2, m_scanNote,
                            m_tapNeedsBaudRateNote, m_flowWarning, m_flowUnavailableNote, m_noFlowWithoutBaudRateNote,
                            m_changeCommModeLink});
    // Undoes the temporary width, so that the box fits the mode Form_Load has just selected.
    m_channel1->setFixedWidth(monitoringSelected() ? kChannel1WidthMonitoring : kChannel1WidthSendReceive);
}

frmProjectSettings::~frmProjectSettings()
{
    // OK stops the watcher itself; this stop covers a dialog that is destroyed without OK. After
    // OK it is simply a second stop.
    m_watcher->stop();
}

// ---- building -----------------------------------------------------------------------------

void frmProjectSettings::buildCommunicationPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* modeFrame = new QGroupBox(QStringLiteral("Communication Mode"), page);
    auto* modeLayout = new QHBoxLayout(modeFrame);
    const std::array<const char*, 2> modes{"Send/Receive", "Monitoring (receive only)"};
    const std::array<QStyle::StandardPixmap, 2> pictures{QStyle::SP_ArrowRight, QStyle::SP_FileDialogContentsView};
    for (size_t i = 0; i < 2; ++i) {
        auto* picture = new QLabel(modeFrame);
        const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
        picture->setPixmap(style()->standardIcon(pictures[i]).pixmap(size, size));
        m_modes[i] = new QRadioButton(QString::fromLatin1(modes[i]), modeFrame);
        modeLayout->addWidget(picture);
        modeLayout->addWidget(m_modes[i]);
        modeLayout->addSpacing(12);
        // clicked comes from the user only, not from setChecked. That is why Form_Load has to call
        // the handler itself after it checks a mode button.
        connect(m_modes[i], &QRadioButton::clicked, this,
                [this, i] { PicOp0OptionType_Click(static_cast<int>(i)); });
    }
    modeLayout->addStretch(1);
    layout->addWidget(modeFrame);

    auto* channels = new QGridLayout;
    m_sendReceiveLabel = new QLabel(QStringLiteral("Send/Receive on Comm. Channel "), page);
    m_receive1Label = new QLabel(QStringLiteral("Receive Channel 1 "), page);
    m_receive2Label = new QLabel(QStringLiteral("Receive Channel 2"), page);
    m_channel1 = comboBox(true, page, "comboChannel1");
    m_channel2 = comboBox(true, page, "comboChannel2");
    // Widgets that take turns share a cell, so the dialog need not grow for them.
    channels->addWidget(m_sendReceiveLabel, 0, 0);
    // Shares cell (0, 0) with the Send/Receive label. PicOp0OptionType_Click shows exactly one of
    // the two.
    channels->addWidget(m_receive1Label, 0, 0);
    channels->addWidget(m_channel1, 0, 1);
    channels->addWidget(m_receive2Label, 0, 2);
    channels->addWidget(m_channel2, 0, 3);
    channels->setColumnStretch(4, 1);
    // Channel 2 is shown in monitoring mode only, so it keeps one width, while channel 1 switches
    // between two.
    m_channel2->setFixedWidth(kChannel1WidthMonitoring);
    layout->addLayout(channels);
    m_channelHelp[2] = wrapped(QStringLiteral("Choose a COM port (e.g. COM3) or specify a network connection. See the "
                                              "Online Help (F1) for details."),
                               page);
    m_channelHelp[3] = wrapped(QStringLiteral("Choose a COM port (e.g. COM3) or a USB Monitoring Tap (e.g. TAP0), or "
                                              "specify a network connection. See the Online Help (F1) for details."),
                               page);
    auto* help = new QGridLayout;
    help->addWidget(m_channelHelp[2], 0, 0);
    help->addWidget(m_channelHelp[3], 0, 0);
    layout->addLayout(help);
    for (int n : {1, 2}) {
        QComboBox* box = n == 1 ? m_channel1 : m_channel2;
        // activated reports a choice by the user and not a change made by code, so setEditText and
        // the refilling of the lists do not come back here.
        connect(box, &QComboBox::activated, this, [this, n](int) { comboChannel_Click(n); });
    }

    m_comSettingsFrame = new QGroupBox(QStringLiteral("COM Port Settings"), page);
    auto* grid = new QGridLayout(m_comSettingsFrame);
    m_speedLabel = new QLabel(QStringLiteral("Baud Rate"), m_comSettingsFrame);
    m_speed = comboBox(true, m_comSettingsFrame, "comboCommSpeed");
    m_parityLabel = new QLabel(QStringLiteral("Parity"), m_comSettingsFrame);
    m_parity = comboBox(false, m_comSettingsFrame, "PicOp0ParityCombo");
    m_parityErrorCharLabel = new QLabel(QStringLiteral("Parity Error Char."), m_comSettingsFrame);
    m_parityErrorChar = comboBox(true, m_comSettingsFrame, "PicOp0ParErrCombo");
    m_dataBitsLabel = new QLabel(QStringLiteral("Data Bits"), m_comSettingsFrame);
    m_dataBits = comboBox(false, m_comSettingsFrame, "PicOp0DataBitsCombo");
    m_stopBitsLabel = new QLabel(QStringLiteral("Stop Bits"), m_comSettingsFrame);
    m_stopBits = comboBox(false, m_comSettingsFrame, "PicOp0StopBitsCombo");
    m_signalLevelLabel = new QLabel(QStringLiteral("Kavrin 485 Sign.Level"), m_comSettingsFrame);
    m_signalLevel = comboBox(false, m_comSettingsFrame, "comboQuorrelSigLevel");
    // The order of the pairs is the order of the grid rows: the baud rate is in row 0 and the
    // signal level in row 5.
    const std::array<std::pair<QLabel*, QComboBox*>, 6> rows{
        std::pair{m_speedLabel, m_speed},        std::pair{m_parityLabel, m_parity},
        std::pair{m_parityErrorCharLabel, m_parityErrorChar}, std::pair{m_dataBitsLabel, m_dataBits},
        std::pair{m_stopBitsLabel, m_stopBits},  std::pair{m_signalLevelLabel, m_signalLevel}};
    int row = 0;
    for (const auto& [label, box] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        box->setMinimumWidth(140);
        ++row;
    }
    // The notes stand where the line settings are while the baud rate is "None".
    m_noBaudRateNote = wrapped(QStringLiteral("No RS232/RS485/RS422 line properties (Baud Rate, Parity, Data Bits, "
                                              "Stop Bits, ..) are set when opening this COM port."),
                               m_comSettingsFrame);
    m_noBaudRateNote2 = wrapped(QStringLiteral("Use this for virtual COM ports, e.g. USB or Bluetooth devices that do "
                                               "not accept / support the classic RS232 properties."),
                                m_comSettingsFrame);
    m_scanNote = wrapped(QStringLiteral("Kavrin/485 scan mode to determine baud rate / parity / data bit settings"),
                         m_comSettingsFrame);
    m_tapNeedsBaudRateNote = wrapped(QStringLiteral("For a TAP port you always need to specify COM Settings  (baud "
                                                    "rate, ...). Please correct."),
                                     m_comSettingsFrame);
    // The notes stand in the rows of the line settings, which they replace.
    int noteRow = 1;
    // The notes take rows 1 to 4 across both columns. Row 0 stays free for the baud rate box,
    // which remains visible so that the user can leave "None" again.
    for (QLabel* note : {m_noBaudRateNote, m_noBaudRateNote2, m_scanNote, m_tapNeedsBaudRateNote})
        grid->addWidget(note, noteRow++, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(m_comSettingsFrame);
    layout->addStretch(1);
    page->setMinimumWidth(620);

    // "Custom Rate" is a prompt and not a value. Choosing it empties the text so that a number can
    // be typed; left in place, the words would fail as a number in checkCommSpeed.
    connect(m_speed, &QComboBox::activated, this, [this](int index) {
        if (m_speed->itemText(index) == kCustomRate)
            m_speed->setEditText(QString());
        updateControlStates();
    });
    // Lets eventFilter see Enter in this box before the box and the dialog do.
    m_parityErrorChar->installEventFilter(this);
}

void frmProjectSettings::buildFlowControlPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    m_flowControlFrame = new QGroupBox(QStringLiteral("Flow Control Support"), page);
    auto* frameLayout = new QVBoxLayout(m_flowControlFrame);
    const std::array<const char*, 5> texts{
        "Off",
        "Manual  -  RTS / DTR can be set or reset manually. CTS / DSR lines are displayed, but not used for "
        "synchronization.",
        "Hardware Handshaking - RTS/CTS", "Software Handshaking -  XON/XOFF",
        "RS485 Transceiver Control - Set RTS high while sending"};
    // The group keeps the buttons exclusive whatever parent their rows give them. Its ids are the
    // flow-control codes, not the positions.
    m_flowGroup = new QButtonGroup(this);
    for (size_t i = 0; i < kFlowCodes.size(); ++i) {
        auto* button = new QRadioButton(m_flowControlFrame);
        m_flowGroup->addButton(button, kFlowCodes[i]);
        button->setObjectName(QStringLiteral("optFlowControl%1").arg(kFlowCodes[i]));
        // Indexed by the code, not by the loop counter: the fifth button has code 6 and goes to
        // slot 6. Slots 4 and 5 get no button, so a loop over the whole array has to test for
        // null, while a loop over kFlowCodes need not.
        m_flowControls[static_cast<size_t>(kFlowCodes[i])] = button;
        frameLayout->addWidget(wrappedButtonRow(button, QString::fromLatin1(texts[i]), m_flowControlFrame));
    }
    layout->addWidget(m_flowControlFrame);
    m_flowWarning = wrapped(QStringLiteral("Warning: RS485 Transceiver Control is an advanced setting for RS485 "
                                           "converters that need the RTS signal to switch between sending and "
                                           "receiving. It is not supported by many USB-to-serial devices or virtual "
                                           "COM drivers."),
                            page);
    m_flowUnavailableNote = wrapped(QStringLiteral("Flow control support is only available for serial COM ports "
                                                   "and communication mode Send/Receive. Click here to"),
                                    page);
    m_noFlowWithoutBaudRateNote = wrapped(QStringLiteral("No Flow Control options selectable when RS232/RS485/RS422 "
                                                         "line properties are disabled. Click here to"),
                                          page);
    m_changeCommModeLink = new ClickLabel(QStringLiteral("change communication settings"), page);
    m_changeCommModeLink->makeLink();
    // At most one of the three notes shows at a time.
    auto* notes = new QGridLayout;
    notes->addWidget(m_flowWarning, 0, 0);
    notes->addWidget(m_flowUnavailableNote, 0, 0);
    notes->addWidget(m_noFlowWithoutBaudRateNote, 0, 0);
    layout->addLayout(notes);
    layout->addWidget(m_changeCommModeLink);
    layout->addStretch(1);
    // Page 0 holds the mode, the channels and the baud rate, which together decide whether flow
    // control can be chosen.
    connect(m_changeCommModeLink, &ClickLabel::clicked, this, [this] { showPage(0); });
}

void frmProjectSettings::buildFilterPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* filter = new QGroupBox(QStringLiteral("Contents Filter"), page);
    auto* filterLayout = new QVBoxLayout(filter);
    const std::array<const char*, 4> texts{"Show all original communication data (channel 1 and channel 2)",
                                           "Show channel 1 or [TX] data only", "Show channel 2 or [RX] data only",
                                           "Hide all communication data, show comments only"};
    for (size_t i = 0; i < 4; ++i) {
        m_contentFilters[i] = new QRadioButton(QString::fromLatin1(texts[i]), filter);
        filterLayout->addWidget(m_contentFilters[i]);
    }
    layout->addWidget(filter);

    auto* alias = new QGroupBox(QStringLiteral("Channel Alias"), page);
    auto* grid = new QGridLayout(alias);
    grid->addWidget(
        new QLabel(QStringLiteral("Alternative labels for the two communication channels / data directions."), alias), 0,
        0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Original channel name"), alias), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Use this alias instead"), alias), 1, 2);
    m_defaultName1 = new QLineEdit(alias);
    m_defaultName2 = new QLineEdit(alias);
    m_alias1 = new QLineEdit(alias);
    m_alias2 = new QLineEdit(alias);
    // These two boxes only display: updateControlStates fills them. Without focus and with the
    // window colour as background they do not look like fields to type in.
    for (QLineEdit* box : {m_defaultName1, m_defaultName2}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        box->setPalette(p);
    }
    grid->addWidget(new QLabel(QStringLiteral("Channel 1"), alias), 2, 0);
    grid->addWidget(m_defaultName1, 2, 1);
    grid->addWidget(m_alias1, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Channel 2"), alias), 3, 0);
    grid->addWidget(m_defaultName2, 3, 1);
    grid->addWidget(m_alias2, 3, 2);
    layout->addWidget(alias);
    layout->addStretch(1);
}

void frmProjectSettings::nameControls()
{
    // Runs after the page builders, since it uses the pointers they set. The combo boxes and the
    // flow-control buttons are absent because they are named where they are created.
    const std::initializer_list<std::pair<QWidget*, const char*>> controls{
        {m_sendReceiveLabel, "PicOp0lblSelectPortA"},
        {m_receive1Label, "PicOp0lblSelectPortA_Intercept"},
        {m_receive2Label, "PicOp0lblSelectPortB"},
        {m_channelHelp[2], "labCommChnlHelp2"},
        {m_channelHelp[3], "labCommChnlHelp3"},
        {m_comSettingsFrame, "FrameCOMPortSettings"},
        {m_speedLabel, "labCommSpeed"},
        {m_parityLabel, "labParity"},
        {m_parityErrorCharLabel, "ParParityErrorChar"},
        {m_dataBitsLabel, "labDataBits"},
        {m_stopBitsLabel, "labStopBits"},
        {m_signalLevelLabel, "labQuorrelSigLevel"},
        {m_noBaudRateNote, "labNoBaudRate"},
        {m_noBaudRateNote2, "labNoBaudRate2"},
        {m_scanNote, "labNoBaudRateProScan"},
        {m_tapNeedsBaudRateNote, "labNoBaudRateTap"},
        {m_flowControlFrame, "FrameFlowControl"},
        {m_flowWarning, "labFlowWarning"},
        {m_flowUnavailableNote, "labFlowControlUnavailable1"},
        {m_noFlowWithoutBaudRateNote, "labNoBaudRate3"},
        {m_changeCommModeLink, "labChangeCommMode"},
        {m_defaultName1, "txtDefault1"},
        {m_defaultName2, "txtDefault2"},
        {m_alias1, "txtAlias1"},
        {m_alias2, "txtAlias2"},
    };
    for (const auto& [control, name] : controls)
        control->setObjectName(QString::fromLatin1(name));
    for (size_t i = 0; i < m_modes.size(); ++i)
        m_modes[i]->setObjectName(QStringLiteral("PicOp0OptionType%1").arg(i));
    for (size_t i = 0; i < m_contentFilters.size(); ++i)
        m_contentFilters[i]->setObjectName(QStringLiteral("optContentFilter%1").arg(i));
}

// ---- loading --------------------------------------------------------------------------------

void frmProjectSettings::Form_Load()
{
    // Paired with restoreOverrideCursor at the end. Qt stacks override cursors, so a return added
    // in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list position is the stored parity code, 0 to 4. The same holds for the stop bits and
    // the signal level below, so their entries must stay in code order.
    for (int i = 0; i < 5; ++i)
        m_parity->addItem(getParityName(i));
    // Data-bits codes 1 to 4 ("5" to "8") stand at list positions 0 to 3.
    for (int i = 1; i <= 4; ++i)
        m_dataBits->addItem(getDataBitsName(i));
    for (int i = 0; i < 3; ++i)
        m_stopBits->addItem(getStopBitsName(i));
    for (int i = 0; i < 3; ++i)
        m_signalLevel->addItem(getLineModeName(i));
    // The code is kept as item data, but checkParErrChar reads the text. Code 248 lies outside the
    // range for which showParErrChar adds the character, so it is appended here; the extra part is
    // harmless to the check, which reads only up to the first blank.
    const std::array<int, 5> parErrCodes{0, 35, 42, 63, 248};
    for (int code : parErrCodes)
        m_parityErrorChar->addItem(showParErrChar(code) + (code == 248 ? QStringLiteral(" ('") +
                                                                              ansi::toChar(248) + QStringLiteral("')")
                                                                        : QString()),
                                   code);

    // From here on the fields and their checks work on this copy. The stored settings change only
    // when applyAndClose assigns it back.
    m_editedSettings = m_options.values.comm;
    // Any CommType other than 0 counts as monitoring.
    const int mode = m_editedSettings.CommType == 0 ? 0 : 1;
    // The button has to be checked before the handler runs, because refreshChannelLists asks
    // monitoringSelected which lists to build.
    m_modes[static_cast<size_t>(mode)]->setChecked(true);
    PicOp0OptionType_Click(mode);
    m_watcher->start();

    m_channel1->setEditText(m_editedSettings.CommChannelA);
    m_channel2->setEditText(m_editedSettings.CommChannelB);
    // The handler above checked the boxes while they were still empty, and setEditText runs no
    // check. Checking the stored names here gives updateControlStates the right channel types.
    m_channelCheck1.check(m_editedSettings.CommChannelA, devicePathResolver());
    m_channelCheck2.check(m_editedSettings.CommChannelB, devicePathResolver());
    fillCommSpeedCombo();

    // A stored code outside the list selects nothing: a parity of 7 gives index -1 and an empty
    // box instead of a wrong entry.
    m_parity->setCurrentIndex(m_editedSettings.CommParity < 5 ? m_editedSettings.CommParity : -1);
    m_parityErrorChar->setEditText(showParErrChar(m_editedSettings.CommParErrChar));
    // Codes start at 1 and positions at 0, so code 4 selects position 3. applyAndClose adds the 1
    // again.
    const int dataBits = m_editedSettings.CommDataBits - 1;
    m_dataBits->setCurrentIndex(dataBits >= 0 && dataBits < 4 ? dataBits : -1);
    m_stopBits->setCurrentIndex(m_editedSettings.CommStopBits < 3 ? m_editedSettings.CommStopBits : -1);
    m_signalLevel->setCurrentIndex(
        m_editedSettings.QuorrelSignalingLevel < 3 ? m_editedSettings.QuorrelSignalingLevel : -1);
    m_alias1->setText(m_editedSettings.ChannelAliasA);
    m_alias2->setText(m_editedSettings.ChannelAliasB);
    // Has to come before updateControlStates, which may overrule the stored choice with "Off" when
    // no line settings apply.
    setFlowControlOption(m_editedSettings.CommFlowControl);
    const int filter = m_options.values.ContentFilter;
    if (filter >= 0 && filter < 4)
        m_contentFilters[static_cast<size_t>(filter)]->setChecked(true);
    showPage(0);
    updateControlStates();
    QApplication::restoreOverrideCursor();
}

// Fills positions 0 to 14 with the standard rates, 15 with "Custom Rate" and 16 with "None", then
// shows the speed of the working copy. The fixed indexes in this method depend on that order.
void frmProjectSettings::fillCommSpeedCombo()
{
    m_speed->clear();
    for (int i = 0; i < 15; ++i)
        m_speed->addItem(getBaudRateName(i), i);
    m_speed->addItem(kCustomRate, 15);
    m_speed->addItem(kNone, 16);
    const std::int32_t speed = m_editedSettings.CommSpeed;
    if (isStandardBaudRate(speed)) {
        m_speed->setCurrentIndex(getBaudRateIndex(longToText(speed)));
    } else if (speed != 0) {
        // Selecting entry 15 puts the words "Custom Rate" into the box; the number then replaces
        // them, so that the user sees the real speed.
        m_speed->setCurrentIndex(15);
        m_speed->setEditText(longToText(speed));
    } else {
        // Speed 0 stands for "None". applyAndClose writes 0 back for it.
        m_speed->setCurrentIndex(16);
    }
}

bool frmProjectSettings::isStandardBaudRate(std::int32_t speed)
{
    // Tests by a round trip from text to index and back to a name. A speed that is not listed does
    // not get its own text back, whatever index the lookup returns for it, so no special return
    // value has to be known here.
    const QString text = longToText(speed);
    return getBaudRateName(getBaudRateIndex(text)) == text;
}

QString frmProjectSettings::showParErrChar(int code)
{
    // Code 0 is shown as words, and checkParErrChar turns exactly this text back into 0.
    if (code == 0)
        return QStringLiteral("(ignore)");
    // Two digits at least: code 5 becomes "05". This matters for reading it back, because
    // checkParErrChar takes a single character literally, and "5" would come back as the character
    // '5' with code 53.
    QString text = QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
    // Adds the character only for codes 32 to 127, so 35 gives "35 ('#')", while 7 gives just
    // "07".
    if (code >= 32 && code <= 127)
        text += QStringLiteral(" ('") + ansi::toChar(static_cast<unsigned char>(code)) + QStringLiteral("')");
    return text;
}

DevicePathResolver frmProjectSettings::devicePathResolver()
{
    // The function returned keeps a pointer to this dialog and must not be called after the dialog
    // is gone.
    return [this](const QString& path) { return m_devices.comNumberOfDevicePath(path); };
}

QString frmProjectSettings::portListText() const { return m_devices.portListText(); }

bool frmProjectSettings::portListTimerRunning() const { return m_watcher->isActive(); }

bool frmProjectSettings::monitoringSelected() const { return m_modes[1]->isChecked(); }

void frmProjectSettings::setFlowControlOption(int code)
{
    // Codes 4 and 5 are inside the array but have no button, and a stored code may lie outside it
    // altogether. All of these fall through to the part that clears the choice.
    if (code >= 0 && code < static_cast<int>(m_flowControls.size()) && m_flowControls[static_cast<size_t>(code)]) {
        m_flowControls[static_cast<size_t>(code)]->setChecked(true);
        return;
    }
    // No option for this code: none checked.
    m_flowGroup->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, which is why exclusiveness
    // is off during this loop. Left off, it would let several options be checked at once.
    for (QRadioButton* b : m_flowControls)
        if (b)
            b->setChecked(false);
    m_flowGroup->setExclusive(true);
}

int frmProjectSettings::checkedFlowControl() const
{
    for (int code : kFlowCodes)
        if (m_flowControls[static_cast<size_t>(code)]->isChecked())
            return code;
    // No button is checked when the stored code has none. applyAndClose then keeps the stored code
    // instead of replacing it.
    return -1;
}

// ---- control states ----------------------------------------------------------------------

void frmProjectSettings::updateControlStates()
{
    // Derives the flags first and then sets every dependent control from them, so it can be called
    // at any time and repeatedly. It does not check the channel texts: the types come from the
    // last run of checkChannelBox or Form_Load, and text typed since then does not count yet.
    const bool monitoring = monitoringSelected();
    const ChannelTypeDef type1 = m_channelCheck1.type();
    const ChannelTypeDef type2 = m_channelCheck2.type();
    // Channel 2 counts in monitoring mode only, because its check keeps an old result while the
    // box is hidden.
    m_kavrinPortSelected = type1 == CHNTP_KAVRIN || (monitoring && type2 == CHNTP_KAVRIN);
    // A Kavrin port on either side takes precedence, so at most one of the two flags is set. The
    // notes below rely on that to show one explanation and not two.
    m_usbTapSelected = !m_kavrinPortSelected && (type1 == CHNTP_FTDI || (monitoring && type2 == CHNTP_FTDI));
    m_devicePortSelected = m_channelCheck1.isDevicePort() || (monitoring && m_channelCheck2.isDevicePort());
    m_speedNone = m_speed->currentText() == kNone;
    m_lineSettingsEnabled = m_devicePortSelected && !m_speedNone;
    // Needs three things at once: Send/Receive, a device port and a baud rate. Choosing "None" on
    // COM3, for example, disables flow control even in Send/Receive mode.
    m_flowControlEnabled = !monitoring && m_lineSettingsEnabled;

    m_comSettingsFrame->setVisible(m_devicePortSelected);
    // The general notes are for plain COM ports. With "None", a Kavrin port gets the scan note
    // instead, and a TAP port the request for a baud rate.
    m_noBaudRateNote->setVisible(m_speedNone && !m_kavrinPortSelected && !m_usbTapSelected);
    m_noBaudRateNote2->setVisible(m_speedNone && !m_kavrinPortSelected && !m_usbTapSelected);
    m_scanNote->setVisible(m_kavrinPortSelected && m_speedNone);
    m_tapNeedsBaudRateNote->setVisible(m_speedNone && m_usbTapSelected);
    for (QWidget* w : std::initializer_list<QWidget*>{m_parity, m_parityLabel, m_parityErrorChar,
                                                      m_parityErrorCharLabel, m_dataBits, m_dataBitsLabel,
                                                      m_stopBits, m_stopBitsLabel}) {
        // "None" hides these settings to make room for the notes in the same rows. A channel that
        // is no device port only disables them here; they vanish with their frame.
        w->setVisible(!m_speedNone);
        w->setEnabled(m_lineSettingsEnabled);
    }
    m_speedLabel->setEnabled(m_devicePortSelected);
    m_speed->setEnabled(m_devicePortSelected);
    // Without line settings the choice falls back to "Off", and the earlier option is not restored
    // later. Monitoring on a COM port with a baud rate only disables the buttons and keeps the
    // choice.
    if (!m_lineSettingsEnabled)
        m_flowControls[0]->setChecked(true);
    m_flowControlFrame->setEnabled(m_flowControlEnabled);
    for (int code : kFlowCodes)
        m_flowControls[static_cast<size_t>(code)]->setEnabled(m_flowControlEnabled);
    m_flowWarning->setVisible(m_flowControlEnabled);
    m_flowUnavailableNote->setVisible(!m_speedNone && !m_flowControlEnabled);
    m_noFlowWithoutBaudRateNote->setVisible(m_speedNone && !monitoring);
    m_changeCommModeLink->setVisible(!m_flowControlEnabled);
    m_channelHelp[2]->setVisible(!monitoring);
    m_channelHelp[3]->setVisible(monitoring);
    m_signalLevel->setVisible(m_kavrinPortSelected);
    m_signalLevelLabel->setVisible(m_kavrinPortSelected);
    // isHidden tells whether the box itself was hidden. isVisible would also be false while
    // another page is open or before the dialog is shown, and the names would then wrongly become
    // TX and RX.
    if (!m_channel2->isHidden()) {
        m_defaultName1->setText(m_channel1->currentText());
        m_defaultName2->setText(m_channel2->currentText());
    } else {
        m_defaultName1->setText(QStringLiteral("TX"));
        m_defaultName2->setText(QStringLiteral("RX"));
    }
}

// ---- mode and channels ---------------------------------------------------------------------

void frmProjectSettings::PicOp0OptionType_Click(int index)
{
    // Serves both a click and Form_Load. It goes by the index it is given, but refreshChannelLists
    // reads the buttons, so the matching button has to be checked already.
    const bool monitoring = index == 1;
    m_receive2Label->setVisible(monitoring);
    m_channel2->setVisible(monitoring);
    m_receive1Label->setVisible(monitoring);
    m_sendReceiveLabel->setVisible(!monitoring);
    m_channel1->setFixedWidth(monitoring ? kChannel1WidthMonitoring : kChannel1WidthSendReceive);
    // Before the checks, because the entries offered depend on the mode. The text in the boxes
    // survives the refill.
    refreshChannelLists();
    // Channel 2 only where its box is shown: Send/Receive does not use it.
    for (int n : {1, 2}) {
        QString message;
        if ((n == 1 || monitoring) && !checkChannelBox(n, message) && !message.isEmpty())
            warn(message);
    }
    // A rejected channel leaves checkChannelBox before it updates the controls, so the new mode
    // would not show without this call.
    updateControlStates();
}

void frmProjectSettings::TimerPortList_Timer() { m_watcher->step(); }

void frmProjectSettings::refreshChannelLists()
{
    // Clearing a box also clears its text, so both texts are kept here and put back at the end.
    // The watcher can trigger this method while the user is typing.
    const QString text1 = m_channel1->currentText();
    const QString text2 = m_channel2->currentText();
    QStringList networks;
    try {
        seedRecentNetworks(m_options);
        QStringList stored;
        if (m_options.getRecentList(RecentNetworks, stored))
            for (const QString& entry : std::as_const(stored))
                if (!entry.isEmpty())
                    networks.append(entry);
    } catch (const std::exception& error) {
        // The lists go on without the recent networks; the channel boxes still take
        // any typed text.
        logPassedOverFailure(QStringLiteral("Reading the recent network channels"), error);
    }
    // Both lists are built in one call from the current ports, the TAP entries for each side and
    // the recent networks, so they always belong to the same state of the devices.
    const ChannelLists lists = buildChannelLists(m_devices.serialPortLines(), monitoringSelected(),
                                                 m_devices.tapEntries(1), m_devices.tapEntries(2), networks);
    for (auto [box, entries, text] : {std::tuple{m_channel1, &lists.channel1, &text1},
                                      std::tuple{m_channel2, &lists.channel2, &text2}}) {
        // The rebuild passes through an empty text and a first entry that nobody chose. Blocking
        // the signals keeps these steps from looking like changes.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(*entries);
        // Adding entries to an empty combo box makes Qt select the first one. Deselecting it
        // clears the text, so the saved text has to be set after this step.
        box->setCurrentIndex(-1);
        box->setEditText(*text);
    }
}

bool frmProjectSettings::checkChannelBox(int n, QString& message)
{
    ChannelBoxCheck& check = n == 1 ? m_channelCheck1 : m_channelCheck2;
    QComboBox* box = n == 1 ? m_channel1 : m_channel2;
    // List entries may carry a description after the port name, which is removed before the check.
    // The result stays in the check object, where updateControlStates and applyAndClose read the
    // type.
    check.check(stripPortDescription(box->currentText()), devicePathResolver());
    if (!check.rejected()) {
        QString text = check.settings();
        // For a device port everything from the first colon on is dropped, so that only the port
        // name stays in the box. The line settings have their own fields. A network channel keeps
        // its whole text.
        if (check.isDevicePort())
            text = text.section(u':', 0, 0);
        box->setEditText(text);
        updateControlStates();
        return true;
    }
    message = check.message();
    // Makes sure that a rejection always has a text to show: the callers stay silent on an empty
    // message. The box keeps what was typed, so the user can correct it.
    if (message.isEmpty())
        message = QStringLiteral("Illegal communication port. Valid ports are COM1 to COM256.");
    return false;
}

void frmProjectSettings::selectChannelListEntry(QComboBox* box, QComboBox* other)
{
    // Looks for the chosen entry by its text without description and without regard to case, and
    // takes the first match. Typed text that is not in the list changes nothing.
    const QString text = box->currentText().toUpper();
    const QString key = stripPortDescription(text);
    int found = -1;
    for (int i = 0; i < box->count(); ++i)
        if (stripPortDescription(box->itemText(i)).toUpper() == key) {
            found = i;
            break;
        }
    if (found < 0)
        return;
    // A separator line is no channel, so the entry below it is taken. When the separator is the
    // last line, the text stays as it is.
    if (isSeparatorLine(box->itemText(found))) {
        if (found + 1 < box->count())
            box->setEditText(stripPortDescription(box->itemText(found + 1)));
    } else if (text.startsWith(QLatin1String("TAP")) || text.startsWith(QLatin1String("QRL"))) {
        // A TAP or QRL choice also sets the other box to the entry at the same position, which
        // relies on both lists keeping their pairs in parallel. The bound test covers lists of
        // different length.
        if (found < other->count())
            other->setEditText(stripPortDescription(other->itemText(found)));
    }
}

void frmProjectSettings::comboChannel_Click(int n)
{
    // First the choice may change the text of either box, then the checks read both. In the other
    // order the partner of a TAP port would go unchecked.
    if (n == 1)
        selectChannelListEntry(m_channel1, m_channel2);
    else
        selectChannelListEntry(m_channel2, m_channel1);
    QString message;
    if (!checkChannelBox(1, message) && !message.isEmpty())
        warn(message);
    // A hidden channel 2 is skipped, so Send/Receive gives no warning about a box the user cannot
    // see.
    if (n == 2 || !m_channel2->isHidden()) {
        message.clear();
        if (!checkChannelBox(2, message) && !message.isEmpty())
            warn(message);
    }
}

// ---- field checks --------------------------------------------------------------------------

bool frmProjectSettings::checkCommSpeed(QString& message)
{
    // Always leaves a usable text in the box: "none" or "0" becomes "None", 0.5 becomes 1, and
    // 250000000 becomes 99999999. The last two still fail, so the user learns that the value was
    // changed.
    const QString text = m_speed->currentText();
    bool ok = true;
    if (text.compare(kNone, Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) {
        m_speed->setEditText(kNone);
    } else {
        double value = 0;
        if (!strictNumber(text, value) || value < 1) {
            m_speed->setEditText(QStringLiteral("1"));
            ok = false;
        } else if (value > kMaxSpeed) {
            m_speed->setEditText(longToText(kMaxSpeed));
            ok = false;
        } else {
            // Fractions are rounded to a whole rate, half to even: 9600.5 becomes 9600. This
            // counts as legal and gives no message.
            m_speed->setEditText(longToText(static_cast<std::int32_t>(roundHalfEven(value))));
        }
    }
    // After the text is set, because the control states depend on whether it now reads exactly
    // "None".
    updateControlStates();
    if (!ok)
        message = kIllegalValue;
    return ok;
}

bool frmProjectSettings::checkParErrChar(QString& message)
{
    // Accepts "(ignore)", a single character, or a number optionally followed by a blank and more
    // text. So "#" gives 35, and "35 ('#')" is read up to the blank and gives 35 too.
    const QString text = m_parityErrorChar->currentText();
    // The fallback when the text is no number: the box then returns to the last accepted value.
    int value = m_editedSettings.CommParErrChar;
    bool ok = true;
    if (text == QLatin1String("(ignore)")) {
        value = 0;
    } else if (text.size() == 1) {
        value = ansi::fromCharOr(text[0], '?');
    } else {
        const qsizetype blank = text.indexOf(u' ');
        double number = 0;
        if (!strictNumber(blank >= 0 ? text.left(blank) : text, number)) {
            ok = false;
        } else {
            // Rounded first and then limited, so 255.4 passes as 255, while 300 becomes 255 and
            // fails.
            number = roundHalfEven(number);
            if (number < 0) {
                value = 0;
                ok = false;
            } else if (number > 255) {
                value = 255;
                ok = false;
            } else {
                value = static_cast<int>(number);
            }
        }
    }
    m_parityErrorChar->setEditText(showParErrChar(value));
    // Stored at once, even after a correction. applyAndClose does not read this box again and
    // relies on the value being here.
    m_editedSettings.CommParErrChar = value;
    if (!ok)
        message = kIllegalValue;
    return ok;
}

bool frmProjectSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parityErrorChar && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter checks the field and formats its text, and returning true ends the event
            // there. Passed on, the key could trigger the default button and close the dialog.
            validateField(m_parityErrorChar);
            return true;
        }
    }
    return SettingsDialog::eventFilter(watched, event);
}

// ---- OK ----------------------------------------------------------------------------------------

void frmProjectSettings::fail(bool& ok, const QString& message, int tab, QWidget* focus)
{
    // Does not end applyAndClose: later tests still run and may warn again, and the last one
    // decides where the focus goes.
    ok = false;
    warn(message);
    // The tab number counts from 1 and showPage from 0, so tab 1 opens the Communication page.
    showPage(tab - 1);
    focusWithoutCheck(focus);
}

void frmProjectSettings::applyAndClose()
{
    bool ok = true;
    // Brings the flags m_speedNone, m_usbTapSelected, m_lineSettingsEnabled and
    // m_flowControlEnabled up to date, since the tests below rely on them.
    updateControlStates();
    const bool monitoring = monitoringSelected();
    const ChannelTypeDef type1 = m_channelCheck1.type();
    const ChannelTypeDef type2 = m_channelCheck2.type();
    if (monitoring) {
        // Either both directions use a Kavrin port or neither does. The focus goes to the side
        // that is not one.
        if ((type1 == CHNTP_KAVRIN || type2 == CHNTP_KAVRIN) && type1 != type2) {
            fail(ok,
                 QStringLiteral("You need to use a QRL (Kavrin / Quorrel) port for BOTH monitoring directions. Please "
                                "correct."),
                 1, type1 == CHNTP_KAVRIN ? m_channel2 : m_channel1);
        } else if (m_channel1->currentText().trimmed().compare(m_channel2->currentText().trimmed(),
                                                                  Qt::CaseInsensitive) == 0) {
            // The names are compared trimmed and without regard to case, so "com3" and "COM3 "
            // count as the same port.
            fail(ok,
                 QStringLiteral("You cannot use the same communication port for channel 1 and channel 2. Please "
                                "correct."),
                 1, m_channel2);
        }
    } else if (type1 == CHNTP_FTDI || type1 == CHNTP_KAVRIN) {
        fail(ok, QStringLiteral("The TAP ports are for Monitoring Mode only. For Send/Receive, use a COM port."), 1,
             m_channel1);
    }
    if (m_speedNone && m_usbTapSelected)
        fail(ok,
             QStringLiteral("For a TAP port you always need to specify serial communication parameters (baud rate, "
                            "...). Please correct."),
             1, m_speed);
    // The box is not parsed for "None"; 0 is the stored form that fillCommSpeedCombo shows as
    // "None" again.
    const std::int32_t speed = m_speedNone ? 0 : parseBaudRate(m_speed->currentText());
    // Asked only when no test has failed and the speed will really be used. With a network channel
    // or "None" there is no rate to confirm. Below 110 baud the question also mentions the delays
    // on closing.
    if (ok && m_lineSettingsEnabled && !isStandardBaudRate(speed)) {
        QString question;
        if (speed < 110)
            question = QStringLiteral("You are using an extremly low baud rate (") + longToText(speed) +
                       QStringLiteral(" baud). ") + kCrLf +
                       QStringLiteral("Please make sure this baud rate is really supported by your COM port device. ") +
                       QStringLiteral("Please also note that very large delays (> 10 second) may occur when closing "
                                      "the COM port, and Travinel may appear frozen. ") +
                       QStringLiteral("Are you sure you want to apply the new settings?");
        else
            question = QStringLiteral("You are using a non-standard baud rate (") + longToText(speed) +
                       QStringLiteral(" baud). ") + kCrLf +
                       QStringLiteral("Please note that the actual baud rate on the serial line depends on the "
                                      "capabilities of your COM port's UART chip. ") +
                       QStringLiteral("You will receive no warning, if the baud rate setting cannot be applied "
                                      "correctly. ") +
                       QStringLiteral("Are you sure you want to apply the new settings?");
        if (askOkCancel(question) != MessageAnswer::Ok) {
            ok = false;
            showPage(0);
            focusWithoutCheck(m_speed);
        }
    }
    // Asked after the baud rate question and only if that was confirmed, so a cancel leaves the
    // user on the page of the first doubtful setting.
    if (ok && m_flowControlEnabled && m_flowControls[6]->isChecked()) {
        if (askOkCancel(QStringLiteral("You are using Flow Control: RS485 Transceiver Control. ") +
                        QStringLiteral("This option can cause problems with many USB-to-Serial or Virtual COM "
                                       "devices. ") +
                        QStringLiteral("Are you sure you want to apply the new settings?")) != MessageAnswer::Ok) {
            ok = false;
            showPage(1);
            focusWithoutCheck(m_flowControls[6]);
        }
    }
    // Up to this point the method has changed neither the working copy nor the stored option
    // values, so a failed test or a cancelled question leaves the dialog open for correction.
    if (!ok)
        return;

    // Collects the remaining fields into the working copy. The parity error character is not among
    // them because its check has already stored it.
    m_editedSettings.CommType = m_modes[0]->isChecked() ? 0 : 1;
    m_editedSettings.CommChannelA = m_channel1->currentText();
    m_editedSettings.CommChannelB = m_channel2->currentText();
    m_editedSettings.CommSpeed = speed;
    m_editedSettings.CommParity = m_parity->currentIndex();
    m_editedSettings.CommStopBits = m_stopBits->currentIndex();
    m_editedSettings.QuorrelSignalingLevel = m_signalLevel->currentIndex();
    m_editedSettings.CommDataBits = m_dataBits->currentIndex() + 1;
    const int flow = checkedFlowControl();
    // With no button checked the working copy keeps its code, so a flow-control code without a
    // button survives an OK.
    if (flow >= 0)
        m_editedSettings.CommFlowControl = flow;
    m_editedSettings.ChannelAliasA = m_alias1->text();
    m_editedSettings.ChannelAliasB = m_alias2->text();
    // The filter is no part of the communication settings and goes straight to the options. If no
    // button is checked, the old value stays.
    for (int i = 0; i < 4; ++i)
        if (m_contentFilters[static_cast<size_t>(i)]->isChecked())
            m_options.values.ContentFilter = i;
    m_options.values.comm = m_editedSettings;
    try {
        // Works on the values assigned just before. Network channels are remembered only now,
        // after all tests, and channel 2 only if the mode uses it.
        m_options.normalizeCommSettings();
        if (monitoring && m_channelCheck2.isNetworkSocket())
            m_options.addToRecentList(RecentNetworks, m_channelCheck2.settings());
        if (m_channelCheck1.isNetworkSocket())
            m_options.addToRecentList(RecentNetworks, m_channelCheck1.settings());
    } catch (const std::exception& error) {
        // The settings are taken all the same; the user learns what did not follow.
        warn(QStringLiteral("The new communication settings could not be handed on completely: ") +
             QString::fromLocal8Bit(error.what()));
    }
    m_host.EnableSave();
    // The result is kept and reported later, because the new settings already apply in memory
    // whether or not the file could be written.
    const bool saved = m_options.saveCommSettings();
    // Before the warning below, so that no device change refills the lists while its message is
    // open.
    m_watcher->stop();
    if (!saved)
        warn(QStringLiteral("The communication settings could not be saved to the options file. They apply until "
                            "the program ends, and a saved project keeps them."));
    // Reached after a failed save too: the dialog closes as accepted because the options already
    // hold the new settings.
    accept();
}
