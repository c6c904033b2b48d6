/*
 * Drives a live editor window for the tests and records what it reports. SetUp makes the editor
 * through makeEditor, whose connections fill the counters that resetCounts clears. The key and
 * mouse helpers send their events to the editor's picture widget, finding cells by cellRect. load
 * and codes are opposites: one adds the closing -1, the other checks and strips it. A test
 * normally loads, places the cursor, resets the counts, acts and then compares.
 */
#include "editorrig.h"

#include "core/keycodes.h"

#include <QApplication>
#include <QTest>

void EditorRig::SetUp()
{
    setDesktopServices(nullptr);
    desktop.clearClipboard();
    desktop.beeps = 0;
    makeEditor();
}

void EditorRig::TearDown()
{
    // QTest remembers held buttons from one event to the next.
    if (editor) {
        release(QPoint(1, 1), Qt::LeftButton);
        release(QPoint(1, 1), Qt::RightButton);
    }
    editor.reset();
    // The shortcut table is shared by every editor of the process.
    EditSequence probe;
    // The fixture's editor is gone by now, so a short-lived one is needed to reach the shared
    // table.
    probe.SetUserShortcuts(QString());
}

void EditorRig::makeEditor(int widthPixels, int heightPixels)
{
    // Without this the assignment below would build the new editor while the old one still
    // existed.
    editor.reset();
    editor = std::make_unique<EditSequence>();
    // messages is declared after editor and so is destroyed first; the reset in TearDown ends the
    // editor while this object still exists.
    editor->setMessages(&messages);
    editor->resize(widthPixels, heightPixels);
    editor->show();
    editor->activateWindow();
    (void)QTest::qWaitForWindowActive(editor.get());
    // Connected after the wait for activation, so signals sent while the window comes up are not
    // counted.
    QObject::connect(editor.get(), &EditSequence::Modify, [this] { ++modifies; });
    QObject::connect(editor.get(), &EditSequence::CursorMove, [this](int position) { cursorMoves << position; });
    QObject::connect(editor.get(), &EditSequence::LostFocus, [this] { ++lostFocus; });
    resetCounts();
}

void EditorRig::resetCounts()
{
    modifies = 0;
    cursorMoves.clear();
    lostFocus = 0;
    desktop.beeps = 0;
    messages.shown.clear();
    messages.titles.clear();
}

void EditorRig::load(std::initializer_list<int> list) { load(QList<int>(list)); }

void EditorRig::load(const QList<int>& list)
{
    // Codes are narrowed to 16 bits; {65, 66} becomes 65, 66, -1 and an empty list becomes -1
    // alone.
    SequenceArray array;
    for (int c : list)
        array.append(static_cast<qint16>(c));
    array.append(-1);
    editor->SetIntegerSequence(array);
}

QList<int> EditorRig::codes()
{
    QList<int> out;
    const SequenceArray array = editor->GetIntegerSequence();
    EXPECT_FALSE(array.isEmpty());
    EXPECT_EQ(array.last(), -1);
    for (qsizetype i = 0; i + 1 < array.size(); ++i)
        out << array[i];
    return out;
}

// Wraps after Z: letters(28) ends in Z, A, B.
QList<int> letters(int n)
{
    QList<int> out;
    for (int i = 0; i < n; ++i)
        out << 'A' + i % 26;
    return out;
}

void EditorRig::key(int keyCode, int shift)
{
    const QKeyCombination combination = qtKeyFromVirtualKey(keyCode, shift);
    QTest::keyClick(editor->picture(), combination.key(), combination.keyboardModifiers());
}

void EditorRig::type(const QString& text) { QTest::keyClicks(editor->picture(), text); }

QPoint EditorRig::centre(int cell) const { return editor->cellRect(cell).center(); }

void EditorRig::press(int cell, Qt::MouseButton button) { pressAt(centre(cell), button); }

void EditorRig::pressAt(const QPoint& pos, Qt::MouseButton button)
{
    QTest::mousePress(editor->picture(), button, Qt::NoModifier, pos);
}

void EditorRig::moveTo(const QPoint& pos) { QTest::mouseMove(editor->picture(), pos); }

void EditorRig::moveToCell(int cell) { moveTo(centre(cell)); }

void EditorRig::release(const QPoint& pos, Qt::MouseButton button)
{
    QTest::mouseRelease(editor->picture(), button, Qt::NoModifier, pos);
}

void EditorRig::rightClick(int cell)
{
    pressAt(centre(cell), Qt::RightButton);
    release(centre(cell), Qt::RightButton);
}

void EditorRig::doubleClick(int cell)
{
    // As the window system delivers it: a click, then the double click, then its release.
    QWidget* w = editor->picture();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre(cell));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, centre(cell));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, centre(cell));
}

// Goes by the colour shown, so tests can compare it with marksLo and marksHi, which read the
// stored selection.
QList<int> EditorRig::markedCells() const
{
    QList<int> out;
    const QColor highlight = editor->palette().color(QPalette::Highlight);
    for (int i = 0; i < editor->cellCount(); ++i)
        if (editor->cellBackColor(i) == highlight)
            out << i;
    return out;
}
