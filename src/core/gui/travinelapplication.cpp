/*
 * Wraps event delivery so that an exception thrown by a handler is printed, stored and announced
 * by a signal instead of leaving notify.
 */
#include "travinelapplication.h"

#include <cstdio>

TravinelApplication::TravinelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TravinelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TravinelError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        // Only the first error is kept; the signal is still emitted for later ones.
        if (!m_unhandled)
            m_unhandled = error;
        emit unhandledErrorRaised();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Unhandled error: %s\n", error.what());
        if (!m_unhandled)
            m_unhandled = TravinelError(TravinelError::ProcessingError, QStringLiteral("Travinel"),
                                        QString::fromUtf8(error.what()));
        emit unhandledErrorRaised();
    }
    return false;
}
