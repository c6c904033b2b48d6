#include "comm/headlessmainwindow.h"

#include "comm/commengine.h"
#include "comm/productinfo.h"
#include "comm/scriptingservices.h"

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
    case MessageIcon::Information:
        break;
    }
    return "information";
}
} // namespace

void HeadlessMainWindow::pollCloseRequest()
{
    if (m_engine && closeRequest && closeRequest())
        m_engine->quitRequested = true;
}

void HeadlessMainWindow::MainLoop()
{
    if (!m_engine || m_engine->quitRequested)
        return;
    m_engine->refreshMainScreenStatus();
    loopRunning = true;
    while (!m_engine->quitRequested) {
        pollCloseRequest();
        if (m_engine->quitRequested)
            break;
        if (m_engine->runScriptRequest) {
            m_engine->runScriptRequest = false;
            m_engine->scripting().runScript();
            if (m_engine->quitRequested)
                break;
        }
        m_engine->processIdleCycle(false, true);
    }
    loopRunning = false;
}

void HeadlessMainWindow::unloadMainWindow()
{
    if (!m_engine)
        return;
    m_engine->stopCommunication();
    m_engine->scripting().stopScriptOnUserStop();
    m_engine->releaseExternalChannelHost();
}

void HeadlessMainWindow::copyCommWindowBuffers()
{
    if (!m_engine)
        return;
    QString text;
    QString sideCodes;
    for (int v = 0; v < 4; ++v) {
        if (!m_engine->views().takeScreenBuffer(v, text, sideCodes))
            continue;
        QString& window = windowText[static_cast<size_t>(v)];
        window += text;
        if (window.size() > kWindowCapacity)
            window.remove(0, window.size() - kWindowCapacity);
    }
}

void HeadlessMainWindow::executeToolbarCommand()
{
    pollCloseRequest();
    if (pendingCommand) {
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
    if (!answers.empty()) {
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return MainWindowServices::showMessageBox(request);
}
