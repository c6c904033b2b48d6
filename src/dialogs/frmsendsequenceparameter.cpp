/*
 * Walks the wildcard runs of originalSeq from left to right and builds expandedSeq on the way.
 * nextParameter finds a run, copies the literal codes in front of it and prepares the editor;
 * confirmValue appends the typed value, then either goes on to the next run or adds the tail and
 * accepts. m_runStart, m_runLength and m_literalStart carry the position between the two, so
 * resetParameterState has to come before the first nextParameter. The enabled state of the Send
 * button is the gate for confirming, and editorModified sets it.
 */
#include "dialogs/frmsendsequenceparameter.h"

#include "controls/editsequence/editsequence.h"
#include "core/internalerror.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
#include "dialogs/dialogeditor.h"
#include "dialogs/sequencedialoghost.h"
#include "model/optionvalues.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The sizes below are divided as integers: 5760 gives 384 pixels, 600 gives 40, 1230 gives 82, and
// 100 gives 6 because the remainder is dropped.
constexpr int kTwips = 15;                  // twips per pixel
constexpr int kPictureWidth = 5760 / kTwips;
constexpr int kEditorTop = 600 / kTwips;
constexpr int kLabelGap = 100 / kTwips;
constexpr int kEditorHeight = 1230 / kTwips;

// The context display: the run in the middle, what comes before and after it to
// the sides, two lines funnelling from the run into the editor below.
class ContextPicture : public QWidget {
public:
    explicit ContextPicture(QWidget* parent) : QWidget(parent) {}
    // Null until the dialog has created the label; paintEvent draws nothing before that.
    QLabel* wildcards = nullptr;

protected:
    // The label is a child of this widget, so its geometry is already in the coordinates painted
    // here and the lines follow it wherever showParameterContext moves it.
    void paintEvent(QPaintEvent*) override
    {
        if (!wildcards)
            return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect run = wildcards->geometry();
        painter.drawLine(QPoint(0, kEditorTop), run.bottomLeft());
        painter.drawLine(QPoint(width() - 1, kEditorTop), run.bottomRight());
    }
};

QLabel* boxLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::Box);
    label->setMinimumWidth(40);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Auto-default is switched off because QDialog would otherwise let Enter click a button by itself,
// past the key preview.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmSendSequenceParameter::frmSendSequenceParameter(SequenceDialogHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_host(host), m_editorMessages(std::make_unique<HostEditorMessages>(host))
{
    setObjectName(QStringLiteral("frmSendSequenceParameter"));
    setWindowTitle(QStringLiteral("Send Sequence Parameter"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QHBoxLayout;
    m_parameterLabels[0] = new QLabel(QStringLiteral("Parameter No."), this);
    m_parameterLabels[0]->setObjectName(QStringLiteral("labParNo0"));
    m_parameterLabels[1] = boxLabel(this);
    m_parameterLabels[1]->setObjectName(QStringLiteral("labParNo1"));
    m_requiredLabels[0] = new QLabel(QStringLiteral("Minimum Characters Required"), this);
    m_requiredLabels[0]->setObjectName(QStringLiteral("labCharsRequired0"));
    m_requiredLabels[1] = boxLabel(this);
    m_requiredLabels[1]->setObjectName(QStringLiteral("labCharsRequired1"));
    top->addWidget(m_parameterLabels[0]);
    top->addWidget(m_parameterLabels[1]);
    top->addStretch(1);
    top->addWidget(m_requiredLabels[0]);
    top->addWidget(m_requiredLabels[1]);
    layout->addLayout(top);

    auto* picture = new ContextPicture(this);
    m_picture = picture;
    m_picture->setObjectName(QStringLiteral("Picture1"));
    // The label strip of 40 pixels and the editor of 82 add up to a height of 122.
    m_picture->setFixedSize(kPictureWidth, kEditorTop + kEditorHeight);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_sequenceBefore = new QLabel(m_picture);
    m_sequenceBefore->setObjectName(QStringLiteral("labSequenceBefore"));
    m_wildcards = new QLabel(m_picture);
    m_wildcards->setObjectName(QStringLiteral("labWildcards"));
    m_wildcards->setFrameShape(QFrame::Box);
    m_wildcards->setAlignment(Qt::AlignCenter);
    m_sequenceAfter = new QLabel(m_picture);
    m_sequenceAfter->setObjectName(QStringLiteral("labSequenceAfter"));
    m_sequenceAfter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {m_sequenceBefore, m_wildcards, m_sequenceAfter})
        label->setFont(fixed);
    // Set through the local variable, since m_picture is a plain QWidget pointer and does not know
    // this member.
    picture->wildcards = m_wildcards;
    m_editor = new EditSequence(m_picture);
    m_editor->setObjectName(QStringLiteral("EditSequence1"));
    m_editor->setGeometry(0, kEditorTop, kPictureWidth, kEditorHeight);
    m_editor->setMessages(m_editorMessages.get());
    layout->addWidget(m_picture);

    auto* bottom = new QHBoxLayout;
    m_sendButton = button(QStringLiteral("Send"), "cmdSend", this);
    m_cancelButton = button(QStringLiteral("Cancel"), "cmdCancel", this);
    m_helpButton = button(QStringLiteral("Help"), "cmdHelp", this);
    bottom->addStretch(1);
    bottom->addWidget(m_sendButton);
    bottom->addWidget(m_cancelButton);
    bottom->addWidget(m_helpButton);
    layout->addLayout(bottom);

    connect(m_sendButton, &QPushButton::clicked, this, [this] { confirmValue(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_helpButton, &QPushButton::clicked, this, [this] { m_host.showHelpTopic(kHelpContext); });
    connect(m_editor, &EditSequence::Modify, this, [this] { editorModified(); });
    // Enter is taken only while the value is long enough to be confirmed; otherwise the lambda
    // reports the key as not handled.
    auto* preview = new FormKeyPreview(this, [this](QKeyEvent* key) {
        if (FormKeyPreview::isFormEnter(key) && m_sendButton->isEnabled()) {
            confirmValue();
            return true;
        }
        return false;
    });
    preview->setActive(true);

    // Load: the program's sequence clipboard, the shared edit mode, a fresh walk.
    SequenceLists& lists = m_host.sequenceLists();
    lists.sequenceClipboard().putSequenceClipboardToEditor(*m_editor);
    m_editor->setCharacterColorMode(std::clamp(m_host.tweaks().EditCharacterColorMode, 0, 1));
    // The user's control-character keys work here too, also before any edit dialog
    // of the run has loaded them.
    m_editor->SetUserShortcuts(userShortcutsToString(userShortcutTable()));
    resetParameterState();
    m_editor->setEditMode(std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3));
}

frmSendSequenceParameter::~frmSendSequenceParameter() = default;

void frmSendSequenceParameter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example on restoring a minimized
    // window. It must not restart a walk that is already under way.
    if (!event->spontaneous()) {
        resetParameterState();
        nextParameter();
    }
}

void frmSendSequenceParameter::keyPressEvent(QKeyEvent* event)
{
    // Enter confirms only through the key preview; a disabled button takes nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted without action, so that QDialog does not look for a default button to click.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Both accept and reject end here, so the editor's clipboard is handed back after Send as well as
// after Cancel. The flag keeps this to one time per dialog object.
void frmSendSequenceParameter::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        m_host.sequenceLists().sequenceClipboard().getSequenceClipboardFromEditor(
            *m_editor, std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3));
    }
    QDialog::done(result);
}

void frmSendSequenceParameter::resetParameterState()
{
    // Cleared for each walk, so that a cancelled showing cannot leave the success of an earlier
    // one behind.
    success = false;
    m_parameterNo = 0;
    m_runStart = 0;
    m_runLength = 0;
    m_runMinimum = 0;
    m_literalStart = 0;
    m_isLastRun = false;
    expandedSeq.clear();
}

// For the codes A B ? ? C ? the first call finds the run at 2 with length 2, appends codes 0 to 1
// and sets m_literalStart to 4. The second call searches from 4, finds the run at 5, appends code
// 4 and sees no further run, so the button reads "Send".
void frmSendSequenceParameter::nextParameter()
{
    int start = -1;
    int length = 0;
    int minimum = 0;
    originalSeq.findNextWildcardPosition(start, length, minimum, m_runStart + m_runLength);
    // On the first call this means that originalSeq has no wildcard at all, which the caller must
    // rule out. Later calls are made only after the look-ahead has found another run.
    if (start < 0)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("original sequence without wildcards"),
                           QStringLiteral("frmSendSequenceParameter"));
    m_runStart = start;
    m_runLength = length;
    m_runMinimum = minimum;
    // getPart takes an inclusive end index. A run at the very start has no literal in front of it
    // and would give the range 0 to -1, so it is skipped.
    if (m_literalStart < m_runStart) {
        ClSequence literal;
        originalSeq.getPart(m_literalStart, m_runStart - 1, literal);
        expandedSeq.appendSequence(literal);
    }
    ++m_parameterNo;
    m_literalStart = m_runStart + m_runLength;
    // Has to follow the append above, because expandedSeq is shown as the text before the run.
    showParameterContext();
    // The look-ahead uses its own variables, so the members still describe the run being asked
    // for.
    int nextStart = -1;
    int nextLength = 0;
    int nextMinimum = 0;
    originalSeq.findNextWildcardPosition(nextStart, nextLength, nextMinimum, m_runStart + m_runLength);
    m_isLastRun = nextStart < 0;
    m_sendButton->setText(m_isLastRun ? QStringLiteral("Send") : QStringLiteral("Next >"));
    // The editor is touched only after m_runMinimum is set, since editorModified compares the
    // editor's size with it.
    m_editor->clear();
    m_editor->setMaxSequenceLen(std::max(m_runLength, 1));
    m_editor->setMaxSequenceNotify(MAX_BEEP);
    m_editor->SetCursor();
}

void frmSendSequenceParameter::confirmValue()
{
    // The method is public and can be called without a click; a disabled button means the value is
    // still too short.
    if (!m_sendButton->isEnabled())
        return;
    ClSequence value;
    value.setSequence(m_editor->GetIntegerSequence());
    // The value goes in before nextParameter adds the literal behind it, which keeps expandedSeq
    // in the order of the original.
    expandedSeq.appendSequence(value);
    if (!m_isLastRun) {
        nextParameter();
        return;
    }
    // Codes behind the last run: with 8 codes and a last run ending at 5, m_literalStart is 6 and
    // codes 6 to 7 are copied. When the run ends the sequence there is no tail.
    if (m_literalStart < originalSeq.size()) {
        ClSequence tail;
        originalSeq.getPart(m_literalStart, originalSeq.size() - 1, tail);
        expandedSeq.appendSequence(tail);
    }
    success = true;
    accept();
}

void frmSendSequenceParameter::editorModified()
{
    // With a minimum of 2, one typed character leaves the button disabled and the caption red; the
    // second enables it and restores the normal colour.
    const bool enough = m_editor->size() >= m_runMinimum;
    m_sendButton->setEnabled(enough);
    m_requiredLabels[1]->setText(QString::number(m_runMinimum));
    // The normal colour is read from the parameter caption because this method never recolours
    // that label.
    const QColor color = enough ? m_parameterLabels[0]->palette().color(QPalette::WindowText) : QColor(255, 0, 0);
    for (QLabel* label : m_requiredLabels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

void frmSendSequenceParameter::showParameterContext()
{
    const int mode = std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3);
    m_parameterLabels[1]->setText(QString::number(m_parameterNo));

    ClSequence run;
    originalSeq.getPart(m_runStart, m_runStart + m_runLength - 1, run);
    m_wildcards->setText(run.getClipboardText(mode));
    m_wildcards->adjustSize();
    // Each label is sized before its width is used. A run box 64 pixels wide starts at 160; a
    // preceding text of 50 then starts at 104, and the following text at 230. A long preceding
    // text gets a negative position and is cut at the left, so the codes next to the run stay
    // visible.
    const int wildLeft = (m_picture->width() - m_wildcards->width()) / 2;
    m_wildcards->move(wildLeft, 0);

    m_sequenceBefore->setText(expandedSeq.getClipboardText(mode));
    m_sequenceBefore->adjustSize();
    m_sequenceBefore->move(wildLeft - m_sequenceBefore->width() - kLabelGap, 0);

    QString after;
    if (m_runStart + m_runLength < originalSeq.size()) {
        ClSequence rest;
        originalSeq.getPart(m_runStart + m_runLength, originalSeq.size() - 1, rest);
        after = rest.getClipboardText(mode);
    }
    m_sequenceAfter->setText(after);
    m_sequenceAfter->adjustSize();
    m_sequenceAfter->move(wildLeft + m_wildcards->width() + kLabelGap, 0);
    // The funnel lines belong to the picture and not to the labels, so it is repainted after the
    // run box has moved.
    m_picture->update();
}
