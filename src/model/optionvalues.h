#pragma once
// The option values of a run: the user option groups (one section of the options
// store each) and the tuning options. Plain records, so that the engine reads the
// values the options store keeps without depending on it; the store, its loaders and
// savers are in settings/. The records start at zero, empty or false, as the
// program's values do before the first load; the loaders supply the defaults.
#include "model/commsettings.h"

#include <QString>

#include <array>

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

// Tuning options for unusual installations, section Tweaks: read once at start-up and
// never written. Tests set the fields directly.
struct Tweaks {
    bool ScriptSafeSubset = true;
    int MaximumSequenceLen = 1024;      // 1024..4096
    int MaximumSequenceListSize = 1024; // 1024..2048, the blank last entry included
    int TimingTxFifoSize = 16;          // 0..256
    int TimingBreakBitLength = 15;      // 1..256
    int EditCharacterColorMode = 0;     // 0..1
    int KavrinTimeMode = 1;             // 0..2
    int RtfAnsiCodepage = 1252;         // 437..1361
    bool FrameBasedMatching = false;
    bool NoParallelMatching = false;
    bool ShowFrameErrors = false;
    int ComWaitTimeout = 20;            // 1..1000

    bool operator==(const Tweaks&) const = default;
};
