#pragma once
// Windows virtual-key codes and shift masks, the key vocabulary of stored shortcut
// texts and of the editor's and console's key handling, mapped to and from Qt keys.
// Punctuation keys follow the US layout (Shift+1 arrives from Qt as '!', and is
// the '1' key with Shift here).
#include <QKeyCombination>
#include <QtCore/qnamespace.h>

namespace vk {
enum VirtualKey : int {
    Cancel = 0x03, // Ctrl+Break
    Back = 0x08,
    Tab = 0x09,
    Clear = 0x0C,
    Return = 0x0D,
    Shift = 0x10,
    Control = 0x11,
    Menu = 0x12, // Alt
    Pause = 0x13,
    Capital = 0x14,
    Escape = 0x1B,
    Space = 0x20,
    Prior = 0x21,
    Next = 0x22,
    End = 0x23,
    Home = 0x24,
    Left = 0x25,
    Up = 0x26,
    Right = 0x27,
    Down = 0x28,
    Select = 0x29,
    Print = 0x2A,
    Execute = 0x2B,
    Snapshot = 0x2C,
    Insert = 0x2D,
    Delete = 0x2E,
    Help = 0x2F,
    Key0 = 0x30, // '0'..'9' = 0x30..0x39
    KeyA = 0x41, // 'A'..'Z' = 0x41..0x5A
    LWin = 0x5B,
    RWin = 0x5C,
    Apps = 0x5D,
    Sleep = 0x5F,
    Numpad0 = 0x60, // .. Numpad9 = 0x69
    Multiply = 0x6A,
    Add = 0x6B,
    Separator = 0x6C,
    Subtract = 0x6D,
    Decimal = 0x6E,
    Divide = 0x6F,
    F1 = 0x70, // .. F24 = 0x87
    NumLock = 0x90,
    Scroll = 0x91,
    Oem1 = 0xBA,      // ;:
    OemPlus = 0xBB,   // =+
    OemComma = 0xBC,  // ,<
    OemMinus = 0xBD,  // -_
    OemPeriod = 0xBE, // .>
    Oem2 = 0xBF,      // /?
    Oem3 = 0xC0,      // `~
    Oem4 = 0xDB,      // [{
    Oem5 = 0xDC,      // backslash |
    Oem6 = 0xDD,      // ]}
    Oem7 = 0xDE,      // '"
    Oem102 = 0xE2,    // <> of the 102-key layouts
};
} // namespace vk

// 1 Shift + 2 Ctrl + 4 Alt of Qt's modifiers; others are ignored.
int shiftMaskFromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiersFromShiftMask(int shift);

// The virtual-key code of a Qt key (as QKeyEvent::key() gives it), 0 when it has none.
// Keypad keys are told by Qt::KeypadModifier; Ctrl+Pause is Ctrl+Break (3).
int virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

// Qt key and modifiers that produce a virtual-key code with a shift mask (for tests
// and simulated input); Qt::Key_unknown when the code has no Qt key.
QKeyCombination qtKeyFromVirtualKey(int keyCode, int shift);
