#pragma once
// MsgBox and InputBox of scripts that run without a window ("-i"): no box blocks.
// What a box would show goes to standard error; a message box takes its default
// button, an input box its default text.
#include "platform/vbscript/dialoghost.h"

#include <functional>
#include <vector>

// Values of VBScript's MsgBox buttons.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The buttons of VBScript's MsgBox flags (the button set in the low bits), in order.
std::vector<int> msgBoxButtons(int flags);
// The index among them of the default button (vbDefaultButton2..4 in bits 8 and 9).
int msgBoxDefaultIndex(int flags);
// The value of the default button.
int msgBoxDefaultResult(int flags);

class HeadlessScriptDialogs : public vbs::DialogHost {
public:
    // appTitle: the caption of boxes without a title of their own.
    explicit HeadlessScriptDialogs(std::function<QString()> appTitle, bool echo = true)
        : m_appTitle(std::move(appTitle)), m_echo(echo)
    {
    }

    int messageBox(const QString& prompt, int buttons, const QString& title) override;
    bool inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& answer) override;

private:
    void echo(const QString& kind, const QString& title, const QString& text) const;

    std::function<QString()> m_appTitle;
    bool m_echo;
};
