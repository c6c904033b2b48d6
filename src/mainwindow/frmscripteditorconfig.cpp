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
    chkUseExternalEditor = new QCheckBox(QStringLiteral("Use external application as Travinel Script Editor"), frame);
    chkUseExternalEditor->setObjectName(QStringLiteral("chkUseExternalEditor"));
    labExtScriptDoc = new QLabel(QStringLiteral("Application Control - Define the command line and/or keyboard "
                                                "characters to control the external editor:"),
                                 frame);
    labExtScriptDoc->setWordWrap(true);
    txtExternalEditorLaunch = new QPlainTextEdit(frame);
    txtExternalEditorLaunch->setObjectName(QStringLiteral("txtExternalEditorLaunch"));
    txtExternalEditorLaunch->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtExternalEditorLaunch->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtExternalEditorLaunch->setMinimumSize(520, 260);
    auto* presetRow = new QHBoxLayout;
    labExtEdTemplate = new QLabel(QStringLiteral("Load preset for ..."), frame);
    comboDefaultEditor = new QComboBox(frame);
    comboDefaultEditor->setObjectName(QStringLiteral("comboDefaultEditor"));
    cmdUseTemplate = new QPushButton(QStringLiteral("Load"), frame);
    cmdUseTemplate->setObjectName(QStringLiteral("cmdUseTemplate"));
    presetRow->addWidget(labExtEdTemplate);
    presetRow->addWidget(comboDefaultEditor, 1);
    presetRow->addWidget(cmdUseTemplate);
    labKeysNote = new QLabel(m_editor.keysUnavailableReason(), frame);
    labKeysNote->setObjectName(QStringLiteral("labKeysNote"));
    labKeysNote->setWordWrap(true);
    labKeysNote->setVisible(!labKeysNote->text().isEmpty());
    fv->addWidget(chkUseExternalEditor);
    fv->addWidget(labExtScriptDoc);
    fv->addWidget(txtExternalEditorLaunch, 1);
    fv->addLayout(presetRow);
    fv->addWidget(labKeysNote);
    page->addWidget(frame);
    finishLayout();

    chkUseExternalEditor->setChecked(m_options.values.scripting.externalEditorInUse);
    txtExternalEditorLaunch->setPlainText(m_options.values.scripting.applicationControlText);
    loadPresetList();
    updateEditorControls();

    connect(chkUseExternalEditor, &QCheckBox::toggled, this, &FrmScriptEditorConfig::updateEditorControls);
    connect(comboDefaultEditor, &QComboBox::currentIndexChanged, this, &FrmScriptEditorConfig::updateEditorControls);
    connect(cmdUseTemplate, &QPushButton::clicked, this, &FrmScriptEditorConfig::cmdUseTemplate_Click);
}

void FrmScriptEditorConfig::loadPresetList()
{
    for (int i = 0;; ++i) {
        const QString name = getExternalEditorPreset(i, true);
        if (name.isEmpty())
            break;
        comboDefaultEditor->addItem(name);
    }
    comboDefaultEditor->setCurrentIndex(-1);
    // Blanks count as content and are kept.
    if (txtExternalEditorLaunch->toPlainText().isEmpty())
        txtExternalEditorLaunch->setPlainText(getExternalEditorPreset(0, false));
}

void FrmScriptEditorConfig::updateEditorControls()
{
    const bool on = chkUseExternalEditor->isChecked();
    labExtScriptDoc->setEnabled(on);
    txtExternalEditorLaunch->setEnabled(on);
    labExtEdTemplate->setEnabled(on);
    comboDefaultEditor->setEnabled(on);
    cmdUseTemplate->setEnabled(on && comboDefaultEditor->currentIndex() >= 0);
}

void FrmScriptEditorConfig::cmdUseTemplate_Click()
{
    txtExternalEditorLaunch->setPlainText(getExternalEditorPreset(comboDefaultEditor->currentIndex(), false));
}

void FrmScriptEditorConfig::applyAndClose()
{
    ScriptEditorOptions& scripting = m_options.values.scripting;
    // The box gives LF line ends; the control text keeps CR LF.
    QString text = txtExternalEditorLaunch->toPlainText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const bool on = chkUseExternalEditor->isChecked();
    // An open external edit ends under the old text: its close lines run, and the
    // script takes the editor's last changes.
    if (scripting.externalEditorInUse && (text != scripting.applicationControlText || !on))
        m_editor.closeExternalEditor();
    scripting.externalEditorInUse = on;
    scripting.applicationControlText = text;
    // A store that cannot keep the options leaves them in force for this run; the
    // dialog says nothing about it.
    m_options.saveAllSettings(false);
    m_pane.updateAfterOptionsChanged();
    m_pane.projectHost().showScript();
    accept();
}
