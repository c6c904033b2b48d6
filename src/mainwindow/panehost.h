#pragma once
// What the panes of the main window and the dialogs it opens use of the window: the
// run's objects while the window serves one, its commands and refreshes, the save
// state, message boxes, the layout of its areas and the communication windows. The
// main window implements it; a pane or a dialog keeps a PaneHost& and nothing else of
// the window. The settings dialogs' part (owner, options refresh, save state, help) is
// SettingsDialogHost. All of it runs on the UI thread.
#include "mainwindow/programwindow.h"
#include "model/mainwindowservices.h"
#include "settings/dialogs/settingsdialoghost.h"

#include <QString>

class QTextCursor;

class PaneHost : public SettingsDialogHost {
public:
    // The run's objects; null while the window serves no run.
    virtual const ProgramParts* run() const = 0;
    // The window as the engine and the project files see it (as ProgramWindow gives it).
    virtual MainWindowServices& windowServices() = 0;
    virtual ProjectHost& projectHost() = 0;

    // ---- commands and refreshes ------------------------------------------------------
    // Stores a command key; the next step runs it (a later key replaces one not yet run).
    virtual void storeCommand(const QString& key) = 0;
    // Stops communication and asks a running script to stop.
    virtual void execUserStop() = 0;
    virtual void stopLogging(bool ignoreErrors) = 0;
    virtual void stopSnapshotMode() = 0;
    virtual void keyboardConsoleOff() = 0;
    // The complete refresh after a change of the run state.
    virtual void setMainScreenDisplayStatus() = 0;

    // ---- project state and messages -------------------------------------------------
    virtual bool projectModified() const = 0;
    virtual MessageAnswer showMessageBox(const MessageBoxRequest& request) = 0;
    // An OK box titled with the application title.
    virtual void showCriticalMessage(const QString& text) = 0;
    virtual void setBusyPointer(bool busy) = 0;

    // ---- layout ------------------------------------------------------------------------
    // The window is on screen.
    virtual bool windowShown() const = 0;
    virtual bool docAreaVisible() const = 0;
    virtual void setDocAndScriptVisibility(bool visible) = 0;
    virtual void setSequenceVisibility(bool visible) = 0;
    // The Documentation tab of the documentation and script area is the one selected;
    // selecting it.
    virtual bool documentationTabSelected() const = 0;
    virtual void selectDocumentationTab() = 0;

    // ---- communication windows ---------------------------------------------------------
    // 0..3: ASCII, HEX, Decimal, Binary.
    virtual int currentCommWindow() const = 0;
    // The tab selected: the window keeps it in the options.
    virtual void setCurrentCommWindow(int index) = 0;
    // The display cannot keep up with the traffic (true), or keeps up again (false):
    // the window gives up formatting first, then points to logging.
    virtual void displayOverloadChanged(bool overloaded) = 0;
    // The communication windows and the sequence lists show this representation.
    virtual void setSequencesDisplayMode(int representation) = 0;

    // ---- documentation -------------------------------------------------------------------
    // The documentation pane shows a sequence's text ((i, -1) Send, (-1, j) Receive) or,
    // for any other pair, the project notes; the text shown so far is kept first.
    virtual void selectDocumentationSubject(int sendIndex, int receiveIndex) = 0;
    // The selection (or caret) of the window shown.
    virtual QTextCursor commWindowSelection() const = 0;
    // Where the next Find starts.
    virtual void setFindStartPosition(int position) = 0;
    // The keyboard console's part of a key: the key code left, 0 when it was sent.
    virtual int handleConsoleKeyDown(int keyCode, int shift) = 0;
};
