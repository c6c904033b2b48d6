#pragma once
// The Expert Options dialog: the communication driver mode, data forwarding in
// Monitoring, the COM hot-plug detection, and the firmware update of the professional
// taps through the loader program in the program folder.
#include "settings/dialogs/settingsdialog.h"

#include <array>
#include <functional>

class FirmwareLoaderRunner;
class ProgramOptions;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmExpertOptions : public SettingsDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 80;
    static constexpr int kUpdateTimeoutMs = 600000;
    // An update that ends sooner than this did not run.
    static constexpr double kMinimumUpdateSeconds = 2.0;

    frmExpertOptions(ProgramOptions& options, SettingsDialogHost& host, DialogUi& ui, FirmwareLoaderRunner& loader,
                     QWidget* parent = nullptr);

    // Folder of the loader, ending with a separator (default: the program's folder).
    QString programFolder;
    // Seconds of a steady clock; the update's duration is measured with it.
    std::function<double()> secondsClock;
    static QString loaderName() { return QStringLiteral("TapFwLoader"); }

protected:
    void applyAndClose() override;

private:
    void buildPerformancePage(QWidget* page);
    void buildDevicesPage(QWidget* page);
    void Form_Load();
    void cmdFirmwareUpdate_Click();

    ProgramOptions& m_options;
    FirmwareLoaderRunner& m_loader;

    // ---- controls (object names as in the comments; arrays: the name and the index) ---
    std::array<QRadioButton*, 2> m_programModes{};    // optProgramMode0..1
    std::array<QRadioButton*, 2> m_dataForwarding{};  // optDataForwarding0..1
    QLabel* m_externalWarning = nullptr;              // labExternWarning
    QCheckBox* m_disableHotplug = nullptr;            // chkDisableHotplug
    QLabel* m_firmwareText = nullptr;                 // labFirmware
    QLabel* m_firmwareWarning = nullptr;              // labFirmwareWarning
    QCheckBox* m_understood = nullptr;                // chkUnderstand
    QPushButton* m_firmwareUpdate = nullptr;          // cmdFirmwareUpdate
    QLabel* m_updateProgress = nullptr;               // labUpdateProgress
    QLabel* m_updatePath = nullptr;                   // labUpdatePath
};
