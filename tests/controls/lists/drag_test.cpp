// Reordering rows by dragging: the lock, drops and cancels, the rows always showing the
// host's texts, scrolling past the edge on a timer, and the wheel.
#include "listrig.h"

#include "controls/common/seqlistview.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

using Drag = ListRig;

namespace {
const QStringList kABCD = {"Seq0", "Seq1", "Seq2", "Seq3"};
}

TEST_F(Drag, ALockedListRefusesBlinksAndComesBack)
{
    SendSeqList& list = makeSend(4);
    EXPECT_FALSE(list.reorderAllowed());
    EXPECT_TRUE(list.lockIcon(0)->isVisible());
    EXPECT_FALSE(list.lockIcon(1)->isVisible());
    EXPECT_EQ(list.lockIcon(0)->toolTip(), "Sequence order is locked. Click to unlock and allow dragging.");
    // dragTo leaves the button down, so the refusal is checked in the middle of the gesture. The
    // closed lock goes out for the blink and the lock timer brings it back, hence the wait of one
    // interval plus a margin below. The press still selects row 0, but no SelectIndex(-1) follows,
    // since no drag began.
    dragTo(0, 2);
    EXPECT_FALSE(list.rowDragging());
    EXPECT_EQ(list.mousePointer(), SeqListControl::PointerNoDrop);
    EXPECT_TRUE(list.lockBlinkPending());
    EXPECT_FALSE(list.lockIcon(0)->isVisible());
    release(at(2, SeqListModel::ColName));
    EXPECT_EQ(names(), kABCD);
    EXPECT_EQ(events, QStringList({"SelectIndex(0)"}));
    QTest::qWait(SeqListControl::kLockTimerMs + 100);
    EXPECT_FALSE(list.lockBlinkPending());
    EXPECT_TRUE(list.lockIcon(0)->isVisible());
}

TEST_F(Drag, WithoutManipulationNothingMovesOrBlinks)
{
    SendSeqList& list = makeSend(4);
    unlock();
    // The list is unlocked here, so the refusal comes from this switch alone. The pointer shows
    // no-drop as for a locked list, but the lock is not the reason and so does not blink.
    list.setAllowManipulation(false);
    dragTo(0, 2);
    EXPECT_FALSE(list.rowDragging());
    EXPECT_FALSE(list.lockBlinkPending());
    EXPECT_EQ(list.mousePointer(), SeqListControl::PointerNoDrop);
    release(at(2, SeqListModel::ColName));
    EXPECT_EQ(names(), kABCD);
}

struct DropCase {
    const char* what;
    bool receive;
    int from;
    int to;
    QPoint releaseOffset; // from the name cell of row `to`
    QStringList orderShown;
    QStringList expected;
};

TEST_F(Drag, UnlockedDropsReorderAndInvalidDropsRestore)
{
    const int left = -400; // over the first column and the scroll bar
    // A drop that moves a row reports four events: the press selects, the start of the drag clears
    // the selection with -1, ReOrder carries both rows, and the last event selects the landing
    // row. Without a move the start row is selected again. Sideways the release must lie over the
    // columns, but below the control it still counts and goes to the last row, 3.
    const DropCase cases[] = {
        {"row 0 to row 2", false, 0, 2, {}, {"Seq1", "Seq2", "Seq0", "Seq3"},
         {"SelectIndex(0)", "SelectIndex(-1)", "ReOrder(0,2)", "SelectIndex(2)"}},
        {"row 3 up to row 1", true, 3, 1, {}, {"Seq0", "Seq3", "Seq1", "Seq2"},
         {"SelectIndex(3)", "SelectIndex(-1)", "ReOrder(3,1)", "SelectIndex(1)"}},
        {"past the last row stays above the add-new row", false, 1, 4, {}, {"Seq0", "Seq2", "Seq3", "Seq1"},
         {"SelectIndex(1)", "SelectIndex(-1)", "ReOrder(1,3)", "SelectIndex(3)"}},
        {"back on the start row", false, 1, 1, {}, kABCD, {"SelectIndex(1)", "SelectIndex(-1)", "SelectIndex(1)"}},
        {"released left of the names", false, 0, 2, {left, 0}, kABCD,
         {"SelectIndex(0)", "SelectIndex(-1)", "SelectIndex(0)"}},
        {"released right of the control", true, 0, 2, {1000, 0}, kABCD,
         {"SelectIndex(0)", "SelectIndex(-1)", "SelectIndex(0)"}},
        {"released below the control inside the columns", false, 0, 2, {0, 400}, {"Seq1", "Seq2", "Seq3", "Seq0"},
         {"SelectIndex(0)", "SelectIndex(-1)", "ReOrder(0,3)", "SelectIndex(3)"}},
    };
    for (const DropCase& c : cases) {
        SeqListControl& list = c.receive ? static_cast<SeqListControl&>(makeReceive(4))
                                         : static_cast<SeqListControl&>(makeSend(4));
        unlock();
        // The move by 30 and 3 pixels is long enough to start a drag and too short to leave the
        // row.
        if (c.from == c.to) {
            press(at(c.from, SeqListModel::ColName));
            moveTo(at(c.from, SeqListModel::ColName) + QPoint(30, 3));
        } else {
            dragTo(c.from, c.to);
        }
        EXPECT_TRUE(list.rowDragging()) << c.what;
        const QPoint end = at(std::min(c.to, 3), SeqListModel::ColName) + c.releaseOffset;
        moveTo(end);
        release(end);
        EXPECT_FALSE(list.rowDragging()) << c.what;
        EXPECT_EQ(names(), c.orderShown) << c.what;
        EXPECT_EQ(events, c.expected) << c.what << ": " << events.join(' ').toStdString();
        EXPECT_EQ(list.mousePointer(), SeqListControl::PointerIBeam) << c.what;
    }
}

TEST_F(Drag, TheDraggedRowShowsAtItsNewPlaceWhileTheHostHearsNothing)
{
    SendSeqList& list = makeSend(4);
    unlock();
    dragTo(0, 2);
    EXPECT_EQ(names(), QStringList({"Seq1", "Seq2", "Seq0", "Seq3"}));
    EXPECT_EQ(list.selectedRow(), 2);
    EXPECT_EQ(list.mousePointer(), SeqListControl::PointerDrag);
    // The rows on screen are already in the new order, but ReOrder waits for the release. Until
    // then the host's indexes still mean the old order.
    EXPECT_EQ(events, QStringList({"SelectIndex(0)", "SelectIndex(-1)"}));
    release(at(2, SeqListModel::ColName));
}

struct CancelCase {
    const char* what;
    std::function<void(ListRig&)> cancel;
    QStringList after; // events after the cancel
};

TEST_F(Drag, EveryCancelRestoresOrderScrollSelectionAndFullNames)
{
    const QString longName = QStringLiteral("A rather long sequence name that will not fit into its column");
    // SelectIndex(0) comes first in every case: the drag is undone and its start row selected
    // before the triggering action runs. So Down goes from 0 to 1, and a Send click or double
    // click names a row of the restored order, not the one shown during the drag.
    const CancelCase cases[] = {
        {"Esc", [](ListRig& r) { QTest::keyClick(r.send->view(), Qt::Key_Escape); }, {"SelectIndex(0)"}},
        {"another key acts after the cancel",
         [](ListRig& r) { QTest::keyClick(r.send->view(), Qt::Key_Down); }, {"SelectIndex(0)", "SelectIndex(1)"}},
        {"Send button clicked during the drag",
         [](ListRig& r) {
             // A left press on the first column while the drag still runs.
             QTest::mousePress(r.send->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               r.send->stateControlRect(3).center());
             QTest::mouseRelease(r.send->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                 r.send->stateControlRect(3).center());
         },
         {"SelectIndex(0)", "SendAction(3,0)", "SelectIndex(3)"}},
        {"keyboard focus taken by another widget",
         [](ListRig& r) { r.window->setFocus(); }, {"SelectIndex(0)"}},
        {"left button found up by the lock timer",
         [](ListRig& r) {
             // Pretends that the button was let go without a release event reaching the list. The
             // lock timer asks for the buttons when it fires and ends the drag, so the wait covers
             // one interval.
             r.send->setButtonProbe([] { return Qt::MouseButtons(Qt::NoButton); });
             QTest::qWait(SeqListControl::kLockTimerMs + 100);
         },
         {"SelectIndex(0)"}},
        {"the host modifies a row", [](ListRig& r) { r.send->ModifyAction(1, "Seq1", "01 01", ""); },
         {"SelectIndex(0)"}},
        {"the host empties the list", [](ListRig& r) { r.send->ClearAll(); }, {"SelectIndex(0)"}},
        {"double click", [](ListRig& r) {
             QTest::mouseDClick(r.send->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                r.send->cellRect(2, SeqListModel::ColName).center());
         },
         {"SelectIndex(0)", "Edit(2)"}},
    };
    for (const CancelCase& c : cases) {
        SendSeqList& list = makeSend(0, 131); // 4 rows below the first
        list.AddAction(longName, "00", "");
        for (int i = 1; i < 8; ++i)
            list.AddAction(QStringLiteral("Seq%1").arg(i), "00", "");
        const QStringList before = names();
        // Makes sure the caption is really cut, so that a drag moving the shown text in place of
        // the full name would fail below.
        ASSERT_TRUE(list.nameCaption(0).endsWith("...")) << c.what;
        unlock();
        dragTo(0, 2);
        ASSERT_TRUE(list.rowDragging()) << c.what;
        ASSERT_EQ(list.row(2).name, longName) << c.what;
        events.clear();
        c.cancel(*this);
        EXPECT_FALSE(list.rowDragging()) << c.what;
        if (list.rowCount() > 0) {
            EXPECT_EQ(names(), before) << c.what;
            EXPECT_EQ(list.row(0).name, longName) << c.what;
            EXPECT_EQ(list.GetScrollPosition(), 0) << c.what;
        }
        EXPECT_EQ(events, c.after) << c.what << ": " << events.join(' ').toStdString();
        release(at(0, SeqListModel::ColName));
        // Nothing happens at the release that follows.
        EXPECT_EQ(events, c.after) << c.what;
    }
}

TEST_F(Drag, ADropOnTheStartRowKeepsTheFullName)
{
    SendSeqList& list = makeSend(0);
    const QString longName(120, QLatin1Char('N'));
    list.AddAction(longName, "00", "");
    list.AddAction("Next", "00", "");
    unlock();
    dragTo(0, 1);
    // Coming back makes start and end the same row, so the drop reports no ReOrder. The name has
    // travelled to row 1 and back and must still have all its 120 characters.
    moveTo(at(0, SeqListModel::ColName));
    release(at(0, SeqListModel::ColName));
    EXPECT_EQ(list.row(0).name, longName);
    EXPECT_FALSE(events.join(' ').contains("ReOrder"));
}

TEST_F(Drag, TheHostRefillingFromReOrderShowsItsOwnOrder)
{
    SendSeqList& list = makeSend(4);
    QStringList hostOrder = kABCD;
    // The host empties and refills the list from inside the signal, while the drop is still being
    // handled. With from 3 and to 0, its own list becomes Seq3, Seq0, Seq1, Seq2; if the control
    // moved a row again afterwards, the shown order would no longer match.
    QObject::connect(&list, &SeqListControl::ReOrder, [&](int from, int to) {
        hostOrder.move(from, to);
        list.hide();
        list.ClearAll();
        for (const QString& n : hostOrder)
            list.AddAction(n, "00", "");
        list.SetScrollPosition(0);
        list.show();
    });
    unlock();
    dragTo(3, 0);
    release(at(0, SeqListModel::ColName));
    EXPECT_EQ(names(), QStringList({"Seq3", "Seq0", "Seq1", "Seq2"}));
    EXPECT_EQ(list.selectedRow(), 0);
}

TEST_F(Drag, PastTheLastVisibleRowTheListScrollsOnATimerWithoutWaiting)
{
    SendSeqList& list = makeSend(30); // 10 rows below the first
    unlock();
    const QPoint start = at(8, SeqListModel::ColName);
    press(start);
    moveTo(start + QPoint(0, 12));
    ASSERT_TRUE(list.rowDragging());
    QElapsedTimer clock;
    clock.start();
    // Below the rows in view, held still.
    const QPoint below = at(10, SeqListModel::ColName) + QPoint(0, 15);
    moveTo(below);
    // The first scroll step comes with the move itself. The later ones need the event loop to run,
    // so the position is 1 here whatever the timer does.
    EXPECT_LT(clock.elapsed(), 100) << "a mouse move must not wait";
    EXPECT_EQ(list.GetScrollPosition(), 1);
    QTest::qWait(3 * SeqListControl::kDragScrollMs + 80);
    EXPECT_GE(list.GetScrollPosition(), 2);
    EXPECT_EQ(list.row(list.selectedRow()).name, "Seq8");
    // Back inside: scrolling stops.
    moveTo(at(5, SeqListModel::ColName));
    const int stopped = list.GetScrollPosition();
    QTest::qWait(2 * SeqListControl::kDragScrollMs + 50);
    EXPECT_EQ(list.GetScrollPosition(), stopped);
    release(at(5, SeqListModel::ColName));
    ASSERT_EQ(events.size(), 4) << events.join(' ').toStdString();
    // The row given to at() counts from the start of the list and not from the first line on
    // screen, so the drop goes to row 5 however far the list has scrolled. The size check above
    // keeps this index in range.
    EXPECT_EQ(events[2], "ReOrder(8,5)");
}

TEST_F(Drag, AboveTheFirstVisibleRowTheListScrollsUpToTheTop)
{
    SendSeqList& list = makeSend(30);
    list.SetScrollPosition(3);
    unlock();
    const QPoint start = at(5, SeqListModel::ColName);
    press(start);
    moveTo(start + QPoint(0, -8));
    moveTo(QPoint(start.x(), -5));
    // From 3 to the top takes three steps, and four intervals leave room for them. The dragged row
    // rides along and ends at 0.
    QTest::qWait(4 * SeqListControl::kDragScrollMs + 100);
    EXPECT_EQ(list.GetScrollPosition(), 0);
    EXPECT_EQ(list.row(0).name, "Seq5");
    // The point is above the control but still in line with the names, so this is a drop and not a
    // cancel.
    release(QPoint(start.x(), -5));
    EXPECT_TRUE(events.contains("ReOrder(5,0)")) << events.join(' ').toStdString();
}

TEST_F(Drag, ReceiveBoxClickDuringADragCancelsItFirst)
{
    ReceiveSeqList& list = makeReceive(4);
    unlock();
    dragTo(0, 2);
    events.clear();
    // The click falls on row 1 while the drag still runs. The order is restored first, so
    // ActivateEvent names row 1 of the host's order, Seq1, and not Seq2, which the drag had
    // shifted there.
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, list.stateControlRect(1).center());
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, list.stateControlRect(1).center());
    EXPECT_EQ(names(), kABCD);
    EXPECT_EQ(events, QStringList({"SelectIndex(0)", "ActivateEvent(1,0)", "SelectIndex(1)"}));
    release(at(0, SeqListModel::ColName));
}

TEST_F(Drag, ClickingTheOpenLockClosesIt)
{
    SendSeqList& list = makeSend(2);
    unlock();
    // Icon 1 is the open lock and icon 0 the closed one; apart from a blink, the one that matches
    // the state shows and the other is hidden.
    EXPECT_TRUE(list.lockIcon(1)->isVisible());
    EXPECT_FALSE(list.lockIcon(0)->isVisible());
    QTest::mouseClick(list.lockIcon(1), Qt::LeftButton);
    EXPECT_FALSE(list.reorderAllowed());
    EXPECT_TRUE(list.lockIcon(0)->isVisible());
}

// --- wheel ---------------------------------------------------------------------------------

struct WheelCase {
    const char* what;
    int start;
    QList<int> deltas;
    Qt::KeyboardModifiers modifiers;
    int expected;
};

TEST_F(Drag, WheelAddsUpDeltasAndPagesWithShift)
{
    // 30 rows, 10 below the first: range 0..20, page 10.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Deltas add up until they reach a notch: 30 * 4 = 120 moves one row, 30 * 3 = 90 none. A
    // change of direction drops the remainder: after 60, the two steps of -60 make -120 and move
    // to 6, where a kept 60 would leave only -60 and no move. Shift moves ten rows within 0..20,
    // so 12 gives 2 and 15 gives 20.
    const WheelCase cases[] = {
        {"notch away", 5, {120}, none, 4},
        {"notch toward", 5, {-120}, none, 6},
        {"two notches at once", 5, {240}, none, 3},
        {"three small steps", 5, {30, 30, 30}, none, 5},
        {"four small steps", 5, {30, 30, 30, 30}, none, 4},
        {"eight small steps", 5, {15, 15, 15, 15, 15, 15, 15, 15}, none, 4},
        {"a turn back starts afresh", 5, {60, -60, -60}, none, 6},
        {"at the top", 0, {120}, none, 0},
        {"at the end", 20, {-120}, none, 20},
        {"shift pages", 12, {120}, Qt::ShiftModifier, 2},
        {"shift near the top stops at the top", 5, {120}, Qt::ShiftModifier, 0},
        {"shift near the end stops at the end", 15, {-120}, Qt::ShiftModifier, 20},
        {"ctrl scrolls a row", 5, {120}, Qt::ControlModifier, 4},
        {"shift+ctrl scrolls a row", 5, {120}, Qt::ShiftModifier | Qt::ControlModifier, 4},
    };
    for (const WheelCase& c : cases) {
        SendSeqList& list = makeSend(30);
        list.SetScrollPosition(c.start);
        for (int d : c.deltas)
            wheel(d, c.modifiers);
        EXPECT_EQ(list.GetScrollPosition(), c.expected) << c.what;
        EXPECT_EQ(firstShownRow(), c.expected) << c.what;
    }
}

TEST_F(Drag, WheelOverTheScrollBarScrollsTheSameWay)
{
    SendSeqList& list = makeSend(30);
    list.SetScrollPosition(5);
    // The scroll bar is a widget of its own and receives the wheel events over it, so the list has
    // to deal with these too. One notch must move one row here as well, from 5 to 6.
    QWheelEvent event(QPointF(5, 5), list.scrollBar()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.scrollBar(), &event);
    EXPECT_EQ(list.GetScrollPosition(), 6);
}

TEST_F(Drag, ModifyDuringADragRewritesTheHostsRowWithItsOwnBox)
{
    ReceiveSeqList& list = makeReceive(0);
    list.AddEvent("On", "41", "", 1);
    list.AddEvent("Off1", "42", "", 0);
    list.AddEvent("Off2", "43", "", 0);
    unlock();
    dragTo(0, 2);
    ASSERT_TRUE(list.activeChecked(2));
    // The host means its own row 2, Off2, although the drag shows On there with its tick. The drag
    // has to be undone before the write; otherwise the new text would land on the wrong row and
    // the tick would stay at 2.
    list.ModifyEvent(2, "Off2 renamed", "44", "");
    EXPECT_FALSE(list.rowDragging());
    EXPECT_EQ(names(), QStringList({"On", "Off1", "Off2 renamed"}));
    EXPECT_TRUE(list.activeChecked(0));
    EXPECT_FALSE(list.activeChecked(2));
    release(at(0, SeqListModel::ColName));
}
