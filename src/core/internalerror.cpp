/*
 * Formats an internal error, shows it and then throws it. raiseInternalError builds the header
 * from the program name, number and module, hands header and message to the current presenter, and
 * throws a TravinelError once present returns. The presenter and the program name are globals
 * shared by all callers, so a change to either affects every later report.
 */
#include "internalerror.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#include <cstdio>

namespace {

class StderrPresenter : public InternalErrorPresenter {
public:
    void present(const QString& details) override
    {
        // Works on a copy, as replace changes the string in place.
        std::fprintf(stderr, "Travinel Internal Error\n%s\n", qPrintable(QString(details).replace("\r\n", "\n")));
        std::fflush(stderr);
    }
};

StderrPresenter g_stderrPresenter;
InternalErrorPresenter* g_presenter = nullptr;
QString g_programName;

} // namespace

void setInternalErrorPresenter(InternalErrorPresenter* presenter) { g_presenter = presenter; }

InternalErrorPresenter& internalErrorPresenter()
{
    return g_presenter ? *g_presenter : g_stderrPresenter;
}

void setProgramName(const QString& name) { g_programName = name; }

QString programNameAndVersion()
{
    QString name = g_programName;
    // Without a set name the executable's base name is used, which needs an application object;
    // the fixed name covers errors raised before there is one.
    if (name.isEmpty() && QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("TravinelStudio");
    return QStringLiteral("%1 V%2.%3.%4")
        .arg(name)
        .arg(TRAVINEL_VERSION_MAJOR)
        .arg(TRAVINEL_VERSION_MINOR)
        .arg(TRAVINEL_VERSION_PATCH);
}

QString internalErrorHeader(int number, const QString& moduleName)
{
    return programNameAndVersion() + QStringLiteral("\r\nInternal error ") + QString::number(number) +
           QStringLiteral(" in module ") + moduleName;
}

void raiseInternalError(int number, const QString& message, const QString& moduleName)
{
    const QString header = internalErrorHeader(number, moduleName);
    // The exception carries only the header, so the message reaches the user through this call
    // alone.
    internalErrorPresenter().present(header + QStringLiteral("\r\n") + message);
    throw TravinelError(TravinelError::ProcessingError, QStringLiteral("Travinel.") + moduleName, header);
}

QString getSystemVersionText()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel.isEmpty())
        return QStringLiteral("unknown");
    return QStringLiteral("platform=%1 version=%2 %3")
        .arg(kernel, QSysInfo::kernelVersion(), QSysInfo::prettyProductName());
}

QString internalErrorDetailsText(const QString& errDescription)
{
    return errDescription + QStringLiteral("\r\nOS: ") + getSystemVersionText() + QStringLiteral("\r\n");
}
