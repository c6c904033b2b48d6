#pragma once
// What the project and script files need of the main window, its
// documentation manager and its script editor, beyond what the sequence lists
// need of it (list panes, Save state, message boxes). Every member has the
// headless behaviour by default (nothing shown, no documentation, the script
// text held here); the main window overrides what it shows.
#include "core/listservices.h"

#include <QString>

class ProjectHost : public SequenceListHost {
public:
    // Message boxes with an OK button and the application's title.
    virtual void showCriticalMessage(const QString& text) { (void)text; }
    virtual void showWarningMessage(const QString& text) { (void)text; }

    // Before a save that loses characters: message says which and where. True saves
    // (a run without a window reports it and saves); false goes back unsaved.
    virtual bool confirmCharacterLoss(const QString& message)
    {
        showWarningMessage(message);
        return true;
    }

    // Find dialog: close it (it stores its selections first), and forget what it
    // remembers between openings (entries 0, empty search sequence, position 0,
    // the user-defined-sequence page).
    virtual void closeFindDialog() {}
    virtual void resetFindDialogState() {}

    // Project state shown by the window (EnableSave, the list refills: see
    // SequenceListHost).
    virtual void DisableSave() {} // not modified
    virtual void setSequenceVisibility(bool visible) { (void)visible; }
    virtual void setMainScreenDisplayStatus() {}
    // Shows the project documentation, locked against editing.
    virtual void ResetSequenceDoc() {}

    // Project documentation. documentationFile is the full path of the .ptn
    // file; a missing file is no error and gives empty documentation. The
    // offsets are added to the sequence indexes stored in the file; when
    // importing, the open project's general documentation stays. False when the
    // file exists but cannot be read, and then the documentation (the general
    // text and every sequence's text) is left as it was.
    virtual bool LoadDocumentation(const QString& documentationFile, bool addToExistingProject,
                                   int actionIdStartOffset, int eventIdStartOffset)
    {
        (void)documentationFile;
        (void)addToExistingProject;
        (void)actionIdStartOffset;
        (void)eventIdStartOffset;
        return true;
    }
    // Writes the whole documentation to documentationFile, atomically; false
    // when it cannot be written.
    virtual bool SaveDocumentation(const QString& documentationFile)
    {
        (void)documentationFile;
        return true;
    }
    // Empties the general documentation and every sequence's documentation.
    virtual void clearDocumentation() {}
    // True when the documentation holds nothing but blanks and the hint texts.
    virtual bool documentationIsEmpty() { return true; }

    // Script pane.
    // True when the caller may replace the loaded script (no unsaved changes,
    // or the user saved or dropped them); false when the user cancelled.
    virtual bool VerifyIfSaveActualScript(bool forAutoProject)
    {
        (void)forAutoProject;
        return true;
    }
    virtual void showScript() {}
    virtual void setScriptEditorLock() {}
    virtual void DisableScriptSave() {}
    // Empties the script's user output and removes its Output tab.
    virtual void clearUserOutput() {}
    // Takes over the external editor's text and closes it.
    virtual void closeExternalEditor() {}
    // The script editor's plain text; set replaces text and formatting.
    virtual QString scriptEditorText() const { return m_scriptText; }
    virtual void setScriptEditorText(const QString& text) { m_scriptText = text; }

private:
    QString m_scriptText;
};
