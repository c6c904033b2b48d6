#pragma once
// Customize / External Editor: switches the external script editor on or off and edits
// its control text, optionally from a preset. The options change only on OK; an
// external edit open under the old text is closed first, with the old close lines.
// It shows no messages of its own.
#include "settings/dialogs/settingsdialog.h"

class ExternalScriptEditor;
class PaneHost;
class ProgramOptions;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

class FrmScriptEditorConfig : public SettingsDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 81;

    // All outlive the dialog.
    FrmScriptEditorConfig(ProgramOptions& options, ExternalScriptEditor& editor, PaneHost& host, DialogUi& ui,
                          QWidget* owner);

    void updateEditorControls();
    void cmdUseTemplate_Click();

protected:
    void applyAndClose() override;

private:
    void loadPresetList();

    ProgramOptions& m_options;
    ExternalScriptEditor& m_editor;
    PaneHost& m_pane;

    // ---- controls (object names in the comments) ----------------------------------------------
    QCheckBox* m_useExternalEditor = nullptr;  // chkUseExternalEditor
    QLabel* m_controlTextLabel = nullptr;      // labExtScriptDoc
    QPlainTextEdit* m_controlText = nullptr;   // txtExternalEditorLaunch
    QLabel* m_presetLabel = nullptr;           // labExtEdTemplate
    QComboBox* m_presets = nullptr;            // comboDefaultEditor
    QPushButton* m_loadPreset = nullptr;       // cmdUseTemplate
};
