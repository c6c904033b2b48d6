/*
 * Edits one Receive Sequence record: what is to be matched and what happens on a match. The answer
 * box holds the send index as item data, since its rows skip sequences with wildcards and so do
 * not line up with the send list. variantSetUp() fills the box, loadVariantFields() looks up the
 * row for the stored index, and answerToStore() turns the row back into an index when the record
 * is applied. The rows must therefore be in place before a record is loaded.
 */
#include "dialogs/frmeditevent.h"

#include "controls/editsequence/editsequence.h"
#include "core/sequencelists.h"
#include "dialogs/sequencedialoghost.h"
#include "model/optionvalues.h"
#include "output/gui/clprojectnotesmgr.h"
#include "settings/dialogs/dialogwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

frmEditEvent::frmEditEvent(SequenceDialogHost& host, QWidget* parent)
    : SequenceDialogFrame(host, QStringLiteral("Edit Receive Sequence"),
                          {QStringLiteral("lblEventID"), QStringLiteral("txtEventName"), QStringLiteral("tbsEvent")},
                          QStringLiteral("3 - Action"), kHelpContext, parent)
{
    setObjectName(QStringLiteral("frmEditEvent"));

    QWidget* answer = addPage(QStringLiteral("Answer"));
    auto* answerLayout = new QVBoxLayout(answer);
    m_answerCaption = new QLabel(QStringLiteral("Send out the following sequence:"), answer);
    m_answerCaption->setObjectName(QStringLiteral("labAnswerWithSequence"));
    m_answer = new QComboBox(answer);
    m_answer->setObjectName(QStringLiteral("ComboAnswer"));
    m_answersWithoutWildcards = new QLabel(
        QStringLiteral("Only send sequences without any wildcards are valid as an automatic answer."), answer);
    m_answersWithoutWildcards->setObjectName(QStringLiteral("labActionsWithoutWildcards"));
    m_answerNotPossible = new QLabel(QStringLiteral("Sending answers is not possible with the currently "
                                                    "selected communication mode (receive only)."),
                                     answer);
    m_answerNotPossible->setObjectName(QStringLiteral("labSendAnswerNotPossible"));
    m_answersWithoutWildcards->setWordWrap(true);
    m_answerNotPossible->setWordWrap(true);
    answerLayout->addWidget(m_answerCaption);
    answerLayout->addWidget(m_answer);
    answerLayout->addWidget(m_answersWithoutWildcards);
    answerLayout->addWidget(m_answerNotPossible);
    answerLayout->addStretch(1);

    QWidget* comment = addPage(QStringLiteral("Comment"));
    auto* commentLayout = new QVBoxLayout(comment);
    commentLayout->addWidget(
        new QLabel(QStringLiteral("Insert the following comment into the communication window:"), comment));
    m_comment = new QLineEdit(comment);
    m_comment->setObjectName(QStringLiteral("TxtComment"));
    m_lineBreakAfterComment = new QCheckBox(
        QStringLiteral("Additional line break after the comment / begin new line after comment"), comment);
    m_lineBreakAfterComment->setObjectName(QStringLiteral("ChkLineBreakAfterComment"));
    m_timeStampAfterComment = new QCheckBox(QStringLiteral("Additional time stamp after the comment"), comment);
    m_timeStampAfterComment->setObjectName(QStringLiteral("ChkTimeStampAfterComment"));
    commentLayout->addWidget(m_comment);
    commentLayout->addWidget(m_lineBreakAfterComment);
    commentLayout->addWidget(m_timeStampAfterComment);
    commentLayout->addStretch(1);

    QWidget* trigger = addPage(QStringLiteral("Trigger"));
    auto* triggerLayout = new QVBoxLayout(trigger);
    m_triggerCaption = new QLabel(QStringLiteral("Travinel Snapshot Mode"), trigger);
    m_triggerCaption->setObjectName(QStringLiteral("labTriggerCaption"));
    m_trigger = new QCheckBox(trigger);
    m_trigger->setObjectName(QStringLiteral("chkTrigger"));
    triggerLayout->addWidget(m_triggerCaption);
    // The long text wraps beside its box; on one line it made the dialog wider than many screens.
    triggerLayout->addWidget(wrappedButtonRow(
        m_trigger,
        QStringLiteral("Use this sequence as a trigger for the snapshot: If the sequence appears in the "
                       "communication data received, Travinel will create a snapshot of this data in the "
                       "communication window. "),
        trigger));
    triggerLayout->addStretch(1);

    QWidget* stop = addPage(QStringLiteral("Stop"));
    auto* stopLayout = new QVBoxLayout(stop);
    m_stop = new QCheckBox(
        QStringLiteral("Stop communication, if this sequence appears in the serial data received."), stop);
    m_stop->setObjectName(QStringLiteral("chkStop"));
    stopLayout->addWidget(m_stop);
    stopLayout->addStretch(1);

    m_validation = new QComboBox;
    m_validation->setObjectName(QStringLiteral("comboValidation"));
    // The row number itself is the stored checksumValidation value, 0 to 2, so changing the order
    // of these texts would change the meaning of stored records.
    m_validation->addItems({QStringLiteral("Detect Checksum OK"), QStringLiteral("Checksum Wrong"),
                            QStringLiteral("Both OK/Wrong")});
    m_validation->setToolTip(QStringLiteral("Sequence should be detected if checksum correct? or checksum wrong?"));
    addChecksumPage(m_validation);

    // These signals also come from changes made by code, such as filling a box or setting a text,
    // and not just from the user.
    connect(m_answer, &QComboBox::currentIndexChanged, this, [this] { markModified(); });
    connect(m_comment, &QLineEdit::textChanged, this, [this] { markModified(); });
    for (QCheckBox* box : {m_lineBreakAfterComment, m_timeStampAfterComment, m_trigger, m_stop})
        connect(box, &QCheckBox::toggled, this, [this] { markModified(); });
    connect(m_validation, &QComboBox::currentIndexChanged, this, [this] { markModified(); });

    QString special = getReceiveSpecialChars();
    special += QLatin1Char('R');
    setSpecialCharactersAllowed(special);
    // Loading fills the controls and the answer rows through the overrides of this class, so all
    // pages have to exist first.
    formLoad();
}

frmEditEvent::~frmEditEvent() { detachSignals(); }

// Hands out the lists' own index by reference: a change made through it moves the current receive
// sequence for everything that reads the lists.
int& frmEditEvent::dialogIndex() { return m_lists.currentReceiveSeqIndex; }

int frmEditEvent::listCount() const { return m_lists.receiveSeqCount(); }

void frmEditEvent::clampIndex(int& index) const { m_lists.receiveSeq_clampIndex(index); }

QString frmEditEvent::recordName(int index) const { return m_lists.receiveSequence(index).name; }

const ClSequence& frmEditEvent::recordSequence(int index) const { return m_lists.receiveSequence(index).sequence; }

QString frmEditEvent::recordChecksumSpec(int index) const { return m_lists.receiveSequence(index).checksumSpec; }

void frmEditEvent::variantSetUp()
{
    // While monitoring, the answer box is disabled but still filled below. A stored answer is thus
    // loaded as usual and survives an apply in this mode.
    const bool monitoring = m_host.userOptions().comm.CommType == 1;
    m_answerCaption->setEnabled(!monitoring);
    m_answer->setEnabled(!monitoring);
    m_answerNotPossible->setVisible(monitoring);
    m_answersWithoutWildcards->setVisible(!monitoring);

    m_answer->clear();
    // The data -1 is also the stored value for no answer, so the lookup on loading finds this row
    // without a special case. With send sequences 0, 1 and 2, of which 1 has wildcards, the rows
    // 0, 1 and 2 carry the data -1, 0 and 2.
    m_answer->addItem(QStringLiteral("No Answer"), -1);
    for (int i = 0; i < m_lists.sendSeqCount(); ++i) {
        // The index is put into the text before the name, so a name that contains a mark such as
        // %1 is shown as it was typed.
        const SendSequenceRecord& record = m_lists.sendSequence(i);
        if (!record.sequence.containsWildcards())
            m_answer->addItem(QStringLiteral("%1:  %2").arg(i).arg(record.name), i);
    }
}

void frmEditEvent::loadVariantFields(int index)
{
    const ReceiveSequenceRecord& record = m_lists.receiveSequence(index);
    // An answer that names no Send Sequence is no answer.
    const int answer = m_lists.answerIndexOf(record);
    const int entry = m_answer->findData(answer);
    // findData() gives -1 when no row carries the answer, and that also clears the selection in
    // the next step. If answer 1 has wildcards, it is remembered here as 1. A listed answer resets
    // the field, so nothing is left over from a record loaded earlier.
    m_unlistedAnswer = entry < 0 ? answer : -1;
    m_answer->setCurrentIndex(entry);
    m_comment->setText(record.comment);
    m_lineBreakAfterComment->setChecked(record.lineBreakAfterComment > 0);
    m_timeStampAfterComment->setChecked(record.timeStampAfterComment > 0);
    m_trigger->setChecked(record.snapshotTrigger > 0);
    m_stop->setChecked(record.stopCommunication > 0);
}

// Numbers outside the list go to its nearest end: -5 selects the first mode and 7 the last. An
// apply then stores the clamped number.
void frmEditEvent::loadVariantAfterChecksum(int index)
{
    // The project reader takes any number; the list has three modes.
    m_validation->setCurrentIndex(std::clamp<int>(m_lists.receiveSequence(index).checksumValidation, 0, 2));
}

// The receive index goes third and -1 second; the Send Sequence dialog passes its index the other
// way round.
void frmEditEvent::readDocumentation(int index) { notesMgr().readRtfFromSequence(false, -1, index); }

// No selection and the row "No Answer" are different cases. The row has the number 0 and yields
// its data -1, so picking it really removes an unlisted answer, while an untouched box with row -1
// gives back the remembered index.
int frmEditEvent::answerToStore() const
{
    const int entry = m_answer->currentIndex();
    return entry >= 0 ? m_answer->itemData(entry).toInt() : m_unlistedAnswer;
}

// Returns false only when a new record finds the list full, and nothing has been written by then.
// Storing, deleting an emptied record and leaving an empty new one alone all return true.
bool frmEditEvent::applyChanges()
{
    const ClSequence sequence = editorSequence();
    const int index = currentIndex();
    const int count = m_lists.receiveSeqCount();
    const bool content = !typedName().trimmed().isEmpty() || sequence.size() > 0;
    if (!content) {
        if (index < count) {
            m_lists.DeleteEvent(index, true);
            // The controls still belong to the deleted record, so the same index is loaded again
            // to show what it stands for now.
            loadSequence(index);
            notifyListsChanged();
        }
        m_host.EnableSave();
        return true;
    }
    // A full list keeps what was typed: the user may delete another sequence first.
    if (index >= count && !m_lists.receiveSeq_canAddNew())
        return false;

    // An index at or beyond the count means a new record. It is filled in the same way as an
    // existing one and joins the list only further down.
    ReceiveSequenceRecord& record = m_lists.receiveSequence(index);
    record.sequence.copyFrom(sequence);
    record.name = typedName();
    const int answer = answerToStore();
    record.answerIndex = static_cast<qint16>(answer);
    // The name is copied from the send list at this moment, so index and name agree when stored.
    // The range test gives an empty name for -1 and keeps an index past the end from being looked
    // up.
    record.answerName =
        answer >= 0 && answer < m_lists.sendSeqCount() ? m_lists.sendSequence(answer).name : QString();
    record.comment = m_comment->text();
    record.lineBreakAfterComment = m_lineBreakAfterComment->isChecked() ? 1 : 0;
    record.timeStampAfterComment = m_timeStampAfterComment->isChecked() ? 1 : 0;
    record.snapshotTrigger = m_trigger->isChecked() ? 1 : 0;
    record.stopCommunication = m_stop->isChecked() ? 1 : 0;
    record.checksumSpec = checksumSpecToStore();
    // A box without a selection reports -1, which is stored as 0.
    record.checksumValidation = static_cast<qint16>(std::clamp(m_validation->currentIndex(), 0, 2));
    record.documentation = documentationToStore();

    const QString text = listText(record.sequence);
    if (index < count) {
        m_host.ModifyEvent(index, record.name, text, record.answerName);
    } else {
        m_lists.receiveSeq_addNewElement();
        // The active state is passed on just for a new row. Applying does not write it, so a
        // changed record keeps the state it had.
        m_host.AddEvent(record.name, text, record.answerName, record.active);
        blankRecordStored();
    }
    m_host.EnableSave();
    notifyListsChanged();
    return true;
}

// The text is the same for every record, so the index that the base class hands over is not
// needed.
QString frmEditEvent::deleteQuestion(int index)
{
    (void)index;
    return QStringLiteral("Deleting a sequence cannot be undone. Are you sure to delete this sequence?");
}

void frmEditEvent::deleteRecord(int index) { m_lists.DeleteEvent(index, true); }
