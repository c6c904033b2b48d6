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
const QString kNone = QStringLiteral("None");
const QString kCustomRate = QStringLiteral("Custom Rate");
constexpr int kTwipsPerPixel = 15;
constexpr int kChannel1WidthMonitoring = 2775 / kTwipsPerPixel;
constexpr int kChannel1WidthSendReceive = 4235 / kTwipsPerPixel;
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
    m_watcher = std::make_unique<ClDeviceWatcher>(m_devices);
    connect(m_watcher.get(), &ClDeviceWatcher::devicesChanged, this, &frmProjectSettings::refreshChannelLists);

    buildCommunicationPage(addPage(QStringLiteral("Communication"), kHelpContexts[0]));
    buildFlowControlPage(addPage(QStringLiteral("Flow Control"), kHelpContexts[1]));
    buildFilterPage(addPage(QStringLiteral("Comm. Filter / Alias"), kHelpContexts[2]));
    finishLayout();
    connect(this, &SettingsDialog::pageShown, this, &frmProjectSettings::updateControlStates);

    addCheckedField(comboChannel1, [this](QString& m) { return checkChannelBox(1, m); });
    addCheckedField(comboChannel2, [this](QString& m) { return checkChannelBox(2, m); });
    addCheckedField(comboCommSpeed, [this](QString& m) { return checkCommSpeed(m); });
    addCheckedField(PicOp0ParErrCombo, [this](QString& m) { return checkParErrChar(m); });
    for (QLineEdit* alias : {txtAlias1, txtAlias2})
        addCheckedField(alias, [this, alias](QString&) {
            alias->setText(alias->text().trimmed());
            updateControlStates();
            return true;
        });
    Form_Load();
    // The size of the largest state: the dialog keeps it, whatever mode, channel or
    // baud rate it shows later.
    comboChannel1->setFixedWidth(kChannel1WidthSendReceive);
    keepSizeOfLargestState({PicOp0lblSelectPortA, PicOp0lblSelectPortA_Intercept, PicOp0lblSelectPortB, comboChannel2,
                            labCommChnlHelp[2], labCommChnlHelp[3], FrameCOMPortSettings, labParity, PicOp0ParityCombo,
                            ParParityErrorChar, PicOp0ParErrCombo, labDataBits, PicOp0DataBitsCombo, labStopBits,
                            PicOp0StopBitsCombo, labQuorrelSigLevel, comboQuorrelSigLevel, labNoBaudRate,
                            labNoBaudRate2, labNoBaudRateProScan, labNoBaudRateTap, labFlowWarning,
                            labFlowControlUnavailable1, labNoBaudRate3, labChangeCommMode});
    comboChannel1->setFixedWidth(monitoringSelected() ? kChannel1WidthMonitoring : kChannel1WidthSendReceive);
}

frmProjectSettings::~frmProjectSettings()
{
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
        PicOp0OptionType[i] = new QRadioButton(QString::fromLatin1(modes[i]), modeFrame);
        modeLayout->addWidget(picture);
        modeLayout->addWidget(PicOp0OptionType[i]);
        modeLayout->addSpacing(12);
        connect(PicOp0OptionType[i], &QRadioButton::clicked, this,
                [this, i] { PicOp0OptionType_Click(static_cast<int>(i)); });
    }
    modeLayout->addStretch(1);
    layout->addWidget(modeFrame);

    auto* channels = new QGridLayout;
    PicOp0lblSelectPortA = new QLabel(QStringLiteral("Send/Receive on Comm. Channel "), page);
    PicOp0lblSelectPortA_Intercept = new QLabel(QStringLiteral("Receive Channel 1 "), page);
    PicOp0lblSelectPortB = new QLabel(QStringLiteral("Receive Channel 2"), page);
    comboChannel1 = comboBox(true, page, "comboChannel1");
    comboChannel2 = comboBox(true, page, "comboChannel2");
    // Widgets that take turns share a cell, so the dialog need not grow for them.
    channels->addWidget(PicOp0lblSelectPortA, 0, 0);
    channels->addWidget(PicOp0lblSelectPortA_Intercept, 0, 0);
    channels->addWidget(comboChannel1, 0, 1);
    channels->addWidget(PicOp0lblSelectPortB, 0, 2);
    channels->addWidget(comboChannel2, 0, 3);
    channels->setColumnStretch(4, 1);
    comboChannel2->setFixedWidth(kChannel1WidthMonitoring);
    layout->addLayout(channels);
    labCommChnlHelp[2] = wrapped(QStringLiteral("Choose a COM port (e.g. COM3) or specify a network connection. See the "
                                                "Online Help (F1) for details."),
                                 page);
    labCommChnlHelp[3] = wrapped(QStringLiteral("Choose a COM port (e.g. COM3) or a USB Monitoring Tap (e.g. TAP0), or "
                                                "specify a network connection. See the Online Help (F1) for details."),
                                 page);
    auto* help = new QGridLayout;
    help->addWidget(labCommChnlHelp[2], 0, 0);
    help->addWidget(labCommChnlHelp[3], 0, 0);
    layout->addLayout(help);
    for (int n : {1, 2}) {
        QComboBox* box = n == 1 ? comboChannel1 : comboChannel2;
        connect(box, &QComboBox::activated, this, [this, n](int) { comboChannel_Click(n); });
    }

    FrameCOMPortSettings = new QGroupBox(QStringLiteral("COM Port Settings"), page);
    auto* grid = new QGridLayout(FrameCOMPortSettings);
    labCommSpeed = new QLabel(QStringLiteral("Baud Rate"), FrameCOMPortSettings);
    comboCommSpeed = comboBox(true, FrameCOMPortSettings, "comboCommSpeed");
    labParity = new QLabel(QStringLiteral("Parity"), FrameCOMPortSettings);
    PicOp0ParityCombo = comboBox(false, FrameCOMPortSettings, "PicOp0ParityCombo");
    ParParityErrorChar = new QLabel(QStringLiteral("Parity Error Char."), FrameCOMPortSettings);
    PicOp0ParErrCombo = comboBox(true, FrameCOMPortSettings, "PicOp0ParErrCombo");
    labDataBits = new QLabel(QStringLiteral("Data Bits"), FrameCOMPortSettings);
    PicOp0DataBitsCombo = comboBox(false, FrameCOMPortSettings, "PicOp0DataBitsCombo");
    labStopBits = new QLabel(QStringLiteral("Stop Bits"), FrameCOMPortSettings);
    PicOp0StopBitsCombo = comboBox(false, FrameCOMPortSettings, "PicOp0StopBitsCombo");
    labQuorrelSigLevel = new QLabel(QStringLiteral("Kavrin 485 Sign.Level"), FrameCOMPortSettings);
    comboQuorrelSigLevel = comboBox(false, FrameCOMPortSettings, "comboQuorrelSigLevel");
    const std::array<std::pair<QLabel*, QComboBox*>, 6> rows{
        std::pair{labCommSpeed, comboCommSpeed},           std::pair{labParity, PicOp0ParityCombo},
        std::pair{ParParityErrorChar, PicOp0ParErrCombo}, std::pair{labDataBits, PicOp0DataBitsCombo},
        std::pair{labStopBits, PicOp0StopBitsCombo},      std::pair{labQuorrelSigLevel, comboQuorrelSigLevel}};
    int row = 0;
    for (const auto& [label, box] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        box->setMinimumWidth(140);
        ++row;
    }
    // The notes stand where the line settings are while the baud rate is "None".
    labNoBaudRate = wrapped(QStringLiteral("No RS232/RS485/RS422 line properties (Baud Rate, Parity, Data Bits, Stop "
                                           "Bits, ..) are set when opening this COM port."),
                            FrameCOMPortSettings);
    labNoBaudRate2 = wrapped(QStringLiteral("Use this for virtual COM ports, e.g. USB or Bluetooth devices that do not "
                                            "accept / support the classic RS232 properties."),
                             FrameCOMPortSettings);
    labNoBaudRateProScan = wrapped(QStringLiteral("Kavrin/485 scan mode to determine baud rate / parity / data bit "
                                                  "settings"),
                                   FrameCOMPortSettings);
    labNoBaudRateTap = wrapped(QStringLiteral("For a TAP port you always need to specify COM Settings  (baud rate, "
                                              "...). Please correct."),
                               FrameCOMPortSettings);
    // The notes stand in the rows of the line settings, which they replace.
    int noteRow = 1;
    for (QLabel* note : {labNoBaudRate, labNoBaudRate2, labNoBaudRateProScan, labNoBaudRateTap})
        grid->addWidget(note, noteRow++, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(FrameCOMPortSettings);
    layout->addStretch(1);
    page->setMinimumWidth(620);

    connect(comboCommSpeed, &QComboBox::activated, this, [this](int index) {
        if (comboCommSpeed->itemText(index) == kCustomRate)
            comboCommSpeed->setEditText(QString());
        updateControlStates();
    });
    PicOp0ParErrCombo->installEventFilter(this);
}

void frmProjectSettings::buildFlowControlPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    FrameFlowControl = new QGroupBox(QStringLiteral("Flow Control Support"), page);
    auto* frameLayout = new QVBoxLayout(FrameFlowControl);
    const std::array<const char*, 5> texts{
        "Off",
        "Manual  -  RTS / DTR can be set or reset manually. CTS / DSR lines are displayed, but not used for "
        "synchronization.",
        "Hardware Handshaking - RTS/CTS", "Software Handshaking -  XON/XOFF",
        "RS485 Transceiver Control - Set RTS high while sending"};
    m_flowGroup = new QButtonGroup(this);
    for (size_t i = 0; i < kFlowCodes.size(); ++i) {
        auto* button = new QRadioButton(FrameFlowControl);
        m_flowGroup->addButton(button, kFlowCodes[i]);
        button->setObjectName(QStringLiteral("optFlowControl%1").arg(kFlowCodes[i]));
        optFlowControl[static_cast<size_t>(kFlowCodes[i])] = button;
        frameLayout->addWidget(wrappedButtonRow(button, QString::fromLatin1(texts[i]), FrameFlowControl));
    }
    layout->addWidget(FrameFlowControl);
    labFlowWarning = wrapped(QStringLiteral("Warning: RS485 Transceiver Control is an advanced setting for RS485 "
                                            "converters that need the RTS signal to switch between sending and "
                                            "receiving. It is not supported by many USB-to-serial devices or virtual "
                                            "COM drivers."),
                             page);
    labFlowControlUnavailable1 = wrapped(QStringLiteral("Flow control support is only available for serial COM ports "
                                                        "and communication mode Send/Receive. Click here to"),
                                         page);
    labNoBaudRate3 = wrapped(QStringLiteral("No Flow Control options selectable when RS232/RS485/RS422 line properties "
                                            "are disabled. Click here to"),
                             page);
    labChangeCommMode = new ClickLabel(QStringLiteral("change communication settings"), page);
    labChangeCommMode->makeLink();
    // At most one of the three notes shows at a time.
    auto* notes = new QGridLayout;
    notes->addWidget(labFlowWarning, 0, 0);
    notes->addWidget(labFlowControlUnavailable1, 0, 0);
    notes->addWidget(labNoBaudRate3, 0, 0);
    layout->addLayout(notes);
    layout->addWidget(labChangeCommMode);
    layout->addStretch(1);
    connect(labChangeCommMode, &ClickLabel::clicked, this, [this] { tbsOptions->setCurrentIndex(0); });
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
        optContentFilter[i] = new QRadioButton(QString::fromLatin1(texts[i]), filter);
        filterLayout->addWidget(optContentFilter[i]);
    }
    layout->addWidget(filter);

    auto* alias = new QGroupBox(QStringLiteral("Channel Alias"), page);
    auto* grid = new QGridLayout(alias);
    grid->addWidget(
        new QLabel(QStringLiteral("Alternative labels for the two communication channels / data directions."), alias), 0,
        0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Original channel name"), alias), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Use this alias instead"), alias), 1, 2);
    txtDefault1 = new QLineEdit(alias);
    txtDefault2 = new QLineEdit(alias);
    txtAlias1 = new QLineEdit(alias);
    txtAlias2 = new QLineEdit(alias);
    txtAlias1->setObjectName(QStringLiteral("txtAlias1"));
    txtAlias2->setObjectName(QStringLiteral("txtAlias2"));
    for (QLineEdit* box : {txtDefault1, txtDefault2}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        box->setPalette(p);
    }
    grid->addWidget(new QLabel(QStringLiteral("Channel 1"), alias), 2, 0);
    grid->addWidget(txtDefault1, 2, 1);
    grid->addWidget(txtAlias1, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Channel 2"), alias), 3, 0);
    grid->addWidget(txtDefault2, 3, 1);
    grid->addWidget(txtAlias2, 3, 2);
    layout->addWidget(alias);
    layout->addStretch(1);
}

// ---- loading --------------------------------------------------------------------------------

void frmProjectSettings::Form_Load()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; i < 5; ++i)
        PicOp0ParityCombo->addItem(getParityName(i));
    // Data-bits codes 1 to 4 ("5" to "8") stand at list positions 0 to 3.
    for (int i = 1; i <= 4; ++i)
        PicOp0DataBitsCombo->addItem(getDataBitsName(i));
    for (int i = 0; i < 3; ++i)
        PicOp0StopBitsCombo->addItem(getStopBitsName(i));
    for (int i = 0; i < 3; ++i)
        comboQuorrelSigLevel->addItem(getLineModeName(i));
    const std::array<int, 5> parErrCodes{0, 35, 42, 63, 248};
    for (int code : parErrCodes)
        PicOp0ParErrCombo->addItem(showParErrChar(code) + (code == 248 ? QStringLiteral(" ('") +
                                                                              ansi::toChar(248) + QStringLiteral("')")
                                                                        : QString()),
                                   code);

    editedSettings = m_options.values.comm;
    const int mode = editedSettings.CommType == 0 ? 0 : 1;
    PicOp0OptionType[static_cast<size_t>(mode)]->setChecked(true);
    PicOp0OptionType_Click(mode);
    m_watcher->start();

    comboChannel1->setEditText(editedSettings.CommChannelA);
    comboChannel2->setEditText(editedSettings.CommChannelB);
    checkChannel1.check(editedSettings.CommChannelA, devicePathResolver());
    checkChannel2.check(editedSettings.CommChannelB, devicePathResolver());
    fillCommSpeedCombo();

    PicOp0ParityCombo->setCurrentIndex(editedSettings.CommParity < 5 ? editedSettings.CommParity : -1);
    PicOp0ParErrCombo->setEditText(showParErrChar(editedSettings.CommParErrChar));
    const int dataBits = editedSettings.CommDataBits - 1;
    PicOp0DataBitsCombo->setCurrentIndex(dataBits >= 0 && dataBits < 4 ? dataBits : -1);
    PicOp0StopBitsCombo->setCurrentIndex(editedSettings.CommStopBits < 3 ? editedSettings.CommStopBits : -1);
    comboQuorrelSigLevel->setCurrentIndex(
        editedSettings.QuorrelSignalingLevel < 3 ? editedSettings.QuorrelSignalingLevel : -1);
    txtAlias1->setText(editedSettings.ChannelAliasA);
    txtAlias2->setText(editedSettings.ChannelAliasB);
    setFlowControlOption(editedSettings.CommFlowControl);
    const int filter = m_options.values.ContentFilter;
    if (filter >= 0 && filter < 4)
        optContentFilter[static_cast<size_t>(filter)]->setChecked(true);
    tbsOptions->setCurrentIndex(0);
    updateControlStates();
    QApplication::restoreOverrideCursor();
}

void frmProjectSettings::fillCommSpeedCombo()
{
    comboCommSpeed->clear();
    for (int i = 0; i < 15; ++i)
        comboCommSpeed->addItem(getBaudRateName(i), i);
    comboCommSpeed->addItem(kCustomRate, 15);
    comboCommSpeed->addItem(kNone, 16);
    const std::int32_t speed = editedSettings.CommSpeed;
    if (isStandardBaudRate(speed)) {
        comboCommSpeed->setCurrentIndex(getBaudRateIndex(longToText(speed)));
    } else if (speed != 0) {
        comboCommSpeed->setCurrentIndex(15);
        comboCommSpeed->setEditText(longToText(speed));
    } else {
        comboCommSpeed->setCurrentIndex(16);
    }
}

bool frmProjectSettings::isStandardBaudRate(std::int32_t speed)
{
    const QString text = longToText(speed);
    return getBaudRateName(getBaudRateIndex(text)) == text;
}

QString frmProjectSettings::showParErrChar(int code)
{
    if (code == 0)
        return QStringLiteral("(ignore)");
    QString text = QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
    if (code >= 32 && code <= 127)
        text += QStringLiteral(" ('") + ansi::toChar(static_cast<unsigned char>(code)) + QStringLiteral("')");
    return text;
}

DevicePathResolver frmProjectSettings::devicePathResolver()
{
    return [this](const QString& path) { return m_devices.comNumberOfDevicePath(path); };
}

QString frmProjectSettings::portListText() const { return m_devices.portListText(); }

bool frmProjectSettings::portListTimerRunning() const { return m_watcher->isActive(); }

bool frmProjectSettings::monitoringSelected() const { return PicOp0OptionType[1]->isChecked(); }

void frmProjectSettings::setFlowControlOption(int code)
{
    if (code >= 0 && code < static_cast<int>(optFlowControl.size()) && optFlowControl[static_cast<size_t>(code)]) {
        optFlowControl[static_cast<size_t>(code)]->setChecked(true);
        return;
    }
    // No option for this code: none checked.
    m_flowGroup->setExclusive(false);
    for (QRadioButton* b : optFlowControl)
        if (b)
            b->setChecked(false);
    m_flowGroup->setExclusive(true);
}

int frmProjectSettings::checkedFlowControl() const
{
    for (int code : kFlowCodes)
        if (optFlowControl[static_cast<size_t>(code)]->isChecked())
            return code;
    return -1;
}

// ---- control states ----------------------------------------------------------------------

void frmProjectSettings::updateControlStates()
{
    const bool monitoring = monitoringSelected();
    const ChannelTypeDef type1 = checkChannel1.type();
    const ChannelTypeDef type2 = checkChannel2.type();
    kavrinPortSelected = type1 == CHNTP_KAVRIN || (monitoring && type2 == CHNTP_KAVRIN);
    usbTapSelected = !kavrinPortSelected && (type1 == CHNTP_FTDI || (monitoring && type2 == CHNTP_FTDI));
    devicePortSelected = checkChannel1.isDevicePort() || (monitoring && checkChannel2.isDevicePort());
    speedNone = comboCommSpeed->currentText() == kNone;
    lineSettingsEnabled = devicePortSelected && !speedNone;
    flowControlEnabled = !monitoring && lineSettingsEnabled;

    FrameCOMPortSettings->setVisible(devicePortSelected);
    labNoBaudRate->setVisible(speedNone && !kavrinPortSelected && !usbTapSelected);
    labNoBaudRate2->setVisible(speedNone && !kavrinPortSelected && !usbTapSelected);
    labNoBaudRateProScan->setVisible(kavrinPortSelected && speedNone);
    labNoBaudRateTap->setVisible(speedNone && usbTapSelected);
    for (QWidget* w : std::initializer_list<QWidget*>{PicOp0ParityCombo, labParity, PicOp0ParErrCombo,
                                                      ParParityErrorChar, PicOp0DataBitsCombo, labDataBits,
                                                      PicOp0StopBitsCombo, labStopBits}) {
        w->setVisible(!speedNone);
        w->setEnabled(lineSettingsEnabled);
    }
    labCommSpeed->setEnabled(devicePortSelected);
    comboCommSpeed->setEnabled(devicePortSelected);
    if (!lineSettingsEnabled)
        optFlowControl[0]->setChecked(true);
    FrameFlowControl->setEnabled(flowControlEnabled);
    for (int code : kFlowCodes)
        optFlowControl[static_cast<size_t>(code)]->setEnabled(flowControlEnabled);
    labFlowWarning->setVisible(flowControlEnabled);
    labFlowControlUnavailable1->setVisible(!speedNone && !flowControlEnabled);
    labNoBaudRate3->setVisible(speedNone && !monitoring);
    labChangeCommMode->setVisible(!flowControlEnabled);
    labCommChnlHelp[2]->setVisible(!monitoring);
    labCommChnlHelp[3]->setVisible(monitoring);
    comboQuorrelSigLevel->setVisible(kavrinPortSelected);
    labQuorrelSigLevel->setVisible(kavrinPortSelected);
    if (!comboChannel2->isHidden()) {
        txtDefault1->setText(comboChannel1->currentText());
        txtDefault2->setText(comboChannel2->currentText());
    } else {
        txtDefault1->setText(QStringLiteral("TX"));
        txtDefault2->setText(QStringLiteral("RX"));
    }
}

// ---- mode and channels ---------------------------------------------------------------------

void frmProjectSettings::PicOp0OptionType_Click(int index)
{
    const bool monitoring = index == 1;
    PicOp0lblSelectPortB->setVisible(monitoring);
    comboChannel2->setVisible(monitoring);
    PicOp0lblSelectPortA_Intercept->setVisible(monitoring);
    PicOp0lblSelectPortA->setVisible(!monitoring);
    comboChannel1->setFixedWidth(monitoring ? kChannel1WidthMonitoring : kChannel1WidthSendReceive);
    refreshChannelLists();
    // Channel 2 only where its box is shown: Send/Receive does not use it.
    for (int n : {1, 2}) {
        QString message;
        if ((n == 1 || monitoring) && !checkChannelBox(n, message) && !message.isEmpty())
            warn(message);
    }
    updateControlStates();
}

void frmProjectSettings::TimerPortList_Timer() { m_watcher->step(); }

void frmProjectSettings::refreshChannelLists()
{
    const QString text1 = comboChannel1->currentText();
    const QString text2 = comboChannel2->currentText();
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
    const ChannelLists lists = buildChannelLists(m_devices.serialPortLines(), monitoringSelected(),
                                                 m_devices.tapEntries(1), m_devices.tapEntries(2), networks);
    for (auto [box, entries, text] : {std::tuple{comboChannel1, &lists.channel1, &text1},
                                      std::tuple{comboChannel2, &lists.channel2, &text2}}) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(*entries);
        box->setCurrentIndex(-1);
        box->setEditText(*text);
    }
}

bool frmProjectSettings::checkChannelBox(int n, QString& message)
{
    ChannelBoxCheck& check = n == 1 ? checkChannel1 : checkChannel2;
    QComboBox* box = n == 1 ? comboChannel1 : comboChannel2;
    check.check(stripPortDescription(box->currentText()), devicePathResolver());
    if (!check.rejected()) {
        QString text = check.settings();
        if (check.isDevicePort())
            text = text.section(u':', 0, 0);
        box->setEditText(text);
        updateControlStates();
        return true;
    }
    message = check.message();
    if (message.isEmpty())
        message = QStringLiteral("Illegal communication port. Valid ports are COM1 to COM256.");
    return false;
}

void frmProjectSettings::selectChannelListEntry(QComboBox* box, QComboBox* other)
{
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
    if (isSeparatorLine(box->itemText(found))) {
        if (found + 1 < box->count())
            box->setEditText(stripPortDescription(box->itemText(found + 1)));
    } else if (text.startsWith(QLatin1String("TAP")) || text.startsWith(QLatin1String("QRL"))) {
        if (found < other->count())
            other->setEditText(stripPortDescription(other->itemText(found)));
    }
}

void frmProjectSettings::comboChannel_Click(int n)
{
    if (n == 1)
        selectChannelListEntry(comboChannel1, comboChannel2);
    else
        selectChannelListEntry(comboChannel2, comboChannel1);
    QString message;
    if (!checkChannelBox(1, message) && !message.isEmpty())
        warn(message);
    if (n == 2 || !comboChannel2->isHidden()) {
        message.clear();
        if (!checkChannelBox(2, message) && !message.isEmpty())
            warn(message);
    }
}

// ---- field checks --------------------------------------------------------------------------

bool frmProjectSettings::checkCommSpeed(QString& message)
{
    const QString text = comboCommSpeed->currentText();
    bool ok = true;
    if (text.compare(kNone, Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) {
        comboCommSpeed->setEditText(kNone);
    } else {
        double value = 0;
        if (!strictNumber(text, value) || value < 1) {
            comboCommSpeed->setEditText(QStringLiteral("1"));
            ok = false;
        } else if (value > kMaxSpeed) {
            comboCommSpeed->setEditText(longToText(kMaxSpeed));
            ok = false;
        } else {
            comboCommSpeed->setEditText(longToText(static_cast<std::int32_t>(roundHalfEven(value))));
        }
    }
    updateControlStates();
    if (!ok)
        message = kIllegalValue;
    return ok;
}

bool frmProjectSettings::checkParErrChar(QString& message)
{
    const QString text = PicOp0ParErrCombo->currentText();
    int value = editedSettings.CommParErrChar;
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
    PicOp0ParErrCombo->setEditText(showParErrChar(value));
    editedSettings.CommParErrChar = value;
    if (!ok)
        message = kIllegalValue;
    return ok;
}

bool frmProjectSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PicOp0ParErrCombo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            validateField(PicOp0ParErrCombo);
            return true;
        }
    }
    return SettingsDialog::eventFilter(watched, event);
}

// ---- OK ----------------------------------------------------------------------------------------

void frmProjectSettings::fail(bool& ok, const QString& message, int tab, QWidget* focus)
{
    ok = false;
    warn(message);
    tbsOptions->setCurrentIndex(tab - 1);
    focusWithoutCheck(focus);
}

void frmProjectSettings::applyAndClose()
{
    bool ok = true;
    updateControlStates();
    const bool monitoring = monitoringSelected();
    const ChannelTypeDef type1 = checkChannel1.type();
    const ChannelTypeDef type2 = checkChannel2.type();
    if (monitoring) {
        if ((type1 == CHNTP_KAVRIN || type2 == CHNTP_KAVRIN) && type1 != type2) {
            fail(ok,
                 QStringLiteral("You need to use a QRL (Kavrin / Quorrel) port for BOTH monitoring directions. Please "
                                "correct."),
                 1, type1 == CHNTP_KAVRIN ? comboChannel2 : comboChannel1);
        } else if (comboChannel1->currentText().trimmed().compare(comboChannel2->currentText().trimmed(),
                                                                  Qt::CaseInsensitive) == 0) {
            fail(ok,
                 QStringLiteral("You cannot use the same communication port for channel 1 and channel 2. Please "
                                "correct."),
                 1, comboChannel2);
        }
    } else if (type1 == CHNTP_FTDI || type1 == CHNTP_KAVRIN) {
        fail(ok, QStringLiteral("The TAP ports are for Monitoring Mode only. For Send/Receive, use a COM port."), 1,
             comboChannel1);
    }
    if (speedNone && usbTapSelected)
        fail(ok,
             QStringLiteral("For a TAP port you always need to specify serial communication parameters (baud rate, "
                            "...). Please correct."),
             1, comboCommSpeed);
    const std::int32_t speed = speedNone ? 0 : parseBaudRate(comboCommSpeed->currentText());
    if (ok && lineSettingsEnabled && !isStandardBaudRate(speed)) {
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
            tbsOptions->setCurrentIndex(0);
            focusWithoutCheck(comboCommSpeed);
        }
    }
    if (ok && flowControlEnabled && optFlowControl[6]->isChecked()) {
        if (askOkCancel(QStringLiteral("You are using Flow Control: RS485 Transceiver Control. ") +
                        QStringLiteral("This option can cause problems with many USB-to-Serial or Virtual COM "
                                       "devices. ") +
                        QStringLiteral("Are you sure you want to apply the new settings?")) != MessageAnswer::Ok) {
            ok = false;
            tbsOptions->setCurrentIndex(1);
            focusWithoutCheck(optFlowControl[6]);
        }
    }
    if (!ok)
        return;

    editedSettings.CommType = PicOp0OptionType[0]->isChecked() ? 0 : 1;
    editedSettings.CommChannelA = comboChannel1->currentText();
    editedSettings.CommChannelB = comboChannel2->currentText();
    editedSettings.CommSpeed = speed;
    editedSettings.CommParity = PicOp0ParityCombo->currentIndex();
    editedSettings.CommStopBits = PicOp0StopBitsCombo->currentIndex();
    editedSettings.QuorrelSignalingLevel = comboQuorrelSigLevel->currentIndex();
    editedSettings.CommDataBits = PicOp0DataBitsCombo->currentIndex() + 1;
    const int flow = checkedFlowControl();
    if (flow >= 0)
        editedSettings.CommFlowControl = flow;
    editedSettings.ChannelAliasA = txtAlias1->text();
    editedSettings.ChannelAliasB = txtAlias2->text();
    for (int i = 0; i < 4; ++i)
        if (optContentFilter[static_cast<size_t>(i)]->isChecked())
            m_options.values.ContentFilter = i;
    m_options.values.comm = editedSettings;
    try {
        m_options.normalizeCommSettings();
        if (monitoring && checkChannel2.isNetworkSocket())
            m_options.addToRecentList(RecentNetworks, checkChannel2.settings());
        if (checkChannel1.isNetworkSocket())
            m_options.addToRecentList(RecentNetworks, checkChannel1.settings());
    } catch (const std::exception& error) {
        // The settings are taken all the same; the user learns what did not follow.
        warn(QStringLiteral("The new communication settings could not be handed on completely: ") +
             QString::fromLocal8Bit(error.what()));
    }
    m_host.EnableSave();
    const bool saved = m_options.saveCommSettings();
    m_watcher->stop();
    if (!saved)
        warn(QStringLiteral("The communication settings could not be saved to the options file. They apply until "
                            "the program ends, and a saved project keeps them."));
    accept();
}
