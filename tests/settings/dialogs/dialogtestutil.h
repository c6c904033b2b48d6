#pragma once
// Doubles for what the settings dialogs put before the user or ask of the window, and
// the devices the channel lists find.
#include "comm/devicediscovery.h"
#include "comm/ftdisupport.h"
#include "comm/portenumeration.h"
#include "model/commsettings.h"
#include "settings/dialogs/dialogui.h"
#include "settings/dialogs/dialogwidgets.h"
#include "settings/dialogs/firmwareloaderrunner.h"
#include "settings/dialogs/settingsdialoghost.h"
#include "settings/dialogs/shortcutgridpage.h"
#include "settings/optionshost.h"
#include "settings/settingsstore.h"
#include "support/findcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>

#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>

class QDialog;
class QWidget;

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Message boxes are recorded and answered from a queue (OK when it is empty); the
// colour chooser returns queued colours (cancelled when none is queued).
class FakeDialogUi : public DialogUi {
public:
    MessageAnswer messageBox(QWidget* parent, const MessageBoxRequest& request) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;

    QStringList texts() const;

    QList<MessageBoxRequest> messages;
    std::deque<MessageAnswer> answers;
    // Called while a box is "open" (the dialog's state at that moment).
    std::function<void(const MessageBoxRequest&)> onMessage;
    QList<QColor> chooserStarts;
    std::deque<std::optional<QColor>> colors;
};

inline const QString kOptionsNotSaved =
    QStringLiteral("The options could not be saved to the options file. They apply until the program ends.");

// A store whose flush fails while `failing` is set (a full disk, a file-size limit).
class FlakyStore : public MemorySettingsStore {
public:
    bool flush() override { return !failing; }
    bool failing = false;
};

class RecordingDialogHost : public SettingsDialogHost {
public:
    void updateAfterOptionsChanged() override
    {
        calls << QStringLiteral("updateAfterOptionsChanged");
        if (updateFails)
            throw std::runtime_error("the window is gone");
    }
    void EnableSave() override { calls << QStringLiteral("EnableSave"); }
    void clearDisplayOverload() override { calls << QStringLiteral("clearDisplayOverload"); }
    void showHelpTopic(int contextId) override { calls << QStringLiteral("help %1").arg(contextId); }

    QStringList calls;
    bool updateFails = false;
};

// What the options hand to the channels.
class ChannelRecordingHost : public OptionsHost {
public:
    void applyChannelSettings(const CommSettings& s) override
    {
        calls << QStringLiteral("channels %1 %2").arg(s.CommChannelA, s.CommChannelB);
    }
    QStringList calls;
};

class FakeSerialPorts : public SerialPortEnumerator {
public:
    QList<SerialPortEntry> presentPorts() override { return ports; }
    QList<SerialPortEntry> ports;
};

class FakeFtdi : public FtdiDeviceLister {
public:
    std::int32_t listDevices(std::vector<FtdiListEntry>& out) override
    {
        out.clear();
        for (const QString& d : descriptions)
            out.push_back({d, QStringLiteral("SN")});
        return ftdistatus::kOk;
    }
    QStringList descriptions;
};

// A loader run that takes `seconds` on the dialog's clock and returns `result`.
class FakeLoader : public FirmwareLoaderRunner {
public:
    int runAndWait(const QString& programPath, const QString& directory, int timeoutMs) override
    {
        path = programPath;
        dir = directory;
        timeout = timeoutMs;
        ++runs;
        if (whileRunning)
            whileRunning();
        clock += seconds;
        return result;
    }
    double clock = 1000;
    double seconds = 30;
    int result = 0;
    int runs = 0;
    QString path;
    QString dir;
    int timeout = 0;
    std::function<void()> whileRunning;
};

// Shows a dialog (not modal) and waits until it is the active window, so focus
// moves between its controls as they do for the user.
bool showAndActivate(QDialog& dialog);
// Moves the focus as a user does and lets the checks run.
void moveFocus(QWidget* to);
// The texts of a combo box's list.
QStringList comboItems(const class QComboBox* box);

// The controls of a dialog by object name, as the user knows them; the dialogs keep
// them to themselves.
inline QPushButton* button(const QWidget& dialog, const QString& name)
{
    return findControl<QPushButton>(dialog, name);
}
inline QComboBox* combo(const QWidget& dialog, const QString& name) { return findControl<QComboBox>(dialog, name); }
inline QCheckBox* checkBox(const QWidget& dialog, const QString& name) { return findControl<QCheckBox>(dialog, name); }
inline QRadioButton* option(const QWidget& dialog, const QString& name)
{
    return findControl<QRadioButton>(dialog, name);
}
inline QLabel* label(const QWidget& dialog, const QString& name) { return findControl<QLabel>(dialog, name); }
inline QLineEdit* lineEdit(const QWidget& dialog, const QString& name) { return findControl<QLineEdit>(dialog, name); }
inline ColorSwatch* swatch(const QWidget& dialog, const QString& name)
{
    return findControl<ColorSwatch>(dialog, name);
}
inline ShortcutGridPage* shortcutPage(const QWidget& dialog)
{
    return findControl<ShortcutGridPage>(dialog, "shortcutPage");
}
// The tab strip of a settings dialog.
inline QTabWidget* tabs(const QWidget& dialog) { return findControl<QTabWidget>(dialog, "tbsOptions"); }
