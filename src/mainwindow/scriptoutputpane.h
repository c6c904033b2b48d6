#pragma once
// The output that scripts write with TN.SetUserOutput: a third tab "Output" of the
// documentation and script area, present only while there is output. Appended pieces
// are built in a hidden buffer and added at the end; the oldest part goes first when
// the box would hold more than its limit.
#include <QString>

class QStackedWidget;
class QTabBar;
class QTextDocument;
class QTextEdit;
class QWidget;

class ScriptOutputPane {
public:
    static constexpr int kMaxLength = 520000;
    static constexpr int kBufferMaxLength = 519900;
    // Removed at once beyond what would not fit, so that appends stay cheap.
    static constexpr int kHeadroom = 10000;
    static const QString kTitle;
    static const QString kTooltip;

    // The box goes into stack at index 2; tabs gets the Output tab.
    ScriptOutputPane(QStackedWidget* stack, QTabBar* tabs);
    ScriptOutputPane(const ScriptOutputPane&) = delete;
    ScriptOutputPane& operator=(const ScriptOutputPane&) = delete;

    // Non-empty text: the Output tab is added and selected, and the text (or with
    // fromFile the file it names) replaces or is appended to the output, as RTF with
    // isRtf, else as plain text in the communication windows' size. Empty text removes
    // the tab and the output. fontSize: the communication windows' size in points.
    void SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile, int fontSize);
    // The output's plain text.
    QString text() const;

private:
    void clearOutput();

    QTabBar* m_tabs;
    QTextEdit* m_box = nullptr;              // rtfScrOutput
    QTextDocument* m_hiddenBuffer = nullptr; // rtfScrOutHiddenBuffer: appended pieces are built here
};
