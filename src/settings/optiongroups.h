#pragma once
// The user option groups, one section of the options store each, with their
// loaders and savers. The records start at zero, empty or false, as the
// program's values do before the first load; the loaders supply the defaults.
// Loaders read every key on its own: an absent key gives its default, a text
// that does not convert keeps the value held before, then the range rules apply.
#include "settings/commsettings.h"

#include <QString>

#include <array>

class SettingsStore;

// Section Settings: folders and the Welcome dialog switch.
struct PathOptions {
    QString projectDirectory;    // ProjectPath; ends with a separator
    QString scriptDirectory;     // ScriptPath
    QString logBaseFilePath;     // LogBaseFilePath
    bool skipWelcomeScreen = false; // SkipScriptingWelcomeScreen
    // Not stored: the base names of the current project and script.
    QString projectName;
    QString scriptName;
};

// Section Scripting.
struct ScriptEditorOptions {
    bool externalEditorInUse = false; // UseExternalEditor
    QString applicationControlText;   // ExternalEditorConfig, stored in hexadecimal form
};

// Section TextSetup. Style index 0 comments and program messages, 1 channel 1
// data, 2 channel 2 data; representation index 0 ASCII, 1 HEX, 2 Decimal, 3 Binary.
struct TextSetupOptions {
    int sequenceDisplayMode = 0; // DispSequListRepresentation
    int sequenceEditMode = 0;    // loaded with the same value
    std::array<bool, 3> CommTextBold{};
    std::array<bool, 3> CommTextItalics{};
    std::array<bool, 3> CommTextUnderline{};
    int DispFontSize = 0;        // 6..32
    int plainTextDisplay = 0;    // DispCommWindowFormat: 1 plain text, 0 formatted
    int currentCommWindow = 0;   // ActualCommDisplayMode 0..3
    std::array<bool, 4> CommDisplayModeEnabled{};
    bool ControlCharNameInASCII = false;
    bool ControlCharSuppress = false;

    bool operator==(const TextSetupOptions&) const = default;
};

// Section Colors: 24-bit colours, red in bits 0..7, green 8..15, blue 16..23.
struct ColorOptions {
    int DispBack = 0;                 // background of the communication windows
    std::array<int, 3> CommTextColor{}; // CmtTextColor, Dir1TextColor, Dir2TextColor

    bool operator==(const ColorOptions&) const = default;
};

// Section Stamp. The two intervals are held in milliseconds and stored in
// hundredths of a second.
struct StampOptions {
    bool Date = false;
    bool Time = false;
    bool NewLine = false;
    bool MilliSeconds = false;
    bool MilliSecondsV18Stamp = false;
    bool AdditionalStampIntervals = false;
    int AdditionalStampIntervalsMs = 0; // 100..99000
    bool AdditionalStampPause = false;
    int AdditionalStampPauseMs = 0;     // 2..99000

    bool operator==(const StampOptions&) const = default;
};

// Section LogFile. Representation index as above.
struct LogFileOptions {
    std::array<bool, 4> logRepresentationEnabled{}; // keys ASCII, HEX, Decimal, Binary
    int logFormat = 0;                  // Format: 0 plain text, 1 HTML, 2 RTF
    bool logDisablesCommWindow = false; // CommWindowDisabled
    bool logNoHeaders = false;          // NoHeaders
    bool logAppendMode = false;         // AppendMode
    QString htmlLogHeaderTemplate;      // LogHTMLHeader; the three are stored in hexadecimal form
    QString htmlLogFooterTemplate;      // LogHTMLFooter
    QString htmlLogDataElementTemplate; // LogHTMLDataElement

    bool operator==(const LogFileOptions&) const = default;
};

// Section Edit: the control-character shortcut table in its text form,
// kept exactly as stored (the shortcut module parses and writes it).
struct EditOptions {
    QString userShortcuts; // Usershortcuts

    bool operator==(const EditOptions&) const = default;
};

// Section Expert.
struct ExpertOptions {
    bool ExpertNoDataForwarding = false;
    bool ExpertExternalProcessMode = false;
    bool ExpertDisableComHotplug = false;

    bool operator==(const ExpertOptions&) const = default;
};

// All user options of a run.
struct UserOptions {
    PathOptions paths;
    ScriptEditorOptions scripting;
    CommSettings comm;
    int ContentFilter = 0; // travels with the project, never in the store
    TextSetupOptions textSetup;
    ColorOptions colors;
    StampOptions stamp;
    LogFileOptions logFile;
    EditOptions edit;
    ExpertOptions expert;
};

inline const QString kDefaultUserShortcuts = QStringLiteral("10,3,13,n,13,2,13,r,");

// The built-in HTML log templates.
QString defaultHtmlLogHeaderTemplate();
QString defaultHtmlLogFooterTemplate();
QString defaultHtmlLogDataElementTemplate();
void setDefaultHtmlTemplates(LogFileOptions& options);

void loadPaths(const SettingsStore& store, PathOptions& options);
void savePaths(SettingsStore& store, const PathOptions& options);
void loadScriptEditorSettings(const SettingsStore& store, ScriptEditorOptions& options);
void saveScriptEditorSettings(SettingsStore& store, const ScriptEditorOptions& options);
void loadTextSetup(const SettingsStore& store, TextSetupOptions& options);
void saveTextSetup(SettingsStore& store, const TextSetupOptions& options);
void loadColors(const SettingsStore& store, ColorOptions& options);
void saveColors(SettingsStore& store, const ColorOptions& options);
void loadStampSettings(const SettingsStore& store, StampOptions& options);
void saveStampSettings(SettingsStore& store, const StampOptions& options);
void loadLogFileSettings(const SettingsStore& store, LogFileOptions& options);
void saveLogFileSettings(SettingsStore& store, const LogFileOptions& options);
void loadUserShortcuts(const SettingsStore& store, EditOptions& options);
void saveUserShortcuts(SettingsStore& store, const EditOptions& options);
void loadExpertOptions(const SettingsStore& store, ExpertOptions& options);
void saveExpertOptions(SettingsStore& store, const ExpertOptions& options);
