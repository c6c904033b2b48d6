/*
 * Runs the frame around the pages of a settings dialog: tabs, buttons, size, keys and field
 * checks. A derived dialog adds its pages with addPage, registers fields with addCheckedField and
 * calls finishLayout before keepSizeOfLargestState. A focus change arrives in onFocusChanged,
 * which works out the field that was left and runs its check at once or from the event queue; OK
 * goes through the focused field and then the others to applyAndClose. The shared guard
 * m_validating stops the focus moves and boxes of a failed check from starting further checks.
 */
#include "settings/dialogs/settingsdialog.h"

#include "settings/dialogs/dialogui.h"
#include "settings/dialogs/settingsdialoghost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(const QString& caption, SettingsDialogHost& host, DialogUi& ui, QWidget* parent)
    : QDialog(parent), m_host(host), m_ui(ui)
{
    setWindowTitle(caption);
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                   ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    setModal(true);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tbsOptions"));
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_helpButton = new QPushButton(QStringLiteral("Help"), this);
    m_okButton->setObjectName(QStringLiteral("cmdOK"));
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    m_helpButton->setObjectName(QStringLiteral("cmdHelp"));
    // With TabFocus alone, a click on a button leaves the focus where it was, so okClicked can
    // still find the edited field through QApplication::focusWidget().
    for (QPushButton* b : {m_okButton, m_cancelButton, m_helpButton})
        b->setFocusPolicy(Qt::TabFocus);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &SettingsDialog::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_helpButton, &QPushButton::clicked, this, &SettingsDialog::helpClicked);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { emit pageShown(index); });
    connect(qApp, &QApplication::focusChanged, this, &SettingsDialog::onFocusChanged);
}

// The base destructors delete the child widgets after the members of this class, such as
// m_checked, are gone; a focus or tab change at that time would run handlers on destroyed data.
SettingsDialog::~SettingsDialog()
{
    // Nothing may reach the parts of the dialog that are already gone while the widgets
    // are taken down.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(m_tabs, nullptr, this, nullptr);
    if (m_filterInstalled)
        qApp->removeEventFilter(this);
}

// The help context is appended in step with the tab, so an index into m_helpContexts is also the
// tab's index. The tab widget takes ownership of the page.
QWidget* SettingsDialog::addPage(const QString& title, int helpContext)
{
    auto* page = new QWidget;
    m_tabs->addTab(page, title);
    m_helpContexts.append(helpContext);
    return page;
}

// The order of registration is the order in which okClicked checks the fields. An entry whose
// widget is deleted stays in the list, and checkedFieldOf passes over it.
void SettingsDialog::addCheckedField(QWidget* field, FieldCheck check, CheckTime when)
{
    m_checked.append({field, std::move(check), when});
}

void SettingsDialog::finishLayout()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The pages were filled after the buttons existed, which put the buttons first in
    // the focus chain: Tab goes through the page before it reaches OK, Cancel and Help.
    QWidget* last = previousInFocusChain();
    // The focus chain is a ring, so the dialog's predecessor is its last widget. Walking back to
    // the dialog itself means there is no other control to tab from, and the order is left alone.
    while (last != this && (last == m_okButton || last == m_cancelButton || last == m_helpButton ||
                            !(last->focusPolicy() & Qt::TabFocus)))
        last = last->previousInFocusChain();
    if (last != this) {
        setTabOrder(last, m_okButton);
        setTabOrder(m_okButton, m_cancelButton);
        setTabOrder(m_cancelButton, m_helpButton);
    }
}

// Needs the layout that finishLayout creates. isHidden() gives each widget's own hidden flag, not
// whether it is on screen, so widgets on an unselected page get back the state they had.
void SettingsDialog::keepSizeOfLargestState(const QList<QWidget*>& shownSometimes)
{
    QList<bool> hidden;
    for (QWidget* w : shownSometimes) {
        hidden.append(w->isHidden());
        w->setVisible(true);
    }
    layout()->activate();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    for (qsizetype i = 0; i < shownSometimes.size(); ++i)
        shownSometimes[i]->setHidden(hidden[i]);
    // The layout no longer sets the window's size limits: left to it, it would put the
    // minimum back to what the shown widgets need, and the window could be shrunk.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    setFixedSize(size);
}

void SettingsDialog::selectStartTab(int tab)
{
    if (tab > 1 && tab <= m_tabs->count())
        m_tabs->setCurrentIndex(tab - 1);
}

void SettingsDialog::selectNextTab(bool backwards)
{
    const int count = m_tabs->count();
    if (count == 0)
        return;
    const int current = m_tabs->currentIndex();
    // Adding count keeps the left operand from going negative: backwards from tab 0 of 3 gives (0
    // + 3 - 1) % 3 = 2, where (0 - 1) % 3 would give -1.
    m_tabs->setCurrentIndex(backwards ? (current + count - 1) % count : (current + 1) % count);
}

void SettingsDialog::showPage(int index) { m_tabs->setCurrentIndex(index); }

int SettingsDialog::helpContextOfPage(int index) const { return m_helpContexts.value(index, 0); }

void SettingsDialog::showPageOf(QWidget* widget)
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->widget(i)->isAncestorOf(widget)) {
            if (m_tabs->currentIndex() != i)
                m_tabs->setCurrentIndex(i);
            return;
        }
}

// onFocusChanged returns early while m_validating is set, so m_fieldWithFocus is updated by hand
// here. The former guard value is put back because validateField and failedAtTheMove call this
// with the guard already on.
void SettingsDialog::focusWithoutCheck(QWidget* widget)
{
    const bool was = m_validating;
    m_validating = true;
    showPageOf(widget);
    widget->setFocus(Qt::OtherFocusReason);
    const Checked* c = checkedFieldOf(widget);
    m_fieldWithFocus = c ? c->field : nullptr;
    m_validating = was;
}

// A field also matches through its descendants, so focus in the inner editor of a compound control
// counts for the registered control. The result points into m_checked and is valid only until that
// list changes.
const SettingsDialog::Checked* SettingsDialog::checkedFieldOf(QWidget* widget) const
{
    for (const Checked& c : m_checked)
        if (c.field && widget && (c.field == widget || c.field->isAncestorOf(widget)))
            return &c;
    return nullptr;
}

// True also covers the cases where nothing is checked: no registered field, a check already in
// progress, or a field hidden on its page. On failure the focus moves before the box opens, with
// the guard still on.
bool SettingsDialog::validateField(QWidget* field)
{
    const Checked* c = checkedFieldOf(field);
    if (!c || m_validating || !isShown(c->field))
        return true;
    m_validating = true;
    QString message;
    const bool ok = c->check(message);
    if (!ok) {
        focusWithoutCheck(c->field);
        if (!message.isEmpty())
            warn(message);
    }
    m_validating = false;
    return ok;
}

bool SettingsDialog::validateFocusedField()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return true;
    return validateField(focus);
}

// A field is left when the focus arrives at another control of this dialog, wherever
// it was in between: a move through a message box or another window leaves the
// field all the same.
void SettingsDialog::onFocusChanged(QWidget* old, QWidget* now)
{
    (void)old;
    if (m_validating || !now || now->window() != this)
        return;
    const Checked* entered = checkedFieldOf(now);
    // Kept before m_fieldWithFocus is overwritten. On the way from field A through a message box
    // to B, the step into the box returned above and left m_fieldWithFocus at A, so A is the field
    // left here.
    const QPointer<QWidget> left = m_fieldWithFocus;
    m_fieldWithFocus = entered ? entered->field : nullptr;
    if (!left || (entered && entered->field == left))
        return;
    const Checked* c = checkedFieldOf(left);
    if (!c)
        return;
    if (c->when == CheckTime::AtTheMove) {
        if (!isShown(c->field))
            return;
        QString message;
        if (!c->check(message))
            failedAtTheMove(left, now, message);
        return;
    }
    // After the event that moved the focus has been handled.
    QMetaObject::invokeMethod(
        this,
        [this, left] {
            // By the time the queued call runs, the field may be deleted or the dialog closed;
            // then no check takes place.
            if (left && isVisible())
                validateField(left);
        },
        Qt::QueuedConnection);
}

void SettingsDialog::failedAtTheMove(QWidget* field, QWidget* target, const QString& message)
{
    // The press that moved the focus, and its release, do not reach the target: the
    // focus goes back to the field, which shows its message.
    m_validating = true;
    m_clickKeptFrom = target;
    QPointer<QWidget> back = field;
    QMetaObject::invokeMethod(
        this,
        [this, back, message] {
            if (back)
                focusWithoutCheck(back);
            if (!message.isEmpty())
                warn(message);
            m_clickKeptFrom = nullptr;
            m_validating = false;
        },
        Qt::QueuedConnection);
}

bool SettingsDialog::isShown(const QWidget* field) const
{
    // The tab widget keeps its pages in an inner stack, so a page's grandparent is m_tabs. The
    // walk stops there before reading the page's own hidden flag, while a hidden group box around
    // the field still counts.
    for (const QWidget* w = field; w && w != this; w = w->parentWidget()) {
        if (w->parentWidget() && w->parentWidget()->parentWidget() == m_tabs)
            return true; // a page: only the selected one is shown, all can be reached
        if (w->isHidden())
            return false;
    }
    return true;
}

bool SettingsDialog::isReachable(const QWidget* field) const { return field->isEnabled() && isShown(field); }

void SettingsDialog::okClicked()
{
    if (!validateFocusedField())
        return;
    // The other fields too: a text whose leaving went unnoticed is not taken unchecked.
    for (qsizetype i = 0; i < m_checked.size(); ++i) {
        const QPointer<QWidget> field = m_checked[i].field;
        if (field && isReachable(field) && !validateField(field))
            return;
    }
    applyAndClose();
}

void SettingsDialog::helpClicked() { m_host.showHelpTopic(helpContextOfPage(m_tabs->currentIndex())); }

const QString SettingsDialog::kOptionsNotSaved =
    QStringLiteral("The options could not be saved to the options file. They apply until the program ends.");

void SettingsDialog::applyToWindow()
{
    try {
        m_host.updateAfterOptionsChanged();
    } catch (const std::exception& error) {
        warn(QStringLiteral("The new options could not be applied to the windows completely: ") +
             QString::fromLocal8Bit(error.what()));
    }
}

void SettingsDialog::warn(const QString& text)
{
    m_ui.messageBox(this, {text, windowTitle(), MessageIcon::Warning, MessageButtons::Ok, false, 0});
}

MessageAnswer SettingsDialog::askOkCancel(const QString& text, int helpContext)
{
    return m_ui.messageBox(this, {text, windowTitle(), MessageIcon::Warning, MessageButtons::OkCancel, true,
                                  helpContext});
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_clickKeptFrom && watched == m_clickKeptFrom &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick))
        return true;
    // The dialog sees the keys before its controls.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // The application-wide filter also sees other windows and objects that are not widgets;
        // the tests above make the casts valid and leave the keys of message boxes alone.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Shift+Tab usually comes as Key_Backtab, but Key_Tab with the Shift modifier is taken
            // as backwards too.
            selectNextTab(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_F1 && !(key->modifiers() & ~Qt::KeypadModifier)) {
            helpClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // m_filterInstalled pairs each installation with one removal, so the filter stays only as long
    // as the dialog is shown.
    if (!m_filterInstalled) {
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
    QDialog::showEvent(event);
}

void SettingsDialog::hideEvent(QHideEvent* event)
{
    if (m_filterInstalled) {
        qApp->removeEventFilter(this);
        m_filterInstalled = false;
    }
    QDialog::hideEvent(event);
}
