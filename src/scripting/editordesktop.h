#pragma once
// What the external editor's control text asks of the desktop: bringing the editor's
// window to the front and typing keys into the active window. Under X11 xdotool does
// it; elsewhere, or without xdotool, both do nothing and say why.
#include "scripting/sendkeys.h"

#include <QString>

class EditorDesktop {
public:
    enum class Result { Done, Failed, Unavailable };

    virtual ~EditorDesktop() = default;
    // Brings a window of process pid to the front and waits until it is active.
    virtual Result activate(qint64 pid) = 0;
    // Types the keys into the active window; returns once they are sent.
    virtual Result sendKeys(const QList<KeyChord>& chords) = 0;
    // Why keys and activation do nothing here; empty when they work.
    virtual QString unavailableReason() const = 0;
};

class XdotoolDesktop : public EditorDesktop {
public:
    // The desktop of this process's environment.
    XdotoolDesktop();
    // For tests: the program to run as xdotool ("" when there is none) and whether
    // the display is X11.
    XdotoolDesktop(QString xdotool, bool x11);

    Result activate(qint64 pid) override;
    Result sendKeys(const QList<KeyChord>& chords) override;
    QString unavailableReason() const override;

private:
    // Runs xdotool; true when it ended well. output: what it printed.
    bool run(const QStringList& arguments, QString* output = nullptr) const;

    QString m_xdotool;
    bool m_x11;
};
