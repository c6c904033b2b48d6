/*
 * Default answers of the dialog services, each one modal Qt window that blocks until the user
 * closes it.
 */
#include "output/gui/logdialogservices.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

int LogDialogServices::execModal(QDialog& dialog) { return dialog.exec(); }

bool LogDialogServices::chooseSaveFile(QWidget* owner, const QString& title, const QString& filter,
                                       const QString& folder, QString& fileName)
{
    // The chooser does not ask about an existing file, so picking one returns its name without a
    // question.
    const QString chosen =
        QFileDialog::getSaveFileName(owner, title, folder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    // An empty name means cancelled; fileName then keeps its old value.
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

void LogDialogServices::showWarning(QWidget* owner, const QString& title, const QString& text)
{
    QMessageBox::warning(owner, title, text);
}

bool LogDialogServices::askYesNo(QWidget* owner, const QString& title, const QString& text)
{
    return QMessageBox::warning(owner, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}
