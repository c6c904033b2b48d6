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
    QLabel* wildcards = nullptr;

protected:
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
    labParNo[0] = new QLabel(QStringLiteral("Parameter No."), this);
    labParNo[1] = boxLabel(this);
    labParNo[1]->setObjectName(QStringLiteral("labParNo1"));
    labCharsRequired[0] = new QLabel(QStringLiteral("Minimum Characters Required"), this);
    labCharsRequired[1] = boxLabel(this);
    labCharsRequired[1]->setObjectName(QStringLiteral("labCharsRequired1"));
    top->addWidget(labParNo[0]);
    top->addWidget(labParNo[1]);
    top->addStretch(1);
    top->addWidget(labCharsRequired[0]);
    top->addWidget(labCharsRequired[1]);
    layout->addLayout(top);

    auto* picture = new ContextPicture(this);
    Picture1 = picture;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedSize(kPictureWidth, kEditorTop + kEditorHeight);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    labSequenceBefore = new QLabel(Picture1);
    labSequenceBefore->setObjectName(QStringLiteral("labSequenceBefore"));
    labWildcards = new QLabel(Picture1);
    labWildcards->setObjectName(QStringLiteral("labWildcards"));
    labWildcards->setFrameShape(QFrame::Box);
    labWildcards->setAlignment(Qt::AlignCenter);
    labSequenceAfter = new QLabel(Picture1);
    labSequenceAfter->setObjectName(QStringLiteral("labSequenceAfter"));
    labSequenceAfter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {labSequenceBefore, labWildcards, labSequenceAfter})
        label->setFont(fixed);
    picture->wildcards = labWildcards;
    EditSequence1 = new EditSequence(Picture1);
    EditSequence1->setObjectName(QStringLiteral("EditSequence1"));
    EditSequence1->setGeometry(0, kEditorTop, kPictureWidth, kEditorHeight);
    EditSequence1->setMessages(m_editorMessages.get());
    layout->addWidget(Picture1);

    auto* bottom = new QHBoxLayout;
    cmdSend = button(QStringLiteral("Send"), "cmdSend", this);
    cmdCancel = button(QStringLiteral("Cancel"), "cmdCancel", this);
    cmdHelp = button(QStringLiteral("Help"), "cmdHelp", this);
    bottom->addStretch(1);
    bottom->addWidget(cmdSend);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdHelp);
    layout->addLayout(bottom);

    connect(cmdSend, &QPushButton::clicked, this, [this] { confirmValue(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { m_host.showHelpTopic(kHelpContext); });
    connect(EditSequence1, &EditSequence::Modify, this, [this] { editorModified(); });
    auto* preview = new FormKeyPreview(this, [this](QKeyEvent* key) {
        if (FormKeyPreview::isFormEnter(key) && cmdSend->isEnabled()) {
            confirmValue();
            return true;
        }
        return false;
    });
    preview->setActive(true);

    // Load: the program's sequence clipboard, the shared edit mode, a fresh walk.
    SequenceLists& lists = m_host.sequenceLists();
    lists.sequenceClipboard().putSequenceClipboardToEditor(*EditSequence1);
    EditSequence1->setCharacterColorMode(std::clamp(m_host.tweaks().EditCharacterColorMode, 0, 1));
    // The user's control-character keys work here too, also before any edit dialog
    // of the run has loaded them.
    EditSequence1->SetUserShortcuts(userShortcutsToString(userShortcutTable()));
    resetParameterState();
    EditSequence1->setEditMode(std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3));
}

frmSendSequenceParameter::~frmSendSequenceParameter() = default;

void frmSendSequenceParameter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        resetParameterState();
        nextParameter();
    }
}

void frmSendSequenceParameter::keyPressEvent(QKeyEvent* event)
{
    // Enter confirms only through the key preview; a disabled button takes nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSendSequenceParameter::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        m_host.sequenceLists().sequenceClipboard().getSequenceClipboardFromEditor(
            *EditSequence1, std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3));
    }
    QDialog::done(result);
}

void frmSendSequenceParameter::resetParameterState()
{
    success = false;
    m_parameterNo = 0;
    m_runStart = 0;
    m_runLength = 0;
    m_runMinimum = 0;
    m_literalStart = 0;
    m_isLastRun = false;
    expandedSeq.clear();
}

void frmSendSequenceParameter::nextParameter()
{
    int start = -1;
    int length = 0;
    int minimum = 0;
    originalSeq.findNextWildcardPosition(start, length, minimum, m_runStart + m_runLength);
    if (start < 0)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("original sequence without wildcards"),
                           QStringLiteral("frmSendSequenceParameter"));
    m_runStart = start;
    m_runLength = length;
    m_runMinimum = minimum;
    if (m_literalStart < m_runStart) {
        ClSequence literal;
        originalSeq.getPart(m_literalStart, m_runStart - 1, literal);
        expandedSeq.appendSequence(literal);
    }
    ++m_parameterNo;
    m_literalStart = m_runStart + m_runLength;
    showParameterContext();
    int nextStart = -1;
    int nextLength = 0;
    int nextMinimum = 0;
    originalSeq.findNextWildcardPosition(nextStart, nextLength, nextMinimum, m_runStart + m_runLength);
    m_isLastRun = nextStart < 0;
    cmdSend->setText(m_isLastRun ? QStringLiteral("Send") : QStringLiteral("Next >"));
    EditSequence1->clear();
    EditSequence1->setMaxSequenceLen(std::max(m_runLength, 1));
    EditSequence1->setMaxSequenceNotify(MAX_BEEP);
    EditSequence1->SetCursor();
}

void frmSendSequenceParameter::confirmValue()
{
    if (!cmdSend->isEnabled())
        return;
    ClSequence value;
    value.setSequence(EditSequence1->GetIntegerSequence());
    expandedSeq.appendSequence(value);
    if (!m_isLastRun) {
        nextParameter();
        return;
    }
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
    const bool enough = EditSequence1->size() >= m_runMinimum;
    cmdSend->setEnabled(enough);
    labCharsRequired[1]->setText(QString::number(m_runMinimum));
    const QColor color = enough ? labParNo[0]->palette().color(QPalette::WindowText) : QColor(255, 0, 0);
    for (QLabel* label : labCharsRequired) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

void frmSendSequenceParameter::showParameterContext()
{
    const int mode = std::clamp(m_host.userOptions().textSetup.sequenceEditMode, 0, 3);
    labParNo[1]->setText(QString::number(m_parameterNo));

    ClSequence run;
    originalSeq.getPart(m_runStart, m_runStart + m_runLength - 1, run);
    labWildcards->setText(run.getClipboardText(mode));
    labWildcards->adjustSize();
    const int wildLeft = (Picture1->width() - labWildcards->width()) / 2;
    labWildcards->move(wildLeft, 0);

    labSequenceBefore->setText(expandedSeq.getClipboardText(mode));
    labSequenceBefore->adjustSize();
    labSequenceBefore->move(wildLeft - labSequenceBefore->width() - kLabelGap, 0);

    QString after;
    if (m_runStart + m_runLength < originalSeq.size()) {
        ClSequence rest;
        originalSeq.getPart(m_runStart + m_runLength, originalSeq.size() - 1, rest);
        after = rest.getClipboardText(mode);
    }
    labSequenceAfter->setText(after);
    labSequenceAfter->adjustSize();
    labSequenceAfter->move(wildLeft + labWildcards->width() + kLabelGap, 0);
    Picture1->update();
}
