/*
 * Searches the text of the communication window for a sequence chosen from the send or receive
 * list or typed by the user. All three pages end in findNextInCommWindow(), which goes on after
 * the last position kept by the host and sets it back to 0 when nothing more is found, so the
 * following search begins at the top. The choices outlive the dialog in the state object given to
 * the constructor: the tab is written when it changes, the sequence and both list rows on Cancel.
 * However the dialog ends, unload() runs once.
 */
#include "dialogs/frmfind.h"

#include "controls/editsequence/editsequence.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
#include "dialogs/dialogeditor.h"
#include "dialogs/sequencedialoghost.h"
#include "model/optionvalues.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("Find Sequence In Communication Window");

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could click one of
    // them while the user is in another control.
    b->setAutoDefault(false);
    return b;
}

// Codes then one -1; nothing but the end mark is kept as the "empty" form {0}.
SequenceArray storedSequence(const SequenceArray& editorArray)
{
    SequenceArray out;
    for (qint16 code : editorArray) {
        // Codes behind the end mark are dropped, and an array without the mark gains one: {65, 66}
        // and {65, 66, -1, 7} both give {65, 66, -1}.
        if (code == SEQ_END)
            break;
        out.append(code);
    }
    if (out.isEmpty())
        return SequenceArray{0};
    out.append(SEQ_END);
    return out;
}

} // namespace

frmFind::frmFind(SequenceDialogHost& host, FindDialogState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_host(host), m_state(state), m_editorMessages(std::make_unique<HostEditorMessages>(host))
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(kCaption);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("tbsFind"));
    layout->addWidget(m_pages);

    QWidget* sendPage = buildPage(0, QStringLiteral("Find the following Send Sequence in the communication window"));
    m_sendNames = new QComboBox(sendPage);
    m_sendNames->setObjectName(QStringLiteral("ComboSend"));
    m_findSendButton = button(QStringLiteral("Find &Next"), QStringLiteral("cmdFindSendSequence"), sendPage);
    static_cast<QVBoxLayout*>(sendPage->layout())->insertWidget(1, m_sendNames);

    QWidget* receivePage =
        buildPage(1, QStringLiteral("Find the following Receive Sequence in the communication window"));
    m_receiveNames = new QComboBox(receivePage);
    m_receiveNames->setObjectName(QStringLiteral("ComboReceive"));
    m_findReceiveButton =
        button(QStringLiteral("Find &Next"), QStringLiteral("cmdFindReceiveSequence"), receivePage);
    static_cast<QVBoxLayout*>(receivePage->layout())->insertWidget(1, m_receiveNames);

    QWidget* userPage = buildPage(2, QStringLiteral("Find the following sequence"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Edit Mode"), userPage));
    const char* const modeNames[] = {"ASCII", "HEX", "Decimal", "Binary"};
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QLatin1String(modeNames[i]), userPage);
        option->setObjectName(QStringLiteral("OptionEditMode%1").arg(i));
        m_editModes[static_cast<size_t>(i)] = option;
        modeRow->addWidget(option);
        // The signal also comes from the button that goes off, hence the test. The editor is
        // created only after this loop, so no mode may be checked before then; the first one is
        // set during the load below.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_editor->setEditMode(i);
        });
    }
    modeRow->addStretch(1);
    m_editor = new EditSequence(userPage);
    m_editor->setObjectName(QStringLiteral("EditSequence1"));
    m_editor->setMinimumSize(440, 90);
    m_editor->setMessages(m_editorMessages.get());
    auto* userLayout = static_cast<QVBoxLayout*>(userPage->layout());
    userLayout->insertLayout(1, modeRow);
    userLayout->insertWidget(2, m_editor);
    m_findDefinedButton =
        button(QStringLiteral("Find &Next"), QStringLiteral("cmdFindDefinedSequence"), userPage);

    const std::array<QPushButton*, 3> findButtons{m_findSendButton, m_findReceiveButton, m_findDefinedButton};
    // CmdCancel(1) and cmdHelp(0) are on the Send page, as the form numbers them.
    const int cancelIndex[] = {1, 0, 2};
    for (int page = 0; page < 3; ++page) {
        QWidget* widget = m_pages->widget(page);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        findButtons[static_cast<size_t>(page)]->setEnabled(false);
        row->addWidget(findButtons[static_cast<size_t>(page)]);
        auto* cancel = button(QStringLiteral("Cancel"), QStringLiteral("CmdCancel%1").arg(cancelIndex[page]), widget);
        auto* help = button(QStringLiteral("Help"), QStringLiteral("cmdHelp%1").arg(page), widget);
        row->addWidget(cancel);
        row->addWidget(help);
        static_cast<QVBoxLayout*>(widget->layout())->addLayout(row);
        connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(help, &QPushButton::clicked, this, [this] { m_host.showHelpTopic(kHelpContext); });
    }

    // Connected after the pages were added: the first tab added to a QTabWidget becomes current,
    // and that signal would overwrite the remembered tab with 0.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { m_state.findLastTab = index; });
    // Row 0 is the "---" entry, so there is something to find only from row 1 on. fillCombo()
    // relies on this handler to set the button.
    connect(m_sendNames, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_findSendButton->setEnabled(index > 0); });
    connect(m_receiveNames, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_findReceiveButton->setEnabled(index > 0); });
    connect(m_editor, &EditSequence::Modify, this,
            [this] { m_findDefinedButton->setEnabled(m_editor->size() > 0); });
    connect(m_findSendButton, &QPushButton::clicked, this, [this] { findListSequence(true); });
    connect(m_findReceiveButton, &QPushButton::clicked, this, [this] { findListSequence(false); });
    connect(m_findDefinedButton, &QPushButton::clicked, this, [this] { findDefinedSequence(); });

    // Load.
    m_host.setNonmodalFindFormVisible(true);
    SequenceLists& lists = m_host.sequenceLists();
    QString special = QStringLiteral("?#R");
    m_editor->setSpecialCharactersAllowed(special);
    // A configured length of 0 or less becomes 1, and one above the editor's limit becomes that
    // limit.
    m_editor->setMaxSequenceLen(
        std::clamp(m_host.tweaks().MaximumSequenceLen, 1, EditSequence::kMaxSequenceLenLimit));
    m_editor->setMaxSequenceNotify(MAX_MSGBOX);
    lists.sequenceClipboard().putSequenceClipboardToEditor(*m_editor);
    // A selection in the communication window takes precedence: it replaces the remembered user
    // sequence and opens the third page, whichever tab was used last.
    ClSequence selected;
    if (m_host.commWindowGetSelectedSequence(selected) && selected.size() > 0) {
        m_state.findUserSequence = storedSequence(selected.IntSequence());
        m_state.findLastTab = 2;
    }
    const int tab = m_state.findLastTab >= 0 && m_state.findLastTab <= 2 ? m_state.findLastTab : 0;
    m_pages->setCurrentIndex(tab);
    // Written here as well, because currentChanged is not emitted when the tab is already the
    // current one, and an out-of-range value would then stay in the state.
    m_state.findLastTab = tab;
    const int mode = std::clamp(m_host.userOptions().textSetup.currentCommWindow, 0, 3);
    m_editModes[static_cast<size_t>(mode)]->setChecked(true);
    m_editor->SetUserShortcuts(userShortcutsToString(userShortcutTable()));
    // A row is the list index plus one, so a row equal to the count is still valid. With 3
    // sequences left and row 5 remembered, row 0 is chosen; the clamp in fillCombo() alone would
    // pick the third sequence, which the user never chose.
    fillCombo(m_sendNames, true, m_state.findSendIndex <= lists.sendSeqCount() ? m_state.findSendIndex : 0);
    fillCombo(m_receiveNames, false,
              m_state.findReceiveIndex <= lists.receiveSeqCount() ? m_state.findReceiveIndex : 0);
    m_editor->SetIntegerSequence(m_state.findUserSequence);
    // The empty form {0} has one element, while a single code with its end mark has two.
    m_findDefinedButton->setEnabled(m_state.findUserSequence.size() > 1);
    // The user types the sequence or picks the name at once, not on the tabs first.
    QWidget* const pageFocus[] = {m_sendNames, m_receiveNames, m_editor};
    pageFocus[tab]->setFocus(Qt::OtherFocusReason);
}

frmFind::~frmFind()
{
    if (!m_unloaded)
        unload();
}

QWidget* frmFind::buildPage(int index, const QString& label)
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("picOptions%1").arg(index));
    // Each page starts as a label followed by a stretch. The constructor inserts the page's
    // controls from position 1, between the two, and appends the button row after the stretch. It
    // also casts the layout back to QVBoxLayout, so this type must stay.
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(label, page));
    layout->addStretch(1);
    const char* const titles[] = {"Send Sequence", "Receive Sequence", "User defined sequence"};
    const char* const tips[] = {"Find a send sequence", "Find a receive sequence", "Find a custom sequence"};
    m_pages->addTab(page, QLatin1String(titles[index]));
    m_pages->setTabToolTip(index, QLatin1String(tips[index]));
    return page;
}

void frmFind::fillCombo(QComboBox* combo, bool sendList, int selectIndex)
{
    const SequenceLists& lists = m_host.sequenceLists();
    QStringList names{QStringLiteral("---")};
    if (sendList)
        for (const SendSequenceRecord& record : lists.sendSequences())
            names << record.name;
    else
        for (const ReceiveSequenceRecord& record : lists.receiveSequences())
            names << record.name;
    // Clearing and filling would emit currentIndexChanged for passing states. The selection is set
    // to -1 while signals are blocked, so the last call is a real change and emits once, which
    // updates the Find button even if the row is the same as before. The "---" entry keeps the
    // clamp range valid for an empty list.
    combo->blockSignals(true);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    combo->blockSignals(false);
    combo->setCurrentIndex(std::clamp(selectIndex, 0, static_cast<int>(names.size()) - 1));
}

void frmFind::refreshSequenceLists()
{
    const SequenceLists& lists = m_host.sequenceLists();
    for (QComboBox* combo : {m_sendNames, m_receiveNames}) {
        const bool send = combo == m_sendNames;
        const int count = send ? lists.sendSeqCount() : lists.receiveSeqCount();
        auto nameAt = [&](int entry) {
            return send ? lists.sendSequence(entry - 1).name : lists.receiveSequence(entry - 1).name;
        };
        const int chosen = combo->currentIndex();
        const QString chosenName = combo->currentText();
        int select = 0;
        if (chosen > 0) {
            // The old row is tried first, so one of two sequences with the same name stays chosen.
            // Otherwise the first row with that name wins, and row 0 if there is none. With B
            // chosen in row 2 of A, B, C and A deleted, row 2 now reads C, and the search finds B
            // in row 1.
            if (chosen <= count && nameAt(chosen) == chosenName) {
                select = chosen;
            } else {
                for (int entry = 1; entry <= count; ++entry) {
                    if (nameAt(entry) == chosenName) {
                        select = entry;
                        break;
                    }
                }
            }
        }
        fillCombo(combo, send, select);
    }
}

// The event arrives on losing the activation too, so the lists are renewed only if this window is
// the active one afterwards.
void frmFind::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Coming back from the main window, where the lists may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshSequenceLists();
}

void frmFind::findListSequence(bool sendList)
{
    const int entry = (sendList ? m_sendNames : m_receiveNames)->currentIndex();
    const SequenceLists& lists = m_host.sequenceLists();
    // The entry may name a sequence that has gone meanwhile: the lists are renewed and
    // nothing is searched.
    if (entry < 1 || entry > (sendList ? lists.sendSeqCount() : lists.receiveSeqCount())) {
        refreshSequenceLists();
        return;
    }
    if (sendList)
        findNextInCommWindow(lists.sendSequence(entry - 1).sequence, QStringLiteral("send sequence"));
    else
        findNextInCommWindow(lists.receiveSequence(entry - 1).sequence, QStringLiteral("receive sequence"));
}

void frmFind::findDefinedSequence()
{
    ClSequence sequence;
    sequence.setSequence(m_editor->GetIntegerSequence());
    findNextInCommWindow(sequence, QStringLiteral("user defined sequence"));
}

// Positions count from 1 and the host's selection from 0. Take the text "41 42 43" with codes two
// characters wide and the pattern 42 43: the attempt at 4 reads to 6, skips the blank, reads on to
// 9 and matches. The host gets offset 3 and length 5, and 8 is kept as the last position, the
// final character of the match.
bool frmFind::findNextInCommWindow(const ClSequence& sequence, const QString& description)
{
    const int m = std::clamp(m_host.userOptions().textSetup.currentCommWindow, 0, 3);
    const QString text = m_host.commWindowText(m);
    const int length = static_cast<int>(text.size());
    const int width = getRepresentationCharWidth(m);
    const bool separated = m != REPR_ASCII;

    // Matching moves the cursors of the sequence, so it works on a copy and leaves the caller's
    // sequence alone.
    ClSequence pattern(sequence);
    pattern.setNumOfCursors(1);
    int i = std::max(m_host.findLastPosition() + 1, 1);
    bool found = false;
    int start = 0;
    int matchEnd = 0;
    // An empty sequence never matches.
    while (sequence.size() > 0 && !found && i <= length) {
        qint16 c = -1;
        if (!GetSequenceCharacterFromString(text, i, c, m))
            break;
        start = i - width;
        int j = i;
        // Each start begins afresh; progress left from a failed attempt would report a match with
        // the wrong beginning.
        pattern.resetCursors();
        // Feeds one code after another until the pattern is complete, its cursor is back at 0 or
        // the text ends. Only j runs ahead; i moves on by one code for each start, so a match that
        // begins inside a failed attempt is not skipped.
        for (;;) {
            if (pattern.characterMatching(0, c)) {
                matchEnd = j;
                found = true;
                break;
            }
            if (separated)
                ++j;
            if (!(pattern.Cursors(0) > 0 && j <= length && GetSequenceCharacterFromString(text, j, c, m)))
                break;
        }
        if (separated)
            ++i;
    }
    if (found) {
        m_host.selectCommWindowText(m, start - 1, matchEnd - start);
        m_host.setFindLastPosition(matchEnd - 1);
        return true;
    }
    // Reached at the end of the text, at a place that cannot be read as a code, and for an empty
    // sequence.
    DialogMessage message;
    message.text = QStringLiteral("Finished searching for ") + description;
    message.title = kCaption;
    message.icon = MessageIcon::Warning;
    m_host.messageBox(this, message);
    m_host.setFindLastPosition(0);
    return false;
}

void frmFind::closeDialog()
{
    // Each part is kept even when another cannot be.
    m_state.findUserSequence = storedSequence(m_editor->GetIntegerSequence());
    // The state is read from the controls before close(), which runs unload(). A box without a
    // selection gives -1 and is kept as row 0.
    m_state.findSendIndex = std::max(m_sendNames->currentIndex(), 0);
    m_state.findReceiveIndex = std::max(m_receiveNames->currentIndex(), 0);
    close();
}

// Escape arrives here and so keeps the choices just as Cancel does.
void frmFind::reject() { closeDialog(); }

void frmFind::closeEvent(QCloseEvent* event)
{
    // The close box keeps nothing of this opening but its tab; QDialog would reject.
    if (!m_unloaded)
        unload();
    event->accept();
}

// Called from closeEvent(), or from the destructor if the dialog is deleted without being closed;
// both test the flag. It reads the editor, so it has to run while the child widgets exist. The
// flag is set first, so closing again from a handler of unloaded() does not repeat the work.
void frmFind::unload()
{
    m_unloaded = true;
    // Counterpart of the clipboard transfer into the editor during the load; the editor's current
    // mode goes with it.
    m_host.sequenceLists().sequenceClipboard().getSequenceClipboardFromEditor(
        *m_editor, m_editor->EditMode());
    m_host.setNonmodalFindFormVisible(false);
    // Emitted last, when the clipboard and the host's visible flag are already up to date for
    // whoever listens.
    emit unloaded();
}
