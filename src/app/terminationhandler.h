#pragma once
// What the program does on a termination signal (SIGTERM, SIGINT): it asks the run to
// end at once, inside whatever event loop is running then, and closes every modal box,
// also those that open while the program winds down, so that no box keeps it alive.
#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;

class TerminationHandler : public QObject {
public:
    // onTerminate: ends the run (called once, at the signal).
    explicit TerminationHandler(std::function<void()> onTerminate);
    ~TerminationHandler() override;

    // A signal has come.
    static bool requested();
    // Closes the modal boxes that are open now, innermost first.
    static void closeModalBoxes();

private:
    void onSignal();

    std::function<void()> m_onTerminate;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_closer = nullptr;
    bool m_handled = false;
};
