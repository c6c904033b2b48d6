/*
 * Runs the program in-process on a project and script written to a temporary folder, then hands
 * back what the run left behind. Tests fill `project` before run(), which writes it to disk and
 * only then creates the program. messages(), lastMessage() and windowText() read that program
 * object, so they need a run() that got as far as creating it. reports() reads the recording
 * window, which belongs to the rig.
 */
#include "scriptrig.h"

#include "core/representation.h"
#include "settings/scriptfile.h"

#include <QFile>

#include <gtest/gtest.h>

ScriptRig::ScriptRig()
{
    folder = dir.path() + QLatin1Char('/');
    project.comm.CommType = 0;
    project.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(peer.port());
}

void ScriptRig::addSend(const QString& name, const QString& hex)
{
    ProjectSendEntry entry;
    entry.name = name;
    entry.sequence.parseText(REPR_HEX, hex, 4096);
    project.sendSequences.append(entry);
}

void ScriptRig::addReceive(const QString& name, const QString& hex, int answerIndex, bool active)
{
    ProjectReceiveEntry entry;
    entry.name = name;
    entry.sequence.parseText(REPR_HEX, hex, 4096);
    entry.answerIndex = answerIndex;
    entry.active = active ? 1 : 0;
    project.receiveSequences.append(entry);
}

void ScriptRig::writeScript(const QString& name, const QString& text)
{
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
    // the caller.
    ASSERT_TRUE(writeScriptFile(folder + name + QStringLiteral(".pts"), text));
}

int ScriptRig::run(const QString& script)
{
    QFile file(folder + QStringLiteral("rig.ptp"));
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write(projectFileBytes(project, automaticProjectFileVersion(project)));
    // Closed before Main() runs, so buffered bytes are on disk when the program reads the project.
    file.close();
    writeScript(QStringLiteral("job"), script);
    program = std::make_unique<ProgramMain>(store, library);
    program->window.scriptPart = &scriptWindow;
    program->window.closeRequest = [this] {
        if (duringRun)
            duringRun(*program);
        return false;
    };
    const int rc = program->Main({QStringLiteral("-i"), folder + QStringLiteral("rig.ptp"),
                                  folder + QStringLiteral("job.pts"), QStringLiteral("-r")});
    // What the program sent before it ended may still wait in the peer's socket.
    peer.takeRemainingData();
    return rc;
}

QStringList ScriptRig::reports() const
{
    QStringList out;
    for (const auto& q : scriptWindow.dialogs.messageBoxes)
        out << q.prompt;
    return out;
}

QStringList ScriptRig::messages() const
{
    QStringList out;
    for (const MessageBoxRequest& m : program->window.messages)
        out << m.text;
    return out;
}

const MessageBoxRequest* ScriptRig::lastMessage() const
{
    // The pointer leads into the program's own list, so the next run(), which replaces the
    // program, ends its life.
    return program->window.messages.isEmpty() ? nullptr : &program->window.messages.back();
}

QString ScriptRig::windowText(int view) const
{
    return program->window.windowText(view);
}
