#pragma once
// The text waiting for the four communication windows (views 0 ASCII, 1 HEX,
// 2 Decimal, 3 Binary), the text collected for the script, and the hand-over to the
// log files. All rendered text enters through outputToView. The buffers are
// preallocated and written in place; when text must be dropped, the oldest goes and
// 16000 characters are left free. Once per main-loop step the main window moves a
// screen buffer into its window (copyCommBufferToPlainView or
// copyCommBufferToRtfView), which trims the window the same way.
//
// A snapshot: while it is armed and not yet triggered the buffers keep at most 64000
// characters and the windows are left alone; after the trigger every view counts
// what it receives, and one that got more than 64000 characters asks for the stop
// (snapshotStopRequested). The engine stops communication at the next record
// boundary, never from inside the rendering.
//
// UI thread only.
#include "model/optionvalues.h"

#include <QList>
#include <QString>

#include <QStringView>

#include <array>
#include <span>
#include <utility>
#include <vector>

class LoggingServices;
class ScriptingServices;

// Text styles: 0 headers, comments and program messages, 1 data of side 0, 2 data of
// side 1.
enum TextStyle : int { STYLE_COMMENT = 0, STYLE_SIDE0 = 1, STYLE_SIDE1 = 2 };
// The run style of the plain-text transfer: black, neither bold, italic nor
// underlined, in the window's font.
constexpr int kPlainTextStyle = -1;

// A piece of a transferred text in one style.
struct StyledRun {
    int start = 0;
    int length = 0;
    int style = STYLE_COMMENT; // 0..2, or kPlainTextStyle

    bool operator==(const StyledRun&) const = default;
};

// One communication window as the transfer sees it; the main window's text control
// implements it (character formats of styles 0..2 from the colour and font options).
class CommWindowControl {
public:
    virtual ~CommWindowControl() = default;
    // Shown to the user: the snapshot's trigger point is selected only then.
    virtual bool isVisible() const = 0;
    // Around a transfer; a window may stop repainting in between.
    virtual void beginUpdate() {}
    virtual void endUpdate() {}
    virtual int textLength() const = 0;
    // Removes the first count characters.
    virtual void removeLeading(int count) = 0;
    // Appends text at the end, formatted run by run; the runs cover the text in order.
    virtual void appendRuns(QStringView text, const QList<StyledRun>& runs) = 0;
    virtual void select(int start, int length) = 0;
};

class ViewBuffers {
public:
    static constexpr int kViewCount = 4;
    static constexpr int kCapacity = 128000;
    static constexpr int kSnapshotCapacity = 64000; // while a snapshot is armed, not yet triggered
    static constexpr int kFreeAfterTrim = 16000;
    // Characters a view may receive after the snapshot's trigger.
    static constexpr int kSnapshotLimit = 64000;

    // The flags are read at every append (they belong to the engine).
    ViewBuffers(const UserOptions& options, LoggingServices& logging, ScriptingServices& scripting,
                const bool& snapshotArmed, const bool& snapshotTriggered);

    // The single entry for text of the communication windows: the view's screen buffer
    // (when its window is enabled), its script buffer (while a script is not idle),
    // and the log file of that representation. With markRequest the last character
    // of the text becomes the view's mark.
    void outputToView(int view, bool markRequest, int style, const QString& text);
    // A piece of a text for outputPiecesToView.
    struct Piece {
        int length = 0;
        int style = STYLE_COMMENT;
        bool markRequest = false;
    };
    // The pieces of text (in order, from its start) as outputToView of each in turn
    // would add them, with one copy of the text: data interrupted by control-character
    // names come in many short pieces.
    void outputPiecesToView(int view, const QString& text, std::span<const Piece> pieces);

    // Preallocates the screen buffers; all waiting text (and its styles) is dropped.
    void initCommWindowBuffers();
    void initScriptCommBuffers();

    // Moves a screen buffer into its window: trims the window to 128000 characters
    // (16000 left free when it must drop text), appends the text (colour runs by
    // style, or one plain run), empties the buffer and selects a pending mark. While
    // a snapshot is armed and not yet triggered the window stays as it is. True when
    // the buffer held text.
    bool copyCommBufferToRtfView(int view, CommWindowControl& window);
    bool copyCommBufferToPlainView(int view, CommWindowControl& window);

    // The text waiting for a window, with one style digit per character ("0", "1",
    // "2"; empty in the plain-text format); the buffer is then empty. Nothing is taken
    // while a snapshot is armed and not yet triggered. For windows that do their own
    // trimming and know no marks; the two transfers above are the complete form.
    bool takeScreenBuffer(int view, QString& text, QString& sideCodes);
    // The script's collected text of a view; the buffer is then empty.
    QString takeScriptCommWindowData(int view);

    int screenBufferLength(int view) const { return m_screen[static_cast<size_t>(view)].length(); }
    int scriptCommBufferLength(int view) const { return m_script[static_cast<size_t>(view)].length(); }

    // Mark of a view: the snapshot's trigger point (character position and length)
    // and the characters written since the trigger.
    struct ViewMark {
        int start = 0;
        int length = 0;
        int snapshotCount = 0;
    };
    std::array<ViewMark, kViewCount> viewMarks{};
    // Snapshot mode starts: no marks, nothing counted, no stop asked for.
    void resetSnapshotMarks();

    // A view received more than kSnapshotLimit characters after the trigger. The
    // request stays until taken (or reset).
    bool snapshotStopRequested() const { return m_snapshotStopRequest; }
    bool takeSnapshotStopRequest() { return std::exchange(m_snapshotStopRequest, false); }

private:
    int capacity() const;
    bool snapshotWaiting() const { return m_snapshotArmed && !m_snapshotTriggered; }
    void appendToScreenBuffer(int view, bool markRequest, int style, const QString& text);
    void appendToScriptBuffer(int view, const QString& text);
    void trimScreenBuffer(int view, int keep);
    void trimScriptBuffer(int view, int keep);
    void trimRichTextView(int view, CommWindowControl& window, int keep);
    void applyViewHighlight(int view, CommWindowControl& window);
    void shiftViewHighlight(int view, int removed);
    bool copyCommBufferToView(int view, CommWindowControl& window, bool colored);
    bool colorMode() const { return m_options.textSetup.plainTextDisplay != 1; }

    const UserOptions& m_options;
    LoggingServices& m_logging;
    ScriptingServices& m_scripting;
    const bool& m_snapshotArmed;
    const bool& m_snapshotTriggered;
    bool m_snapshotStopRequest = false;

    // A buffer of text written at its end and dropped at its front. Dropped text is
    // skipped until the storage (twice the capacity) is used up, then the rest moves
    // to the front, so that appending costs about the text's length.
    class TextStore {
    public:
        void init();
        int length() const { return m_length; }
        QStringView text() const { return QStringView(m_storage).mid(m_start, m_length); }
        // Keeps the newest `keep` characters (none below 0); returns how many went.
        int dropOldest(int keep);
        // What dropOldest(keep) would drop from a text of `length` characters.
        static int oldestToDrop(int length, int keep);
        // Drops the first count characters.
        void dropFront(int count);
        // Appends text, at most its newest `room` characters; returns how many.
        int append(QStringView text, int room);
        void clear();

    private:
        QString m_storage;
        int m_start = 0;
        int m_length = 0;
    };

    std::array<TextStore, kViewCount> m_screen;
    std::array<std::vector<StyledRun>, kViewCount> m_screenRuns; // the style of each part
    std::array<TextStore, kViewCount> m_script;
    QList<StyledRun> m_transferRuns; // reused by the transfers
};
