#pragma once
// Keystrokes written in the SendKeys notation of the editor's control text: + Shift,
// ^ Ctrl, % Alt in front of a key or of a group in parentheses, ~ Enter, named keys and
// repeat counts in braces ({HOME}, {DOWN 12}), {+} and the like for the characters
// that are signs of the notation. They are turned into the key names of xdotool.
#include <QList>
#include <QString>

// One key with its modifiers as xdotool names them ("ctrl+shift+Home"), pressed
// repeat times.
struct KeyChord {
    QString chord;
    int repeat = 1;

    bool operator==(const KeyChord&) const = default;
};

// Groups in parentheses nest at most this deep.
constexpr int kMaxSendKeysGroupDepth = 32;

// The key presses of keys; false, with chords empty and the reason in problem (when
// given), when keys break the notation (an unknown key name, a brace or parenthesis
// left open, a negative count) or nest groups deeper than kMaxSendKeysGroupDepth.
bool parseSendKeys(const QString& keys, QList<KeyChord>& chords, QString* problem = nullptr);
