/*
 * Builds a modal message box from a DialogMessage, runs it until a button other than Help is
 * pressed, and maps that button to a DialogAnswer; also supplies the host's default selection
 * query, which reports nothing selected.
 */
#include "dialogs/sequencedialoghost.h"

#include "core/sequence.h"

#include <QMessageBox>
#include <QPushButton>

bool SequenceDialogHost::commWindowGetSelectedSequence(ClSequence& sequence)
{
    // Cleared even though the answer is false, so a caller's earlier contents are not mistaken for
    // a selection.
    sequence.clear();
    return false;
}

DialogAnswer runDialogMessageBox(QWidget* parent, const DialogMessage& message,
                                 const std::function<void(int)>& showHelp)
{
    QMessageBox box(parent);
    box.setWindowTitle(message.title);
    box.setText(message.text);
    box.setIcon(message.icon == MessageIcon::Critical  ? QMessageBox::Critical
                : message.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                       : QMessageBox::Information);
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (message.buttons) {
    case DialogButtons::Ok:
        first = box.addButton(QMessageBox::Ok);
        break;
    case DialogButtons::OkCancel:
        first = box.addButton(QMessageBox::Ok);
        second = box.addButton(QMessageBox::Cancel);
        break;
    case DialogButtons::YesNo:
        first = box.addButton(QMessageBox::Yes);
        second = box.addButton(QMessageBox::No);
        break;
    }
    // Needs both a topic above 0 and a callable showHelp, so the loop below cannot call an empty
    // function.
    QPushButton* help = message.helpContext > 0 && showHelp ? box.addButton(QMessageBox::Help) : nullptr;
    box.setDefaultButton(second && message.secondIsDefault ? second : first);
    // Esc gives Cancel or No, whichever button is the default; a lone OK button takes it itself.
    box.setEscapeButton(second ? second : first);
    // Pressing Help ends exec, so the same box is run again afterwards.
    for (;;) {
        box.exec();
        if (help && box.clickedButton() == help) {
            showHelp(message.helpContext);
            continue;
        }
        // With no second button the answer is Ok, however the box was closed.
        const bool firstPressed = box.clickedButton() == first || !second;
        if (message.buttons == DialogButtons::YesNo)
            return firstPressed ? DialogAnswer::Yes : DialogAnswer::No;
        return firstPressed ? DialogAnswer::Ok : DialogAnswer::Cancel;
    }
}
