#pragma once
// An editor shown in its own window, with its events, beeps, message boxes and the
// clipboard recorded, and helpers that press keys and the mouse on its cells.
#include "controls/editsequence/editsequence.h"
#include "controls/editsequence/editsequencemessages.h"

#include "core/desktopservices.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class RecordedMessages : public EditSequenceMessages {
public:
    void showWarning(QWidget*, const QString& text, const QString& title) override
    {
        shown << text;
        titles << title;
    }
    QStringList shown;
    QStringList titles;
};

// Virtual-key shift masks.
constexpr int kNone = 0;
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kShiftCtrl = 3;
constexpr int kAlt = 4;

// Codes 0..n-1 as bytes 'A'.. repeating through the alphabet.
QList<int> letters(int n);

class EditorRig : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Picture 2440 x 1635 twips: 8 ASCII cells per row, 5 rows.
    void makeEditor(int widthPixels = 189, int heightPixels = 109);

    // Loads codes (without the closing -1).
    void load(std::initializer_list<int> codes);
    void load(const QList<int>& codes);
    // The content as the host reads it (commits every cell), without the closing -1.
    QList<int> codes();

    // A key by virtual-key code and shift mask, sent to the cells.
    void key(int keyCode, int shift = kNone);
    void type(const QString& text);
    // Mouse actions on a cell (at its centre, or at an offset in pixels from its top left).
    void press(int cell, Qt::MouseButton button = Qt::LeftButton);
    void pressAt(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(const QPoint& pos);
    void moveToCell(int cell);
    void release(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(int cell);
    void rightClick(int cell);
    QPoint centre(int cell) const;

    // The cells that show as marked.
    QList<int> markedCells() const;
    int marksLo() const { return std::min(editor->markStart(), editor->markEnd()); }
    int marksHi() const { return std::max(editor->markStart(), editor->markEnd()); }

    void resetCounts();

    std::unique_ptr<EditSequence> editor;
    RecordedMessages messages;
    HeadlessDesktopServices& desktop = headlessDesktopServices();
    int modifies = 0;
    QList<int> cursorMoves;
    int lostFocus = 0;
};
