/*
 * Tells whether a key is down from two sources: Qt's view of modifiers and mouse buttons, and a
 * set of held keys for the rest. An event filter on the application adds to the set on a press and
 * takes away on a release or when the focus is lost. Events must therefore be handled while a
 * script polls, or the set goes stale.
 */
#include "scripting/commands/scriptkeystate.h"

#include "core/keycodes.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Virtual-key codes of the modifiers and mouse buttons.
enum : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_XBUTTON1 = 0x05,
    VK_XBUTTON2 = 0x06,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
};

// The sided code of a modifier key event by its X keysym (what Qt reports as the
// native virtual key on X11 and Wayland); 0 for any other key.
int sidedModifier(quint32 keysym)
{
    // Qt's key() is the same for the left and right Shift, so only the native code tells the sides
    // apart.
    switch (keysym) {
    case 0xffe1: return VK_LSHIFT;
    case 0xffe2: return VK_RSHIFT;
    case 0xffe3: return VK_LCONTROL;
    case 0xffe4: return VK_RCONTROL;
    case 0xffe9: return VK_LMENU;
    case 0xffea: return VK_RMENU;
    case 0xffeb: return vk::LWin;
    case 0xffec: return vk::RWin;
    default: return 0;
    }
}

} // namespace

ApplicationKeyState::ApplicationKeyState()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

ApplicationKeyState::~ApplicationKeyState()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

qint16 ApplicationKeyState::keyState(int virtualKey)
{
    bool down = false;
    switch (virtualKey) {
    case vk::Shift:
        // Asks the window system now, so the answer holds even when key events are still waiting
        // in the queue.
        down = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        break;
    case vk::Control:
        down = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        break;
    case vk::Menu:
        down = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = QGuiApplication::mouseButtons() & Qt::MiddleButton;
        break;
    case VK_XBUTTON1:
        down = QGuiApplication::mouseButtons() & Qt::BackButton;
        break;
    case VK_XBUTTON2:
        down = QGuiApplication::mouseButtons() & Qt::ForwardButton;
        break;
    default:
        // Sided modifiers are looked up here too: with the left Shift held, both 0xA0 and the
        // plain Shift code read as down.
        down = m_down.count(virtualKey) > 0;
        break;
    }
    return down ? kDown : 0;
}

bool ApplicationKeyState::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // X11 can repeat a held key as release and press pairs, which would make it look released
        // for moments.
        if (key->isAutoRepeat())
            break;
        // A key event reaches the filter once per object it is delivered to; the set
        // makes repeats harmless.
        int code = sidedModifier(key->nativeVirtualKey());
        if (code == 0)
            code = virtualKeyFromQt(key->key(), key->modifiers());
        if (code == 0)
            break;
        if (event->type() == QEvent::KeyPress)
            m_down.insert(code);
        else
            m_down.erase(code);
        break;
    }
    case QEvent::ApplicationStateChange:
        // The release of a held key now goes to another program, so the key would stay in the set
        // after the user let go.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            m_down.clear();
        break;
    default:
        break;
    }
    // The base class returns false, so the filter only watches and events still reach their
    // receivers.
    return QObject::eventFilter(watched, event);
}
