#pragma once
// Turns the script text into the text the engine runs. Every physical line of the
// script and of its include files stays one generated line; around them go lines
// of its own: a stop hook before and after every statement (the object TN keeps the
// program alive through it and ends the run on request), after every statement
// outside the two callbacks the polls that hand waiting send and receive events to
// TN_OnSend and TN_OnReceive, and in the callbacks the leave call before each
// End Sub and Exit Sub. #include directives insert the named script files in place.
// For every generated line it records where the line came from.
//
// Lines are classified by their first words; VBScript is not parsed.
#include "scripting/scriptpathresolver.h"
#include "scripting/scriptposition.h"

#include "core/stringconcat.h"

#include <QString>

#include <array>
#include <functional>

enum ScriptLineClass : int {
    LINE_BLANK = 0,
    LINE_COMMENT = 1,
    LINE_STATEMENT = 2,
    LINE_PROPERTY_START = 3,
    LINE_CLASS_START = 4,
    LINE_PROCEDURE_START = 5,
    LINE_SELECT_CASE = 6,
    LINE_END_SELECT = 7,
    LINE_END_PROPERTY = 8,
    LINE_END_CLASS = 9,
    LINE_END_PROCEDURE = 10,
    LINE_EXIT_PROCEDURE = 11,
    LINE_OPTION = 12,
    LINE_ONSEND_START = 13,
    LINE_ONRECEIVE_START = 14,
    LINE_DECLARATION = 15,
    LINE_INCLUDE = 16,
};

// The class of one line (with or without its CR LF).
int classifyScriptLine(const QString& line);

// True when the statement of the line goes on in the next line: it ends with a blank
// (or tab) and '_', outside a comment.
bool lineContinues(const QString& line);

// The file name of an #include line as written: in double quotes, in angle brackets,
// or up to the first apostrophe; empty for any other line.
QString parseIncludeFileName(const QString& line);

class ScriptPreprocessor {
public:
    static constexpr int kMaxIncludeFiles = 31;

    // The generated lines.
    static QString makeStopCheckLine(int number);
    static const QString& receivePollLine();
    static const QString& sendPollLine();
    // Both polls in one call, for a script with both callbacks.
    static const QString& eventsPollLine();
    static const QString& leaveLine();

    struct Services {
        // Reads a script file into text (every line ended by CR LF); shows its own
        // message and returns false when it cannot.
        std::function<bool(const QString& path, QString& text)> readScriptFile;
        // A critical message box without a title of its own.
        std::function<void(const QString& message)> showError;
    };

    // resolver: the script's folder; mainScriptPath: the file of the main script
    // (empty for a script that has no file yet), which cannot be included.
    ScriptPreprocessor(const ScriptPathResolver& resolver, const QString& mainScriptPath, Services services);

    // Both passes over the main script: the prescan, then the generation. False after
    // an include error (its message has been shown); nothing is then to be run.
    bool prepare(const QString& scriptText);

    // The passes one by one. text gets a final CR LF when it has none.
    bool prescanScript(QString& text, int includeIndex);
    // The number of physical lines of text, or -1 after an include error.
    int preprocessScript(QString& text, int includeIndex);

    bool scriptDefinesOnSend() const { return m_definesOnSend; }
    bool scriptDefinesOnReceive() const { return m_definesOnReceive; }
    QString generatedScript() const { return m_generated.getResult(); }
    int generatedLineCount() const { return static_cast<int>(m_generated.count()); }
    const ScriptLineMatrix& lineMatrix() const { return m_matrix; }
    // The absolute path of include file index (1..31), empty for a free slot.
    QString includeFile(int index) const;
    const ScriptPathResolver& resolver() const { return m_resolver; }

    // The absolute path an #include line names (".pts" added to a name without an
    // extension); empty for a line that is no directive.
    QString resolveIncludeFileName(const QString& line) const;

private:
    // 0 after an error (shown); else the file's index, with its text when it was not
    // included before.
    int openIncludeFile(const QString& line, QString& includeText);
    void appendGeneratedLine(const QString& text, bool replaceLast, int sourceLineDelta);
    void clearIncludeFiles();

    ScriptPathResolver m_resolver;
    QString m_mainScriptCanonical;
    Services m_services;

    bool m_definesOnSend = false;
    bool m_definesOnReceive = false;
    ClStringConcat m_generated;
    ScriptLineMatrix m_matrix;
    ScriptPosition m_position; // generatedLine: the number of the next generated line
    std::array<QString, kMaxIncludeFiles + 1> m_includePaths;     // absolute, as shown
    std::array<QString, kMaxIncludeFiles + 1> m_includeCanonical; // for comparing
};
