#pragma once
// Control-character shortcuts: one entry per character code binding a key
// combination and an editor text to it. Key codes are Windows virtual-key codes
// (13 = Enter) and shift masks 1 Shift + 2 Ctrl + 4 Alt, so the stored text stays the
// same on every platform; keycodes.h maps them to and from Qt keys.
#include <QString>

#include <array>

struct ControlCharShortcut {
    qint16 keyCode = 0;   // virtual-key code; 0 = none
    qint16 shift = 0;     // modifier mask; 0 = no shortcut
    QString shortName;    // "NUL".."US" for 0..31
    QString description;  // description of 0..31
    QString editorText;   // what the editor shows for the character; empty = none
};

// One entry per character code 0..255.
using ControlCharShortcutTable = std::array<ControlCharShortcut, 256>;

enum ShortcutShiftMask : int {
    SHORTCUT_SHIFT = 1,
    SHORTCUT_CTRL = 2,
    SHORTCUT_ALT = 4,
};

// Stored default: LF on Shift+Ctrl+Enter shown as n, CR on Ctrl+Enter shown as r.
inline const QString kDefaultUserShortcuts = QStringLiteral("10,3,13,n,13,2,13,r,");

// Only control characters and codes 127..255 can carry a shortcut or editor text.
constexpr bool canCarryShortcut(int code) { return (code >= 0 && code <= 31) || (code >= 127 && code <= 255); }

// Every entry without binding, codes 0..31 with their names and descriptions.
void resetUserShortcuts(ControlCharShortcutTable& table);

// Groups "code,shift,keyCode,editorText," for entries with an editor text or a
// modifier beyond Shift.
QString userShortcutsToString(const ControlCharShortcutTable& table);
// Resets the table, then applies the groups of a stored text. A text whose field
// count is not four per group plus one leaves the table reset. Never fails.
void userShortcutsFromString(const QString& text, ControlCharShortcutTable& table);
void copyUserShortcuts(ControlCharShortcutTable& destination, const ControlCharShortcutTable& source);

// Character code bound to the key combination, codes 0..31 first, then 127..255; -1
// when none. A shift mask of 0 never matches.
int findShortcutCharacter(const ControlCharShortcutTable& table, int keyCode, int shift);

// The main program's table (options, keyboard console); starts reset.
ControlCharShortcutTable& userShortcutTable();
int findShortcutCharacter(int keyCode, int shift);

// Text of a key combination ("Shift+Ctrl+Enter", "Alt+1"); empty below Ctrl/Alt.
QString getShortcutKeyText(int keyCode, int shift);
