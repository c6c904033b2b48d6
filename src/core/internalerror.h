#pragma once
// One way to report programming and consistency errors: show the report (a modal
// window in the GUI, standard error without one) and raise TravinelError 1000.
#include "travinelerror.h"

#include <QString>

enum InternalErrorNumber : int {
    INTERR_PROCESSING = 1000,
    INTERR_NOT_RESIZABLE = 1001,
    INTERR_ILLEGAL_ARGUMENT = 1002,
    INTERR_OUT_OF_RANGE = 1003,
};

// Shows a report. The GUI form is a modal window; the headless form must never block.
class InternalErrorPresenter {
public:
    virtual ~InternalErrorPresenter() = default;
    // details: header, CR LF, message.
    virtual void present(const QString& details) = 0;
};

// Installs the presenter used by raiseInternalError (nullptr: the standard-error one).
// The caller keeps ownership.
void setInternalErrorPresenter(InternalErrorPresenter* presenter);
InternalErrorPresenter& internalErrorPresenter();

// Program file name without extension, " V" and the version; the name can be set for
// programs that share this code (the channel host).
QString programNameAndVersion();
void setProgramName(const QString& name);

// Two lines: program and version, then "Internal error <n> in module <module>".
QString internalErrorHeader(int number, const QString& moduleName);

// Reports and raises; never returns.
[[noreturn]] void raiseInternalError(int number, const QString& message, const QString& moduleName);

// "platform=<kernel> version=<kernel version> <distribution>", or "unknown".
QString getSystemVersionText();

// Text of the mail body and clipboard for a shown report.
QString internalErrorDetailsText(const QString& errDescription);
