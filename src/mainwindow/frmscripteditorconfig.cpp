/*
 * Fills the external editor page of a settings dialog from the program options and writes it back
 * when the user confirms. The constructor builds the controls, loads the stored values and then
 * connects the signals, so the initial filling runs no slot. After that the check box and the
 * preset list decide which controls are enabled, and the Load button puts a preset into the text
 * box. The stored options stay untouched until applyAndClose, which ends an open external edit if
 * needed, stores and saves the values, and refreshes the pane.
 */
#include "mainwindow/frmscripteditorconfig.h"

#include "mainwindow/panehost.h"
#include "scripting/externaleditorpresets.h"
#include "scripting/externalscripteditor.h"
#include "settings/programoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmScriptEditorConfig::FrmScriptEditorConfig(ProgramOptions& options, ExternalScriptEditor& editor, PaneHost& host,
                                             DialogUi& ui, QWidget* owner)
    : SettingsDialog(QStringLiteral("Customize / External Editor"), host, ui, owner), m_options(options),
      m_editor(editor), m_pane(host)
{
    setObjectName(QStringLiteral("frmScriptEditorConfig"));
    QWidget* picOptions = addPage(QStringLiteral("Script Editor"), kHelpContext);
    auto* page = new QVBoxLayout(picOptions);
    auto* frame = new QGroupBox(QStringLiteral("External Script Editor"), picOptions);
    auto* fv = new QVBoxLayout(frame);
    m_useExternalEditor = new QCheckBox(QStringLiteral("Use external application as Travinel Script Editor"), frame);
    m_useExternalEditor->setObjectName(QStringLiteral("chkUseExternalEditor"));
    m_controlTextLabel = new QLabel(QStringLiteral("Application Control - Define the command line and/or keyboard "
                                                   "characters to control the external editor:"),
                                    frame);
    m_controlTextLabel->setObjectName(QStringLiteral("labExtScriptDoc"));
    m_controlTextLabel->setWordWrap(true);
    m_controlText = new QPlainTextEdit(frame);
    m_controlText->setObjectName(QStringLiteral("txtExternalEditorLaunch"));
    m_controlText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_controlText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_controlText->setMinimumSize(520, 260);
    auto* presetRow = new QHBoxLayout;
    m_presetLabel = new QLabel(QStringLiteral("Load preset for ..."), frame);
    m_presetLabel->setObjectName(QStringLiteral("labExtEdTemplate"));
    m_presets = new QComboBox(frame);
    m_presets->setObjectName(QStringLiteral("comboDefaultEditor"));
    m_loadPreset = new QPushButton(QStringLiteral("Load"), frame);
    m_loadPreset->setObjectName(QStringLiteral("cmdUseTemplate"));
    presetRow->addWidget(m_presetLabel);
    presetRow->addWidget(m_presets, 1);
    presetRow->addWidget(m_loadPreset);
    // Why keys and activation do nothing on this desktop (hidden when they work).
    auto* keysNote = new QLabel(m_editor.keysUnavailableReason(), frame);
    keysNote->setObjectName(QStringLiteral("labKeysNote"));
    keysNote->setWordWrap(true);
    // A hidden widget takes no room in the layout, so an empty reason leaves no gap under the
    // preset row.
    keysNote->setVisible(!keysNote->text().isEmpty());
    fv->addWidget(m_useExternalEditor);
    fv->addWidget(m_controlTextLabel);
    fv->addWidget(m_controlText, 1);
    fv->addLayout(presetRow);
    fv->addWidget(keysNote);
    page->addWidget(frame);
    finishLayout();

    // The control text has to be in its box before loadPresetList runs, because that method fills
    // in a preset when the box is empty. No signal is connected yet, so updateEditorControls is
    // called by hand.
    m_useExternalEditor->setChecked(m_options.values.scripting.externalEditorInUse);
    m_controlText->setPlainText(m_options.values.scripting.applicationControlText);
    loadPresetList();
    updateEditorControls();

    connect(m_useExternalEditor, &QCheckBox::toggled, this, &FrmScriptEditorConfig::updateEditorControls);
    connect(m_presets, &QComboBox::currentIndexChanged, this, &FrmScriptEditorConfig::updateEditorControls);
    connect(m_loadPreset, &QPushButton::clicked, this, &FrmScriptEditorConfig::cmdUseTemplate_Click);
}

void FrmScriptEditorConfig::loadPresetList()
{
    // Presets are numbered from 0 without gaps, and the first empty name ends the list. Each
    // item's position therefore equals its preset number, which cmdUseTemplate_Click relies on;
    // sorting or filtering the combo would load the wrong preset.
    for (int i = 0;; ++i) {
        const QString name = getExternalEditorPreset(i, true);
        if (name.isEmpty())
            break;
        m_presets->addItem(name);
    }
    // Adding the first item to an empty combo selects it. Going back to -1 keeps Load disabled
    // until the user picks a preset.
    m_presets->setCurrentIndex(-1);
    // Blanks count as content and are kept.
    if (m_controlText->toPlainText().isEmpty())
        m_controlText->setPlainText(getExternalEditorPreset(0, false));
}

// Runs after a change of the check box or the preset list, and once from the constructor. Load
// also needs a selected preset, so a click never passes the index -1 to getExternalEditorPreset.
void FrmScriptEditorConfig::updateEditorControls()
{
    const bool on = m_useExternalEditor->isChecked();
    m_controlTextLabel->setEnabled(on);
    m_controlText->setEnabled(on);
    m_presetLabel->setEnabled(on);
    m_presets->setEnabled(on);
    m_loadPreset->setEnabled(on && m_presets->currentIndex() >= 0);
}

void FrmScriptEditorConfig::cmdUseTemplate_Click()
{
    // Replaces the whole text in the box without asking. The stored text changes only in
    // applyAndClose.
    m_controlText->setPlainText(getExternalEditorPreset(m_presets->currentIndex(), false));
}

void FrmScriptEditorConfig::applyAndClose()
{
    // A reference into the live options: until the assignments below it still holds the old values
    // that the new ones are compared with.
    ScriptEditorOptions& scripting = m_options.values.scripting;
    // The box gives LF line ends; the control text keeps CR LF.
    QString text = m_controlText->toPlainText();
    // Pairs are reduced to LF first so that the next step cannot double a CR: "a\r\nb" becomes
    // "a\nb" and then "a\r\nb" again, where the second step alone would give "a\r\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const bool on = m_useExternalEditor->isChecked();
    // An open external edit ends under the old text: its close lines run, and the
    // script takes the editor's last changes.
    if (scripting.externalEditorInUse && (text != scripting.applicationControlText || !on))
        m_editor.closeExternalEditor();
    // Assigned only after closeExternalEditor, so that the close still finds the old options in
    // force.
    scripting.externalEditorInUse = on;
    scripting.applicationControlText = text;
    // A store that cannot keep the options leaves them in force for this run; the
    // dialog says nothing about it.
    m_options.saveAllSettings(false);
    // Called once the new values are in m_options, so the pane does not refresh from the old ones.
    m_pane.updateAfterOptionsChanged();
    m_pane.projectHost().showScript();
    accept();
}
