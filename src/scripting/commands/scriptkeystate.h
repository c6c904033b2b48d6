#pragma once
// TN.GetKeyState: the state of a key by its virtual-key code, as a 16-bit value that
// is negative while the key is down. Linux gives a program no view of the keyboard
// outside its own windows: the modifier keys come from the application (it asks the
// window system), every other key from the program's own key events while one of
// its windows has the focus. Toggle states (Caps Lock, Num Lock, Scroll Lock) are
// not known and read 0 in the lowest bit.
#include <QObject>
#include <QtGlobal>

#include <set>

class KeyStateSource {
public:
    // The value of a key held down (the high bit of a 16-bit word, as Windows gives it).
    static constexpr qint16 kDown = qint16(-128);

    virtual ~KeyStateSource() = default;
    virtual qint16 keyState(int virtualKey) = 0;
};

// Nothing is ever down (a run without the application's key events).
class NoKeyState : public KeyStateSource {
public:
    qint16 keyState(int) override { return 0; }
};

// Watches the application's key events (installed as its event filter). Keys held
// when the program's windows lose the focus count as released.
class ApplicationKeyState : public QObject, public KeyStateSource {
    Q_OBJECT
public:
    // Installs itself on the running application (a QGuiApplication).
    ApplicationKeyState();
    ~ApplicationKeyState() override;

    qint16 keyState(int virtualKey) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::set<int> m_down;
};
