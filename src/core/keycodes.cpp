/*
 * Translates keys between Qt and virtual-key codes by ranges where both number their keys in
 * sequence, and by search tables elsewhere. The tables are read in both directions and the first
 * match wins, so the order of their rows and the order in which they are searched decide between
 * several candidates. Going to virtual keys, Qt's modifiers help to pick the key but are not
 * returned; shiftMaskFromQt supplies them separately. Going back, the shift mask is turned into
 * modifiers, and the keypad or Ctrl modifier is added where the code needs it.
 */
#include "keycodes.h"

#include <iterator>

namespace {

struct KeyPair {
    int qtKey;
    int vk;
};

// Keys without a character. The first pair of a virtual-key code is its reverse mapping.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, vk::Back},
    {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Clear, vk::Clear},
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control},
    {Qt::Key_Alt, vk::Menu},
    {Qt::Key_AltGr, vk::Menu},
    {Qt::Key_Pause, vk::Pause},
    {Qt::Key_Cancel, vk::Cancel},
    {Qt::Key_CapsLock, vk::Capital},
    {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},
    {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},
    {Qt::Key_Select, vk::Select},
    {Qt::Key_Printer, vk::Print},
    {Qt::Key_Execute, vk::Execute},
    {Qt::Key_Print, vk::Snapshot},
    {Qt::Key_SysReq, vk::Snapshot},
    {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},
    {Qt::Key_Help, vk::Help},
    {Qt::Key_Meta, vk::LWin},
    {Qt::Key_Super_L, vk::LWin},
    {Qt::Key_Super_R, vk::RWin},
    {Qt::Key_Menu, vk::Apps},
    {Qt::Key_Sleep, vk::Sleep},
    {Qt::Key_NumLock, vk::NumLock},
    {Qt::Key_ScrollLock, vk::Scroll},
};

// Character keys outside letters and digits, US layout: unshifted first, then the
// character the same key gives with Shift.
constexpr KeyPair kPunctuation[] = {
    {Qt::Key_Semicolon, vk::Oem1},     {Qt::Key_Equal, vk::OemPlus},      {Qt::Key_Comma, vk::OemComma},
    {Qt::Key_Minus, vk::OemMinus},     {Qt::Key_Period, vk::OemPeriod},   {Qt::Key_Slash, vk::Oem2},
    {Qt::Key_QuoteLeft, vk::Oem3},     {Qt::Key_BracketLeft, vk::Oem4},   {Qt::Key_Backslash, vk::Oem5},
    {Qt::Key_BracketRight, vk::Oem6},  {Qt::Key_Apostrophe, vk::Oem7},
    {Qt::Key_Colon, vk::Oem1},         {Qt::Key_Plus, vk::OemPlus},       {Qt::Key_Underscore, vk::OemMinus},
    {Qt::Key_Question, vk::Oem2},      {Qt::Key_AsciiTilde, vk::Oem3},    {Qt::Key_BraceLeft, vk::Oem4},
    {Qt::Key_Bar, vk::Oem5},           {Qt::Key_BraceRight, vk::Oem6},    {Qt::Key_QuoteDbl, vk::Oem7},
    {Qt::Key_Less, vk::OemComma},      {Qt::Key_Greater, vk::OemPeriod},
    // Only for the way back: the extra key of 102-key layouts.
    {Qt::Key_Less, vk::Oem102},
    // Shifted digits.
    {Qt::Key_ParenRight, vk::Key0},    {Qt::Key_Exclam, vk::Key0 + 1},    {Qt::Key_At, vk::Key0 + 2},
    {Qt::Key_NumberSign, vk::Key0 + 3}, {Qt::Key_Dollar, vk::Key0 + 4},   {Qt::Key_Percent, vk::Key0 + 5},
    {Qt::Key_AsciiCircum, vk::Key0 + 6}, {Qt::Key_Ampersand, vk::Key0 + 7}, {Qt::Key_Asterisk, vk::Key0 + 8},
    {Qt::Key_ParenLeft, vk::Key0 + 9},
};

// Keypad keys other than the digits.
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, vk::Multiply}, {Qt::Key_Plus, vk::Add},     {Qt::Key_Minus, vk::Subtract},
    {Qt::Key_Period, vk::Decimal},    {Qt::Key_Comma, vk::Decimal}, {Qt::Key_Slash, vk::Divide},
};

// 0 can mean "not found" because no row holds a 0 on either side.
template <size_t N>
int toVk(const KeyPair (&table)[N], int qtKey)
{
    for (const KeyPair& p : table)
        if (p.qtKey == qtKey)
            return p.vk;
    return 0;
}

// Several Qt keys can share a code, and the first row decides: vk::Tab gives Key_Tab, not
// Key_Backtab.
template <size_t N>
int toQt(const KeyPair (&table)[N], int vkCode)
{
    for (const KeyPair& p : table)
        if (p.vk == vkCode)
            return p.qtKey;
    return 0;
}

} // namespace

int shiftMaskFromQt(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (modifiers & Qt::ControlModifier)
        shift |= 2;
    if (modifiers & Qt::AltModifier)
        shift |= 4;
    return shift;
}

Qt::KeyboardModifiers qtModifiersFromShiftMask(int shift)
{
    Qt::KeyboardModifiers m;
    if (shift & 1)
        m |= Qt::ShiftModifier;
    if (shift & 2)
        m |= Qt::ControlModifier;
    if (shift & 4)
        m |= Qt::AltModifier;
    return m;
}

int virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Comes first because Qt uses the same key value for a keypad key and its main-block twin:
    // Key_5 gives 0x60 + 5 = 0x65 here, but 0x35 without the modifier. Keypad keys that are not in
    // the table, such as Enter, go on to the tests below.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return vk::Numpad0 + (qtKey - Qt::Key_0);
        if (const int k = toVk(kKeypad, qtKey))
            return k;
    }
    // Has to precede the named keys, where Key_Pause gives vk::Pause whatever the modifiers.
    if (qtKey == Qt::Key_Pause && (modifiers & Qt::ControlModifier))
        return vk::Cancel;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::F1 + (qtKey - Qt::Key_F1);
    if (const int k = toVk(kNamedKeys, qtKey))
        return k;
    // Last step, so its 0 is the answer for an unknown key; Key_Exclam gives 0x30 + 1 = 0x31, the
    // 1 key.
    return toVk(kPunctuation, qtKey);
}

QKeyCombination qtKeyFromVirtualKey(int keyCode, int shift)
{
    Qt::KeyboardModifiers m = qtModifiersFromShiftMask(shift);
    int key = 0;
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9')) {
        key = keyCode;
    } else if (keyCode >= vk::Numpad0 && keyCode <= vk::Numpad0 + 9) {
        key = Qt::Key_0 + (keyCode - vk::Numpad0);
        m |= Qt::KeypadModifier;
    } else if (keyCode >= vk::F1 && keyCode <= vk::F1 + 23) {
        key = Qt::Key_F1 + (keyCode - vk::F1);
    } else if (keyCode == vk::Cancel) {
        // kNamedKeys would give Key_Cancel; Pause with Ctrl is used instead and maps back to the
        // same code.
        key = Qt::Key_Pause;
        m |= Qt::ControlModifier;
    } else if ((key = toQt(kKeypad, keyCode)) != 0) {
        // The keypad table is searched before the other two and marks its result: vk::Add becomes
        // Key_Plus with the keypad modifier, without which it would map back to vk::OemPlus.
        m |= Qt::KeypadModifier;
    } else if ((key = toQt(kNamedKeys, keyCode)) == 0) {
        // Unshifted characters stand first in this table, so vk::Oem1 gives Key_Semicolon even
        // with Shift in the mask.
        key = toQt(kPunctuation, keyCode);
    }
    // The modifiers are dropped too; vk::Separator, which is in no table, ends here.
    if (key == 0)
        return QKeyCombination(Qt::Key_unknown);
    return QKeyCombination(m, static_cast<Qt::Key>(key));
}
