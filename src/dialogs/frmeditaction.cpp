/*
 * Edits one Send Sequence record on top of the shared sequence dialog, adding a Repeat page with a
 * check box and an interval in seconds. The constructor builds that page, connects the change
 * signals and then starts the load that fills the controls. Applying goes the other way: the
 * interval check, the wildcard question and the test for a full list all come before new values
 * are written, so a refused apply leaves the stored record as it was. An apply with neither name
 * nor sequence deletes the record instead.
 */
#include "dialogs/frmeditaction.h"

#include "controls/editsequence/editsequence.h"
#include "core/sequencelists.h"
#include "dialogs/sequencedialoghost.h"
#include "output/gui/clprojectnotesmgr.h"
#include "settings/dialogs/dialogwidgets.h"
#include "settings/optionconvert.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kIllegalValue = QStringLiteral("Illegal value. Please correct.");

// Seconds as the user's number format writes them, without digit grouping.
QString intervalText(double seconds)
{
    QLocale locale;
    // Without this option 9999 could appear as 9,999 in an English locale. The seven significant
    // digits below hide the rounding of a float: the single precision value nearest to 0.01 still
    // prints as 0.01.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(seconds, 'g', 7);
}

} // namespace

frmEditAction::frmEditAction(SequenceDialogHost& host, QWidget* parent)
    : SequenceDialogFrame(
          host, QStringLiteral("Edit Send Sequence"),
          {QStringLiteral("lblActionID"), QStringLiteral("txtActionName"), QStringLiteral("tbsSettings")},
          QStringLiteral("3 - Additional Settings"), kHelpContext, parent)
{
    setObjectName(QStringLiteral("frmEditAction"));

    QWidget* repeatPage = addPage(QStringLiteral("Repeat"));
    repeatPage->setObjectName(QStringLiteral("picSettings0"));
    auto* layout = new QVBoxLayout(repeatPage);
    m_repeat = new QCheckBox(
        QStringLiteral("Send periodically  (if not sent as an automatic answer to a receive sequence)"), repeatPage);
    m_repeat->setObjectName(QStringLiteral("chkRepeat"));
    layout->addWidget(m_repeat);
    auto* row = new QHBoxLayout;
    m_intervalLabels[0] = new QLabel(QStringLiteral("Repeat sequence every "), repeatPage);
    m_intervalLabels[0]->setObjectName(QStringLiteral("labInterval0"));
    m_interval = new QLineEdit(repeatPage);
    m_interval->setObjectName(QStringLiteral("txtInterval"));
    m_interval->setMaximumWidth(100);
    m_interval->installEventFilter(new NumericKeyFilter(m_interval));
    m_intervalLabels[1] = new QLabel(QStringLiteral("seconds"), repeatPage);
    m_intervalLabels[1]->setObjectName(QStringLiteral("labInterval1"));
    row->addWidget(m_intervalLabels[0]);
    row->addWidget(m_interval);
    row->addWidget(m_intervalLabels[1]);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    addChecksumPage(nullptr);

    connect(m_repeat, &QCheckBox::toggled, this, [this] {
        markModified();
        updateRepeatControls();
    });
    connect(m_interval, &QLineEdit::textChanged, this, [this] { markModified(); });
    connect(qApp, &QApplication::focusChanged, this, &frmEditAction::focusChanged);

    setSpecialCharactersAllowed(getSendSpecialChars());
    // Comes last because loading uses the controls created above. Virtual calls made from here
    // already reach this class's overrides, which they would not from a base constructor.
    formLoad();
}

// Runs while this class is still whole. The child widgets are destroyed later, in the QWidget
// destructor, and by then their signals must not reach handlers here.
frmEditAction::~frmEditAction() { detachSignals(); }

int& frmEditAction::dialogIndex() { return m_lists.currentSendSeqIndex; }

int frmEditAction::listCount() const { return m_lists.sendSeqCount(); }

void frmEditAction::clampIndex(int& index) const { m_lists.sendSeq_clampIndex(index); }

QString frmEditAction::recordName(int index) const { return m_lists.sendSequence(index).name; }

const ClSequence& frmEditAction::recordSequence(int index) const { return m_lists.sendSequence(index).sequence; }

QString frmEditAction::recordChecksumSpec(int index) const { return m_lists.sendSequence(index).checksumSpec; }

void frmEditAction::loadVariantFields(int index)
{
    const SendSequenceRecord& record = m_lists.sendSequence(index);
    m_repeat->setChecked(record.repeat > 0);
    // The division is done in floating point, so 1500 ms becomes 1.5 s and not 1.
    m_interval->setText(intervalText(record.repeatIntervalMs / 1000.0));
}

// setChecked() emits toggled only when the state changes, so the interval controls are also
// updated here, for a record whose check mark equals the one shown before.
void frmEditAction::loadVariantAfterChecksum(int index)
{
    (void)index;
    updateChecksumPreview();
    updateRepeatControls();
}

void frmEditAction::readDocumentation(int index) { notesMgr().readRtfFromSequence(false, index, -1); }

// Disabling leaves the interval text in place, and applying checks and stores it even when
// repeating is off.
void frmEditAction::updateRepeatControls()
{
    const bool on = m_repeat->isChecked();
    m_intervalLabels[0]->setEnabled(on);
    m_intervalLabels[1]->setEnabled(on);
    m_interval->setEnabled(on);
}

// The new widget is null when the application loses the focus, and one in another window fails
// isAncestorOf(), so switching windows checks nothing. m_checking stops a second entry while
// checkInterval() is showing its message and moving the focus.
void frmEditAction::focusChanged(QWidget* old, QWidget* now)
{
    // Leaving the interval box for another control of the dialog checks it.
    if (old == m_interval && now && now != m_interval && isAncestorOf(now) && !m_checking)
        checkInterval();
}

// Compares in single precision, so a typed 0.01 equals the minimum and passes. Text that is no
// number and 0.005 both turn into 0.01, and 20000 turns into 9999; all three fail. The corrected
// value is in the box before the message appears, so the next apply passes unless the user edits
// it again.
bool frmEditAction::checkInterval()
{
    m_checking = true;
    double number = 0;
    bool passed = strictNumber(m_interval->text(), number);
    float value = static_cast<float>(kIntervalMinimum);
    if (passed) {
        const float single = static_cast<float>(number);
        if (!(single >= static_cast<float>(kIntervalMinimum))) {
            passed = false;
        } else if (single > static_cast<float>(kIntervalMaximum)) {
            value = static_cast<float>(kIntervalMaximum);
            passed = false;
        } else {
            value = single;
        }
    }
    const QString text = intervalText(value);
    if (m_interval->text() != text)
        m_interval->setText(text);
    if (!passed) {
        ask(kIllegalValue, DialogButtons::Ok, false);
        m_interval->setFocus(Qt::OtherFocusReason);
    }
    m_checking = false;
    return passed;
}

bool frmEditAction::applyChanges()
{
    const ClSequence sequence = editorSequence();
    if (!checkInterval())
        return false;
    const int index = currentIndex();
    const int count = m_lists.sendSeqCount();
    // A name of blanks alone counts as empty, but a name that is kept is stored with its blanks.
    const bool content = !typedName().trimmed().isEmpty() || sequence.size() > 0;
    if (!content) {
        if (index < count) {
            m_lists.DeleteAction(index, true);
            loadSequence(index);
            notifyListsChanged();
        }
        m_host.EnableSave();
        return true;
    }

    const bool wildcards = sequence.containsWildcards();
    // Read before replaceAnswerIndex() changes the answers, because the receive list must be
    // refreshed below even when this sequence has just been taken out of them.
    const bool answered = m_lists.isUsedAsAnswer(index);
    if (wildcards && answered) {
        const QString question =
            QStringLiteral("This sequence contains wildcards now. ") +
            QStringLiteral("You cannot use a sequence with wildcards as an automatic answer for a receive sequence "
                           "(see 'Actions'). ") +
            QStringLiteral("Press OK to use wildcards and remove this sequence from the receive sequence answers.");
        if (ask(question, DialogButtons::OkCancel, true, kWildcardHelpContext) != DialogAnswer::Ok)
            return false;
    }
    // A full list keeps what was typed: the user may delete another sequence first.
    if (index >= count && !m_lists.sendSeq_canAddNew())
        return false;
    // Waits until nothing can refuse the apply any more; otherwise the answers would be lost
    // without the new sequence being stored.
    if (wildcards && index < count)
        m_lists.replaceAnswerIndex(index, -1, true);

    double seconds = 0;
    strictNumber(m_interval->text(), seconds);
    SendSequenceRecord& record = m_lists.sendSequence(index);
    record.sequence.copyFrom(sequence);
    record.name = typedName();
    record.repeat = m_repeat->isChecked() ? 1 : 0;
    // Halves go to the even neighbour: 0.0625 s is 62.5 ms and stores 62, while 0.1875 s is 187.5
    // ms and stores 188. The largest interval, 9999000 ms, fits the 32 bits.
    record.repeatIntervalMs = static_cast<qint32>(roundHalfEven(seconds * 1000.0));
    record.checksumSpec = checksumSpecToStore();
    record.documentation = documentationToStore();

    const QString text = listText(record.sequence);
    const QString attribute = record.repeat > 0 ? QStringLiteral("R") : QString();
    if (index < count) {
        m_host.ModifyAction(index, record.name, text, attribute);
        if (answered)
            m_host.RefreshReceiveSeqList1();
    } else {
        // The record at this index was filled above and joins the list only now, so the list does
        // not grow by a half-written entry.
        m_lists.sendSeq_addNewElement();
        m_host.AddAction(record.name, text, attribute);
        blankRecordStored();
    }
    m_host.EnableSave();
    notifyListsChanged();
    return true;
}

QString frmEditAction::deleteQuestion(int index)
{
    if (m_lists.isUsedAsAnswer(index))
        return QStringLiteral("Deleting a sequence cannot be undone. Besides, one or several Receive Sequences use "
                              "this Send Sequence as an automatic answer. Are you sure to delete this sequence?");
    return QStringLiteral("Deleting a sequence cannot be undone. Are you sure to delete this sequence?");
}

void frmEditAction::deleteRecord(int index) { m_lists.DeleteAction(index, true); }
