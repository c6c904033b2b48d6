// What the rows show: fills by the host's methods, buttons, boxes, tooltips, colours,
// fitted names, the scroll range, refills while hidden, and the column splitters kept
// in the settings.
#include "listrig.h"

#include "controls/common/seqlistdelegate.h"
#include "controls/common/seqlistview.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using Rows = ListRig;

namespace {

// Reads the colour from the model, not from the screen. A role without a colour gives an invalid
// QColor, which equals none of the colours the tests name.
QColor colourOf(SeqListControl& c, int row, int column, int role)
{
    return c.model()->data(c.model()->index(row, column), role).value<QColor>();
}

} // namespace

struct AttributeCase {
    const char* attribute;
    const char* caption;
    bool pressed;
    const char* tip;
};

TEST_F(Rows, SendButtonFollowsTheAttributeLettersWithoutRaisingEvents)
{
    // R makes the button periodic with the caption ">..>", and A then fills it pressed; A without
    // R changes nothing. Order and other letters do not matter, but case does: "xRyAz" is pressed,
    // "Ra" is periodic and released, "ra" is a plain button.
    const AttributeCase cases[] = {
        {"", "--->", false, "1:  Send this sequence"},
        {"R", ">..>", false, "1:  Send this sequence periodically"},
        {"A", "--->", false, "1:  Send this sequence"},
        {"RA", ">..>", true, "1:  Send this sequence periodically"},
        {"AR", ">..>", true, "1:  Send this sequence periodically"},
        {"r", "--->", false, "1:  Send this sequence"},
        {"ra", "--->", false, "1:  Send this sequence"},
        {"Ra", ">..>", false, "1:  Send this sequence periodically"},
        {"xRyAz", ">..>", true, "1:  Send this sequence periodically"},
    };
    SendSeqList& list = makeSend(3);
    for (const AttributeCase& c : cases) {
        // Pressed first, so that a release by the fill is seen as well.
        list.ModifyAction(1, "n", "s", "RA");
        list.ModifyAction(1, "Name", "41 42", QString::fromLatin1(c.attribute));
        EXPECT_EQ(list.buttonCaption(1), QString::fromLatin1(c.caption)) << c.attribute;
        EXPECT_EQ(list.buttonPressed(1), c.pressed) << c.attribute;
        EXPECT_EQ(list.toolTipOf(1, SeqListModel::ColState), QString::fromLatin1(c.tip)) << c.attribute;
        EXPECT_EQ(list.row(1).third, QString::fromLatin1(c.attribute));
        list.AddAction("Added", "00", QString::fromLatin1(c.attribute));
        EXPECT_EQ(list.buttonPressed(list.rowCount() - 1), c.pressed) << c.attribute;
    }
    // Pressing a button through a fill must stay silent, or a host that refills the list from its
    // SendAction handler would call itself again.
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
}

TEST_F(Rows, ReceiveBoxIsFilledSilentlyAndModifyKeepsIt)
{
    ReceiveSeqList& list = makeReceive(0);
    list.AddEvent("On", "41", "Answer&1", 1);
    list.AddEvent("Off", "42", "", 0);
    EXPECT_TRUE(list.activeChecked(0));
    EXPECT_FALSE(list.activeChecked(1));
    EXPECT_EQ(list.toolTipOf(0, SeqListModel::ColState), "0:  Active");
    EXPECT_EQ(list.toolTipOf(1, SeqListModel::ColState), "1:   Inactive, will be ignored");
    EXPECT_EQ(list.row(0).third, "Answer&1");

    // ModifyEvent takes no Active value, so the boxes must keep what AddEvent gave them: row 0
    // ticked, row 1 not.
    list.ModifyEvent(0, "Renamed", "43", "");
    list.ModifyEvent(1, "Renamed too", "44", "x");
    EXPECT_TRUE(list.activeChecked(0));
    EXPECT_FALSE(list.activeChecked(1));
    EXPECT_EQ(list.row(1).name, "Renamed too");
    // Out of range: ignored.
    list.ModifyEvent(2, "add-new", "", "");
    list.ModifyEvent(-1, "x", "", "");
    list.DeleteEvent(2);
    list.DeleteEvent(-3);
    // Index 2 is the add-new row, which is not a stored sequence: deleting it must leave the two
    // rows as they are.
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
}

TEST_F(Rows, TooltipsNamesAndTheAddNewRow)
{
    SendSeqList& list = makeSend(0);
    list.AddAction("A&B", "41 26 42", "");
    EXPECT_EQ(list.row(0).name, "A&B");
    EXPECT_EQ(list.nameCaption(0), "A&B");
    EXPECT_EQ(list.toolTipOf(0, SeqListModel::ColName), "0:  A&B");
    EXPECT_EQ(list.toolTipOf(0, SeqListModel::ColSequence), "0:  Double click to edit sequence");
    for (int column : {1, 2, 3})
        EXPECT_EQ(list.toolTipOf(1, column), "Double click to add new sequence") << column;
    EXPECT_EQ(list.toolTipOf(1, SeqListModel::ColState), "");
    EXPECT_EQ(list.buttonCaption(1), "");

    // After a removal the rows below show their new index.
    list.AddAction("Second", "00", "");
    list.DeleteAction(0);
    EXPECT_EQ(list.toolTipOf(0, SeqListModel::ColName), "0:  Second");
}

TEST_F(Rows, LongNamesAreCutWithDotsAndKeepAtLeastOneCharacter)
{
    SendSeqList& list = makeSend(0);
    const QString longName = QString(200, QLatin1Char('W'));
    list.AddAction(longName, "00", "");
    list.AddAction("Short", "00", "");
    const QString caption = list.nameCaption(0);
    EXPECT_TRUE(caption.endsWith("...")) << caption.toStdString();
    // Four characters are the least a cut name can have: one letter and the three dots. With the
    // dots chopped off, the rest must be the beginning of the name.
    EXPECT_GE(caption.size(), 4);
    EXPECT_TRUE(longName.startsWith(caption.chopped(3)));
    const QRect area =
        SeqListDelegate::textArea(list.cellRect(0, SeqListModel::ColName), SeqListModel::ColName);
    EXPECT_LE(list.view()->fontMetrics().horizontalAdvance(caption), area.width() - SeqListDelegate::kNameMarginPx);
    // The row itself keeps the whole name.
    EXPECT_EQ(list.row(0).name, longName);
    EXPECT_EQ(list.toolTipOf(0, SeqListModel::ColName), "0:  " + longName);
    EXPECT_EQ(list.nameCaption(1), "Short");

    const QFontMetrics fm(list.view()->font());
    // The first letter stays even when the width is a single pixel: the minimum beats the width.
    EXPECT_EQ(SeqListDelegate::fitNameCaption("WWWW", fm, 1), "W...");
}

TEST_F(Rows, ColoursOfSequenceRowsTheAddNewRowAndTheSelection)
{
    ReceiveSeqList& list = makeReceive(2);
    const QColor rowColour(188, 202, 216);
    const QPalette pal = QApplication::palette();
    EXPECT_EQ(list.palette().color(QPalette::Window), rowColour);
    EXPECT_EQ(colourOf(list, 0, 1, Qt::BackgroundRole), rowColour);
    EXPECT_EQ(colourOf(list, 0, 0, Qt::BackgroundRole), rowColour);
    EXPECT_EQ(colourOf(list, 2, 1, Qt::BackgroundRole), pal.color(QPalette::Base));
    EXPECT_EQ(colourOf(list, 0, 1, Qt::ForegroundRole), pal.color(QPalette::ButtonText));
    list.SelectEvent(1);
    for (int column : {0, 1, 2, 3})
        EXPECT_EQ(colourOf(list, 1, column, Qt::BackgroundRole), pal.color(QPalette::Highlight)) << column;
    EXPECT_EQ(colourOf(list, 1, 1, Qt::ForegroundRole), pal.color(QPalette::HighlightedText));
    EXPECT_EQ(colourOf(list, 0, 1, Qt::BackgroundRole), rowColour);
    // The Send buttons keep their own colours: the control shows behind them.
    SendSeqList& sendList = makeSend(2);
    // Making the Send list destroyed the window of the Receive list, so the reference list must
    // not be used from here on.
    sendList.SelectAction(0);
    EXPECT_EQ(colourOf(sendList, 0, 0, Qt::BackgroundRole), rowColour);
}

struct RangeCase {
    int rows;
    int heightPx;
    int visible;
    int maximum;
    int page;
    bool barShown;
};

// visible is the smaller of the row count and the rows that fit below the first; the maximum is
// rows minus visible, and the page is visible but at least 1. With 25 rows, 251 px gives 25 - 10 =
// 15; 60 px leaves visible at 0, so the maximum is 25 and the page 1. The bar shows when the
// maximum is above 0.
TEST_F(Rows, ScrollRangeFollowsRowsAndHeight)
{
    // 251 px: 225 px of rows, 11 rows fit, 10 below the first.
    const RangeCase cases[] = {
        {10, 251, 10, 0, 10, false}, {25, 251, 10, 15, 10, true}, {0, 251, 0, 0, 1, false},
        {3, 251, 3, 0, 3, false},    {25, 60, 0, 25, 1, true},
    };
    for (const RangeCase& c : cases) {
        SendSeqList& list = makeSend(c.rows, c.heightPx);
        EXPECT_EQ(list.visibleRows(), c.visible) << c.rows << " rows, " << c.heightPx;
        EXPECT_EQ(list.scrollBar()->maximum(), c.maximum) << c.rows << " rows, " << c.heightPx;
        EXPECT_EQ(list.scrollBar()->pageStep(), c.page) << c.rows << " rows, " << c.heightPx;
        EXPECT_EQ(list.scrollBar()->isVisible(), c.barShown) << c.rows << " rows, " << c.heightPx;
    }
}

TEST_F(Rows, ScrollPositionClampsFollowsRemovalsAndSurvivesAHiddenRefill)
{
    SendSeqList& list = makeSend(25);
    list.SetScrollPosition(99);
    EXPECT_EQ(list.GetScrollPosition(), 15);
    EXPECT_EQ(firstShownRow(), 15);
    // Position 15 shows rows 15 to 25, eleven in all, so the add-new row 25 is the last in view
    // and row 14 lies just above.
    EXPECT_TRUE(list.rowInView(25));
    EXPECT_FALSE(list.rowInView(14));
    list.SetScrollPosition(-4);
    EXPECT_EQ(list.GetScrollPosition(), 0);

    // Removing rows at the end of the range lowers the position with the range.
    list.SetScrollPosition(15);
    list.DeleteAction(24);
    list.DeleteAction(23);
    // 23 rows remain and 23 - 10 = 13, so position 15 no longer exists and falls to the new
    // maximum.
    EXPECT_EQ(list.GetScrollPosition(), 13);
    EXPECT_EQ(list.scrollBar()->maximum(), 13);

    // The host's refill: hidden, position read, emptied, filled, position back, shown.
    list.SetScrollPosition(7);
    list.hide();
    const int position = list.GetScrollPosition();
    list.ClearAll();
    for (int i = 0; i < 40; ++i)
        list.AddAction(QStringLiteral("New%1").arg(i), "00", i % 2 ? "RA" : "");
    // Set while the list is still hidden, and it must hold through show(). With 40 rows the range
    // goes to 30, so 7 needs no clamping.
    list.SetScrollPosition(position);
    list.show();
    EXPECT_EQ(list.rowCount(), 40);
    EXPECT_EQ(list.model()->rowCount(), 41);
    EXPECT_EQ(list.GetScrollPosition(), 7);
    EXPECT_EQ(firstShownRow(), 7);
    EXPECT_EQ(list.row(39).name, "New39");
    EXPECT_TRUE(list.buttonPressed(39));
}

TEST_F(Rows, ARefillWhileHiddenIsShownEvenWithoutAScrollCall)
{
    SendSeqList& list = makeSend(5);
    list.hide();
    list.ClearAll();
    list.AddAction("Only", "00", "");
    QCoreApplication::processEvents();
    // Checked before show(): once pending events have run, the model of the hidden list must hold
    // the new row and the add-new row, with none of the old five left.
    EXPECT_EQ(list.model()->rowCount(), 2);
    list.show();
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.scrollBar()->maximum(), 0);
}

// --- column splitters ---------------------------------------------------------------------

struct SplitterCase {
    const char* what;
    bool receive;
    int widthPx;
    int nameWidthPx;     // user sets the name column to this (-1: untouched)
    int sequenceWidthPx; // then the sequence column (-1: untouched)
    int split1;
    int split2;
};

// A pixel is 15 twips. For Receive, a name width of 112 gives 820 + 1680 = 2500, which pushes the
// second splitter from 3000 to 3500 to keep 1000 between them. A width of 312 gives 5500, but in a
// 400 px control the second stops at 6000 - 1000 = 5000, so the first stops at 4000.
TEST_F(Rows, SplittersFollowTheHeaderAndAreClamped)
{
    // Twips: the first splitter lies at 820 + 15 * name width (Receive), the second at
    // the first + 15 * sequence width.
    const SplitterCase cases[] = {
        {"defaults", true, 546, -1, -1, 2000, 3000},
        {"first pushes second", true, 400, 112, -1, 2500, 3500},
        {"first to the far right", true, 400, 312, -1, 4000, 5000},
        {"second pushes first back", true, 400, 78, 14, 1900, 2900},
        {"narrow control", true, 233, 119, -1, 1900, 2900},
        {"send: second at the right edge", false, 400, -1, -1, 2000, 5920},
        {"send: first at most 1000 from it", false, 400, 330, -1, 4920, 5920},
        {"send: first at least 1000 from the name", false, 400, 10, -1, 1932, 5920},
    };
    // In Send the second splitter hangs on the control's width: 400 * 15 - 80 = 5920. The first is
    // 932 + 15 * name width - 80: 330 gives 5802 and is cut to 5920 - 1000 = 4920, while 10 gives
    // 1002 and is raised to 932 + 1000 = 1932.
    for (const SplitterCase& c : cases) {
        SeqListControl& list = c.receive ? static_cast<SeqListControl&>(makeReceive(3, 251, c.widthPx))
                                         : static_cast<SeqListControl&>(makeSend(3, 251, c.widthPx));
        QHeaderView* header = list.view()->horizontalHeader();
        // The name column is set before the sequence column: the second splitter is counted from
        // the first, so the order of the two resizes is part of the case.
        if (c.nameWidthPx >= 0)
            header->resizeSection(SeqListModel::ColName, c.nameWidthPx);
        if (c.sequenceWidthPx >= 0)
            header->resizeSection(SeqListModel::ColSequence, c.sequenceWidthPx);
        EXPECT_EQ(list.splitterPosition(1), c.split1) << c.what;
        EXPECT_EQ(list.splitterPosition(2), c.split2) << c.what;
        // The columns stand where the splitters are.
        const int nameLeft = c.receive ? 900 : 932;
        // The name column starts at 900 or 932 twips and ends 80 beyond the first splitter.
        // Sections are whole pixels, so about half a pixel, 7.5 twips, is allowed for rounding.
        EXPECT_NEAR(header->sectionSize(SeqListModel::ColName) * 15, list.splitterPosition(1) + 80 - nameLeft, 8)
            << c.what;
    }
}

// The splitters run the whole height of the list: a drag on a splitter's strip in a row,
// or below the rows, moves it as the header does (clamped alike) and selects nothing.
// While it lasts, a grey line 40 twips wide stands on the middle of the splitter's strip,
// as high as the list; the release hides it.
TEST_F(Rows, SplittersMoveFromTheRowsAndBelowThem)
{
    struct Case {
        const char* what;
        bool receive;
        int column; // the strip at its right edge
        int y;      // in the rows' viewport; 150 lies below the rows, -1 means the header
        int dx;
        bool splitter; // else the press is a row's
        int split1;
        int split2;
    };
    // A drag in the rows moves the splitter by dx * 15: 30 px turn 2000 into 2450, and the second
    // follows to keep its 1000. In the header the rounded column width counts: the Send name
    // column is 77 px, 40 more make 117, and 932 + 1755 - 80 = 2607.
    const Case cases[] = {
        {"receive: first in a row, pushes the second", true, SeqListModel::ColName, 30, 30, true, 2450, 3450},
        {"receive: second below the rows", true, SeqListModel::ColSequence, 150, 20, true, 2000, 3300},
        {"receive: first to the left, clamped", true, SeqListModel::ColName, 10, -200, true, 1900, 3000},
        // the header resizes by whole pixels of its sections
        {"receive: second in the header", true, SeqListModel::ColSequence, -1, 20, true, 2000, 3305},
        {"send: first in a row", false, SeqListModel::ColName, 30, 40, true, 2600, 6805},
        {"send: first in the header", false, SeqListModel::ColName, -1, 40, true, 2607, 6805},
        {"send: no second splitter", false, SeqListModel::ColSequence, 30, 40, false, 2000, 6805},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old list writes its positions back when it is destroyed, so the window goes first;
        // the other way round, the settings would hold them again.
        window.reset();
        settings.values.clear(); // each case from the default positions
        SeqListControl& list = c.receive ? static_cast<SeqListControl&>(makeReceive(3))
                                         : static_cast<SeqListControl&>(makeSend(3));
        QTableView* view = list.view();
        ASSERT_EQ(view->rowAt(150), -1);
        const bool inHeader = c.y < 0;
        QWidget* target = inHeader ? view->horizontalHeader()->viewport() : viewport();
        // A lambda, because the border moves during the drag and is asked for again afterwards.
        // grip is fixed once, 2 pixels left of the first border and so inside the 5 pixel strip.
        const auto border = [&] { return view->columnViewportPosition(c.column) + view->columnWidth(c.column); };
        const QPoint grip(border() - 2, inHeader ? SeqListControl::kHeaderHeightPx / 2 : c.y);
        QTest::mouseMove(target, grip - QPoint(20, 0));
        QTest::mouseMove(target, grip);
        EXPECT_EQ(target->cursor().shape(), c.splitter ? Qt::SplitHCursor : Qt::IBeamCursor);
        // Pressed through QTest and not the rig's press(), since the target may be the header. The
        // button probe therefore reports no held button during this drag.
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(target, grip + QPoint(c.dx / 2, 0));
        QTest::mouseMove(target, grip + QPoint(c.dx, 0));
        const QWidget* line = list.findChild<QWidget*>(QStringLiteral("VpicSplitter"));
        ASSERT_NE(line, nullptr);
        if (c.splitter) {
            // The strip: the last 5 pixels of the column left of the splitter, where it now is.
            const QRect strip(viewport()->mapTo(&list, QPoint(border() - 5, 0)).x(), view->y(), 5, view->height());
            EXPECT_TRUE(line->isVisible());
            // 40 twips are 2.67 pixels, rounded to 3, which leaves one pixel of the strip free on
            // each side.
            EXPECT_EQ(line->width(), 3);
            EXPECT_EQ(line->geometry().center().x(), strip.center().x());
            EXPECT_EQ(line->y(), strip.y());
            EXPECT_EQ(line->height(), strip.height());
            const QImage shown = list.grab().toImage();
            EXPECT_EQ(shown.pixelColor(line->geometry().center()), QColor(128, 128, 128));
            EXPECT_EQ(shown.pixelColor(QPoint(line->x(), list.height() - 2)), QColor(128, 128, 128));
        } else {
            EXPECT_FALSE(line->isVisible());
        }
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, grip + QPoint(c.dx, 0));
        EXPECT_FALSE(line->isVisible());
        EXPECT_EQ(list.splitterPosition(1), c.split1);
        EXPECT_EQ(list.splitterPosition(2), c.split2);
        EXPECT_NEAR(view->horizontalHeader()->sectionSize(SeqListModel::ColName) * 15,
                    list.splitterPosition(1) + 80 - (c.receive ? 900 : 932), 8);
        if (c.splitter) {
            EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
        } else {
            // Without a splitter there, the press at y 30 falls in row 1. value(0) gives an empty
            // string when nothing was raised, so the check fails without reading past the end.
            EXPECT_EQ(events.value(0), QStringLiteral("SelectIndex(1)"));
        }
        // A drag in the middle of a cell still selects its row.
        events.clear();
        click(0, SeqListModel::ColSequence);
        EXPECT_EQ(events.value(0), QStringLiteral("SelectIndex(0)"));
    }
}

TEST_F(Rows, SplitterPositionsComeFromTheSettingsAndGoBackAtTheEnd)
{
    settings.values["ReceiveSeqList/vEventSplitt1"] = "2600";
    settings.values["ReceiveSeqList/vEventSplitt2"] = "4100";
    settings.values["SendSeqList/vActionSplitt1"] = "not a number";
    ReceiveSeqList& list = makeReceive(2);
    EXPECT_EQ(list.splitterPosition(1), 2600);
    EXPECT_EQ(list.splitterPosition(2), 4100);
    list.view()->horizontalHeader()->resizeSection(SeqListModel::ColName, 132); // 820 + 1980
    // Destroying the window destroys the list, and that is when the positions are written, so the
    // settings are read only after this.
    window.reset();
    EXPECT_EQ(settings.values["ReceiveSeqList/vEventSplitt1"], "2800");
    EXPECT_EQ(settings.values["ReceiveSeqList/vEventSplitt2"], "4100");

    SendSeqList& sendList = makeSend(1);
    EXPECT_EQ(sendList.splitterPosition(1), 2000);
    window.reset();
    // The text that is no number gave the default 2000 at the start, and that default is what gets
    // written back.
    EXPECT_EQ(settings.values["SendSeqList/vActionSplitt1"], "2000");
    EXPECT_EQ(settings.values["SendSeqList/vActionSplitt2"], QString::number(459 * 15 - 80));

    // Another store: the positions go back to the one they came from, then come from it.
    settings.values.clear();
    // The list will point to this local store, so it has to be detached, as
    // setColumnStore(nullptr) does below, before the test body ends and other is gone.
    MemoryListSettings other;
    other.values["SendSeqList/vActionSplitt1"] = "2500";
    SendSeqList& moved = makeSend(1);
    moved.setColumnStore(&other);
    EXPECT_EQ(settings.values["SendSeqList/vActionSplitt1"], "2000");
    EXPECT_EQ(moved.splitterPosition(1), 2500);
    moved.view()->horizontalHeader()->resizeSection(SeqListModel::ColName, 200);
    moved.setColumnStore(nullptr);
    EXPECT_EQ(other.values["SendSeqList/vActionSplitt1"], QString::number(932 + 200 * 15 - 80));
    // Without a store nothing is written at the end.
    other.values.clear();
    settings.values.clear();
    // With the store taken away, the fixture's settings do not step in for it either: both maps
    // stay empty.
    window.reset();
    EXPECT_TRUE(other.values.isEmpty());
    EXPECT_TRUE(settings.values.isEmpty());
}
