#pragma once
// The editor's message boxes behind a small interface, so a test answers them and
// never meets a modal window.
#include <QString>

class QWidget;

class EditSequenceMessages {
public:
    virtual ~EditSequenceMessages() = default;
    // A modal warning with one OK button.
    virtual void showWarning(QWidget* parent, const QString& text, const QString& title) = 0;
};

// The default: a QMessageBox with the warning icon.
class EditSequenceMessageBoxes : public EditSequenceMessages {
public:
    void showWarning(QWidget* parent, const QString& text, const QString& title) override;
};
