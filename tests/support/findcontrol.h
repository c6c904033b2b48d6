#pragma once
// A control of a window or dialog by its object name. Windows and dialogs keep their
// controls to themselves; tests reach them as Qt's own tests do, and a control that
// is not there fails the test.
#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

template <typename T = QWidget>
T* findControl(const QObject& owner, const QString& name)
{
    T* found = owner.findChild<T*>(name);
    if (!found)
        ADD_FAILURE() << owner.objectName().toStdString() << " has no " << name.toStdString();
    return found;
}

template <typename T = QWidget>
T* findControl(const QObject& owner, const char* name)
{
    return findControl<T>(owner, QString::fromLatin1(name));
}
