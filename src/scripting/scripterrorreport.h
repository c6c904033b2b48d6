#pragma once
// The record of the error that ended a script run, and the text of its report.
#include <QString>

#include <cstdint>

// vbObjectError + 1100: a script command failed; vbObjectError + 1101: TN.Quit.
constexpr std::int32_t kScriptCommandError = std::int32_t(0x8004044C);
constexpr std::int32_t kScriptQuitCode = std::int32_t(0x8004044D);

// Help topics of the report when the error brings none.
constexpr int kHelpScriptErrors = 40;
constexpr int kHelpUnknownScriptCommand = 50;

struct ScriptRunError {
    std::int32_t number = 0;  // 0: none
    int line = 0;             // line of the main script, 0: none
    QString description;
    QString source;           // "VBScript", or "TN.<method>" for a script command
    int helpContext = 0;
    // An error in an included file: that file and its line (line is then the main
    // script's #include line).
    QString includeFile;
    int includeLine = 0;
};

struct ScriptErrorReport {
    QString text;
    int helpContext = 0;
};

// The message of the error box: where, what, and a hint for the errors a script
// typically makes.
ScriptErrorReport composeScriptErrorReport(const ScriptRunError& error);
