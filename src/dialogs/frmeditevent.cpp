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
    : SequenceDialogFrame(host, QStringLiteral("Edit Receive Sequence"), QStringLiteral("lblEventID"),
                          QStringLiteral("txtEventName"), QStringLiteral("3 - Action"), kHelpContext, parent)
{
    setObjectName(QStringLiteral("frmEditEvent"));
    txtEventName = txtName;
    tabStrip->setObjectName(QStringLiteral("tbsEvent"));

    QWidget* answer = addPage(QStringLiteral("Answer"));
    auto* answerLayout = new QVBoxLayout(answer);
    labAnswerWithSequence = new QLabel(QStringLiteral("Send out the following sequence:"), answer);
    ComboAnswer = new QComboBox(answer);
    ComboAnswer->setObjectName(QStringLiteral("ComboAnswer"));
    labActionsWithoutWildcards = new QLabel(
        QStringLiteral("Only send sequences without any wildcards are valid as an automatic answer."), answer);
    labSendAnswerNotPossible = new QLabel(QStringLiteral("Sending answers is not possible with the currently "
                                                         "selected communication mode (receive only)."),
                                          answer);
    labActionsWithoutWildcards->setWordWrap(true);
    labSendAnswerNotPossible->setWordWrap(true);
    answerLayout->addWidget(labAnswerWithSequence);
    answerLayout->addWidget(ComboAnswer);
    answerLayout->addWidget(labActionsWithoutWildcards);
    answerLayout->addWidget(labSendAnswerNotPossible);
    answerLayout->addStretch(1);

    QWidget* comment = addPage(QStringLiteral("Comment"));
    auto* commentLayout = new QVBoxLayout(comment);
    commentLayout->addWidget(
        new QLabel(QStringLiteral("Insert the following comment into the communication window:"), comment));
    TxtComment = new QLineEdit(comment);
    TxtComment->setObjectName(QStringLiteral("TxtComment"));
    ChkLineBreakAfterComment = new QCheckBox(
        QStringLiteral("Additional line break after the comment / begin new line after comment"), comment);
    ChkTimeStampAfterComment = new QCheckBox(QStringLiteral("Additional time stamp after the comment"), comment);
    commentLayout->addWidget(TxtComment);
    commentLayout->addWidget(ChkLineBreakAfterComment);
    commentLayout->addWidget(ChkTimeStampAfterComment);
    commentLayout->addStretch(1);

    QWidget* trigger = addPage(QStringLiteral("Trigger"));
    auto* triggerLayout = new QVBoxLayout(trigger);
    labTriggerCaption = new QLabel(QStringLiteral("Travinel Snapshot Mode"), trigger);
    chkTrigger = new QCheckBox(trigger);
    triggerLayout->addWidget(labTriggerCaption);
    // The long text wraps beside its box; on one line it made the dialog wider than many screens.
    triggerLayout->addWidget(wrappedButtonRow(
        chkTrigger,
        QStringLiteral("Use this sequence as a trigger for the snapshot: If the sequence appears in the "
                       "communication data received, Travinel will create a snapshot of this data in the "
                       "communication window. "),
        trigger));
    triggerLayout->addStretch(1);

    QWidget* stop = addPage(QStringLiteral("Stop"));
    auto* stopLayout = new QVBoxLayout(stop);
    chkStop = new QCheckBox(
        QStringLiteral("Stop communication, if this sequence appears in the serial data received."), stop);
    stopLayout->addWidget(chkStop);
    stopLayout->addStretch(1);

    comboValidation = new QComboBox;
    comboValidation->setObjectName(QStringLiteral("comboValidation"));
    comboValidation->addItems({QStringLiteral("Detect Checksum OK"), QStringLiteral("Checksum Wrong"),
                               QStringLiteral("Both OK/Wrong")});
    comboValidation->setToolTip(QStringLiteral("Sequence should be detected if checksum correct? or checksum wrong?"));
    addChecksumPage(comboValidation);

    connect(ComboAnswer, &QComboBox::currentIndexChanged, this, [this] { markModified(); });
    connect(TxtComment, &QLineEdit::textChanged, this, [this] { markModified(); });
    for (QCheckBox* box : {ChkLineBreakAfterComment, ChkTimeStampAfterComment, chkTrigger, chkStop})
        connect(box, &QCheckBox::toggled, this, [this] { markModified(); });
    connect(comboValidation, &QComboBox::currentIndexChanged, this, [this] { markModified(); });

    QString special = getReceiveSpecialChars();
    special += QLatin1Char('R');
    EditSequence1->setSpecialCharactersAllowed(special);
    formLoad();
}

frmEditEvent::~frmEditEvent() { detachSignals(); }

int& frmEditEvent::dialogIndex() { return m_lists.currentReceiveSeqIndex; }

int frmEditEvent::listCount() const { return m_lists.receiveSeqCount(); }

void frmEditEvent::clampIndex(int& index) const { m_lists.receiveSeq_clampIndex(index); }

QString frmEditEvent::recordName(int index) const { return m_lists.receiveSequence(index).name; }

const ClSequence& frmEditEvent::recordSequence(int index) const { return m_lists.receiveSequence(index).sequence; }

QString frmEditEvent::recordChecksumSpec(int index) const { return m_lists.receiveSequence(index).checksumSpec; }

void frmEditEvent::variantSetUp()
{
    const bool monitoring = m_host.userOptions().comm.CommType == 1;
    labAnswerWithSequence->setEnabled(!monitoring);
    ComboAnswer->setEnabled(!monitoring);
    labSendAnswerNotPossible->setVisible(monitoring);
    labActionsWithoutWildcards->setVisible(!monitoring);

    ComboAnswer->clear();
    ComboAnswer->addItem(QStringLiteral("No Answer"), -1);
    for (int i = 0; i < m_lists.sendSeqCount(); ++i) {
        const SendSequenceRecord& record = m_lists.sendSequence(i);
        if (!record.sequence.containsWildcards())
            ComboAnswer->addItem(QStringLiteral("%1:  %2").arg(i).arg(record.name), i);
    }
}

void frmEditEvent::loadVariantFields(int index)
{
    const ReceiveSequenceRecord& record = m_lists.receiveSequence(index);
    // An answer that names no Send Sequence is no answer.
    const int answer = m_lists.answerIndexOf(record);
    const int entry = ComboAnswer->findData(answer);
    m_unlistedAnswer = entry < 0 ? answer : -1;
    ComboAnswer->setCurrentIndex(entry);
    TxtComment->setText(record.comment);
    ChkLineBreakAfterComment->setChecked(record.lineBreakAfterComment > 0);
    ChkTimeStampAfterComment->setChecked(record.timeStampAfterComment > 0);
    chkTrigger->setChecked(record.snapshotTrigger > 0);
    chkStop->setChecked(record.stopCommunication > 0);
}

void frmEditEvent::loadVariantAfterChecksum(int index)
{
    // The project reader takes any number; the list has three modes.
    comboValidation->setCurrentIndex(std::clamp<int>(m_lists.receiveSequence(index).checksumValidation, 0, 2));
}

void frmEditEvent::readDocumentation(int index) { notesMgr().readRtfFromSequence(false, -1, index); }

int frmEditEvent::answerToStore() const
{
    const int entry = ComboAnswer->currentIndex();
    return entry >= 0 ? ComboAnswer->itemData(entry).toInt() : m_unlistedAnswer;
}

bool frmEditEvent::applyChanges()
{
    const ClSequence sequence = editorSequence();
    const int index = currentIndex();
    const int count = m_lists.receiveSeqCount();
    const bool content = !txtEventName->text().trimmed().isEmpty() || sequence.size() > 0;
    if (!content) {
        if (index < count) {
            m_lists.DeleteEvent(index, true);
            loadSequence(index);
            notifyListsChanged();
        }
        m_host.EnableSave();
        return true;
    }
    // A full list keeps what was typed: the user may delete another sequence first.
    if (index >= count && !m_lists.receiveSeq_canAddNew())
        return false;

    ReceiveSequenceRecord& record = m_lists.receiveSequence(index);
    record.sequence.copyFrom(sequence);
    record.name = txtEventName->text();
    const int answer = answerToStore();
    record.answerIndex = static_cast<qint16>(answer);
    record.answerName =
        answer >= 0 && answer < m_lists.sendSeqCount() ? m_lists.sendSequence(answer).name : QString();
    record.comment = TxtComment->text();
    record.lineBreakAfterComment = ChkLineBreakAfterComment->isChecked() ? 1 : 0;
    record.timeStampAfterComment = ChkTimeStampAfterComment->isChecked() ? 1 : 0;
    record.snapshotTrigger = chkTrigger->isChecked() ? 1 : 0;
    record.stopCommunication = chkStop->isChecked() ? 1 : 0;
    record.checksumSpec = checksumSpecToStore();
    record.checksumValidation = static_cast<qint16>(std::clamp(comboValidation->currentIndex(), 0, 2));
    record.documentation = documentationToStore();

    const QString text = listText(record.sequence);
    if (index < count) {
        m_host.ModifyEvent(index, record.name, text, record.answerName);
    } else {
        m_lists.receiveSeq_addNewElement();
        m_host.AddEvent(record.name, text, record.answerName, record.active);
        blankRecordStored();
    }
    m_host.EnableSave();
    notifyListsChanged();
    return true;
}

QString frmEditEvent::deleteQuestion(int index)
{
    (void)index;
    return QStringLiteral("Deleting a sequence cannot be undone. Are you sure to delete this sequence?");
}

void frmEditEvent::deleteRecord(int index) { m_lists.DeleteEvent(index, true); }
