// The events the user raises: first-column clicks, double clicks, the keyboard, the
// popup menu, drops from outside, and the host calling back from inside its handlers.
#include "listrig.h"

#include "controls/common/seqlistview.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

using Events = ListRig;

// Each case acts on row 1 of three like rows, by mouse or by the space bar. stateAfter is the
// button's or the box's state once the event has been raised.
struct FirstColumnCase {
    const char* what;
    bool receive;
    const char* attribute; // Send rows
    int active;            // Receive rows
    bool bySpace;
    QStringList expected;
    bool stateAfter;
};

TEST_F(Events, FirstColumnClickAndSpaceRaiseTheirEventThenSelect)
{
    // The second number of SendAction tells what the press did: 0 sends once, 1 starts and 2 stops
    // the periodic sending. A row filled with "RA" starts pressed, so a click gives
    // SendAction(1,2) and leaves it released; "R" starts released and goes the other way. For
    // ActivateEvent the number is the new state of the box.
    const FirstColumnCase cases[] = {
        {"send once", false, "", 0, false, {"SendAction(1,0)", "SelectIndex(1)"}, false},
        {"send once, A alone", false, "A", 0, false, {"SendAction(1,0)", "SelectIndex(1)"}, false},
        {"start periodic", false, "R", 0, false, {"SendAction(1,1)", "SelectIndex(1)"}, true},
        {"stop periodic", false, "RA", 0, false, {"SendAction(1,2)", "SelectIndex(1)"}, false},
        {"space sends once", false, "", 0, true, {"SendAction(1,0)", "SelectIndex(1)"}, false},
        {"space starts periodic", false, "R", 0, true, {"SendAction(1,1)", "SelectIndex(1)"}, true},
        {"untick", true, "", 1, false, {"ActivateEvent(1,0)", "SelectIndex(1)"}, false},
        {"tick", true, "", 0, false, {"ActivateEvent(1,1)", "SelectIndex(1)"}, true},
        {"space ticks", true, "", 0, true, {"ActivateEvent(1,1)", "SelectIndex(1)"}, true},
    };
    for (const FirstColumnCase& c : cases) {
        if (c.receive) {
            makeReceive(0);
            for (int i = 0; i < 3; ++i)
                receive->AddEvent(QStringLiteral("R%1").arg(i), "41", "", c.active);
        } else {
            makeSend(0);
            for (int i = 0; i < 3; ++i)
                send->AddAction(QStringLiteral("S%1").arg(i), "41", QString::fromLatin1(c.attribute));
        }
        if (c.bySpace) {
            control().view()->setFocus();
            // Space acts on the selected row, so row 1 is selected first; the clear after it drops
            // whatever that call may have raised. SelectIndex(1) is still expected from the key
            // itself, although the row is selected already.
            c.receive ? receive->SelectEvent(1) : send->SelectAction(1);
            events.clear();
            key(Qt::Key_Space);
        } else {
            events.clear();
            click(1, SeqListModel::ColState);
        }
        EXPECT_EQ(events, c.expected) << c.what;
        const bool state = c.receive ? receive->activeChecked(1) : send->buttonPressed(1);
        EXPECT_EQ(state, c.stateAfter) << c.what;
        if (c.receive) {
            EXPECT_EQ(receive->toolTipOf(1, 0), c.stateAfter ? "1:  Active" : "1:   Inactive, will be ignored");
        }
    }
}

TEST_F(Events, SendButtonShowsPressedOnlyWhileHeld)
{
    SendSeqList& list = makeSend(2);
    // Press only: the button goes down at once, but SendAction waits for a release on the button.
    press(at(0, SeqListModel::ColState));
    EXPECT_TRUE(list.buttonPressed(0));
    EXPECT_TRUE(events.isEmpty());
    // Released beside the button: no click.
    moveTo(at(0, SeqListModel::ColName));
    EXPECT_FALSE(list.buttonPressed(0));
    release(at(0, SeqListModel::ColName));
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
    // The add-new row has no button.
    click(2, SeqListModel::ColState);
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
}

TEST_F(Events, DoubleClickEditsTheRowOrAddsANewSequence)
{
    makeSend(3);
    doubleClick(1, SeqListModel::ColSequence);
    // The rig delivers a plain click before the double click, yet SelectIndex and Edit are
    // expected once each. Row 3 further down is the add-new row of a three-row list, so its Edit
    // carries the row count as index.
    EXPECT_EQ(events, QStringList({"SelectIndex(1)", "Edit(1)"}));
    events.clear();
    doubleClick(3, SeqListModel::ColName);
    EXPECT_EQ(events, QStringList({"SelectIndex(3)", "Edit(3)"}));
    // A double click on a Send button is two clicks.
    events.clear();
    doubleClick(0, SeqListModel::ColState);
    // Counted rather than compared as a whole, because clicks on the button bring other events
    // such as SelectIndex with them. What matters is one SendAction for each of the two clicks and
    // no Edit.
    EXPECT_EQ(events.count("SendAction(0,0)"), 2) << events.join(' ').toStdString();
    EXPECT_FALSE(events.contains("Edit(0)"));
}

struct KeyCase {
    const char* what;
    bool allowKeyboard;
    int select; // -2: no selection made
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList expected;
    // True when the key reaches the window around the list, where KeyCatcher notes it; false when
    // the list keeps it, even if it does nothing with it.
    bool passesOn;
};

TEST_F(Events, KeysActOnTheSelectedRowAsAllowed)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // With the keyboard disallowed, Down still moves the selection, space and Delete are swallowed
    // without an event, and Ctrl+E and the menu key go on to the window. In a list of three, row 3
    // is the add-new row: it can be edited and has a popup, but space and Delete raise nothing
    // there. Moves that would leave rows 0 to 3 are swallowed too.
    const KeyCase cases[] = {
        {"space without selection", true, -2, Qt::Key_Space, none, {}, false},
        {"delete without selection", true, -2, Qt::Key_Delete, none, {}, false},
        {"ctrl+e without selection", true, -2, Qt::Key_E, Qt::ControlModifier, {}, false},
        {"down without selection", true, -2, Qt::Key_Down, none, {"SelectIndex(0)"}, false},
        {"right", true, 1, Qt::Key_Right, none, {"SelectIndex(2)"}, false},
        {"up", true, 1, Qt::Key_Up, none, {"SelectIndex(0)"}, false},
        {"left on row 0", true, 0, Qt::Key_Left, none, {}, false},
        {"down from the add-new row", true, 3, Qt::Key_Down, none, {}, false},
        {"delete", true, 1, Qt::Key_Delete, none, {"SelectIndex(1)", "DeleteElement(1)"}, false},
        {"delete on the add-new row", true, 3, Qt::Key_Delete, none, {}, false},
        {"space", true, 2, Qt::Key_Space, none, {"SendAction(2,0)", "SelectIndex(2)"}, false},
        {"space on the add-new row", true, 3, Qt::Key_Space, none, {}, false},
        {"ctrl+e", true, 1, Qt::Key_E, Qt::ControlModifier, {"SelectIndex(1)", "Edit(1)"}, false},
        {"ctrl+shift+e", true, 1, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier,
         {"SelectIndex(1)", "Edit(1)"}, false},
        {"ctrl+alt+e", true, 1, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, {"SelectIndex(1)", "Edit(1)"},
         false},
        {"ctrl+e on the add-new row", true, 3, Qt::Key_E, Qt::ControlModifier, {"SelectIndex(3)", "Edit(3)"}, false},
        {"e alone", true, 1, Qt::Key_E, none, {}, true},
        {"other keys", true, 1, Qt::Key_F5, none, {}, true},
        {"no keyboard: space", false, 1, Qt::Key_Space, none, {}, false},
        {"no keyboard: delete", false, 1, Qt::Key_Delete, none, {}, false},
        {"no keyboard: ctrl+e", false, 1, Qt::Key_E, Qt::ControlModifier, {}, true},
        {"no keyboard: down", false, 1, Qt::Key_Down, none, {"SelectIndex(2)"}, false},
        // Cut, Copy and Paste live only in the popup: the menu key and Shift+F10 open it
        // for the selected row, as a right click does.
        {"menu key", true, 1, Qt::Key_Menu, none, {"Popup(1)"}, false},
        {"shift+f10", true, 2, Qt::Key_F10, Qt::ShiftModifier, {"Popup(2)"}, false},
        {"menu key on the add-new row", true, 3, Qt::Key_Menu, none, {"Popup(3)"}, false},
        {"menu key without selection", true, -2, Qt::Key_Menu, none, {}, true},
        {"f10 alone", true, 1, Qt::Key_F10, none, {}, true},
        {"no keyboard: menu key", false, 1, Qt::Key_Menu, none, {}, true},
    };
    for (const KeyCase& c : cases) {
        SendSeqList& list = makeSend(3);
        list.setAllowKeyboardControl(c.allowKeyboard);
        // The runner writes down popupTag(), which ties the expected text to the row the menu was
        // opened for.
        list.setPopupRunner(
            [&](QMenu&, const QPoint&) { events << QStringLiteral("Popup(%1)").arg(list.popupTag()); });
        list.view()->setFocus();
        if (c.select != -2)
            list.SelectAction(c.select);
        events.clear();
        key(c.key, c.modifiers);
        EXPECT_EQ(events, c.expected) << c.what << ": " << events.join(' ').toStdString();
        EXPECT_EQ(!window->keys.isEmpty(), c.passesOn) << c.what;
    }
}

TEST_F(Events, ArrowKeysKeepTheSelectionInViewWithoutWaiting)
{
    SendSeqList& list = makeSend(30);
    list.view()->setFocus();
    list.SelectAction(9);
    QElapsedTimer clock;
    clock.start();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_LT(clock.elapsed(), 150);
    EXPECT_EQ(list.selectedRow(), 11);
    // Ten rows count as in view, so position 0 covers rows 0 to 9. Each step down past row 9 moves
    // the position by one: row 10 gives 1, row 11 gives 2.
    EXPECT_EQ(list.GetScrollPosition(), 2);
    list.SetScrollPosition(5);
    list.SelectAction(5);
    // Row 5 is the top row at position 5, so going up to row 4 has to pull the position along.
    key(Qt::Key_Up);
    EXPECT_EQ(list.GetScrollPosition(), 4);
}

TEST_F(Events, SpaceOnARowScrolledOutOfViewDoesNothing)
{
    SendSeqList& list = makeSend(30);
    list.view()->setFocus();
    list.SelectAction(0);
    list.SetScrollPosition(5);
    events.clear();
    key(Qt::Key_Space);
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
}

struct PopupCase {
    const char* what;
    bool manipulation;
    bool addNewRow;
    bool clipboardText;
    // These say which entries must be enabled. Edit has no flag because it is expected in each
    // case, even without manipulation.
    bool cut, copy, pasteBefore, pasteAfter, del;
};

TEST_F(Events, PopupEntriesFollowRowManipulationAndClipboard)
{
    // With manipulation allowed, Cut, Copy and Delete depend on the row being a sequence, the
    // paste entries on clipboard text. The add-new row has nothing behind it, so with text only
    // Paste before is open there. Without manipulation just Edit is left.
    const PopupCase cases[] = {
        {"sequence row with text", true, false, true, true, true, true, true, true},
        {"sequence row, no text", true, false, false, true, true, false, false, true},
        {"add-new row with text", true, true, true, false, false, true, false, false},
        {"add-new row, no text", true, true, false, false, false, false, false, false},
        {"no manipulation", false, false, true, false, false, false, false, false},
        {"no manipulation, add-new", false, true, true, false, false, false, false, false},
    };
    for (const PopupCase& c : cases) {
        for (bool receiveList : {false, true}) {
            // The two make functions return different types, so each result is cast to the common
            // base to give the conditional one type. The reference is dropped; control() gives the
            // same object from here on.
            receiveList ? static_cast<SeqListControl&>(makeReceive(2)) : static_cast<SeqListControl&>(makeSend(2));
            control().setAllowManipulation(c.manipulation);
            desktop.clearClipboard();
            if (c.clipboardText)
                desktop.setClipboardText("41 42", CF_PLAINTEXT);
            QStringList enabled;
            control().setPopupRunner([&](QMenu& menu, const QPoint&) {
                // Names are gathered in menu order and compared as a whole list, so the expected
                // names below must be added in that order. Separators are left out, since a
                // separator can be enabled as well.
                for (QAction* a : menu.actions())
                    if (!a->isSeparator() && a->isEnabled())
                        enabled << a->objectName();
            });
            const int row = c.addNewRow ? 2 : 1;
            click(row, SeqListModel::ColName, Qt::RightButton);
            QStringList expected;
            if (c.cut)
                expected << "mnuPopUpCut";
            if (c.copy)
                expected << "mnuPopUpCopy";
            if (c.pasteBefore)
                expected << "mnuPopUpPasteBefore";
            if (c.pasteAfter)
                expected << "mnuPopUpPasteAfter";
            if (c.del)
                expected << "mnuPopUpDelete";
            expected << (receiveList ? "mnuPopUpEdit" : "mnuPopEdit");
            EXPECT_EQ(enabled, expected) << c.what << (receiveList ? " (receive)" : " (send)");
            EXPECT_EQ(control().popupTag(), QString::number(row));
        }
    }
}

TEST_F(Events, PopupEntriesRaiseTheirEventsForTheRowOfTheMenu)
{
    // Paste before gives the row itself and Paste after the row plus one: after row 2 means index
    // 3, the same as before the add-new row 3, and both name the end of the three sequences.
    const struct {
        const char* entry;
        int row;
        const char* expected;
    } cases[] = {
        {"mnuPopUpCut", 1, "CutElement(1)"},         {"mnuPopUpCopy", 0, "CopyElement(0)"},
        {"mnuPopUpPasteBefore", 1, "PasteAtIndex(1)"}, {"mnuPopUpPasteAfter", 1, "PasteAtIndex(2)"},
        {"mnuPopUpPasteAfter", 2, "PasteAtIndex(3)"},  {"mnuPopUpPasteBefore", 3, "PasteAtIndex(3)"},
        {"mnuPopUpDelete", 2, "DeleteElement(2)"},     {"mnuPopEdit", 3, "Edit(3)"},
    };
    SendSeqList& list = makeSend(3);
    desktop.setClipboardText("x", CF_PLAINTEXT);
    // A menu never opened has no row: its entries raise nothing.
    list.popupEntry("mnuPopEdit")->trigger();
    EXPECT_TRUE(events.isEmpty());
    QString chosen;
    list.setPopupRunner([&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (a->objectName() == chosen)
                a->trigger();
    });
    for (const auto& c : cases) {
        chosen = QString::fromLatin1(c.entry);
        events.clear();
        click(c.row, SeqListModel::ColSequence, Qt::RightButton);
        // The right click selects first, and raises SelectIndex even when the row was selected
        // already, as in the two neighbouring cases on row 1.
        EXPECT_EQ(events, QStringList({QStringLiteral("SelectIndex(%1)").arg(c.row), c.expected})) << c.entry;
    }
    EXPECT_EQ(list.popupEntry("mnuPopEdit")->text(), "Edit\tCtrl+E");
}

TEST_F(Events, DropsFromOutsideReachTheHostWhichDecides)
{
    SendSeqList& list = makeSend(2);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/x.ptp")});
    bool accept = false;
    QPointF seenAt;
    // The handler's answer decides: the first drag enter is left untouched and stays refused, the
    // second is accepted because accept has been set by then.
    QObject::connect(&list, &SeqListControl::OLEDragOver, [&](QDropEvent* e, int) {
        if (e && accept)
            e->acceptProposedAction();
    });
    QObject::connect(&list, &SeqListControl::OLEDragDrop, [&](QDropEvent* e) {
        seenAt = e->position();
        e->acceptProposedAction();
    });
    const QPoint pos = at(1, SeqListModel::ColName);
    QDragEnterEvent refused(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    accept = true;
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(seenAt, QPointF(pos));
    // On a header the position is the header's own.
    QWidget* header = list.view()->horizontalHeader()->viewport();
    QDragEnterEvent enterHeader(QPoint(10, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &enterHeader);
    QDropEvent onHeader(QPointF(10, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &onHeader);
    EXPECT_EQ(seenAt, QPointF(10, 5));
    EXPECT_EQ(events, QStringList({"OLEDragOver(0)", "OLEDragOver(0)", "OLEDragDrop", "OLEDragOver(0)", "OLEDragDrop"}));
}

TEST_F(Events, HostMayRefillTheListFromInsideItsHandlers)
{
    SendSeqList& list = makeSend(3);
    // As the window does: every event ends in a refill of the whole list.
    auto refill = [&list] {
        list.hide();
        // Read before ClearAll, because an empty list has a scroll range of 0 and could not give
        // the old position back.
        const int position = list.GetScrollPosition();
        list.ClearAll();
        for (int i = 0; i < 3; ++i)
            list.AddAction(QStringLiteral("Again%1").arg(i), "00", "R");
        list.SetScrollPosition(position);
        list.show();
    };
    QObject::connect(&list, &SendSeqList::SendAction, refill);
    QObject::connect(&list, &SeqListControl::DeleteElement, [&](int i) {
        refill();
        list.SelectAction(i);
    });
    // SendAction comes out while the click is still being handled, and refill replaces the rows at
    // that moment. The select step that follows has to work by row number on the new rows: row 1
    // now reads "Again1" and is selected.
    click(1, SeqListModel::ColState);
    EXPECT_EQ(list.row(1).name, "Again1");
    EXPECT_EQ(list.selectedRow(), 1);
    list.view()->setFocus();
    // The handler refills three rows instead of removing one, and selects row 1 itself, so the
    // count stays 3. The selection must still stand after the key handling has gone back to the
    // list.
    key(Qt::Key_Delete);
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_EQ(list.rowCount(), 3);
}
