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

    void cmdFirmwareUpdate_Click();

    std::array<QRadioButton*, 2> optProgramMode{};
    std::array<QRadioButton*, 2> optDataForwarding{};
    QLabel* labExternWarning = nullptr;
    QCheckBox* chkDisableHotplug = nullptr;
    QLabel* labFirmware = nullptr;
    QLabel* labFirmwareWarning = nullptr;
    QCheckBox* chkUnderstand = nullptr;
    QPushButton* cmdFirmwareUpdate = nullptr;
    QLabel* labUpdateProgress = nullptr;
    QLabel* labUpdatePath = nullptr;

protected:
    void applyAndClose() override;

private:
    void buildPerformancePage(QWidget* page);
    void buildDevicesPage(QWidget* page);
    void Form_Load();

    ProgramOptions& m_options;
    FirmwareLoaderRunner& m_loader;
};
