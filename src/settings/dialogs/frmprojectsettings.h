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

    // ---- state -----------------------------------------------------------------------
    CommSettings editedSettings;
    // The checks of the two channel boxes.
    ChannelBoxCheck checkChannel1;
    ChannelBoxCheck checkChannel2;
    bool kavrinPortSelected = false;
    bool usbTapSelected = false;
    bool devicePortSelected = false;
    bool speedNone = false;
    bool lineSettingsEnabled = false;
    bool flowControlEnabled = false;
    // The port list of the last scan.
    QString portListText() const;
    // The rescan every 4 s runs while the dialog is loaded.
    bool portListTimerRunning() const;

    // ---- operations ----------------------------------------------------------------------
    void updateControlStates();
    // Mode switch: 0 Send/Receive, 1 Monitoring.
    void PicOp0OptionType_Click(int index);
    void refreshChannelLists();
    // One step of the port-list timer.
    void TimerPortList_Timer();
    // Check of channel box n (1 or 2); false with the message when the text is wrong.
    bool checkChannelBox(int n, QString& message);
    // An entry was picked from the list of channel box n.
    void comboChannel_Click(int n);
    bool checkCommSpeed(QString& message);
    bool checkParErrChar(QString& message);
    static QString showParErrChar(int code);
    static bool isStandardBaudRate(std::int32_t speed);

    // ---- controls ----------------------------------------------------------------------------
    std::array<QRadioButton*, 2> PicOp0OptionType{};
    QLabel* PicOp0lblSelectPortA = nullptr;
    QLabel* PicOp0lblSelectPortA_Intercept = nullptr;
    QLabel* PicOp0lblSelectPortB = nullptr;
    QComboBox* comboChannel1 = nullptr;
    QComboBox* comboChannel2 = nullptr;
    std::array<QLabel*, 4> labCommChnlHelp{}; // indexes 2 and 3 are used
    QGroupBox* FrameCOMPortSettings = nullptr;
    QLabel* labCommSpeed = nullptr;
    QComboBox* comboCommSpeed = nullptr;
    QLabel* labParity = nullptr;
    QComboBox* PicOp0ParityCombo = nullptr;
    QLabel* ParParityErrorChar = nullptr;
    QComboBox* PicOp0ParErrCombo = nullptr;
    QLabel* labDataBits = nullptr;
    QComboBox* PicOp0DataBitsCombo = nullptr;
    QLabel* labStopBits = nullptr;
    QComboBox* PicOp0StopBitsCombo = nullptr;
    QLabel* labQuorrelSigLevel = nullptr;
    QComboBox* comboQuorrelSigLevel = nullptr;
    QLabel* labNoBaudRate = nullptr;
    QLabel* labNoBaudRate2 = nullptr;
    QLabel* labNoBaudRateProScan = nullptr;
    QLabel* labNoBaudRateTap = nullptr;

    QGroupBox* FrameFlowControl = nullptr;
    std::array<QRadioButton*, 7> optFlowControl{}; // no members 4 and 5
    QLabel* labFlowWarning = nullptr;
    QLabel* labFlowControlUnavailable1 = nullptr;
    QLabel* labNoBaudRate3 = nullptr;
    ClickLabel* labChangeCommMode = nullptr;

    std::array<QRadioButton*, 4> optContentFilter{};
    QLineEdit* txtDefault1 = nullptr;
    QLineEdit* txtDefault2 = nullptr;
    QLineEdit* txtAlias1 = nullptr;
    QLineEdit* txtAlias2 = nullptr;

protected:
    void applyAndClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCommunicationPage(QWidget* page);
    void buildFlowControlPage(QWidget* page);
    void buildFilterPage(QWidget* page);
    void Form_Load();
    void fillCommSpeedCombo();
    bool monitoringSelected() const;
    // COM numbers of serial device paths typed into a channel box.
    DevicePathResolver devicePathResolver();
    void selectChannelListEntry(QComboBox* box, QComboBox* other);
    void setFlowControlOption(int code);
    int checkedFlowControl() const;
    void fail(bool& ok, const QString& message, int tab, QWidget* focus);

    ProgramOptions& m_options;
    QButtonGroup* m_flowGroup = nullptr;
    ChannelDevices& m_devices;
    std::unique_ptr<ClDeviceWatcher> m_watcher;
};
