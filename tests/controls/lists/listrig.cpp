/*
 * Builds a live list in a window for a test and drives it with made-up mouse, key and wheel
 * events. makeSend and makeReceive fill the rows and pass the list to attach, which shows it and
 * connects its signals to the text log in events; the log is emptied last, so a test starts from
 * silence. The mouse helpers get positions from at() and keep the held buttons in m_held, which
 * the list reads through its button probe. The helpers act on the list made last, so a make call
 * has to come first.
 */
#include "listrig.h"

#include "controls/common/seqlistview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

// Keys are kept as text such as "Ctrl+E". A modifier pressed alone is left out, or it would look
// as if the list had let a shortcut through.
void KeyCatcher::keyPressEvent(QKeyEvent* event)
{
    // QTest presses the modifier keys on their own first.
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift || event->key() == Qt::Key_Alt ||
        event->key() == Qt::Key_Meta)
        return;
    keys << QKeySequence(event->keyCombination()).toString();
    event->accept();
}

void ListRig::SetUp()
{
    setSeqListSettings(&settings);
    setDesktopServices(nullptr);
    desktop.clearClipboard();
}

void ListRig::TearDown()
{
    // QTest remembers held buttons from one event to the next.
    if (window && m_control) {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
            if (m_held & b)
                release(QPoint(1, 1), b);
    }
    // The list is a child of the window and is destroyed with it, writing its splitter positions
    // to the settings as it goes. The settings must therefore be taken away after this, not
    // before.
    window.reset();
    setSeqListSettings(nullptr);
}

void ListRig::attach(SeqListControl* control, int heightPx, int widthPx)
{
    m_control = control;
    control->setGeometry(0, 0, widthPx, heightPx);
    window->resize(widthPx + 20, heightPx + 20);
    window->show();
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get());
    control->setFocus();
    // Events sent by QTest do not reach the application's button state.
    control->setButtonProbe([this] { return m_held; });
    QObject::connect(control, &SeqListControl::Edit, [this](int i) { events << QStringLiteral("Edit(%1)").arg(i); });
    QObject::connect(control, &SeqListControl::ReOrder,
                     [this](int a, int b) { events << QStringLiteral("ReOrder(%1,%2)").arg(a).arg(b); });
    QObject::connect(control, &SeqListControl::DeleteElement,
                     [this](int i) { events << QStringLiteral("DeleteElement(%1)").arg(i); });
    QObject::connect(control, &SeqListControl::CopyElement,
                     [this](int i) { events << QStringLiteral("CopyElement(%1)").arg(i); });
    QObject::connect(control, &SeqListControl::CutElement,
                     [this](int i) { events << QStringLiteral("CutElement(%1)").arg(i); });
    QObject::connect(control, &SeqListControl::PasteAtIndex,
                     [this](int i) { events << QStringLiteral("PasteAtIndex(%1)").arg(i); });
    QObject::connect(control, &SeqListControl::SelectIndex,
                     [this](int i) { events << QStringLiteral("SelectIndex(%1)").arg(i); });
    QObject::connect(control, &SeqListControl::OLEDragOver,
                     [this](QDropEvent*, int state) { events << QStringLiteral("OLEDragOver(%1)").arg(state); });
    QObject::connect(control, &SeqListControl::OLEDragDrop, [this](QDropEvent*) { events << "OLEDragDrop"; });
}

SendSeqList& ListRig::makeSend(int rows, int heightPx, int widthPx)
{
    // Destroys the previous window with its list, so a reference from an earlier make call is dead
    // after this. The new list belongs to the new window and is not deleted by hand.
    window = std::make_unique<KeyCatcher>();
    send = new SendSeqList(window.get());
    for (int i = 0; i < rows; ++i)
        send->AddAction(QStringLiteral("Seq%1").arg(i), QStringLiteral("%1 01").arg(i, 2, 10, QLatin1Char('0')),
                        QString());
    attach(send, heightPx, widthPx);
    QObject::connect(send, &SendSeqList::SendAction,
                     [this](int i, int s) { events << QStringLiteral("SendAction(%1,%2)").arg(i).arg(s); });
    events.clear();
    return *send;
}

ReceiveSeqList& ListRig::makeReceive(int rows, int heightPx, int widthPx)
{
    window = std::make_unique<KeyCatcher>();
    receive = new ReceiveSeqList(window.get());
    for (int i = 0; i < rows; ++i)
        receive->AddEvent(QStringLiteral("Seq%1").arg(i), QStringLiteral("%1 01").arg(i, 2, 10, QLatin1Char('0')),
                          QString(), 1);
    attach(receive, heightPx, widthPx);
    QObject::connect(receive, &ReceiveSeqList::ActivateEvent,
                     [this](int i, int v) { events << QStringLiteral("ActivateEvent(%1,%2)").arg(i).arg(v); });
    events.clear();
    return *receive;
}

QWidget* ListRig::viewport() { return m_control->view()->viewport(); }

QPoint ListRig::at(int row, int column) const
{
    if (column == SeqListModel::ColState)
        return m_control->stateControlRect(row).center();
    return m_control->cellRect(row, column).center();
}

void ListRig::press(const QPoint& pos, Qt::MouseButton button)
{
    // Noted before the event goes out, because the list may ask the button probe while it handles
    // the press; release() clears the bit first for the same reason.
    m_held |= button;
    QTest::mousePress(viewport(), button, Qt::NoModifier, pos);
}

void ListRig::moveTo(const QPoint& pos) { QTest::mouseMove(viewport(), pos); }

void ListRig::release(const QPoint& pos, Qt::MouseButton button)
{
    m_held &= ~button;
    QTest::mouseRelease(viewport(), button, Qt::NoModifier, pos);
}

void ListRig::click(int row, int column, Qt::MouseButton button)
{
    press(at(row, column), button);
    release(at(row, column), button);
}

void ListRig::doubleClick(int row, int column)
{
    // As the window system delivers it: a click, then the double click and its release.
    click(row, column);
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, at(row, column));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at(row, column));
}

void ListRig::dragTo(int from, int to)
{
    const QPoint start = at(from, SeqListModel::ColName);
    press(start);
    const int step = from < to ? 1 : -1;
    moveTo(start + QPoint(0, step * 6));
    // Works in both directions and includes both ends: dragTo(1, 3) moves to offsets of 0, 1 and 2
    // row heights, dragTo(3, 1) to 0, -1 and -2. With equal rows it makes one move here. The
    // button stays held until the test or TearDown releases it.
    for (int r = from; r != to + step; r += step)
        moveTo(QPoint(start.x(), start.y() + (r - from) * SeqListControl::kRowHeightPx));
}

void ListRig::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Sent to the table view; a key that the view and the list both ignore climbs to the
    // KeyCatcher window.
    QTest::keyClick(m_control->view(), key, modifiers);
}

void ListRig::wheel(int delta, Qt::KeyboardModifiers modifiers)
{
    const QPoint pos = at(0, SeqListModel::ColName);
    QWheelEvent event(pos, viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &event);
}

void ListRig::unlock()
{
    QTest::mouseClick(m_control->lockIcon(0), Qt::LeftButton);
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_TRUE(m_control->reorderAllowed());
}

QStringList ListRig::names() const
{
    QStringList out;
    for (int i = 0; i < m_control->rowCount(); ++i)
        out << m_control->row(i).name;
    return out;
}

// Looks at the last pixel line of one row height. A row wholly at the top still covers that line,
// while a cut one has ended above it, so the next row is found.
int ListRig::firstShownRow() const { return m_control->view()->rowAt(SeqListControl::kRowHeightPx - 1); }
