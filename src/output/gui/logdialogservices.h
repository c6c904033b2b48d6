#pragma once
// What the log dialogs need of the desktop: showing a modal dialog, the file chooser,
// message boxes and help. The defaults show the real windows; tests answer them, so
// nothing ever waits for a user.
#include <QString>

class QDialog;
class QWidget;

class LogDialogServices {
public:
    virtual ~LogDialogServices() = default;
    // Shows the dialog modally; its result code.
    virtual int execModal(QDialog& dialog);
    // The save form of the file chooser starting in folder; true with the chosen file.
    virtual bool chooseSaveFile(QWidget* owner, const QString& title, const QString& filter, const QString& folder,
                                QString& fileName);
    // A warning with an OK button.
    virtual void showWarning(QWidget* owner, const QString& title, const QString& text);
    // A warning with Yes and No, No the default; true for Yes.
    virtual bool askYesNo(QWidget* owner, const QString& title, const QString& text);
    // The help page of a context id.
    virtual void showHelp(int contextId) { (void)contextId; }
};
