#pragma once
// MsgBox and InputBox go through the host, so that a script never opens a window of
// its own and tests can answer the questions.
#include <QString>
#include <QStringList>

#include <deque>

namespace vbs {

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // `buttons` holds VBScript's MsgBox flags; the result is the button's value
    // (vbOK 1 ... vbNo 7). An empty title means the host's own caption.
    virtual int messageBox(const QString& prompt, int buttons, const QString& title) = 0;
    // False when the user cancelled (InputBox then returns Empty).
    virtual bool inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                          QString& answer) = 0;
};

// Answers from queues and records what was asked: for tests and runs without a
// display. With no queued answer, MsgBox returns the first button of its set
// (OK, Abort, Yes or Retry) and InputBox returns its default text.
class HeadlessDialogHost : public DialogHost {
public:
    int messageBox(const QString& prompt, int buttons, const QString& title) override;
    bool inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& answer) override;

    struct Question {
        QString prompt;
        QString title;
        int buttons = 0;
        QString defaultText;
    };
    std::deque<int> messageBoxAnswers;
    std::deque<QString> inputBoxAnswers; // a null QString cancels
    QList<Question> messageBoxes;
    QList<Question> inputBoxes;
};

} // namespace vbs
