/*
 * Passes the editor's warnings on to the dialog host and lets a form see key presses before its
 * widgets do. The preview is an event filter on the whole application, installed only while
 * active, so eventFilter has to narrow the events down to the form.
 */
#include "dialogs/dialogeditor.h"

#include "dialogs/sequencedialoghost.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

void HostEditorMessages::showWarning(QWidget* parent, const QString& text, const QString& title)
{
    DialogMessage message;
    message.text = text;
    message.title = title;
    message.icon = MessageIcon::Warning;
    m_host.messageBox(parent, message);
}

FormKeyPreview::FormKeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> keyPress)
    : QObject(form), m_form(form), m_keyPress(std::move(keyPress))
{
}

FormKeyPreview::~FormKeyPreview() { setActive(false); }

void FormKeyPreview::setActive(bool active)
{
    // Keeps the filter from being installed twice and lets the destructor call this in either
    // state.
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool FormKeyPreview::isFormEnter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool FormKeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses can also reach objects that are not widgets, such as window handles; skipping
    // them keeps the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf holds only within one window, so a message box with the form as parent is left
    // out.
    if (widget != m_form && !m_form->isAncestorOf(widget))
        return false;
    return m_keyPress(static_cast<QKeyEvent*>(event));
}
