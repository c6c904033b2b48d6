/*
 * Runs an editing dialog that steps through a list of records, one at a time. This base builds the
 * controls, fills them and decides when to save, while functions such as recordSequence,
 * applyChanges and deleteRecord reach the list itself. Index listCount() stands for the blank
 * record behind the stored ones. The enabled Apply button is the modified flag: markModified sets
 * it, and loading or a successful apply clears it. formLoad must run before the first show;
 * m_isLoading keeps that flag from being set until formActivate ends the loading.
 */
#include "dialogs/sequencedialogframe.h"

#include "controls/editsequence/editsequence.h"
#include "core/checksumcalc.h"
#include "core/desktopservices.h"
#include "core/keycodes.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
#include "dialogs/dialogeditor.h"
#include "dialogs/sequencedialoghost.h"
#include "model/optionvalues.h"
#include "output/gui/clprojectnotesmgr.h"
#include "settings/dialogs/dialogwidgets.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Asked when Back or Forward leaves a modified record. "No" needs no undo, because the next record
// simply overwrites the fields.
const QString kApplyQuestion = QStringLiteral("The current sequence has been modified. Do you want to apply the new "
                                              "sequence? (Choose 'No' to discard the changes.)");

// Auto-default is off so that Enter reaches a button only through the default that setOkDefault
// gives to OK.
QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    // A click leaves the focus where it is, so the field being edited stays current.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

SequenceDialogFrame::SequenceDialogFrame(SequenceDialogHost& host, const QString& caption, const ControlNames& names,
                                         const QString& actionSectionTitle, int helpContext, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_host(host), m_lists(host.sequenceLists()), m_helpContext(helpContext),
      m_checksumCalc(std::make_unique<ClChecksumCalc>()),
      m_editorMessages(std::make_unique<HostEditorMessages>(host))
{
    // Only the frame is built here. Filling it is left to formLoad, which calls the record
    // functions of the variant and so needs the complete object.
    setWindowTitle(caption);
    buildFrame(names, actionSectionTitle);
    // Enter and Escape are passed on as the codes 13 and 27; for other keys the lambda returns
    // false and changes nothing.
    m_keyPreview = new FormKeyPreview(this, [this](QKeyEvent* key) {
        if (FormKeyPreview::isFormEnter(key))
            return formKeyPress(13);
        return key->key() == Qt::Key_Escape && formKeyPress(27);
    });
}

SequenceDialogFrame::~SequenceDialogFrame()
{
    // Comes first, so that nothing done by the following steps can call back into this dialog.
    detachSignals();
    m_keyPreview->setActive(false);
    // The box goes with the dialog; the manager must not reach it on the way.
    if (m_notesMgr)
        m_notesMgr->SetRtfControl(nullptr);
}

void SequenceDialogFrame::detachSignals()
{
    // Focus changes and child signals while the widgets go must not reach a dialog
    // that is partly gone.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // The search covers the whole tree, so controls nested in group boxes and the menu actions are
    // included. The lambda connections name this dialog as their context, so they are cut by the
    // same call.
    const QList<QObject*> children = findChildren<QObject*>();
    for (QObject* child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
}

// ---- layout --------------------------------------------------------------------------------------

void SequenceDialogFrame::buildFrame(const ControlNames& names, const QString& actionSectionTitle)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Index"), this));
    m_indexLabel = new QLabel(QStringLiteral("ID"), this);
    m_indexLabel->setObjectName(names.index);
    m_indexLabel->setFrameShape(QFrame::StyledPanel);
    m_indexLabel->setMinimumWidth(40);
    top->addWidget(m_indexLabel);
    m_backButton = makeButton(QStringLiteral("<"), "cmdBack", this);
    m_forwardButton = makeButton(QStringLiteral(">"), "cmdForward", this);
    m_backButton->setFixedWidth(32);
    m_forwardButton->setFixedWidth(32);
    top->addWidget(m_backButton);
    top->addWidget(m_forwardButton);
    top->addStretch(1);
    m_shortcutLink = new ClickLabel(QStringLiteral("Control Characters Shortcuts"), this);
    m_shortcutLink->setObjectName(QStringLiteral("labClickShortcut"));
    m_shortcutLink->makeLink();
    top->addWidget(m_shortcutLink);
    layout->addLayout(top);

    auto* definition = new QGroupBox(QStringLiteral("Sequence Definition"), this);
    auto* defLayout = new QVBoxLayout(definition);
    defLayout->addWidget(new QLabel(QStringLiteral("1 - Name"), definition));
    m_nameBox = new QLineEdit(definition);
    m_nameBox->setObjectName(names.name);
    // The line edit enforces this limit itself while typing and pasting.
    m_nameBox->setMaxLength(255);
    defLayout->addWidget(m_nameBox);
    defLayout->addWidget(new QLabel(QStringLiteral("2 - Sequence"), definition));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Edit Mode"), definition));
    const char* const modeNames[] = {"ASCII", "HEX", "Decimal", "Binary"};
    // The loop index is also the mode number kept in the options and given to the editor. The
    // buttons share one parent, which makes Qt treat them as mutually exclusive.
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QLatin1String(modeNames[i]), definition);
        option->setObjectName(QStringLiteral("OptionEditMode%1").arg(i));
        m_editModes[static_cast<size_t>(i)] = option;
        modeRow->addWidget(option);
        // A change of mode toggles two buttons, one off and one on. Reacting only to the one
        // switched on handles the change once.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                editModeClicked(i);
        });
    }
    modeRow->addStretch(1);
    m_cursorPosition = new QLabel(QStringLiteral("Pos. 1 / 0"), definition);
    m_cursorPosition->setObjectName(QStringLiteral("labCursorPos"));
    m_cursorPosition->setToolTip(QStringLiteral("Cursor Position / Sequence Size"));
    modeRow->addWidget(m_cursorPosition);
    defLayout->addLayout(modeRow);
    m_editor = new EditSequence(definition);
    m_editor->setObjectName(QStringLiteral("EditSequence1"));
    m_editor->setMinimumSize(600, 110);
    m_editor->setMessages(m_editorMessages.get());
    defLayout->addWidget(m_editor);
    defLayout->addWidget(new QLabel(actionSectionTitle, definition));
    m_actionTabs = new QTabWidget(definition);
    m_actionTabs->setObjectName(names.actions);
    defLayout->addWidget(m_actionTabs);
    m_variantArea = defLayout;
    layout->addWidget(definition);

    auto* documentation = new QGroupBox(QStringLiteral("Sequence Documentation"), this);
    buildDocumentation(documentation);
    layout->addWidget(documentation);

    auto* bottom = new QHBoxLayout;
    m_deleteButton = makeButton(QStringLiteral("Delete Sequence"), "cmdDelete", this);
    m_okButton = makeButton(QStringLiteral("OK"), "cmdOK", this);
    m_cancelButton = makeButton(QStringLiteral("Cancel"), "cmdCancel", this);
    m_applyButton = makeButton(QStringLiteral("Apply"), "cmdApply", this);
    m_helpButton = makeButton(QStringLiteral("Help"), "cmdHelp", this);
    bottom->addWidget(m_deleteButton);
    bottom->addStretch(1);
    for (QPushButton* b : {m_okButton, m_cancelButton, m_applyButton, m_helpButton})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    // Starts as not modified.
    m_applyButton->setEnabled(false);

    connect(m_backButton, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(m_forwardButton, &QPushButton::clicked, this, [this] { cmdForward_Click(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Cancel goes straight to reject: unsaved changes are dropped without a question.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(m_helpButton, &QPushButton::clicked, this, [this] { m_host.showHelpTopic(m_helpContext); });
    connect(m_shortcutLink, &ClickLabel::clicked, this, [this] { labClickShortcut_Click(); });
    // textChanged also fires when the program sets the name, not just on typing. That is why
    // showCurrentSequence disables Apply after it has filled the fields.
    connect(m_nameBox, &QLineEdit::textChanged, this, [this] { markModified(); });
    connect(m_editor, &EditSequence::Modify, this, [this] { markModified(); });
    connect(m_editor, &EditSequence::CursorMove, this, [this](int position) { cursorMoved(position); });
    connect(m_editor, &EditSequence::LostFocus, this, [this] { updateChecksumPreview(); });
    connect(m_actionTabs, &QTabWidget::currentChanged, this, [this] { updateChecksumPreview(); });
}

void SequenceDialogFrame::buildDocumentation(QGroupBox* box)
{
    auto* layout = new QVBoxLayout(box);
    m_documentation = new QTextEdit(box);
    m_documentation->setObjectName(QStringLiteral("rtfDoc"));
    // Pasted text arrives without its foreign formatting.
    m_documentation->setAcceptRichText(false);
    // The dialog has other controls: Tab moves on, as it does from every other box.
    m_documentation->setTabChangesFocus(true);
    m_documentation->setContextMenuPolicy(Qt::CustomContextMenu);
    m_documentation->setMinimumHeight(110);
    // As a rich-text box does, the selection (a placeholder is left selected) shows
    // only while the box has the focus.
    QPalette palette = m_documentation->palette();
    for (QPalette::ColorGroup group : {QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    m_documentation->setPalette(palette);
    // Two filters are needed: key and input method events go to the text box itself, while mouse
    // presses go to its viewport.
    m_documentation->installEventFilter(this);
    m_documentation->viewport()->installEventFilter(this);
    layout->addWidget(m_documentation);

    m_notePopup = new QMenu(m_documentation);
    m_noteCut = m_notePopup->addAction(QStringLiteral("Cut"));
    m_noteCopy = m_notePopup->addAction(QStringLiteral("Copy"));
    m_notePaste = m_notePopup->addAction(QStringLiteral("Paste"));
    m_noteDelete = m_notePopup->addAction(QStringLiteral("Delete"));
    m_notePopup->addSeparator();
    m_noteSelectAll = m_notePopup->addAction(QStringLiteral("Select All"));
    m_notePopup->addSeparator();
    m_noteDefaultFont = m_notePopup->addAction(QStringLiteral("Default Font"));
    m_notePopup->setObjectName(QStringLiteral("mnuNotePopup"));
    m_noteCut->setObjectName(QStringLiteral("mnuNoteCut"));
    m_noteCopy->setObjectName(QStringLiteral("mnuNoteCopy"));
    m_notePaste->setObjectName(QStringLiteral("mnuNotePaste"));
    m_noteDelete->setObjectName(QStringLiteral("mnuNoteDelete"));
    m_noteSelectAll->setObjectName(QStringLiteral("mnuNoteSelectAll"));
    m_noteDefaultFont->setObjectName(QStringLiteral("mnuNoteDefaultFont"));
    // The first flag limits a command to the time the menu is open, the second marks the record as
    // modified. Copy needs neither, Select All changes no content, and Default Font works without
    // the menu.
    connect(m_noteCut, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadCut, true, true); });
    connect(m_noteCopy, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadCopy, false, false); });
    connect(m_notePaste, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadPaste, true, true); });
    connect(m_noteDelete, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadDelete, true, true); });
    connect(m_noteSelectAll, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadSelectAll, true, false); });
    connect(m_noteDefaultFont, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::SetDefaultFont, false, true); });
    connect(m_documentation, &QTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { showNotePopup(m_documentation->mapToGlobal(at)); });
}

QWidget* SequenceDialogFrame::addPage(const QString& title)
{
    // Adding the first page makes it current and so triggers the preview update, which returns
    // early as long as there is no checksum page.
    auto* page = new QWidget(m_actionTabs);
    m_actionTabs->addTab(page, title);
    return page;
}

void SequenceDialogFrame::setSpecialCharactersAllowed(const QString& characters)
{
    m_editor->setSpecialCharactersAllowed(characters);
}

// Has to be called before formLoad, which fills the combo box created here. The optional widget is
// placed to the right of the box, which then gets a minimum width of 300 instead of 420.
void SequenceDialogFrame::addChecksumPage(QWidget* beside)
{
    m_checksumPage = addPage(QStringLiteral("Checksum"));
    m_checksumPage->setObjectName(QStringLiteral("checksumPage"));
    QWidget* const page = m_checksumPage;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    m_checksumSpec = new QComboBox(page);
    m_checksumSpec->setObjectName(QStringLiteral("comboChecksumSpec"));
    m_checksumSpec->setEditable(true);
    // Enter must not add the typed text to the list of examples.
    m_checksumSpec->setInsertPolicy(QComboBox::NoInsert);
    m_checksumSpec->setMinimumWidth(beside ? 300 : 420);
    // The long example lines show in the open list; they do not set the dialog's width.
    m_checksumSpec->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(m_checksumSpec, 1);
    if (beside)
        row->addWidget(beside);
    layout->addLayout(row);
    m_checksumExample = new QLabel(QStringLiteral("Preview: "), page);
    m_checksumExample->setObjectName(QStringLiteral("labChecksumExample"));
    m_checksumExplained = new QLabel(QStringLiteral("Description: "), page);
    m_checksumExplained->setObjectName(QStringLiteral("labChecksumExplained"));
    m_checksumExplained->setWordWrap(true);
    QFont small = m_checksumExplained->font();
    // A font defined in pixels reports a point size of -1, and scaling that would be meaningless.
    // A size of 10 becomes 8.5.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    m_checksumExplained->setFont(small);
    connect(m_checksumSpec, &QComboBox::editTextChanged, this, [this] { checksumTextChanged(); });
    // Choosing the entry already shown leaves the text as it is and sends no editTextChanged, so
    // activated is handled as well.
    connect(m_checksumSpec, &QComboBox::activated, this, [this] { checksumTextChanged(); });
    layout->addWidget(m_checksumExample);
    layout->addWidget(m_checksumExplained);
    layout->addStretch(1);
}

// The variant fills its pages after the documentation and the buttons exist, which puts
// them last in the focus chain; Tab goes from the tabs into the shown page instead.
void SequenceDialogFrame::orderPageFocus()
{
    // The controls are collected first and reordered afterwards, because setTabOrder changes the
    // very chain the loop walks. The chain is circular, so the walk ends when it is back at the
    // dialog.
    QList<QWidget*> pageControls;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        // Skipped are the tab bar, controls that hand their focus to another widget and those Tab
        // does not stop at.
        if (w != m_actionTabs->tabBar() && m_actionTabs->isAncestorOf(w) && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus))
            pageControls.append(w);
    }
    QWidget* previous = m_actionTabs;
    for (QWidget* w : pageControls) {
        // Each control is linked behind the one before it: with A and B on the pages the order
        // becomes tabs, A, B.
        setTabOrder(previous, w);
        previous = w;
    }
}

// ---- load and activation -------------------------------------------------------------------------

void SequenceDialogFrame::formLoad()
{
    // Stays set until formActivate, so the signals raised while the controls are filled do not
    // count as edits by the user.
    m_isLoading = true;
    const Tweaks& tweaks = m_host.tweaks();
    // A setting outside the range is pulled to the nearest limit, so 0 gives a maximum length of
    // 1.
    m_editor->setMaxSequenceLen(std::clamp(tweaks.MaximumSequenceLen, 1, EditSequence::kMaxSequenceLenLimit));
    m_editor->setMaxSequenceNotify(MAX_MSGBOX);
    m_editor->setCharacterColorMode(std::clamp(tweaks.EditCharacterColorMode, 0, 1));
    // The editor works on its own sequence clipboard; done hands it back to the program.
    m_lists.sequenceClipboard().putSequenceClipboardToEditor(*m_editor);
    const int mode = std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3);
    // Checking the button runs editModeClicked, which sets the editor's mode. As m_isLoading is
    // set, the display mode of the program is left alone.
    m_editModes[static_cast<size_t>(mode)]->setChecked(true);
    updateUserShortcuts();
    ClChecksumCalc::addExamplesToCombo(m_checksumSpec);
    // The open list shows the example lines whole, wider than the box when it must.
    m_checksumSpec->view()->setMinimumWidth(m_checksumSpec->view()->sizeHintForColumn(0) +
                                               2 * m_checksumSpec->view()->frameWidth());
    variantSetUp();
    // Comes after variantSetUp, so that controls added there are found as well.
    orderPageFocus();
    ClProjectNotesMgr::ProjectState state;
    state.projectModified = [this] { return m_host.projectModified(); };
    // The project changes only when the record is applied.
    m_notesMgr = std::make_unique<ClProjectNotesMgr>(m_lists, m_host.userOptions(), state);
    m_notesMgr->SetRtfControl(m_documentation);
    m_actionTabs->setCurrentIndex(0);
    // Needs the notes manager created above: loadSequence uses it without a null check, unlike the
    // handlers that may run earlier.
    showCurrentSequence();
}

// Runs on the first show and again after the shortcut options were opened. It puts the cursor
// behind the last code and moves the focus to the name if that is still empty.
void SequenceDialogFrame::formActivate()
{
    m_editor->SetCursor(m_editor->size());
    if (m_nameBox->text().isEmpty())
        m_nameBox->setFocus(Qt::OtherFocusReason);
    updateChecksumPreview();
    // Cleared last, so changes raised by the steps above are still treated as loading.
    m_isLoading = false;
}

void SequenceDialogFrame::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_keyPreview->setActive(true);
    // The activation belongs to the first show. Later ones only switch the key preview on again,
    // so the cursor stays where the user left it.
    if (!m_activated) {
        m_activated = true;
        formActivate();
    }
}

void SequenceDialogFrame::hideEvent(QHideEvent* event)
{
    // A hidden dialog must not go on reacting to Enter and Escape.
    m_keyPreview->setActive(false);
    QDialog::hideEvent(event);
}

void SequenceDialogFrame::done(int result)
{
    // OK and Cancel both come through here, so a copied sequence is kept even when the record's
    // changes are dropped. The flag prevents a second transfer.
    if (!m_unloaded) {
        m_unloaded = true;
        // A sequence copied inside the editor becomes the program's sequence clipboard.
        m_lists.sequenceClipboard().getSequenceClipboardFromEditor(
            *m_editor, std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3));
    }
    QDialog::done(result);
}

// ---- records -------------------------------------------------------------------------------------

int SequenceDialogFrame::currentIndex() const { return const_cast<SequenceDialogFrame*>(this)->dialogIndex(); }

bool SequenceDialogFrame::isModified() const { return m_applyButton->isEnabled(); }

void SequenceDialogFrame::showCurrentSequence()
{
    // The stored index may no longer fit the list, so it is brought into range before any record
    // is read with it.
    clampIndex(dialogIndex());
    loadSequence(dialogIndex());
    // Filling the fields has sent change signals that may have enabled the button; what is shown
    // now equals the stored record.
    m_applyButton->setEnabled(false);
    updateBackButton();
    updateForwardButton();
}

// Also called with the index of the blank record, so the record functions have to accept
// listCount(). The name is set before hasContent is asked, because that looks at the name box.
void SequenceDialogFrame::loadSequence(int index)
{
    m_indexLabel->setText(QString::number(index));
    m_nameBox->setText(recordName(index));
    m_editor->SetIntegerSequence(recordSequence(index).IntSequence());
    loadVariantFields(index);
    m_checksumSpec->setEditText(recordChecksumSpec(index));
    loadVariantAfterChecksum(index);
    if (hasContent()) {
        readDocumentation(index);
        m_documentation->setEnabled(true);
    } else {
        // A record without content shows a placeholder, and its documentation box is locked until
        // there is something to document.
        m_notesMgr->NotepadReset(ClProjectNotesMgr::NOTE_NEW_SEQUENCE);
        m_documentation->setEnabled(false);
    }
    // With three stored records the indexes 0 to 2 are stored and 3 is blank. The blank one cannot
    // be deleted, and OK is not its default button, so Enter is free for formKeyPress to store it.
    const bool stored = index != listCount();
    m_deleteButton->setEnabled(stored);
    setOkDefault(stored);
    // Comes last because the preview combines the sequence with the checksum text.
    updateChecksumPreview();
}

// The name counts as typed, but the sequence as stored in the record. Blanks alone are not a name.
bool SequenceDialogFrame::hasContent() const
{
    if (!m_nameBox->text().trimmed().isEmpty())
        return true;
    const int index = currentIndex();
    return index >= 0 && index <= listCount() && recordSequence(index).size() > 0;
}

void SequenceDialogFrame::markModified()
{
    // During loading only the flag is held back; the documentation box still follows the content.
    if (!m_isLoading)
        m_applyButton->setEnabled(true);
    updateNotesState();
}

void SequenceDialogFrame::updateNotesState()
{
    if (!m_notesMgr)
        return;
    // What the user wrote stays in the box while the name is retyped; only a
    // placeholder is exchanged.
    const bool content = hasContent();
    // Acts only when the content and the state of the box disagree. The first letter of a name in
    // a blank record unlocks the box, and deleting that letter locks it again.
    if (content && !m_documentation->isEnabled()) {
        if (m_notesMgr->IsEmpty())
            m_notesMgr->NotepadReset(ClProjectNotesMgr::NOTE_EDITABLE);
        m_documentation->setEnabled(true);
    } else if (!content && m_documentation->isEnabled()) {
        if (m_notesMgr->IsEmpty())
            m_notesMgr->NotepadReset(ClProjectNotesMgr::NOTE_NEW_SEQUENCE);
        m_documentation->setEnabled(false);
    }
}

void SequenceDialogFrame::updateBackButton() { m_backButton->setEnabled(currentIndex() != 0); }

// Forward stays available on the last stored record, since one more step leads to the blank one.
// With three records it is disabled at index 3.
void SequenceDialogFrame::updateForwardButton() { m_forwardButton->setEnabled(currentIndex() < listCount()); }

void SequenceDialogFrame::setOkDefault(bool isDefault) { m_okButton->setDefault(isDefault); }

// From here on the record counts as stored. The enabled Delete button also tells formKeyPress that
// Enter no longer means storing a blank record.
void SequenceDialogFrame::blankRecordStored()
{
    m_deleteButton->setEnabled(true);
    setOkDefault(true);
}

void SequenceDialogFrame::notifyListsChanged() { emit listsChanged(); }

QString SequenceDialogFrame::typedName() const { return m_nameBox->text(); }

// Read from the editor and not from the record, so codes not yet applied are included.
ClSequence SequenceDialogFrame::editorSequence() const
{
    ClSequence sequence;
    sequence.setSequence(m_editor->GetIntegerSequence());
    return sequence;
}

// The calculator works on a copy, and the user's own wording is what gets stored. A text it
// reports as not used is stored as an empty string.
QString SequenceDialogFrame::checksumSpecToStore()
{
    const QString typed = m_checksumSpec->currentText();
    QString parsed = typed;
    m_checksumCalc->setChecksumSpec(parsed);
    return m_checksumCalc->notUsed() ? QString() : typed;
}

QString SequenceDialogFrame::documentationToStore() { return m_notesMgr->getRtfContents(); }

QString SequenceDialogFrame::listText(const ClSequence& sequence) const
{
    return sequence.getSeqRepresentation(m_host.userOptions().textSetup.sequenceDisplayMode, true);
}

DialogAnswer SequenceDialogFrame::ask(const QString& text, DialogButtons buttons, bool secondIsDefault,
                                      int helpContext)
{
    DialogMessage message;
    message.text = text;
    message.title = windowTitle();
    message.icon = MessageIcon::Warning;
    message.buttons = buttons;
    message.secondIsDefault = secondIsDefault;
    message.helpContext = helpContext;
    return m_host.messageBox(this, message);
}

// False means that the user chose to apply and applying failed; the caller must then stay on this
// record. "No" returns true and leaves the changes to be overwritten.
bool SequenceDialogFrame::confirmApplyChanges()
{
    if (!isModified())
        return true;
    if (ask(kApplyQuestion, DialogButtons::YesNo, false) == DialogAnswer::Yes)
        return applyChanges();
    return true;
}

// ---- buttons -------------------------------------------------------------------------------------

void SequenceDialogFrame::cmdBack_Click()
{
    if (currentIndex() > 0 && confirmApplyChanges()) {
        // dialogIndex returns a reference, so this assignment moves the dialog. The index is read
        // again here because applying the changes may have run in between.
        dialogIndex() = currentIndex() - 1;
        showCurrentSequence();
    }
}

void SequenceDialogFrame::cmdForward_Click()
{
    if (currentIndex() < listCount() && confirmApplyChanges()) {
        dialogIndex() = currentIndex() + 1;
        showCurrentSequence();
    }
}

void SequenceDialogFrame::cmdOK_Click()
{
    // A failed apply keeps the dialog open with the input intact. An unmodified record is not
    // written again.
    if (isModified() && !applyChanges())
        return;
    accept();
}

void SequenceDialogFrame::cmdApply_Click()
{
    // After a failure Apply stays enabled, so the record still counts as modified.
    if (!applyChanges())
        return;
    m_applyButton->setEnabled(false);
    // Storing the blank record can lengthen the list, which makes Forward available.
    updateBackButton();
    updateForwardButton();
}

void SequenceDialogFrame::cmdDelete_Click()
{
    const int index = currentIndex();
    // The blank record is not in the list, so there is nothing to delete.
    if (index >= listCount())
        return;
    if (ask(deleteQuestion(index), DialogButtons::OkCancel, false) != DialogAnswer::Ok)
        return;
    deleteRecord(index);
    // The same index is loaded again. If the last of three records was deleted, index 2 equals the
    // new count and shows the blank record. Edits not yet applied go with the deleted record,
    // hence no question about them.
    loadSequence(index);
    m_applyButton->setEnabled(false);
    updateBackButton();
    updateForwardButton();
    m_host.EnableSave();
    notifyListsChanged();
}

void SequenceDialogFrame::labClickShortcut_Click()
{
    m_host.showOptions(4);
    // The shortcuts may have changed while the options were open, so the editor gets them anew.
    updateUserShortcuts();
    formActivate();
}

void SequenceDialogFrame::updateUserShortcuts()
{
    m_editor->SetUserShortcuts(userShortcutsToString(userShortcutTable()));
}

// Returns true when the key is used up. Enter is used only on a blank, named record; in other
// cases it is left to the default button.
bool SequenceDialogFrame::formKeyPress(int keyAscii)
{
    if (keyAscii == 27) {
        reject();
        return true;
    }
    if (keyAscii != 13)
        return false;
    if (currentIndex() != listCount() || m_deleteButton->isEnabled() || m_nameBox->text().isEmpty())
        return false;
    // A name without a sequence is not stored; the cursor goes to the editor for the missing part
    // instead.
    if (m_editor->size() == 0) {
        m_editor->SetCursor();
        return true;
    }
    if (applyChanges()) {
        // Goes on to the next blank record, so several can be entered in a row. With three records
        // the blank one is index 3; after storing it the count is 4 and index 4 is shown. If
        // applying fails, the record stays.
        dialogIndex() = listCount();
        showCurrentSequence();
        m_nameBox->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// ---- edit mode, cursor, checksum ---------------------------------------------------------------

void SequenceDialogFrame::editModeClicked(int index)
{
    // Stored before the preview is updated, because the preview reads the mode from the options.
    m_host.userOptions().textSetup.sequenceEditMode = index;
    m_editor->setEditMode(index);
    if (!m_isLoading)
        m_host.setSequencesDisplayMode(index);
    updateChecksumPreview();
}

void SequenceDialogFrame::cursorMoved(int cursorPosition)
{
    // The position arrives counted from 0 and is shown from 1. An empty editor gives "Pos. 1 / 0",
    // and the place behind the last of five codes gives "Pos. 6 / 5".
    const QString caption =
        QStringLiteral("Pos. %1 / %2").arg(cursorPosition + 1).arg(m_editor->size());
    if (m_cursorPosition->text() != caption)
        m_cursorPosition->setText(caption);
}

void SequenceDialogFrame::checksumTextChanged()
{
    markModified();
    updateChecksumPreview();
}

void SequenceDialogFrame::updateChecksumPreview()
{
    // Setting the combo box text below sends signals that lead back here, and m_inPreview stops
    // that recursion. The other tests cover the time before the checksum page exists or its
    // examples are loaded.
    if (m_inPreview || !m_checksumPage || m_checksumSpec->count() == 0)
        return;
    m_inPreview = true;
    // An emptied box falls back to the first entry, so there is always a text to explain.
    if (m_checksumSpec->currentText().trimmed().isEmpty()) {
        m_checksumSpec->setCurrentIndex(0);
        m_checksumSpec->setEditText(m_checksumSpec->itemText(0));
    }
    QString spec = m_checksumSpec->currentText();
    m_checksumCalc->setChecksumSpec(spec);
    const ClSequence sequence = editorSequence();
    const int mode = std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3);
    m_checksumExample->setText(QStringLiteral("Preview: ") + m_checksumCalc->getDocumentedSequence(sequence, mode));
    m_checksumExplained->setText(QStringLiteral("Description: ") + m_checksumCalc->getChecksumSpecExplanation());
    m_inPreview = false;
}

// ---- documentation box ---------------------------------------------------------------------------

void SequenceDialogFrame::updateNotesMenu()
{
    // Cut, Copy and Delete need a selection.
    const bool selection = m_documentation->textCursor().hasSelection();
    m_noteCut->setEnabled(selection);
    m_noteCopy->setEnabled(selection);
    m_noteDelete->setEnabled(selection);
    m_noteSelectAll->setEnabled(true);
}

void SequenceDialogFrame::showNotePopup(const QPoint& globalPos)
{
    updateNotesMenu();
    // The tag stays set while exec runs, which is the time in which a chosen entry is triggered;
    // notePopupEntry checks it.
    m_notePopupTag = QStringLiteral("VIS");
    // When a runner is set it takes the place of exec, which would wait for the user.
    if (m_popupRunner)
        m_popupRunner(*m_notePopup, globalPos);
    else
        m_notePopup->exec(globalPos);
    m_notePopupTag.clear();
}

void SequenceDialogFrame::notePopupEntry(void (ClProjectNotesMgr::*command)(), bool onlyWhileShown, bool modifies)
{
    // Commands bound to the open menu are ignored when their action is triggered in some other
    // way.
    if (!m_notesMgr || (onlyWhileShown && m_notePopupTag != QStringLiteral("VIS")))
        return;
    (m_notesMgr.get()->*command)();
    if (modifies)
        markModified();
}

// True means the key was carried out through the notes manager and must not reach the text box as
// well.
bool SequenceDialogFrame::rtfDocKeyDown(QKeyEvent* event)
{
    updateNotesMenu();
    const int keyCode = virtualKeyFromQt(event->key(), event->modifiers());
    const int shift = shiftMaskFromQt(event->modifiers());
    const bool ctrl = (shift & SHORTCUT_CTRL) != 0;
    const bool shifted = (shift & SHORTCUT_SHIFT) != 0;
    // Letter keys are numbered in a row from A, so 'C' is compared with KeyA + 2.
    auto letter = [keyCode](char c) { return keyCode == vk::KeyA + (c - 'A'); };
    // Tested before the plain Delete below, which would otherwise catch Shift+Delete as well.
    if ((ctrl && letter('X')) || (shifted && keyCode == vk::Delete)) {
        m_notesMgr->NotepadCut();
        markModified();
        return true;
    }
    if (keyCode == vk::Delete) {
        // The box deletes the text itself, so the change is only noted here and the key is passed
        // on.
        markModified();
        return false;
    }
    if (ctrl && (letter('C') || keyCode == vk::Insert)) {
        m_notesMgr->NotepadCopy();
        return true;
    }
    if (ctrl && letter('A')) {
        m_notesMgr->NotepadSelectAll();
        return true;
    }
    if ((ctrl && letter('V')) || (shifted && keyCode == vk::Insert)) {
        m_notesMgr->NotepadPaste();
        markModified();
        return true;
    }
    if (ctrl && letter('D')) {
        m_notesMgr->SetDefaultFont();
        markModified();
        return true;
    }
    return false;
}

// Runs before the character is inserted, so a placeholder is gone by the time the text arrives.
void SequenceDialogFrame::rtfDocKeyPress()
{
    m_notesMgr->clearDefaultText();
    // characterCount includes the closing paragraph mark: for "abc" it is 4, and the end of the
    // text is position 3. Typing there starts with the default font, while inside the text the
    // surrounding format is kept.
    if (m_documentation->textCursor().selectionStart() == m_documentation->document()->characterCount() - 1)
        m_notesMgr->SetDefaultFont();
    markModified();
}

bool SequenceDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (m_notesMgr && watched == m_documentation && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The commands are tried first; keys they use up never count as typed text.
        if (rtfDocKeyDown(key))
            return true;
        // A character the box is about to insert (Enter and Backspace included); Tab
        // moves the focus on.
        const bool focusKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!focusKey && !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            rtfDocKeyPress();
    } else if (m_notesMgr && watched == m_documentation && event->type() == QEvent::InputMethod) {
        // Text of an input method (dead keys, compose, other scripts) comes without a
        // key press.
        if (!static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            rtfDocKeyPress();
    } else if (m_notesMgr && watched == m_documentation->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click can change the selection, so the menu entries are brought up to date.
        updateNotesMenu();
    }
    return QDialog::eventFilter(watched, event);
}
