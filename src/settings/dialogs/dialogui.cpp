/*
 * Shows message boxes and the color choice with Qt's own dialogs and turns their outcome into
 * plain answers. Both calls block until the user has decided.
 */
#include "settings/dialogs/dialogui.h"

#include "model/productinfo.h"

#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>

MessageAnswer QtDialogUi::messageBox(QWidget* parent, const MessageBoxRequest& request)
{
    QMessageBox box(parent);
    box.setWindowTitle(request.title.isEmpty() ? getApplicationTitle() : request.title);
    box.setText(request.text);
    box.setIcon(request.icon == MessageIcon::Critical  ? QMessageBox::Critical
                : request.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                       : QMessageBox::Information);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = request.buttons == MessageButtons::OkCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
    // Help is offered only with a positive context and a handler to call, so the loop below can
    // call it without a test.
    QPushButton* help = request.helpContext > 0 && m_showHelp ? box.addButton(QMessageBox::Help) : nullptr;
    box.setDefaultButton(cancel && request.cancelIsDefault ? cancel : ok);
    box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : ok);
    // Any button closes the box, so after Help it is shown again until another answer is given.
    for (;;) {
        box.exec();
        if (help && box.clickedButton() == help) {
            m_showHelp(request.helpContext);
            continue;
        }
        // Without a Cancel button the answer is Ok however the box was closed.
        return cancel && box.clickedButton() != ok ? MessageAnswer::Cancel : MessageAnswer::Ok;
    }
}

std::optional<QColor> QtDialogUi::chooseColor(QWidget* parent, const QColor& initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    // Qt returns an invalid color when the user cancels.
    if (!c.isValid())
        return std::nullopt;
    return c;
}
