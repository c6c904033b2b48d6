#pragma once
// Pieces the sequence dialogs share: the editor control's message boxes through the
// dialog host (so tests answer them and nothing modal is left to chance), and the
// form's key preview, which sees every key of the form's widgets before they do.
#include "controls/editsequence/editsequencemessages.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class SequenceDialogHost;

class HostEditorMessages : public EditSequenceMessages {
public:
    explicit HostEditorMessages(SequenceDialogHost& host) : m_host(host) {}
    void showWarning(QWidget* parent, const QString& text, const QString& title) override;

private:
    SequenceDialogHost& m_host;
};

// While active, every key press meant for the form or one of its widgets (not for
// another window such as a message box or a popup) goes to keyPress first; true
// consumes it.
class FormKeyPreview : public QObject {
public:
    FormKeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> keyPress);
    ~FormKeyPreview() override;
    void setActive(bool active);
    // The form's Enter: Return or Enter without Ctrl and Alt. Ctrl+Enter is a character
    // of its own (the editor's shortcut for carriage return) and no Enter of the form.
    static bool isFormEnter(const QKeyEvent* key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    std::function<bool(QKeyEvent*)> m_keyPress;
    bool m_active = false;
};
