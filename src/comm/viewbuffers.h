#pragma once
// The text waiting for the four communication windows (views 0 ASCII, 1 HEX,
// 2 Decimal, 3 Binary), the text collected for the script, and the hand-over to the
// log files. All rendered text enters through outputToView. The buffers are
// preallocated and written in place; when text must be dropped, the oldest goes and
// 16000 characters are left free.
//
// UI thread only.
#include "comm/optionvalues.h"

#include <QString>

#include <array>

class LoggingServices;
class ScriptingServices;

// Text styles: 0 headers, comments and program messages, 1 data of side 0, 2 data of
// side 1.
enum TextStyle : int { STYLE_COMMENT = 0, STYLE_SIDE0 = 1, STYLE_SIDE1 = 2 };

class ViewBuffers {
public:
    static constexpr int kViewCount = 4;
    static constexpr int kCapacity = 128000;
    static constexpr int kSnapshotCapacity = 64000; // while a snapshot is armed, not yet triggered
    static constexpr int kFreeAfterTrim = 16000;

    // The flags are read at every append (they belong to the engine).
    ViewBuffers(const UserOptions& options, LoggingServices& logging, ScriptingServices& scripting,
                const bool& snapshotArmed, const bool& snapshotTriggered);

    // The single entry for text of the communication windows: the view's screen buffer
    // (when its window is enabled), its script buffer (while a script is not idle),
    // and the log file of that representation.
    void outputToView(int view, bool markRequest, int style, const QString& text);

    // Preallocates the screen buffers and side codes; all waiting text is dropped.
    void initCommWindowBuffers();
    void initScriptCommBuffers();

    // The text waiting for a window, with one style digit per character ("0", "1",
    // "2"; empty in the plain-text format); the buffer is then empty.
    bool takeScreenBuffer(int view, QString& text, QString& sideCodes);
    // The script's collected text of a view; the buffer is then empty.
    QString takeScriptCommWindowData(int view);

    int screenBufferLength(int view) const { return m_screenLengths[static_cast<size_t>(view)]; }
    int scriptCommBufferLength(int view) const { return m_scriptLengths[static_cast<size_t>(view)]; }

    // Mark of a view: the snapshot's trigger point (character position and length)
    // and the characters written since the trigger.
    struct ViewMark {
        int start = 0;
        int length = 0;
        int snapshotCount = 0;
    };
    std::array<ViewMark, kViewCount> viewMarks{};

private:
    int capacity() const;
    void appendToScreenBuffer(int view, bool markRequest, int style, const QString& text);
    void appendToScriptBuffer(int view, const QString& text);
    void trimScreenBuffer(int view, int keep);
    void trimScriptBuffer(int view, int keep);
    void shiftViewHighlight(int view, int removed);
    bool colorMode() const { return m_options.textSetup.plainTextDisplay != 1; }

    const UserOptions& m_options;
    LoggingServices& m_logging;
    ScriptingServices& m_scripting;
    const bool& m_snapshotArmed;
    const bool& m_snapshotTriggered;

    std::array<QString, kViewCount> m_screenBuffers;
    std::array<QString, kViewCount> m_screenSideCodes;
    std::array<int, kViewCount> m_screenLengths{};
    std::array<QString, kViewCount> m_scriptBuffers;
    std::array<int, kViewCount> m_scriptLengths{};
};
