/*
 * Runs the engine's main loop without a display and keeps what a window would have shown as
 * strings and lists. Each pass of the loop polls for a close request, runs a requested script and
 * then lets the engine do one step, until the engine's view reports quitting. The views' text goes
 * into string windows, whose transfer is timed for the load monitor. Message boxes are recorded
 * and answered from a queue before the base class is asked.
 */
#include "comm/headlessmainwindow.h"

#include "comm/commengine.h"
#include "model/productinfo.h"
#include "model/scriptingservices.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kWindowCapacity = 128000;
const char* iconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical:
        return "critical";
    case MessageIcon::Warning:
        return "warning";
    case MessageIcon::Question:
        return "question";
    case MessageIcon::Information:
        break;
    }
    return "information";
}
} // namespace

void HeadlessMainWindow::attachRun(CommControl* comm, const CommRunView* view, ScriptingServices* scripting,
                                   const UserOptions* options)
{
    // This pointer alone decides whether a run is attached. When it is set, the view and the
    // options are used without a check, and the main loop and the unloading use the script host
    // the same way.
    m_comm = comm;
    m_view = view;
    m_scripting = scripting;
    m_options = options;
}

void HeadlessMainWindow::setEngine(CommEngine* engine)
{
    if (engine)
        attachRun(engine, engine, &engine->scripting(), &engine->options());
    else
        attachRun(nullptr, nullptr, nullptr, nullptr);
}

void HeadlessMainWindow::pollCloseRequest()
{
    // Once quitting has been requested, the callback is no longer asked, so the quit and the
    // script stop are issued once.
    if (m_comm && closeRequest && !m_view->quitRequested() && closeRequest()) {
        m_comm->requestQuit();
        // As the window's close does: a running script ends too.
        if (m_scripting)
            m_scripting->stopScriptOnUserStop();
    }
}

void HeadlessMainWindow::MainLoop()
{
    if (!m_comm || m_view->quitRequested())
        return;
    m_comm->refreshMainScreenStatus();
    loopRunning = true;
    while (!m_view->quitRequested()) {
        pollCloseRequest();
        // Tested again after the poll, and once more after a script, so that no further script or
        // engine step starts when either of them led to quitting.
        if (m_view->quitRequested())
            break;
        if (m_comm->takeScriptRunRequest()) {
            m_scripting->runScript();
            if (m_view->quitRequested())
                break;
        }
        m_comm->mainLoopStep();
    }
    loopRunning = false;
}

void HeadlessMainWindow::unloadMainWindow()
{
    if (!m_comm)
        return;
    m_comm->stopCommunication();
    m_scripting->stopScriptOnUserStop();
    m_comm->releaseExternalChannelHost();
}

void HeadlessMainWindow::copyCommWindowBuffers()
{
    if (!m_comm)
        return;
    // The four transfers count as one monitored pass, which is slow when together they take more
    // than a second.
    m_comm->markLoadMonitorStart();
    ViewBuffers& views = m_comm->views();
    const bool plain = m_options->textSetup.plainTextDisplay == 1;
    for (int v = 0; v < ViewBuffers::kViewCount; ++v) {
        StringCommWindow& window = commWindows[static_cast<size_t>(v)];
        if (plain)
            views.copyCommBufferToPlainView(v, window);
        else
            views.copyCommBufferToRtfView(v, window);
    }
    m_comm->updateLoadMonitor();
}

void HeadlessMainWindow::clearCommWindowTexts()
{
    for (StringCommWindow& window : commWindows)
        window.clear();
}

void HeadlessMainWindow::executeToolbarCommand()
{
    pollCloseRequest();
    if (pendingCommand) {
        // Taken out and cleared before the call, so the command may set a successor or enter this
        // dispatch again without being run twice.
        auto command = std::move(pendingCommand);
        pendingCommand = nullptr;
        command();
    }
}

void HeadlessMainWindow::ModifyAction(int index, const QString& name, const QString& sequenceText,
                                      const QString& attribute)
{
    rowUpdates.append({index, name, sequenceText, attribute});
}

MessageAnswer HeadlessMainWindow::showMessageBox(const MessageBoxRequest& request)
{
    messages.append(request);
    if (echoMessages) {
        const QString title = request.title.isEmpty() ? getApplicationTitle() : request.title;
        std::fprintf(stderr, "%s [%s]: %s\n", qPrintable(title), iconName(request.icon), qPrintable(request.text));
        std::fflush(stderr);
    }
    // Prepared answers are used up in order, one per box.
    if (!answers.empty()) {
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return MainWindowServices::showMessageBox(request);
}

void HeadlessMainWindow::failureReported(const QString& report)
{
    failureReports.append(report);
    if (!echoMessages)
        return;
    // Only the echoed copy is trimmed and given plain line feeds; the stored report keeps its
    // text.
    QString lines = report.trimmed();
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", qPrintable(lines));
    std::fflush(stderr);
}

// ---- StringCommWindow ------------------------------------------------------------------

void StringCommWindow::removeLeading(int count)
{
    // The count is limited to the visible text, so the offset cannot pass the end. Dropped
    // characters stay in the string until the offset reaches 128000, which saves moving the rest
    // at each call: at offset 127000, dropping 1500 makes 128500, and all of these are then erased
    // at once.
    m_start += std::clamp<qsizetype>(count, 0, textLength());
    if (m_start >= kWindowCapacity) {
        m_text.remove(0, m_start);
        m_start = 0;
    }
}

void StringCommWindow::appendRuns(QStringView text, const QList<StyledRun>& runs)
{
    m_text += text;
    lastRuns = runs;
}

void StringCommWindow::clear()
{
    m_text.clear();
    m_start = 0;
    selectionStart = 0;
    selectionLength = 0;
}

void StringCommWindow::select(int start, int length)
{
    selectionStart = start;
    selectionLength = length;
}
