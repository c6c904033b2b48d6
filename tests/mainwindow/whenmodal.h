#pragma once
// Answers the next modal dialog of a type as a user would, once it is on screen: the
// test's part of a dialog that runs its own event loop.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// act runs once, when a visible modal widget of type T is the active one; it must
// close the dialog. The watch ends after timeoutMs without one, or when the returned
// timer is deleted.
template <typename T>
QPointer<QTimer> whenModal(std::function<void(T&)> act, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited, timeoutMs] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if ((*waited += 5) > timeoutMs)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
    return timer;
}
