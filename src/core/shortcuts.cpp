/*
 * Keeps key bindings and editor texts for control characters in a table indexed by character code,
 * and converts that table to and from a comma-separated text. Loading resets the table first and
 * then overwrites the entries named in the text, so an entry that is not mentioned ends up
 * unbound. Lookups scan the table by code; the overload without a table argument uses one shared
 * table, which holds no bindings until somebody fills it.
 */
#include "shortcuts.h"

#include "ansi.h"
#include "representation.h"

#include <QStringList>

namespace {

// A field read the lenient way of the stored text: blanks, an optional sign and
// decimal digits; a field without a number reads 0. False when the number does not
// fit 16 bits (the caller then keeps its value).
bool readField16(const QString& field, qint16& out)
{
    qsizetype i = 0;
    while (i < field.size() && (field[i] == QLatin1Char(' ') || field[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+'))) {
        negative = field[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    // Reading stops at the first character that is no digit and ignores the rest, so "12x" reads
    // 12.
    for (; i < field.size() && field[i] >= QLatin1Char('0') && field[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (field[i].unicode() - '0');
        // Leaves early so that a long run of digits cannot overflow value. The exact range is
        // checked after the sign is applied, which lets "-32768" pass and refuses "32768".
        if (value > 100000)
            return false;
    }
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        return false;
    out = static_cast<qint16>(value);
    return true;
}

} // namespace

void resetUserShortcuts(ControlCharShortcutTable& table)
{
    for (int code = 0; code < 256; ++code) {
        ControlCharShortcut& e = table[static_cast<size_t>(code)];
        e.keyCode = 0;
        e.shift = 0;
        e.editorText.clear();
        e.shortName = getControlCharName(code, false);
        e.description = getControlCharDescription(code);
    }
}

QString userShortcutsToString(const ControlCharShortcutTable& table)
{
    QString out;
    for (int code = 0; code < 256; ++code) {
        const ControlCharShortcut& e = table[static_cast<size_t>(code)];
        if (e.editorText.isEmpty() && e.shift <= 1)
            continue;
        // Every group ends with a comma, the last one included; userShortcutsFromString counts on
        // the empty field this leaves after splitting.
        out += QString::number(code) + QLatin1Char(',') + QString::number(e.shift) + QLatin1Char(',') +
               QString::number(e.keyCode) + QLatin1Char(',') + e.editorText + QLatin1Char(',');
    }
    return out;
}

void userShortcutsFromString(const QString& text, ControlCharShortcutTable& table)
{
    resetUserShortcuts(table);
    if (text.isEmpty())
        return;
    const QStringList fields = text.split(QLatin1Char(','));
    // Two groups such as "10,3,13,n,13,2,13,r," split into 9 fields, the last one empty, and 9 % 4
    // is 1.
    if (fields.size() % 4 != 1)
        return;
    for (qsizetype g = 0; g + 4 < fields.size(); g += 4) {
        qint16 code = 0;
        // A code that does not fit is not taken as some other code: the group is skipped.
        if (!readField16(fields[g], code) || !canCarryShortcut(code))
            continue;
        ControlCharShortcut& e = table[static_cast<size_t>(code)];
        // A number that does not fit leaves the value as it is: 0 from the reset, unless an
        // earlier group for the same code has set it. With repeated codes the later group wins.
        readField16(fields[g + 1], e.shift);
        readField16(fields[g + 2], e.keyCode);
        e.editorText = fields[g + 3];
    }
}

void copyUserShortcuts(ControlCharShortcutTable& destination, const ControlCharShortcutTable& source)
{
    destination = source;
}

int findShortcutCharacter(const ControlCharShortcutTable& table, int keyCode, int shift)
{
    // Unbound entries hold shift 0 and key code 0, so without this test a lookup of 0, 0 would
    // find code 0.
    if (shift == 0)
        return -1;
    for (int code = 0; code < 256; ++code) {
        if (!canCarryShortcut(code))
            continue;
        const ControlCharShortcut& e = table[static_cast<size_t>(code)];
        // When several codes share a combination, the lowest one is returned.
        if (e.shift == shift && e.keyCode == keyCode)
            return code;
    }
    return -1;
}

ControlCharShortcutTable& userShortcutTable()
{
    // Built once, on the first call. Callers get a reference, so their changes show in later
    // lookups.
    static ControlCharShortcutTable table = [] {
        ControlCharShortcutTable t;
        resetUserShortcuts(t);
        return t;
    }();
    return table;
}

int findShortcutCharacter(int keyCode, int shift) { return findShortcutCharacter(userShortcutTable(), keyCode, shift); }

QString getShortcutKeyText(int keyCode, int shift)
{
    // Shift alone, mask 1, counts as no shortcut, just as userShortcutsToString does not store it
    // without an editor text.
    if (shift < 2)
        return QString();
    QString out;
    if (shift & SHORTCUT_SHIFT)
        out += QStringLiteral("Shift+");
    if (shift & SHORTCUT_CTRL)
        out += QStringLiteral("Ctrl+");
    if (shift & SHORTCUT_ALT)
        out += QStringLiteral("Alt+");
    switch (keyCode) {
    case 8:
        return out + QStringLiteral("Backspace");
    case 13:
        return out + QStringLiteral("Enter");
    case 32:
        return out + QStringLiteral("Space");
    case 27:
        return out + QStringLiteral("Esc");
    default:
        // Other keys show as the character of their low byte, so key code 49 with mask 4 gives
        // "Alt+1".
        return out + ansi::toChar(static_cast<unsigned char>(keyCode & 0xFF));
    }
}
