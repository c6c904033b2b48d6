/*
 * Turns the record of a failed run into the text and help topic of its report. The text is built
 * in order: the place, the source, then the description, with a hint for certain error numbers.
 * The help topic starts as the one the error brought; the branches with a hint replace it, and a
 * default fills in when it is still 0.
 */
#include "scripting/scripterrorreport.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString runtimeErrorSuffix(std::int32_t number)
{
    return QStringLiteral(" (Run-time error %1)").arg(number);
}

} // namespace

ScriptErrorReport composeScriptErrorReport(const ScriptRunError& error)
{
    ScriptErrorReport report;
    report.helpContext = error.helpContext;
    QString& text = report.text;
    // An include file's own line wins over the main script's, which would just point at the
    // #include. With neither known, the report starts without a place.
    if (!error.includeFile.isEmpty() && error.includeLine > 0)
        text += QStringLiteral("Error in line %1 of include file %2").arg(error.includeLine).arg(error.includeFile) +
                kCrLf;
    else if (error.line > 0)
        text += QStringLiteral("Error in line %1").arg(error.line) + kCrLf;
    if (!error.source.isEmpty())
        text += error.source + QStringLiteral(": ");

    // Searched in upper case, so 'tn.foo' is found too. The text from the quote onward is taken
    // from the original description and keeps its spelling.
    const qsizetype member = error.description.toUpper().indexOf(QStringLiteral("'TN."));
    if (error.number == 438 && member >= 0) {
        text += QStringLiteral("Unknown Travinel script command or property: ") + error.description.mid(member);
        report.helpContext = kHelpUnknownScriptCommand;
    } else if (error.number == 13) {
        text += error.description + runtimeErrorSuffix(error.number) + kCrLf +
                QStringLiteral("NOTE: A missing 'TN.' object name, e.g. 'StartCommunication' instead of "
                               "'TN.StartCommunication', can also cause this error.") +
                kCrLf;
        report.helpContext = kHelpScriptErrors;
    } else if (error.number == 429) {
        text += error.description + runtimeErrorSuffix(error.number) + kCrLf +
                QStringLiteral("NOTE: A Travinel script is executed in 'safe mode' by default. ") +
                QStringLiteral("You cannot use the CreateObject method and access the Windows FileSystemObject, "
                               "for example. ") +
                QStringLiteral("Press F1 (Help) for more information about the 'safe subset' restrictions.");
        report.helpContext = kHelpScriptErrors;
    } else {
        text += error.description + kCrLf;
        // A failed script command is described by its own message, so its internal number is left
        // out.
        if (error.number != kScriptCommandError)
            text += QStringLiteral("(Run-time error %1)").arg(error.number);
    }
    if (report.helpContext == 0)
        report.helpContext = kHelpScriptErrors;
    return report;
}
