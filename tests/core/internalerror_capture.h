/*
 * A recorder installs itself as the global presenter while it is in scope, and raisesInternalError
 * relies on it to collect the report. After the call throws, the source, the number of reports and
 * the report text are compared in that order, and the first mismatch becomes the failure message.
 */
#pragma once
// Runs a call that must end in an internal error and checks its number, message and
// module, with the report recorded instead of printed.
#include "core/internalerror.h"

#include <QStringList>

#include <gtest/gtest.h>

class RecordedInternalErrors : public InternalErrorPresenter {
public:
    RecordedInternalErrors() { setInternalErrorPresenter(this); }
    // Resets to null, not to an earlier presenter, so a nested recorder would leave the outer one
    // disconnected.
    ~RecordedInternalErrors() override { setInternalErrorPresenter(nullptr); }
    // The object's address is registered globally; destroying a copy would unregister the
    // original.
    RecordedInternalErrors(const RecordedInternalErrors&) = delete;
    RecordedInternalErrors& operator=(const RecordedInternalErrors&) = delete;
    void present(const QString& details) override { shown << details; }
    QStringList shown;
};

template <class F>
::testing::AssertionResult raisesInternalError(F&& call, int number, const QString& message, const QString& module)
{
    RecordedInternalErrors recorder;
    try {
        call();
    } catch (const TravinelError& e) {
        if (e.source() != QStringLiteral("Travinel.") + module)
            return ::testing::AssertionFailure() << "source " << e.source().toStdString();
        if (recorder.shown.size() != 1)
            return ::testing::AssertionFailure() << "reports shown: " << recorder.shown.size();
        const QString expected = internalErrorHeader(number, module) + QStringLiteral("\r\n") + message;
        if (recorder.shown.first() != expected)
            return ::testing::AssertionFailure() << "report " << recorder.shown.first().toStdString();
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no internal error";
}
