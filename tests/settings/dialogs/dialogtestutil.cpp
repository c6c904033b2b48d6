/*
 * Implements the recorded message boxes and colour chooser of the dialog tests, and the helpers
 * that show a dialog, move the focus and list a combo box. Answers and colours are taken from the
 * front of their queues, with a fallback once a queue is empty.
 */
#include "dialogtestutil.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>

MessageAnswer FakeDialogUi::messageBox(QWidget*, const MessageBoxRequest& request)
{
    messages.append(request);
    // Runs before the answer is taken from the queue, so the callback can still add the answer for
    // this very box.
    if (onMessage)
        onMessage(request);
    if (answers.empty())
        return MessageAnswer::Ok;
    const MessageAnswer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QColor> FakeDialogUi::chooseColor(QWidget*, const QColor& initial)
{
    chooserStarts.append(initial);
    if (colors.empty())
        return std::nullopt;
    const std::optional<QColor> c = colors.front();
    colors.pop_front();
    return c;
}

QStringList FakeDialogUi::texts() const
{
    QStringList out;
    for (const MessageBoxRequest& m : messages)
        out << m.text;
    return out;
}

bool showAndActivate(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

void moveFocus(QWidget* to)
{
    to->setFocus(Qt::TabFocusReason);
    // The check of the field left runs after the focus change has been handled.
    QCoreApplication::processEvents();
    // The second round handles what the first one queued, such as a check posted while the focus
    // change was handled.
    QCoreApplication::processEvents();
}

QStringList comboItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
