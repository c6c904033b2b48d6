/*
 * Blocks the caller in a nested event loop until the user dismisses the warning.
 */
#include "editsequencemessages.h"

#include <QMessageBox>

void EditSequenceMessageBoxes::showWarning(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}
