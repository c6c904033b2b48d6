/*
 * Exercises the table that maps key combinations to character codes, its comma-separated text
 * form, the display text of a combination, and the translation between Qt keys and virtual key
 * codes. The table tests build a fresh table from text, then inspect entries by character code,
 * count the bindings or search by key and shift mask. The mask adds 1 for Shift, 2 for Ctrl and 4
 * for Alt throughout. The program-wide table is shared state, so the test that uses it resets it
 * before and after.
 */
#include "core/keycodes.h"
#include "core/shortcuts.h"

#include <gtest/gtest.h>

namespace {
ControlCharShortcutTable parsed(const QString& text)
{
    ControlCharShortcutTable t;
    userShortcutsFromString(text, t);
    return t;
}

// Counts an entry once, however many of its three fields are set. Names and descriptions are left
// out because a reset table already carries them, so a table without bindings gives 0.
int bindings(const ControlCharShortcutTable& t)
{
    int n = 0;
    for (const auto& e : t)
        n += e.keyCode != 0 || e.shift != 0 || !e.editorText.isEmpty();
    return n;
}
} // namespace

TEST(Shortcuts, DefaultTextAndRoundTrip)
{
    // Each group in the text is code, shift mask, key code, editor text: 10,3,13,n binds character
    // 10 to Shift+Ctrl+Enter with the text "n".
    const ControlCharShortcutTable t = parsed(kDefaultUserShortcuts);
    EXPECT_EQ(t[10].shift, 3);
    EXPECT_EQ(t[10].keyCode, 13);
    EXPECT_EQ(t[10].editorText, QStringLiteral("n"));
    EXPECT_EQ(t[13].shift, 2);
    EXPECT_EQ(t[13].keyCode, 13);
    EXPECT_EQ(t[13].editorText, QStringLiteral("r"));
    EXPECT_EQ(bindings(t), 2);
    EXPECT_EQ(t[2].shortName, QStringLiteral("STX"));
    EXPECT_EQ(t[2].description, QStringLiteral("Start of text"));
    EXPECT_EQ(t[200].shortName, QString());
    EXPECT_EQ(userShortcutsToString(t), kDefaultUserShortcuts);

    // The mask must match exactly: Enter is bound with 2 and 3, so 0 and 1 find nothing. Not found
    // is -1 because 0 is itself a valid character code.
    EXPECT_EQ(findShortcutCharacter(t, 13, 2), 13);
    EXPECT_EQ(findShortcutCharacter(t, 13, 3), 10);
    EXPECT_EQ(findShortcutCharacter(t, 13, 0), -1);
    EXPECT_EQ(findShortcutCharacter(t, 13, 1), -1);
    EXPECT_EQ(findShortcutCharacter(t, 0, 0), -1); // unbound entries never match

    ControlCharShortcutTable copy;
    copyUserShortcuts(copy, t);
    EXPECT_EQ(userShortcutsToString(copy), kDefaultUserShortcuts);

    // Editor texts are taken as they are; only Ctrl/Alt bindings or texts are written.
    ControlCharShortcutTable edited = t;
    edited[200].shift = 4;
    edited[200].keyCode = '1';
    edited[27].editorText = QStringLiteral(" E;");
    edited[5].shift = 1; // Shift alone, no text: not kept
    edited[5].keyCode = 'E';
    const QString text = userShortcutsToString(edited);
    // Groups come out in ascending code order. Entry 27 is written with 0,0 for its text alone,
    // '1' appears as its code 49, and entry 5 is missing.
    EXPECT_EQ(text, QStringLiteral("10,3,13,n,13,2,13,r,27,0,0, E;,200,4,49,,"));
    const ControlCharShortcutTable back = parsed(text);
    EXPECT_EQ(back[200].shift, 4);
    EXPECT_EQ(back[27].editorText, QStringLiteral(" E;"));
    EXPECT_EQ(back[5].shift, 0);
    EXPECT_EQ(findShortcutCharacter(back, '1', 4), 200);
}

TEST(Shortcuts, LenientReading)
{
    // The code field picks the entry to inspect, while count covers the whole table, so a value
    // that lands in a wrong entry also fails the row.
    struct Case { const char* what; const char* text; int code; int shift; int key; const char* editor; int count; };
    // A group needs its closing comma, so "10,3,13,n" binds nothing. A field that is too big
    // leaves the reset value in place: with shift 70000, entry 13 keeps shift 0 but still takes
    // key 65 and text "r".
    const Case cases[] = {
        {"empty", "", 0, 0, 0, "", 0},
        {"only characters 0-31 and 127-255", "65,2,65,a,", 65, 0, 0, "", 0},
        {"code 127", "127,2,65,,", 127, 2, 65, "", 1},
        {"seven fields: ignored as a whole", "10,3,13,n,13,2,13", 10, 0, 0, "", 0},
        {"four fields without the last comma", "10,3,13,n", 10, 0, 0, "", 0},
        {"blanks and trailing text", " 13, 2x,+13 ,r,", 13, 2, 13, "r", 1},
        {"no number reads 0", "abc,2,65,z,", 0, 2, 65, "z", 1},
        {"number too big keeps the value", "13,70000,65,r,", 13, 0, 65, "r", 1},
        {"code too big skips the group", "70000,2,65,r,", 0, 0, 0, "", 0},
        {"negative code", "-1,2,65,r,", 0, 0, 0, "", 0},
        {"later group wins", "13,2,65,a,13,4,66,b,", 13, 4, 66, "b", 1},
    };
    for (const auto& c : cases) {
        const ControlCharShortcutTable t = parsed(QString::fromLatin1(c.text));
        const auto& e = t[static_cast<size_t>(c.code)];
        EXPECT_EQ(e.shift, c.shift) << c.what;
        EXPECT_EQ(e.keyCode, c.key) << c.what;
        EXPECT_EQ(e.editorText, QString::fromLatin1(c.editor)) << c.what;
        EXPECT_EQ(bindings(t), c.count) << c.what;
    }

    // Parsing always starts from a reset table.
    ControlCharShortcutTable t = parsed(kDefaultUserShortcuts);
    // This text is too short to bind anything, yet the earlier default bindings must be gone and
    // the built-in names present.
    userShortcutsFromString(QStringLiteral("1,2,3"), t);
    EXPECT_EQ(bindings(t), 0);
    EXPECT_EQ(t[13].shortName, QStringLiteral("CR"));
}

TEST(Shortcuts, SharedCombinationPriority)
{
    // Control characters first, in code order, then 127..255.
    const ControlCharShortcutTable t = parsed(QStringLiteral("9,2,65,,3,2,65,,200,2,66,,130,2,66,,31,2,66,,"));
    // The order of groups in the text doesn't matter: 9 is listed before 3, but the lower code 3
    // is found.
    EXPECT_EQ(findShortcutCharacter(t, 65, 2), 3);
    EXPECT_EQ(findShortcutCharacter(t, 66, 2), 31);
    const ControlCharShortcutTable high = parsed(QStringLiteral("200,2,66,,130,2,66,,"));
    EXPECT_EQ(findShortcutCharacter(high, 66, 2), 130);

    // The program's table starts without bindings.
    resetUserShortcuts(userShortcutTable());
    // The overload without a table argument searches the program's table.
    EXPECT_EQ(findShortcutCharacter(13, 2), -1);
    userShortcutsFromString(kDefaultUserShortcuts, userShortcutTable());
    EXPECT_EQ(findShortcutCharacter(13, 2), 13);
    // Leaves no bindings behind for other tests in the same process.
    resetUserShortcuts(userShortcutTable());
}

TEST(Shortcuts, KeyCombinationText)
{
    struct Case { int key; int shift; const char* text; };
    // Modifiers are named in the fixed order Shift, Ctrl, Alt, so mask 6 (2 + 4) reads "Ctrl+Alt".
    // Without Ctrl or Alt the text is empty, as with 'A' and mask 1.
    const Case cases[] = {
        {13, 3, "Shift+Ctrl+Enter"}, {13, 2, "Ctrl+Enter"}, {'M', 2, "Ctrl+M"}, {'1', 4, "Alt+1"},
        {8, 6, "Ctrl+Alt+Backspace"}, {32, 2, "Ctrl+Space"}, {27, 7, "Shift+Ctrl+Alt+Esc"},
        {'A', 1, ""}, {'A', 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getShortcutKeyText(c.key, c.shift), QString::fromLatin1(c.text)) << c.text;
}

TEST(KeyCodes, FromQtKeys)
{
    using M = Qt::KeyboardModifier;
    struct Case { int qtKey; Qt::KeyboardModifiers mods; int vk; int shift; };
    // The keypad modifier adds nothing to the mask, but it can change the key: Key_Minus becomes
    // Subtract instead of OemMinus, while Home stays the same. A key without a virtual code gives
    // 0, and its mask is still reported.
    const Case cases[] = {
        {Qt::Key_Return, M::ControlModifier, 13, 2},
        {Qt::Key_Enter, M::ControlModifier | M::ShiftModifier | M::KeypadModifier, 13, 3},
        {Qt::Key_A, M::ControlModifier, 'A', 2},
        {Qt::Key_Z, M::AltModifier | M::ShiftModifier, 'Z', 5},
        {Qt::Key_1, M::AltModifier, '1', 4},
        {Qt::Key_Exclam, M::ShiftModifier | M::ControlModifier, '1', 3}, // Shift+1 arrives as '!'
        {Qt::Key_ParenRight, M::ShiftModifier, '0', 1},
        {Qt::Key_Underscore, M::ShiftModifier, vk::OemMinus, 1},
        {Qt::Key_Minus, M::NoModifier, vk::OemMinus, 0},
        {Qt::Key_Minus, M::KeypadModifier, vk::Subtract, 0},
        {Qt::Key_5, M::KeypadModifier, vk::Numpad0 + 5, 0},
        {Qt::Key_Home, M::KeypadModifier, vk::Home, 0},
        {Qt::Key_Backspace, M::NoModifier, 8, 0},
        {Qt::Key_Escape, M::NoModifier, 27, 0},
        {Qt::Key_Space, M::ControlModifier, 32, 2},
        {Qt::Key_Backtab, M::ShiftModifier, vk::Tab, 1},
        {Qt::Key_Delete, M::NoModifier, 46, 0},
        {Qt::Key_F1, M::NoModifier, 112, 0},
        {Qt::Key_F12, M::ControlModifier, 123, 2},
        {Qt::Key_Pause, M::ControlModifier, vk::Cancel, 2}, // Ctrl+Break
        {Qt::Key_Pause, M::NoModifier, vk::Pause, 0},
        {Qt::Key_Control, M::ControlModifier, 17, 2},
        {Qt::Key_Adiaeresis, M::ControlModifier, 0, 2},
        {Qt::Key_unknown, M::NoModifier, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(virtualKeyFromQt(c.qtKey, c.mods), c.vk) << std::hex << c.qtKey;
        EXPECT_EQ(shiftMaskFromQt(c.mods), c.shift) << std::hex << c.qtKey;
    }
    // Meta has no bit of its own, so only the 2 for Ctrl remains.
    EXPECT_EQ(shiftMaskFromQt(Qt::MetaModifier | Qt::ControlModifier), 2);
}

TEST(KeyCodes, RoundTripThroughQt)
{
    for (int shift = 0; shift < 8; ++shift)
        EXPECT_EQ(shiftMaskFromQt(qtModifiersFromShiftMask(shift)), shift);

    std::vector<int> keys = {vk::Cancel, vk::Back, vk::Tab, vk::Clear, vk::Return, vk::Shift, vk::Control, vk::Menu,
                             vk::Pause, vk::Capital, vk::Escape, vk::Space, vk::Insert, vk::Delete, vk::Apps,
                             vk::Multiply, vk::Add, vk::Subtract, vk::Decimal, vk::Divide, vk::NumLock, vk::Scroll,
                             vk::Oem1, vk::OemPlus, vk::OemComma, vk::OemMinus, vk::OemPeriod, vk::Oem2, vk::Oem3,
                             vk::Oem4, vk::Oem5, vk::Oem6, vk::Oem7};
    // Works as a range because the navigation keys from Prior to Down have consecutive virtual key
    // codes.
    for (int k = vk::Prior; k <= vk::Down; ++k)
        keys.push_back(k);
    for (int k = '0'; k <= '9'; ++k)
        keys.push_back(k);
    for (int k = 'A'; k <= 'Z'; ++k)
        keys.push_back(k);
    for (int k = 0; k < 10; ++k)
        keys.push_back(vk::Numpad0 + k);
    for (int k = 0; k < 24; ++k)
        keys.push_back(vk::F1 + k);
    for (int k : keys) {
        for (int shift : {0, 2, 3, 4}) {
            // The pair would come back as vk::Cancel rather than vk::Pause, so the comparison
            // below can't hold for it.
            if (k == vk::Pause && (shift & 2))
                continue; // Ctrl+Pause is Break
            const QKeyCombination q = qtKeyFromVirtualKey(k, shift);
            // Stops the test here, since an unknown key would make the reverse translation below
            // meaningless.
            ASSERT_NE(q.key(), Qt::Key_unknown) << k;
            EXPECT_EQ(virtualKeyFromQt(q.key(), q.keyboardModifiers()), k) << k << " " << shift;
            // For vk::Cancel, mask 0 comes back as 2 and mask 4 as 6; masks that already contain
            // Ctrl are unchanged.
            const int expectedShift = k == vk::Cancel ? (shift | 2) : shift; // Break needs Ctrl
            EXPECT_EQ(shiftMaskFromQt(q.keyboardModifiers()), expectedShift) << k;
        }
    }
    EXPECT_EQ(qtKeyFromVirtualKey(0xE8, 2).key(), Qt::Key_unknown);
    // Checked in this direction only; the key isn't in the round-trip list above.
    EXPECT_EQ(qtKeyFromVirtualKey(vk::Oem102, 0).key(), Qt::Key_Less);
}
