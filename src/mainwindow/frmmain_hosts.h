/*
 * Adapts the main window to two interfaces of the settings code, so that code can ask for
 * messages, refreshes and texts without knowing the window's panes. A call arrives through
 * ProjectHost or OptionsHost and is passed to the window, a pane, a dialog or the current run.
 * Both classes hold nothing but a reference to the window, so each call sees its present state.
 * Overrides that need a run test for one and otherwise do nothing, return false or an empty text,
 * or use the window's own message box.
 */
#pragma once
// The parts of the main window that serve the project files (ProjectHost) and the
// options (OptionsHost). Only the main window makes them.
#include "mainwindow/frmmain.h"
#include "settings/optionshost.h"
#include "settings/projecthost.h"

// Being nested in frmMain, it may use the window's private members, such as m_projectModified and
// m_docPane.
class frmMain::ProjectFiles : public ProjectHost {
public:
    explicit ProjectFiles(frmMain& window) : m_window(window) {}

    void showCriticalMessage(const QString& text) override;
    void showWarningMessage(const QString& text) override;
    void showMessage(const QString& text, ListMessageIcon icon, const QString& title) override;
    bool confirmCharacterLoss(const QString& message) override;
    void closeFindDialog() override;
    void resetFindDialogState() override;
    void EnableSave() override;
    void DisableSave() override;
    void setSequenceVisibility(bool visible) override;
    void setMainScreenDisplayStatus() override;
    void RefreshSendSeqList1() override;
    void RefreshReceiveSeqList1() override;
    void ResetSequenceDoc() override;
    bool LoadDocumentation(const QString& documentationFile, bool addToExistingProject, int actionIdStartOffset,
                           int eventIdStartOffset) override;
    bool SaveDocumentation(const QString& documentationFile) override;
    void clearDocumentation() override;
    bool documentationIsEmpty() override;
    bool VerifyIfSaveActualScript(bool forAutoProject) override;
    void showScript() override;
    void setScriptEditorLock() override;
    void DisableScriptSave() override;
    void clearUserOutput() override;
    void closeExternalEditor() override;
    QString scriptEditorText() const override;
    void setScriptEditorText(const QString& text) override;

private:
    // Not owned: the window must outlive this part.
    frmMain& m_window;
};

class frmMain::OptionsPart : public OptionsHost {
public:
    explicit OptionsPart(frmMain& window) : m_window(window) {}

    void loadWindowLayout(const SettingsStore& store) override;
    void setWindowCaption() override;
    void setBusyPointer(bool busy) override;
    void applyChannelSettings(const CommSettings& settings) override;
    bool isNetworkSocket(int channelIndex) const override;
    QString channelSettings(int channelIndex) const override;
    void showRecentSeparator(RecentListKind kind) override;
    void showRecentItem(RecentListKind kind, int index, const QString& caption) override;

private:
    frmMain& m_window;
};
