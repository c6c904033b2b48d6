#pragma once
// The application object: no error raised by our code may cross Qt's event loop.
// An error that no caller handled ends the program, as the internal-error window
// has already announced; it is kept here until the main loop can end cleanly.
#include "core/travinelerror.h"

#include <QApplication>

#include <optional>

class TravinelApplication : public QApplication {
    Q_OBJECT
public:
    TravinelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Set when an event handler let an error through.
    const std::optional<TravinelError>& unhandledError() const { return m_unhandled; }

signals:
    void unhandledErrorRaised();

private:
    std::optional<TravinelError> m_unhandled;
};
