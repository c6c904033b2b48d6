/*
 * Records each question, then answers it from the front of a queue or, when that is empty, with a
 * fixed choice.
 */
#include "platform/vbscript/dialoghost.h"

namespace vbs {

int HeadlessDialogHost::messageBox(const QString& prompt, int buttons, const QString& title)
{
    messageBoxes.append({prompt, title, buttons, QString()});
    if (!messageBoxAnswers.empty()) {
        const int answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
        return answer;
    }
    // The low three bits pick the button set and the other flags are ignored: 36 is 32 + 4, and 36
    // & 7 = 4 gives Yes (6).
    switch (buttons & 7) {
    case 2: return 3; // Abort
    case 3:
    case 4: return 6; // Yes
    case 5: return 4; // Retry
    default: return 1; // OK
    }
}

bool HeadlessDialogHost::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                  QString& answer)
{
    inputBoxes.append({prompt, title, 0, defaultText});
    if (!inputBoxAnswers.empty()) {
        const QString a = inputBoxAnswers.front();
        inputBoxAnswers.pop_front();
        if (a.isNull())
            return false;
        answer = a;
        return true;
    }
    answer = defaultText;
    return true;
}

} // namespace vbs
