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
    tbsOptions = new QTabWidget(this);
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp})
        b->setFocusPolicy(Qt::TabFocus);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &SettingsDialog::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &SettingsDialog::helpClicked);
    connect(tbsOptions, &QTabWidget::currentChanged, this, [this](int index) { emit pageShown(index); });
    connect(qApp, &QApplication::focusChanged, this, &SettingsDialog::onFocusChanged);
}

SettingsDialog::~SettingsDialog()
{
    // Nothing may reach the parts of the dialog that are already gone while the widgets
    // are taken down.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(tbsOptions, nullptr, this, nullptr);
    if (m_filterInstalled)
        qApp->removeEventFilter(this);
}

QWidget* SettingsDialog::addPage(const QString& title, int helpContext)
{
    auto* page = new QWidget;
    tbsOptions->addTab(page, title);
    m_helpContexts.append(helpContext);
    return page;
}

void SettingsDialog::addCheckedField(QWidget* field, FieldCheck check) { m_checked.append({field, std::move(check)}); }

void SettingsDialog::finishLayout()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbsOptions);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingsDialog::selectStartTab(int tab)
{
    if (tab > 1 && tab <= tbsOptions->count())
        tbsOptions->setCurrentIndex(tab - 1);
}

void SettingsDialog::selectNextTab(bool backwards)
{
    const int count = tbsOptions->count();
    if (count == 0)
        return;
    const int current = tbsOptions->currentIndex();
    tbsOptions->setCurrentIndex(backwards ? (current + count - 1) % count : (current + 1) % count);
}

int SettingsDialog::helpContextOfPage(int index) const { return m_helpContexts.value(index, 0); }

void SettingsDialog::showPageOf(QWidget* widget)
{
    for (int i = 0; i < tbsOptions->count(); ++i)
        if (tbsOptions->widget(i)->isAncestorOf(widget)) {
            if (tbsOptions->currentIndex() != i)
                tbsOptions->setCurrentIndex(i);
            return;
        }
}

void SettingsDialog::focusWithoutCheck(QWidget* widget)
{
    const bool was = m_validating;
    m_validating = true;
    showPageOf(widget);
    widget->setFocus(Qt::OtherFocusReason);
    m_validating = was;
}

const SettingsDialog::Checked* SettingsDialog::checkedFieldOf(QWidget* widget) const
{
    for (const Checked& c : m_checked)
        if (c.field && widget && (c.field == widget || c.field->isAncestorOf(widget)))
            return &c;
    return nullptr;
}

bool SettingsDialog::validateField(QWidget* field)
{
    const Checked* c = checkedFieldOf(field);
    if (!c || m_validating)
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

void SettingsDialog::onFocusChanged(QWidget* old, QWidget* now)
{
    // Only a move to another control of this dialog checks: a message box or another
    // window taking the focus does not.
    if (m_validating || !old || !now || now->window() != this || old->window() != this)
        return;
    const Checked* c = checkedFieldOf(old);
    if (!c || c->field == now || c->field->isAncestorOf(now))
        return;
    QPointer<QWidget> field = c->field;
    // After the event that moved the focus has been handled.
    QMetaObject::invokeMethod(
        this,
        [this, field] {
            if (field && isVisible())
                validateField(field);
        },
        Qt::QueuedConnection);
}

void SettingsDialog::okClicked()
{
    if (!validateFocusedField())
        return;
    applyAndClose();
}

void SettingsDialog::helpClicked() { m_host.showHelpTopic(helpContextOfPage(tbsOptions->currentIndex())); }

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
    // The dialog sees the keys before its controls.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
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
