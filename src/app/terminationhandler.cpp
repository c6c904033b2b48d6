#include "app/terminationhandler.h"

#include "platform/system/terminationsignal.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int kCloseIntervalMs = 20;
} // namespace

TerminationHandler::TerminationHandler(std::function<void()> onTerminate) : m_onTerminate(std::move(onTerminate))
{
    TerminationSignal::install();
    const int fd = TerminationSignal::wakeDescriptor();
    if (fd >= 0) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { onSignal(); });
    }
    m_closer = new QTimer(this);
    m_closer->setInterval(kCloseIntervalMs);
    connect(m_closer, &QTimer::timeout, this, [] { closeModalBoxes(); });
}

TerminationHandler::~TerminationHandler() = default;

bool TerminationHandler::requested()
{
    return TerminationSignal::requested();
}

void TerminationHandler::closeModalBoxes()
{
    // Each box closed lets the code that opened it go on; a box it opens next is closed
    // by the next round.
    QWidget* previous = nullptr;
    while (QWidget* box = QApplication::activeModalWidget()) {
        if (box == previous)
            break; // it refuses to close now; the next round tries again
        previous = box;
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->done(QDialog::Rejected);
        else
            box->close();
    }
}

void TerminationHandler::onSignal()
{
    TerminationSignal::acknowledge();
    if (m_handled)
        return;
    m_handled = true;
    if (m_onTerminate)
        m_onTerminate();
    closeModalBoxes();
    m_closer->start();
}
