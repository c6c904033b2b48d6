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

const QString kApplyQuestion = QStringLiteral("The current sequence has been modified. Do you want to apply the new "
                                              "sequence? (Choose 'No' to discard the changes.)");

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

SequenceDialogFrame::SequenceDialogFrame(SequenceDialogHost& host, const QString& caption, const QString& indexName,
                                         const QString& nameBoxName, const QString& actionSectionTitle,
                                         int helpContext, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_host(host), m_lists(host.sequenceLists()), m_helpContext(helpContext),
      m_checksumCalc(std::make_unique<ClChecksumCalc>()),
      m_editorMessages(std::make_unique<HostEditorMessages>(host))
{
    setWindowTitle(caption);
    buildFrame(indexName, nameBoxName, actionSectionTitle);
    m_keyPreview = new FormKeyPreview(this, [this](QKeyEvent* key) {
        if (FormKeyPreview::isFormEnter(key))
            return formKeyPress(13);
        return key->key() == Qt::Key_Escape && formKeyPress(27);
    });
}

SequenceDialogFrame::~SequenceDialogFrame()
{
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
    const QList<QObject*> children = findChildren<QObject*>();
    for (QObject* child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
}

// ---- layout --------------------------------------------------------------------------------------

void SequenceDialogFrame::buildFrame(const QString& indexName, const QString& nameBoxName,
                                     const QString& actionSectionTitle)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Index"), this));
    lblIndex = new QLabel(QStringLiteral("ID"), this);
    lblIndex->setObjectName(indexName);
    lblIndex->setFrameShape(QFrame::StyledPanel);
    lblIndex->setMinimumWidth(40);
    top->addWidget(lblIndex);
    cmdBack = makeButton(QStringLiteral("<"), "cmdBack", this);
    cmdForward = makeButton(QStringLiteral(">"), "cmdForward", this);
    cmdBack->setFixedWidth(32);
    cmdForward->setFixedWidth(32);
    top->addWidget(cmdBack);
    top->addWidget(cmdForward);
    top->addStretch(1);
    labClickShortcut = new ClickLabel(QStringLiteral("Control Characters Shortcuts"), this);
    labClickShortcut->setObjectName(QStringLiteral("labClickShortcut"));
    labClickShortcut->makeLink();
    top->addWidget(labClickShortcut);
    layout->addLayout(top);

    auto* definition = new QGroupBox(QStringLiteral("Sequence Definition"), this);
    auto* defLayout = new QVBoxLayout(definition);
    defLayout->addWidget(new QLabel(QStringLiteral("1 - Name"), definition));
    txtName = new QLineEdit(definition);
    txtName->setObjectName(nameBoxName);
    txtName->setMaxLength(255);
    defLayout->addWidget(txtName);
    defLayout->addWidget(new QLabel(QStringLiteral("2 - Sequence"), definition));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Edit Mode"), definition));
    const char* const modeNames[] = {"ASCII", "HEX", "Decimal", "Binary"};
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QLatin1String(modeNames[i]), definition);
        option->setObjectName(QStringLiteral("OptionEditMode%1").arg(i));
        OptionEditMode[static_cast<size_t>(i)] = option;
        modeRow->addWidget(option);
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                editModeClicked(i);
        });
    }
    modeRow->addStretch(1);
    labCursorPos = new QLabel(QStringLiteral("Pos. 1 / 0"), definition);
    labCursorPos->setObjectName(QStringLiteral("labCursorPos"));
    labCursorPos->setToolTip(QStringLiteral("Cursor Position / Sequence Size"));
    modeRow->addWidget(labCursorPos);
    defLayout->addLayout(modeRow);
    EditSequence1 = new EditSequence(definition);
    EditSequence1->setObjectName(QStringLiteral("EditSequence1"));
    EditSequence1->setMinimumSize(600, 110);
    EditSequence1->setMessages(m_editorMessages.get());
    defLayout->addWidget(EditSequence1);
    defLayout->addWidget(new QLabel(actionSectionTitle, definition));
    tabStrip = new QTabWidget(definition);
    defLayout->addWidget(tabStrip);
    m_variantArea = defLayout;
    layout->addWidget(definition);

    auto* documentation = new QGroupBox(QStringLiteral("Sequence Documentation"), this);
    buildDocumentation(documentation);
    layout->addWidget(documentation);

    auto* bottom = new QHBoxLayout;
    cmdDelete = makeButton(QStringLiteral("Delete Sequence"), "cmdDelete", this);
    cmdOK = makeButton(QStringLiteral("OK"), "cmdOK", this);
    cmdCancel = makeButton(QStringLiteral("Cancel"), "cmdCancel", this);
    cmdApply = makeButton(QStringLiteral("Apply"), "cmdApply", this);
    cmdHelp = makeButton(QStringLiteral("Help"), "cmdHelp", this);
    bottom->addWidget(cmdDelete);
    bottom->addStretch(1);
    for (QPushButton* b : {cmdOK, cmdCancel, cmdApply, cmdHelp})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    cmdApply->setEnabled(false);

    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdForward, &QPushButton::clicked, this, [this] { cmdForward_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { m_host.showHelpTopic(m_helpContext); });
    connect(labClickShortcut, &ClickLabel::clicked, this, [this] { labClickShortcut_Click(); });
    connect(txtName, &QLineEdit::textChanged, this, [this] { markModified(); });
    connect(EditSequence1, &EditSequence::Modify, this, [this] { markModified(); });
    connect(EditSequence1, &EditSequence::CursorMove, this, [this](int position) { cursorMoved(position); });
    connect(EditSequence1, &EditSequence::LostFocus, this, [this] { updateChecksumPreview(); });
    connect(tabStrip, &QTabWidget::currentChanged, this, [this] { updateChecksumPreview(); });
}

void SequenceDialogFrame::buildDocumentation(QGroupBox* box)
{
    auto* layout = new QVBoxLayout(box);
    rtfDoc = new QTextEdit(box);
    rtfDoc->setObjectName(QStringLiteral("rtfDoc"));
    rtfDoc->setAcceptRichText(false);
    // The dialog has other controls: Tab moves on, as it does from every other box.
    rtfDoc->setTabChangesFocus(true);
    rtfDoc->setContextMenuPolicy(Qt::CustomContextMenu);
    rtfDoc->setMinimumHeight(110);
    // As a rich-text box does, the selection (a placeholder is left selected) shows
    // only while the box has the focus.
    QPalette palette = rtfDoc->palette();
    for (QPalette::ColorGroup group : {QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    rtfDoc->setPalette(palette);
    rtfDoc->installEventFilter(this);
    rtfDoc->viewport()->installEventFilter(this);
    layout->addWidget(rtfDoc);

    mnuNotePopup = new QMenu(rtfDoc);
    mnuNoteCut = mnuNotePopup->addAction(QStringLiteral("Cut"));
    mnuNoteCopy = mnuNotePopup->addAction(QStringLiteral("Copy"));
    mnuNotePaste = mnuNotePopup->addAction(QStringLiteral("Paste"));
    mnuNoteDelete = mnuNotePopup->addAction(QStringLiteral("Delete"));
    mnuNotePopup->addSeparator();
    mnuNoteSelectAll = mnuNotePopup->addAction(QStringLiteral("Select All"));
    mnuNotePopup->addSeparator();
    mnuNoteDefaultFont = mnuNotePopup->addAction(QStringLiteral("Default Font"));
    connect(mnuNoteCut, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadCut, true, true); });
    connect(mnuNoteCopy, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadCopy, false, false); });
    connect(mnuNotePaste, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadPaste, true, true); });
    connect(mnuNoteDelete, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadDelete, true, true); });
    connect(mnuNoteSelectAll, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::NotepadSelectAll, true, false); });
    connect(mnuNoteDefaultFont, &QAction::triggered, this,
            [this] { notePopupEntry(&ClProjectNotesMgr::SetDefaultFont, false, true); });
    connect(rtfDoc, &QTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { showNotePopup(rtfDoc->mapToGlobal(at)); });
}

QWidget* SequenceDialogFrame::addPage(const QString& title)
{
    auto* page = new QWidget(tabStrip);
    tabStrip->addTab(page, title);
    return page;
}

void SequenceDialogFrame::addChecksumPage(QWidget* beside)
{
    m_checksumPage = addPage(QStringLiteral("Checksum"));
    m_checksumPage->setObjectName(QStringLiteral("checksumPage"));
    QWidget* const page = m_checksumPage;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    comboChecksumSpec = new QComboBox(page);
    comboChecksumSpec->setObjectName(QStringLiteral("comboChecksumSpec"));
    comboChecksumSpec->setEditable(true);
    comboChecksumSpec->setInsertPolicy(QComboBox::NoInsert);
    comboChecksumSpec->setMinimumWidth(beside ? 300 : 420);
    // The long example lines show in the open list; they do not set the dialog's width.
    comboChecksumSpec->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(comboChecksumSpec, 1);
    if (beside)
        row->addWidget(beside);
    layout->addLayout(row);
    labChecksumExample = new QLabel(QStringLiteral("Preview: "), page);
    labChecksumExample->setObjectName(QStringLiteral("labChecksumExample"));
    labChecksumExplained = new QLabel(QStringLiteral("Description: "), page);
    labChecksumExplained->setObjectName(QStringLiteral("labChecksumExplained"));
    labChecksumExplained->setWordWrap(true);
    QFont small = labChecksumExplained->font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    labChecksumExplained->setFont(small);
    connect(comboChecksumSpec, &QComboBox::editTextChanged, this, [this] { checksumTextChanged(); });
    connect(comboChecksumSpec, &QComboBox::activated, this, [this] { checksumTextChanged(); });
    layout->addWidget(labChecksumExample);
    layout->addWidget(labChecksumExplained);
    layout->addStretch(1);
}

// The variant fills its pages after the documentation and the buttons exist, which puts
// them last in the focus chain; Tab goes from the tabs into the shown page instead.
void SequenceDialogFrame::orderPageFocus()
{
    QList<QWidget*> pageControls;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (w != tabStrip->tabBar() && tabStrip->isAncestorOf(w) && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus))
            pageControls.append(w);
    }
    QWidget* previous = tabStrip;
    for (QWidget* w : pageControls) {
        setTabOrder(previous, w);
        previous = w;
    }
}

// ---- load and activation -------------------------------------------------------------------------

void SequenceDialogFrame::formLoad()
{
    m_isLoading = true;
    const Tweaks& tweaks = m_host.tweaks();
    EditSequence1->setMaxSequenceLen(std::clamp(tweaks.MaximumSequenceLen, 1, EditSequence::kMaxSequenceLenLimit));
    EditSequence1->setMaxSequenceNotify(MAX_MSGBOX);
    EditSequence1->setCharacterColorMode(std::clamp(tweaks.EditCharacterColorMode, 0, 1));
    m_lists.sequenceClipboard().putSequenceClipboardToEditor(*EditSequence1);
    const int mode = std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3);
    OptionEditMode[static_cast<size_t>(mode)]->setChecked(true);
    updateUserShortcuts();
    ClChecksumCalc::addExamplesToCombo(comboChecksumSpec);
    // The open list shows the example lines whole, wider than the box when it must.
    comboChecksumSpec->view()->setMinimumWidth(comboChecksumSpec->view()->sizeHintForColumn(0) +
                                               2 * comboChecksumSpec->view()->frameWidth());
    variantSetUp();
    orderPageFocus();
    ClProjectNotesMgr::ProjectState state;
    state.projectModified = [this] { return m_host.projectModified(); };
    // The project changes only when the record is applied.
    m_notesMgr = std::make_unique<ClProjectNotesMgr>(m_lists, m_host.userOptions(), state);
    m_notesMgr->SetRtfControl(rtfDoc);
    tabStrip->setCurrentIndex(0);
    showCurrentSequence();
}

void SequenceDialogFrame::formActivate()
{
    EditSequence1->SetCursor(EditSequence1->size());
    if (txtName->text().isEmpty())
        txtName->setFocus(Qt::OtherFocusReason);
    updateChecksumPreview();
    m_isLoading = false;
}

void SequenceDialogFrame::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_keyPreview->setActive(true);
    if (!m_activated) {
        m_activated = true;
        formActivate();
    }
}

void SequenceDialogFrame::hideEvent(QHideEvent* event)
{
    m_keyPreview->setActive(false);
    QDialog::hideEvent(event);
}

void SequenceDialogFrame::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        // A sequence copied inside the editor becomes the program's sequence clipboard.
        m_lists.sequenceClipboard().getSequenceClipboardFromEditor(
            *EditSequence1, std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3));
    }
    QDialog::done(result);
}

// ---- records -------------------------------------------------------------------------------------

int SequenceDialogFrame::currentIndex() const { return const_cast<SequenceDialogFrame*>(this)->dialogIndex(); }

bool SequenceDialogFrame::isModified() const { return cmdApply->isEnabled(); }

void SequenceDialogFrame::showCurrentSequence()
{
    clampIndex(dialogIndex());
    loadSequence(dialogIndex());
    cmdApply->setEnabled(false);
    updateBackButton();
    updateForwardButton();
}

void SequenceDialogFrame::loadSequence(int index)
{
    lblIndex->setText(QString::number(index));
    txtName->setText(recordName(index));
    EditSequence1->SetIntegerSequence(recordSequence(index).IntSequence());
    loadVariantFields(index);
    comboChecksumSpec->setEditText(recordChecksumSpec(index));
    loadVariantAfterChecksum(index);
    if (hasContent()) {
        readDocumentation(index);
        rtfDoc->setEnabled(true);
    } else {
        m_notesMgr->NotepadReset(ClProjectNotesMgr::NOTE_NEW_SEQUENCE);
        rtfDoc->setEnabled(false);
    }
    const bool stored = index != listCount();
    cmdDelete->setEnabled(stored);
    setOkDefault(stored);
    updateChecksumPreview();
}

bool SequenceDialogFrame::hasContent() const
{
    if (!txtName->text().trimmed().isEmpty())
        return true;
    const int index = currentIndex();
    return index >= 0 && index <= listCount() && recordSequence(index).size() > 0;
}

void SequenceDialogFrame::markModified()
{
    if (!m_isLoading)
        cmdApply->setEnabled(true);
    updateNotesState();
}

void SequenceDialogFrame::updateNotesState()
{
    if (!m_notesMgr)
        return;
    // What the user wrote stays in the box while the name is retyped; only a
    // placeholder is exchanged.
    const bool content = hasContent();
    if (content && !rtfDoc->isEnabled()) {
        if (m_notesMgr->IsEmpty())
            m_notesMgr->NotepadReset(ClProjectNotesMgr::NOTE_EDITABLE);
        rtfDoc->setEnabled(true);
    } else if (!content && rtfDoc->isEnabled()) {
        if (m_notesMgr->IsEmpty())
            m_notesMgr->NotepadReset(ClProjectNotesMgr::NOTE_NEW_SEQUENCE);
        rtfDoc->setEnabled(false);
    }
}

void SequenceDialogFrame::updateBackButton() { cmdBack->setEnabled(currentIndex() != 0); }

void SequenceDialogFrame::updateForwardButton() { cmdForward->setEnabled(currentIndex() < listCount()); }

void SequenceDialogFrame::setOkDefault(bool isDefault) { cmdOK->setDefault(isDefault); }

void SequenceDialogFrame::blankRecordStored()
{
    cmdDelete->setEnabled(true);
    setOkDefault(true);
}

void SequenceDialogFrame::notifyListsChanged()
{
    if (listsChanged)
        listsChanged();
}

ClSequence SequenceDialogFrame::editorSequence() const
{
    ClSequence sequence;
    sequence.setSequence(EditSequence1->GetIntegerSequence());
    return sequence;
}

QString SequenceDialogFrame::checksumSpecToStore()
{
    const QString typed = comboChecksumSpec->currentText();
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
    if (isModified() && !applyChanges())
        return;
    accept();
}

void SequenceDialogFrame::cmdApply_Click()
{
    if (!applyChanges())
        return;
    cmdApply->setEnabled(false);
    updateBackButton();
    updateForwardButton();
}

void SequenceDialogFrame::cmdDelete_Click()
{
    const int index = currentIndex();
    if (index >= listCount())
        return;
    if (ask(deleteQuestion(index), DialogButtons::OkCancel, false) != DialogAnswer::Ok)
        return;
    deleteRecord(index);
    loadSequence(index);
    cmdApply->setEnabled(false);
    updateBackButton();
    updateForwardButton();
    m_host.EnableSave();
    notifyListsChanged();
}

void SequenceDialogFrame::labClickShortcut_Click()
{
    m_host.showOptions(4);
    updateUserShortcuts();
    formActivate();
}

void SequenceDialogFrame::updateUserShortcuts()
{
    EditSequence1->SetUserShortcuts(userShortcutsToString(userShortcutTable()));
}

bool SequenceDialogFrame::formKeyPress(int keyAscii)
{
    if (keyAscii == 27) {
        reject();
        return true;
    }
    if (keyAscii != 13)
        return false;
    if (currentIndex() != listCount() || cmdDelete->isEnabled() || txtName->text().isEmpty())
        return false;
    if (EditSequence1->size() == 0) {
        EditSequence1->SetCursor();
        return true;
    }
    if (applyChanges()) {
        dialogIndex() = listCount();
        showCurrentSequence();
        txtName->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// ---- edit mode, cursor, checksum ---------------------------------------------------------------

void SequenceDialogFrame::editModeClicked(int index)
{
    m_host.userOptions().textSetup.sequenceEditMode = index;
    EditSequence1->setEditMode(index);
    if (!m_isLoading)
        m_host.setSequencesDisplayMode(index);
    updateChecksumPreview();
}

void SequenceDialogFrame::cursorMoved(int cursorPosition)
{
    const QString caption =
        QStringLiteral("Pos. %1 / %2").arg(cursorPosition + 1).arg(EditSequence1->size());
    if (labCursorPos->text() != caption)
        labCursorPos->setText(caption);
}

void SequenceDialogFrame::checksumTextChanged()
{
    markModified();
    updateChecksumPreview();
}

void SequenceDialogFrame::updateChecksumPreview()
{
    if (m_inPreview || !m_checksumPage || comboChecksumSpec->count() == 0)
        return;
    m_inPreview = true;
    if (comboChecksumSpec->currentText().trimmed().isEmpty()) {
        comboChecksumSpec->setCurrentIndex(0);
        comboChecksumSpec->setEditText(comboChecksumSpec->itemText(0));
    }
    QString spec = comboChecksumSpec->currentText();
    m_checksumCalc->setChecksumSpec(spec);
    const ClSequence sequence = editorSequence();
    const int mode = std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3);
    labChecksumExample->setText(QStringLiteral("Preview: ") + m_checksumCalc->getDocumentedSequence(sequence, mode));
    labChecksumExplained->setText(QStringLiteral("Description: ") + m_checksumCalc->getChecksumSpecExplanation());
    m_inPreview = false;
}

// ---- documentation box ---------------------------------------------------------------------------

void SequenceDialogFrame::updateNotesMenu()
{
    const bool selection = rtfDoc->textCursor().hasSelection();
    mnuNoteCut->setEnabled(selection);
    mnuNoteCopy->setEnabled(selection);
    mnuNoteDelete->setEnabled(selection);
    mnuNoteSelectAll->setEnabled(true);
}

void SequenceDialogFrame::showNotePopup(const QPoint& globalPos)
{
    updateNotesMenu();
    m_notePopupTag = QStringLiteral("VIS");
    if (popupRunner)
        popupRunner(*mnuNotePopup, globalPos);
    else
        mnuNotePopup->exec(globalPos);
    m_notePopupTag.clear();
}

void SequenceDialogFrame::notePopupEntry(void (ClProjectNotesMgr::*command)(), bool onlyWhileShown, bool modifies)
{
    if (!m_notesMgr || (onlyWhileShown && m_notePopupTag != QStringLiteral("VIS")))
        return;
    (m_notesMgr.get()->*command)();
    if (modifies)
        markModified();
}

bool SequenceDialogFrame::rtfDocKeyDown(QKeyEvent* event)
{
    updateNotesMenu();
    const int keyCode = virtualKeyFromQt(event->key(), event->modifiers());
    const int shift = shiftMaskFromQt(event->modifiers());
    const bool ctrl = (shift & SHORTCUT_CTRL) != 0;
    const bool shifted = (shift & SHORTCUT_SHIFT) != 0;
    auto letter = [keyCode](char c) { return keyCode == vk::KeyA + (c - 'A'); };
    if ((ctrl && letter('X')) || (shifted && keyCode == vk::Delete)) {
        m_notesMgr->NotepadCut();
        markModified();
        return true;
    }
    if (keyCode == vk::Delete) {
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

void SequenceDialogFrame::rtfDocKeyPress()
{
    m_notesMgr->clearDefaultText();
    if (rtfDoc->textCursor().selectionStart() == rtfDoc->document()->characterCount() - 1)
        m_notesMgr->SetDefaultFont();
    markModified();
}

bool SequenceDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (m_notesMgr && watched == rtfDoc && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (rtfDocKeyDown(key))
            return true;
        // A character the box is about to insert (Enter and Backspace included); Tab
        // moves the focus on.
        const bool focusKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!focusKey && !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            rtfDocKeyPress();
    } else if (m_notesMgr && watched == rtfDoc && event->type() == QEvent::InputMethod) {
        // Text of an input method (dead keys, compose, other scripts) comes without a
        // key press.
        if (!static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            rtfDocKeyPress();
    } else if (m_notesMgr && watched == rtfDoc->viewport() && event->type() == QEvent::MouseButtonPress) {
        updateNotesMenu();
    }
    return QDialog::eventFilter(watched, event);
}
