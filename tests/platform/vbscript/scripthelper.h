#pragma once
// Runs VBScript text in a fresh engine with an ok(condition, message) function that
// records failed checks.
#include "platform/vbscript/dialoghost.h"
#include "platform/vbscript/scriptcontrol.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct ScriptRun {
    ScriptRun();

    // Adds and runs the code; false on an engine error (see control.error()).
    bool run(const QString& code);
    // The text of the engine error, or of the failed checks; empty when all is well.
    QString problems() const;

    vbs::ScriptControl control;
    vbs::HeadlessDialogHost dialogs;
    QStringList failures;
    QStringList printed;
    int checks = 0;
};

QString describe(const vbs::ScriptControlError& e);

// Runs body on a thread of its own with a stack of `bytes` (0: on the calling thread),
// as a host may run scripts.
void onStackOf(size_t bytes, const std::function<void()>& body);
