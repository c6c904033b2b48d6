/*
 * Runs a Qt file dialog from a FileDialogRequest and writes the path and filter chosen back into
 * the same request, and words the question asked before another file is replaced.
 * filterDescriptions turns the program's filter text into Qt name filters. show uses that one list
 * both to offer the filters and to find the number of the one chosen.
 */
#include "mainwindow/commondialog.h"

#include <QFileDialog>

#include <algorithm>

QStringList filterDescriptions(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList descriptions;
    // Steps over whole pairs only, so "A|*.a|B" gives just A; an empty filter splits into one part
    // and gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        // "Logs|*.log;*.txt" becomes "Logs (*.log *.txt)".
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                           QLatin1Char(')');
        // "*.*" means every file, also one without a dot in its name.
        description.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        descriptions << description;
    }
    return descriptions;
}

bool QtCommonDialog::show(QWidget* owner, FileDialogRequest& request)
{
    QFileDialog dialog(owner, request.title, request.initDir);
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !request.fileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    const QStringList filters = filterDescriptions(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1: 2 selects entry 1, while 0 or a number past the end is
        // clamped to the nearest filter.
        dialog.selectNameFilter(filters.value(std::clamp<qsizetype>(request.filterIndex - 1, 0, filters.size() - 1)));
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.fileName = dialog.selectedFiles().constFirst();
    // Equal descriptions give the first one's number; a filter not in the list gives 1.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    request.filterIndex = chosen >= 0 ? static_cast<int>(chosen) + 1 : 1;
    return true;
}

MessageBoxRequest replaceOtherFileQuestion(const QString& title, const QString& kind, const QString& target)
{
    MessageBoxRequest question;
    question.title = title;
    question.text = QStringLiteral("The ") + kind + u' ' + target + QStringLiteral(" already exists. Do you want to replace it?");
    question.icon = MessageIcon::Warning;
    question.buttons = MessageButtons::YesNo;
    question.noIsDefault = true;
    return question;
}
