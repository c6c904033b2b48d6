/*
 * Lets VBScript text report its checks to C++ tests. The constructor attaches the dialog host and
 * registers two script functions, ok and print, whose lambdas write into the counter and lists of
 * the ScriptRun object. run() hands the text to the control, and problems() afterwards merges the
 * engine error with the recorded failures. Separately, onStackOf() runs a callable to its end on a
 * stack of the requested size.
 */
#include "scripthelper.h"

#include <gtest/gtest.h>

#include <pthread.h>

ScriptRun::ScriptRun()
{
    control.setDialogHost(&dialogs);
    // Both lambdas hold this, so the object must stay at its address while the control can call
    // them.
    control.addFunction(QStringLiteral("ok"), [this](const vbs::Args& args) {
        ++checks;
        const QString message = args.count() > 1 ? args[1].toString() : QString();
        bool passed = false;
        try {
            passed = args.count() > 0 && !args[0].isNull() && args[0].toBool();
        } catch (const vbs::ScriptError&) {
            passed = false;
        }
        if (!passed)
            failures.append(message);
        return vbs::Variant();
    });
    control.addFunction(QStringLiteral("print"), [this](const vbs::Args& args) {
        QStringList parts;
        for (int i = 0; i < args.count(); ++i)
            parts.append(args[i].isNull() ? QStringLiteral("Null") : args[i].toString());
        printed.append(parts.join(QLatin1Char(' ')));
        return vbs::Variant();
    });
}

bool ScriptRun::run(const QString& code)
{
    return control.addCode(code);
}

QString describe(const vbs::ScriptControlError& e)
{
    if (e.number == 0)
        return QString();
    return QStringLiteral("error %1 at line %2: %3 (%4)").arg(e.number).arg(e.line).arg(e.description, e.source);
}

QString ScriptRun::problems() const
{
    QStringList all;
    if (control.error().number)
        all.append(describe(control.error()));
    for (const QString& f : failures)
        all.append(QStringLiteral("failed: ") + f);
    return all.join(QLatin1Char('\n'));
}

void onStackOf(size_t bytes, const std::function<void()>& body)
{
    if (bytes == 0) {
        body();
        return;
    }
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    auto entry = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    // The thread gets only a pointer to body, which stays valid because the join below waits for
    // the call to end.
    ASSERT_EQ(pthread_create(&thread, &attr, entry, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}
