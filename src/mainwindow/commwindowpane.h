#pragma once
// The communication window pane: four communication windows (ASCII, HEX, Decimal,
// Binary) as the tabs of one tab strip, the panels that cover the window in three
// situations, and the window's popup menu. Once per main-loop step the text that the
// engine rendered moves from its display buffers into the windows; while
// communication is stopped the user may annotate, cut and paste; while it runs with
// the keyboard console on, a paste sends.
//
// Window index i (0..3) is at once the tab number minus 1, the engine's view number
// and the representation of the window's text. The labels above the windows link to
// the settings that shape what they show. The pane sees the main window as PaneHost.
#include "comm/viewbuffers.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QWidget>

#include <array>
#include <functional>

class ClSequence;
class FileDropFilter;
class LinkLabel;
class PaneHost;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
struct RtfText;

// One communication window.
class CommTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    CommTextBox(int index, QWidget* parent = nullptr);
    int index() const { return m_index; }
    // The number of characters; a line break counts one.
    int textLength() const;
    // Selection start and length in characters.
    int selStart() const;
    int selLength() const;
    // The selected text with CR LF line ends.
    QString selectedPlainText() const;
    // The selected text with its formats.
    RtfText selectedRuns() const;
    // The whole text with CR LF line ends.
    QString plainTextCrLf() const;

private:
    int m_index;
};

class CommWindowPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowCapacity = 128000;
    static constexpr int kFreeAfterTrim = 16000;
    static constexpr int kSelectAllLength = 1000000;
    // A line without breaks is shown in display lines of at most this many characters,
    // so that appending to it lays out only its last piece. The breaks between them are
    // not text: copying and the engine's positions skip them.
    static constexpr int kDisplayLineChars = 1024;
    // While communication runs, the shown window takes its text at most every
    // kTransferIntervalMs, and only every kBusyTransferIntervalMs while more than
    // kBusyTransferChars wait (a fast stream: the window's cost is mostly per transfer,
    // its layout and repaint); the display buffers collect meanwhile.
    static constexpr int kTransferIntervalMs = 40;
    static constexpr int kBusyTransferIntervalMs = 200;
    static constexpr int kBusyTransferChars = 16000;

    CommWindowPane(PaneHost& host, QWidget* parent = nullptr);

    // ---- tabs ---------------------------------------------------------------------------
    // The four tabs, the first one selected (nothing is refreshed).
    void loadTabs();
    // Tabs added while the bar was hidden leave the layout with their empty size.
    void refreshTabGeometry();
    // Selects the tab of window index; the selection is applied as a click's.
    void selectWindow(int index);
    // Applies the selected tab: which window, which cover; the window keeps the choice.
    void setCommTabs();
    void selectNextCommTab();

    // ---- the windows' text -----------------------------------------------------------------
    // The engine's display buffers into the windows; the load monitor and its reaction.
    void copyCommWindowBuffers();
    void InitCommWindows();
    void ClearCommWindows();
    // Empties the four windows; the engine's buffers stay.
    void clearWindowTexts();
    // The text of window index in document positions (a line break counts one).
    QString windowText(int index) const;
    // Selects in window index by document positions, brought into range, and shows it.
    void selectWindowText(int index, int start, int length);
    // The selection (or caret) of the current window.
    QTextCursor currentSelection() const;
    bool commWindowGetSelectedSequence(ClSequence& sequence);
    // The current window takes the focus when it is shown.
    void focusCurrentWindow();
    // The windows take no dropped files, and drags over them are refused.
    void refuseFileDrops(FileDropFilter& drops);

    // Rebuilds the labels above the windows from the options and the run state.
    void setAdditionalClickLabels();
    // Fonts, background and text styles from the options.
    void applyOptions();

    // ---- keys and popup -----------------------------------------------------------------------
    // Index of the communication window that widget is (or is inside); -1 for none.
    int windowIndexOf(const QObject* widget) const;
    // The window's key handler: the key code left, 0 when consumed.
    int rtfWin_KeyDown(int index, int keyCode, int shift);
    // Typed characters: 0 when discarded.
    int rtfWin_KeyPress(int index, int keyAscii);
    void updateCommPopupMenu(int index);
    void showPopup(int index, const QPoint& globalPosition);

    void commWindowCut();
    void commWindowDelete();
    void commWindowCopy();
    void commWindowPaste();
    void commWindowSelectAll();
    void setCommWindowTypingStyle(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The engine's view of one box: the engine counts a line break as CR LF (two
    // characters), the box as one paragraph end; this maps between the two.
    class Transfer : public CommWindowControl {
    public:
        Transfer(CommWindowPane& pane, int view) : m_pane(pane), m_view(view) {}
        bool isVisible() const override;
        void beginUpdate() override;
        void endUpdate() override;
        int textLength() const override;
        void removeLeading(int count) override;
        void appendRuns(QStringView text, const QList<StyledRun>& runs) override;
        void select(int start, int length) override;
        // The window's text changed outside a transfer (typing, clearing).
        void forgetLength() { m_lengthKnown = false; }
        bool updating() const { return m_updating; }

    private:
        CommTextBox& box() const;
        int documentPosition(int enginePosition) const;
        void insertPiece(QStringView text, const QTextCharFormat& format);

        CommWindowPane& m_pane;
        int m_view;
        bool m_selected = false;
        bool m_updating = false;
        // The engine's length of the text, kept across transfers.
        mutable int m_length = 0;
        mutable bool m_lengthKnown = false;
        // At the end of the text, inside one edit block for the whole transfer: the
        // document is laid out once, when the transfer ends.
        QTextCursor m_cursor;
    };

    void transfer(int view);
    void insertRuns(QTextCursor& cursor, const RtfText& text);
    QWidget* makeCover(const QString& text, const QString& link, const std::function<void()>& action);
    CommTextBox* current() const;
    const UserOptions& options() const;
    bool commRunning() const;

    PaneHost& m_host;
    // ---- controls (object names in the comments) ----------------------------------------------
    std::array<CommTextBox*, 4> m_windows{}; // rtfWin0..3
    QTabBar* m_tabs = nullptr;               // tsTabCommunication
    QStackedWidget* m_stack = nullptr;       // commWindowStack: the windows and the covers
    QWidget* m_modeDisabledCover = nullptr;  // PicCommModeDisabled
    QWidget* m_loggingCover = nullptr;       // picHighspeedLogging
    QWidget* m_snapshotCover = nullptr;      // picSnapshotMode
    QLabel* m_title = nullptr;               // lblTitle1
    // The links beside the tab strip: the content filter and aliases, the expert
    // options (or a tap firmware update), the keyboard console.
    LinkLabel* m_filterLink = nullptr;  // lblClickContentsFilter
    LinkLabel* m_expertLink = nullptr;  // lblClickExpertSettings
    LinkLabel* m_consoleLink = nullptr; // lblClickKeyboardConsole
    // The popup mnuRTFPopup and its items mnuRTFPopCut, ...
    QMenu* m_popup = nullptr;
    QAction* m_popupCut = nullptr;
    QAction* m_popupCopy = nullptr;
    QAction* m_popupPaste = nullptr;
    QAction* m_popupDelete = nullptr;
    QAction* m_popupSelectAll = nullptr;
    // While the popup is open; its editing items act only then.
    bool m_popupOpen = false;

    // The window was told that the display cannot keep up (once until it keeps up).
    bool m_overloadNotified = false;
    double m_lastTransferMs = -1e9;
    QTimer* m_transferTimer = nullptr; // wakes the main loop for a transfer put off
    std::array<QTextCharFormat, 3> m_styleFormats;
    QTextCharFormat m_plainFormat;
    std::array<Transfer, 4> m_transfers{Transfer(*this, 0), Transfer(*this, 1), Transfer(*this, 2), Transfer(*this, 3)};
};
