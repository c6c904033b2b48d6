/*
 * Lets the user edit the expert options on two pages and run the firmware loader from the second.
 * The constructor builds the controls first and then fills them from the options. Changed controls
 * reach the options only in applyAndClose, which may first ask for confirmation, then saves,
 * updates the window and closes. The firmware update is separate from that path: it starts at once
 * from its own button, blocks until the loader is over, and judges success by the runner's result
 * together with the time taken.
 */
#include "settings/dialogs/frmexpertoptions.h"

#include "core/failurelog.h"
#include "settings/dialogs/dialogui.h"
#include "settings/dialogs/dialogwidgets.h"
#include "settings/dialogs/firmwareloaderrunner.h"
#include "settings/dialogs/settingsdialoghost.h"
#include "settings/programoptions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A warning text with the warning picture beside it.
QWidget* warningRow(QLabel* label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(row);
    const int size = row->style()->pixelMetric(QStyle::PM_SmallIconSize);
    picture->setPixmap(row->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);
    layout->addWidget(label, 1);
    return row;
}

// Counts from an arbitrary starting point, so only the difference of two readings means anything.
// Unlike the time of day, it does not jump when the system clock is set.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

frmExpertOptions::frmExpertOptions(ProgramOptions& options, SettingsDialogHost& host, DialogUi& ui,
                                   FirmwareLoaderRunner& loader, QWidget* parent)
    : SettingsDialog(QStringLiteral("Expert Options"), host, ui, parent), m_options(options), m_loader(loader)
{
    setObjectName(QStringLiteral("frmExpertOptions"));
    programFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    // absolutePath gives no trailing separator except for a root folder, which already ends with
    // one.
    if (!programFolder.endsWith(u'/'))
        programFolder += u'/';
    // This is a default: the member is public and may be replaced after construction, before an
    // update is started.
    secondsClock = steadySeconds;
    buildPerformancePage(addPage(QStringLiteral("Performance"), kHelpContext));
    buildDevicesPage(addPage(QStringLiteral("Devices"), kHelpContext));
    finishLayout();
    // Must come after both pages are built, because it writes to their controls through the member
    // pointers.
    Form_Load();
}

void frmExpertOptions::buildPerformancePage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* modeFrame = new QGroupBox(QStringLiteral("Communication Driver Mode"), page);
    auto* modeLayout = new QVBoxLayout(modeFrame);
    // Index 0 is the default mode and index 1 the external process; Form_Load and applyAndClose
    // rely on this order. The group box is only a first parent, as wrappedButtonRow moves each
    // button into its row.
    for (size_t i = 0; i < m_programModes.size(); ++i)
        m_programModes[i] = named(new QRadioButton(modeFrame), QStringLiteral("optProgramMode%1").arg(i));
    m_externalWarning = wrappedLabel(QStringLiteral("Warning - External Process Mode uses the highest process "
                                                    "priority available. High amounts of data traffic can freeze "
                                                    "your PC!"),
                                     modeFrame);
    m_externalWarning->setObjectName(QStringLiteral("labExternWarning"));
    modeLayout->addWidget(wrappedButtonRow(
        m_programModes[0],
        QStringLiteral("Internal (default) - High data throughput, but lower monitoring accuracy (typ. 15 milliseconds)"),
        modeFrame));
    modeLayout->addWidget(wrappedButtonRow(
        m_programModes[1],
        QStringLiteral("External / High Priority Process - High monitoring accuracy (limited by serial device latency), "
                       "but lower data throughput and high CPU usage. Use 'Administrator' user account for best "
                       "results."),
        modeFrame));
    modeLayout->addWidget(warningRow(m_externalWarning, modeFrame));
    layout->addWidget(modeFrame);

    auto* forwardFrame = new QGroupBox(QStringLiteral("Travinel Monitoring Mode"), page);
    auto* forwardLayout = new QVBoxLayout(forwardFrame);
    // Index 0 forwards the data and index 1 does not, so the second button stands for the option
    // ExpertNoDataForwarding being true.
    for (size_t i = 0; i < m_dataForwarding.size(); ++i)
        m_dataForwarding[i] = named(new QRadioButton(forwardFrame), QStringLiteral("optDataForwarding%1").arg(i));
    forwardLayout->addWidget(wrappedButtonRow(
        m_dataForwarding[0],
        QStringLiteral("Data Forwarding for COM ports (default) - The data received on the first COM port is re-sent "
                       "on the second COM, and the data received on the second COM port is re-sent on the first one. "
                       "This allows routing serial data traffic through Travinel."),
        forwardFrame));
    forwardLayout->addWidget(wrappedButtonRow(
        m_dataForwarding[1],
        QStringLiteral("No Data Forwarding -  passive COM port monitoring only. This can improve performance for "
                       "RS232 data monitoring using Travinel Monitoring Cable."),
        forwardFrame));
    layout->addWidget(forwardFrame);
    layout->addStretch(1);
    page->setMinimumWidth(560);
    // The buttons stand in rows of their own: the groups keep each pair exclusive.
    for (const auto& pair : {m_programModes, m_dataForwarding}) {
        // The loop works on copies of the pointer arrays, so the radio buttons must have been
        // created by now. The page owns the groups.
        auto* group = new QButtonGroup(page);
        group->addButton(pair[0]);
        group->addButton(pair[1]);
    }
}

void frmExpertOptions::buildDevicesPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* comFrame = new QGroupBox(QStringLiteral("Windows COM Devices"), page);
    auto* comLayout = new QVBoxLayout(comFrame);
    m_disableHotplug = named(new QCheckBox(comFrame), QStringLiteral("chkDisableHotplug"));
    comLayout->addWidget(wrappedButtonRow(m_disableHotplug,
                                          QStringLiteral("Disable I/O error detection / hotplug feature for Windows COM "
                                                         "devices.  (Use this to fix \"general I/O error\" for "
                                                         "specific COM drivers.)"),
                                          comFrame));
    layout->addWidget(comFrame);

    auto* tapFrame = new QGroupBox(QStringLiteral("Kavrin / Kavrin 485"), page);
    auto* tapLayout = new QVBoxLayout(tapFrame);
    m_firmwareText = wrappedLabel(QStringLiteral("Check and update the firmware of your Travinel Kavrin or Travinel "
                                                 "Kavrin 485 hardware accessory."),
                                  tapFrame);
    m_firmwareWarning = wrappedLabel(QStringLiteral("Warning - Before starting the update, please unplug any other "
                                                    "USB device besides the Tap, if possible. Disconnect any "
                                                    "USB-to- RS232/422/485 interfaces or any other Embedded "
                                                    "development equipment! "),
                                     tapFrame);
    m_firmwareText->setObjectName(QStringLiteral("labFirmware"));
    m_firmwareWarning->setObjectName(QStringLiteral("labFirmwareWarning"));
    m_understood = named(new QCheckBox(QStringLiteral("I understand the warning"), tapFrame),
                         QStringLiteral("chkUnderstand"));
    m_firmwareUpdate = named(new QPushButton(QStringLiteral("Update Kavrin / Kavrin 485 now!"), tapFrame),
                             QStringLiteral("cmdFirmwareUpdate"));
    tapLayout->addWidget(m_firmwareText);
    tapLayout->addWidget(warningRow(m_firmwareWarning, tapFrame));
    tapLayout->addWidget(m_understood);
    tapLayout->addWidget(m_firmwareUpdate, 0, Qt::AlignLeft);
    layout->addWidget(tapFrame);

    m_updateProgress =
        wrappedLabel(QStringLiteral("Waiting for the following external command line program to complete:"), page);
    m_updatePath = wrappedLabel(QString(), page);
    m_updateProgress->setObjectName(QStringLiteral("labUpdateProgress"));
    m_updatePath->setObjectName(QStringLiteral("labUpdatePath"));
    // Lets the user mark and copy the path while it is shown.
    m_updatePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_updateProgress);
    layout->addWidget(m_updatePath);
    layout->addStretch(1);

    // The tick is the only way to enable the update button. toggled is also emitted when code
    // changes the box, so unticking it after an update disables the button too.
    connect(m_understood, &QCheckBox::toggled, this,
            [this](bool ticked) { m_firmwareUpdate->setEnabled(ticked); });
    connect(m_firmwareUpdate, &QPushButton::clicked, this, &frmExpertOptions::cmdFirmwareUpdate_Click);
}

void frmExpertOptions::Form_Load()
{
    // Both labels are visible only while an update runs.
    m_updatePath->hide();
    m_updateProgress->hide();
    const ExpertOptions& o = m_options.values.expert;
    m_programModes[o.ExpertExternalProcessMode ? 1 : 0]->setChecked(true);
    m_dataForwarding[o.ExpertNoDataForwarding ? 1 : 0]->setChecked(true);
    m_disableHotplug->setChecked(o.ExpertDisableComHotplug);
    // Set explicitly because the box starts unticked, and without a change of state no toggled
    // signal would do it.
    m_firmwareUpdate->setEnabled(false);
}

void frmExpertOptions::cmdFirmwareUpdate_Click()
{
    // Disabled before the wait, so that the button cannot start a second loader while the first
    // one runs.
    m_firmwareUpdate->setEnabled(false);
    QString folder = programFolder;
    // programFolder can be set from outside, so a missing separator is added here before the
    // loader's name is appended.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString loaderPath = folder + loaderName();
    m_updatePath->setText(loaderPath);
    m_updatePath->show();
    m_updateProgress->show();
    // Paints immediately. An ordinary update request would wait for the event loop, which does not
    // get control back until the loader is over.
    repaint();
    const double start = secondsClock();
    int result = -1;
    try {
        // The working directory is the same folder without its final separator: "/opt/app/"
        // becomes "/opt/app".
        result = m_loader.runAndWait(loaderPath, folder.chopped(1), kUpdateTimeoutMs);
    } catch (const std::exception& error) {
        // A tool that cannot be run is an update that failed: the message below says so.
        logPassedOverFailure(QStringLiteral("Running the update tool"), error);
        result = -1;
    }
    // The absolute value keeps the duration positive even if a replaced clock runs backwards.
    const double elapsed = std::fabs(secondsClock() - start);
    // A result of 0 only means that the program ended in time, so the duration is tested as well.
    // With the limit of 2.0 seconds, a loader that ends with 0 after 0.4 seconds is reported as
    // unsuccessful, while one that ends with 0 after 45 seconds is not. Timeouts, failed starts
    // and caught exceptions arrive here as non-zero results and give the same message.
    if (result != 0 || elapsed < kMinimumUpdateSeconds) {
        m_ui.messageBox(this, {QStringLiteral("External update tool ") + kCrLf + loaderPath + kCrLf +
                                   QStringLiteral("not successful (or did not complete within 10 minutes)."),
                               QStringLiteral("Expert Options: Kavrin / 485 Update"), MessageIcon::Critical,
                               MessageButtons::Ok, false, 0});
    }
    m_updatePath->hide();
    m_updateProgress->hide();
    // Each update needs a fresh tick, whether the last one succeeded or not.
    m_understood->setChecked(false);
    m_firmwareUpdate->setEnabled(false);
}

void frmExpertOptions::applyAndClose()
{
    // Asked before any option is written, so a refusal leaves the options as they were and the
    // dialog open. The question comes on each confirmation with this mode selected, even if it was
    // already the stored mode.
    if (m_programModes[1]->isChecked()) {
        const QString question =
            QStringLiteral("You have choosen Expert Options: High Priority Mode. ") + kCrLf +
            QStringLiteral("This can influence other applications and basic Windows operations, or even freeze / "
                           "block your computer completely. ") +
            kCrLf + QStringLiteral("Are you sure you want use this settings?");
        if (askOkCancel(question, kHelpContext) != MessageAnswer::Ok) {
            // The radio button is on the first page, which has to be in front before the button
            // can take the focus.
            showPage(0);
            m_programModes[1]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    ExpertOptions& o = m_options.values.expert;
    o.ExpertExternalProcessMode = m_programModes[1]->isChecked();
    o.ExpertNoDataForwarding = m_dataForwarding[1]->isChecked();
    o.ExpertDisableComHotplug = m_disableHotplug->isChecked();
    // The result is kept for later: the options in memory have already changed, so the window is
    // brought up to date whether or not they could be saved.
    const bool saved = m_options.saveAllSettings(false);
    applyToWindow();
    // A failed save leads to a warning only. The dialog still closes, and the new values stay in
    // effect in memory.
    if (!saved)
        warn(kOptionsNotSaved);
    accept();
}
