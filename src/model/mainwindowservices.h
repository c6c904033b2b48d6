#pragma once
// What start-up and the communication engine need of the main window. The window
// (Qt Widgets) implements it; HeadlessMainWindow is the form for tests and for runs
// with "-i". Every member but MainLoop does nothing by default, which is the headless
// behaviour of a window that shows nothing. All of it runs on the UI thread.
#include <QString>

enum class MessageIcon { Critical, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// One modal message box.
struct MessageBoxRequest {
    QString text;
    QString title;                // empty: the application title
    MessageIcon icon = MessageIcon::Critical;
    MessageButtons buttons = MessageButtons::Ok;
    bool cancelIsDefault = false; // OkCancel and YesNoCancel
    int helpContext = 0;          // above 0: a Help button opens this help topic
    bool noIsDefault = false;     // YesNo and YesNoCancel; otherwise Yes is the default
};

// The answer of a box's default button: what a box answered by nobody gives.
MessageAnswer defaultMessageAnswer(const MessageBoxRequest& request);

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // --- life of the window, in the order start-up uses them ----------------------
    // Loading reads all user options and the recent lists and hands channel 1 and
    // channel 2 their settings texts.
    virtual void loadMainWindow() {}
    virtual void showMainWindow() {}
    // 0 normal, 1 minimized, 2 maximized.
    virtual void setWindowState(int state) { (void)state; }
    // The modal Welcome dialog (its check box sets skipWelcomeScreen).
    virtual void showWelcomeDialog() {}
    // Opens a script file; with autoLoadProject and a name ending in "_auto" also the
    // project of the same base name. Reports its own failures.
    virtual bool OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject)
    {
        (void)scriptPathAndName;
        (void)autoLoadProject;
        return false;
    }
    // Until quitRequested: a requested script run, else one main-loop step
    // (processIdleCycle(false, true)).
    virtual void MainLoop() = 0;
    // Stops communication, logging and a running script and keeps the window state.
    virtual void unloadMainWindow() {}

    // --- the main-loop step ---------------------------------------------------------
    // Modem-line indicators and channel status texts, at most every 0.1 s.
    virtual void updateAdditionalIndicators() {}
    // Moves the buffered display text into the communication windows.
    virtual void copyCommWindowBuffers() {}
    // Runs the command key the user interface left pending and clears it.
    virtual void executeToolbarCommand() {}

    // --- state shown by the window ---------------------------------------------------
    // The complete refresh after a change of the run state.
    virtual void setMainScreenDisplayStatus() {}
    // Rebuilds the labels above the communication windows.
    virtual void setAdditionalClickLabels() {}
    // Empties the text of the four communication windows (a snapshot's trigger).
    virtual void clearCommWindowTexts() {}
    // Closes the non-modal Find dialog (it stores its selections first).
    virtual void closeFindDialog() {}
    // Rewrites one row of the Send Sequence list; the attribute "R" or "" shows the
    // row's periodic button released.
    virtual void ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute)
    {
        (void)index;
        (void)name;
        (void)sequenceText;
        (void)attribute;
    }
    // Busy mouse pointer while communication starts or stops.
    virtual void setBusyPointer(bool busy) { (void)busy; }
    // The window's caption (the title of the missing-help-topic box).
    virtual QString windowCaption() const;

    // A modal message box; the headless form answers with the default button.
    virtual MessageAnswer showMessageBox(const MessageBoxRequest& request) { return defaultMessageAnswer(request); }
    // A program message of the communication windows that reports a failure, from its
    // time stamp on (lines end with CR LF). The windows have it already; a run without
    // them writes it to standard error.
    virtual void failureReported(const QString& report) { (void)report; }
};
