#pragma once
// The Project Settings dialog: communication mode, the channels of both directions,
// serial line settings, flow control, the professional tap's signal level, the display
// filter and the channel aliases. It works on a copy of the communication settings and
// writes them back, with the filter, only when OK passes every check.
//
// The channel boxes list the serial ports, taps and recent network channels (rescanned
// every 4 s while the dialog is open); what is typed or picked is checked and shown in
// its canonical form.
#include "model/commsettings.h"
#include "settings/dialogs/channellists.h"
#include "settings/dialogs/settingsdialog.h"

#include <array>
#include <memory>

class ChannelDevices;
class ClDeviceWatcher;
class ClickLabel;
class ProgramOptions;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class frmProjectSettings : public SettingsDialog {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> kHelpContexts{6, 18, 22};

    // devices: what the channel boxes list, and the COM numbers of device paths.
    frmProjectSettings(ProgramOptions& options, SettingsDialogHost& host, DialogUi& ui, ChannelDevices& devices,
                       QWidget* parent = nullptr);
    ~frmProjectSettings() override;

    // The settings as the dialog edits them.
    const CommSettings& editedSettings() const { return m_editedSettings; }
    // What the channels chosen are (channel 2 only in Monitoring) and whether the baud
    // rate is "None".
    bool kavrinPortSelected() const { return m_kavrinPortSelected; }
    bool usbTapSelected() const { return m_usbTapSelected; }
    bool devicePortSelected() const { return m_devicePortSelected; }
    bool speedNone() const { return m_speedNone; }
    // The port list of the last scan.
    QString portListText() const;
    // The rescan every 4 s runs while the dialog is loaded.
    bool portListTimerRunning() const;
    // One step of the port-list timer.
    void TimerPortList_Timer();

protected:
    void applyAndClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCommunicationPage(QWidget* page);
    void buildFlowControlPage(QWidget* page);
    void buildFilterPage(QWidget* page);
    void nameControls();
    void Form_Load();
    void fillCommSpeedCombo();
    void updateControlStates();
    // Mode switch: 0 Send/Receive, 1 Monitoring.
    void PicOp0OptionType_Click(int index);
    void refreshChannelLists();
    // Check of channel box n (1 or 2); false with the message when the text is wrong.
    bool checkChannelBox(int n, QString& message);
    // An entry was picked from the list of channel box n.
    void comboChannel_Click(int n);
    bool checkCommSpeed(QString& message);
    bool checkParErrChar(QString& message);
    static QString showParErrChar(int code);
    static bool isStandardBaudRate(std::int32_t speed);
    bool monitoringSelected() const;
    // COM numbers of serial device paths typed into a channel box.
    DevicePathResolver devicePathResolver();
    void selectChannelListEntry(QComboBox* box, QComboBox* other);
    void setFlowControlOption(int code);
    int checkedFlowControl() const;
    void fail(bool& ok, const QString& message, int tab, QWidget* focus);

    ProgramOptions& m_options;
    ChannelDevices& m_devices;
    std::unique_ptr<ClDeviceWatcher> m_watcher;

    // ---- state -----------------------------------------------------------------------
    CommSettings m_editedSettings;
    // The checks of the two channel boxes.
    ChannelBoxCheck m_channelCheck1;
    ChannelBoxCheck m_channelCheck2;
    bool m_kavrinPortSelected = false;
    bool m_usbTapSelected = false;
    bool m_devicePortSelected = false;
    bool m_speedNone = false;
    bool m_lineSettingsEnabled = false;
    bool m_flowControlEnabled = false;

    // ---- controls (object names as in the comments; arrays: the name and the index) ---
    // Page "Communication".
    std::array<QRadioButton*, 2> m_modes{};              // PicOp0OptionType0..1
    QLabel* m_sendReceiveLabel = nullptr;                // PicOp0lblSelectPortA
    QLabel* m_receive1Label = nullptr;                   // PicOp0lblSelectPortA_Intercept
    QLabel* m_receive2Label = nullptr;                   // PicOp0lblSelectPortB
    QComboBox* m_channel1 = nullptr;                     // comboChannel1
    QComboBox* m_channel2 = nullptr;                     // comboChannel2
    std::array<QLabel*, 4> m_channelHelp{};              // labCommChnlHelp2..3 (0 and 1 unused)
    QGroupBox* m_comSettingsFrame = nullptr;             // FrameCOMPortSettings
    QLabel* m_speedLabel = nullptr;                      // labCommSpeed
    QComboBox* m_speed = nullptr;                        // comboCommSpeed
    QLabel* m_parityLabel = nullptr;                     // labParity
    QComboBox* m_parity = nullptr;                       // PicOp0ParityCombo
    QLabel* m_parityErrorCharLabel = nullptr;            // ParParityErrorChar
    QComboBox* m_parityErrorChar = nullptr;              // PicOp0ParErrCombo
    QLabel* m_dataBitsLabel = nullptr;                   // labDataBits
    QComboBox* m_dataBits = nullptr;                     // PicOp0DataBitsCombo
    QLabel* m_stopBitsLabel = nullptr;                   // labStopBits
    QComboBox* m_stopBits = nullptr;                     // PicOp0StopBitsCombo
    QLabel* m_signalLevelLabel = nullptr;                // labQuorrelSigLevel
    QComboBox* m_signalLevel = nullptr;                  // comboQuorrelSigLevel
    QLabel* m_noBaudRateNote = nullptr;                  // labNoBaudRate
    QLabel* m_noBaudRateNote2 = nullptr;                 // labNoBaudRate2
    QLabel* m_scanNote = nullptr;                        // labNoBaudRateProScan
    QLabel* m_tapNeedsBaudRateNote = nullptr;            // labNoBaudRateTap
    // Page "Flow Control".
    QGroupBox* m_flowControlFrame = nullptr;             // FrameFlowControl
    std::array<QRadioButton*, 7> m_flowControls{};       // optFlowControl0..3, 6 (no 4 and 5)
    QButtonGroup* m_flowGroup = nullptr;
    QLabel* m_flowWarning = nullptr;                     // labFlowWarning
    QLabel* m_flowUnavailableNote = nullptr;             // labFlowControlUnavailable1
    QLabel* m_noFlowWithoutBaudRateNote = nullptr;       // labNoBaudRate3
    ClickLabel* m_changeCommModeLink = nullptr;          // labChangeCommMode
    // Page "Comm. Filter / Alias".
    std::array<QRadioButton*, 4> m_contentFilters{};     // optContentFilter0..3
    QLineEdit* m_defaultName1 = nullptr;                 // txtDefault1
    QLineEdit* m_defaultName2 = nullptr;                 // txtDefault2
    QLineEdit* m_alias1 = nullptr;                       // txtAlias1
    QLineEdit* m_alias2 = nullptr;                       // txtAlias2
};
