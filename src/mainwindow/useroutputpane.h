#pragma once
// The Output tab of the documentation and script area: what a script shows with
// TN.SetUserOutput, as plain text or RTF, given or read from a file, appended or
// replacing. The tab is there while it has text; an empty text removes it.
#include <QString>

class QStackedWidget;
class QTabBar;
class QTextEdit;

class UserOutputPane {
public:
    // The most characters the box holds; older text goes first.
    static constexpr int kMaxCharacters = 1000000;
    // Index of the tab and of its page.
    static constexpr int kTabIndex = 2;

    // The pane's page goes to the stack behind the Documentation and Script pages;
    // the tab comes with the text.
    UserOutputPane(QTabBar& tabs, QStackedWidget& stack);

    void SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile);
    // Removes the text and the tab.
    void clear();

    QTextEdit* box() const { return m_box; }
    bool tabShown() const;

private:
    QTabBar& m_tabs;
    QStackedWidget& m_stack;
    QTextEdit* m_box;
};
