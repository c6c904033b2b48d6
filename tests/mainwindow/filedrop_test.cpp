// The drop filter on a window of the main window's kinds of parts: panes that take
// drops through the window, a text box that keeps its own text drops, and a part
// that refuses them although its window takes drops.
#include "mainwindow/filedrop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Puts a FileDropFilter on a small window and sends it made-up drag and drop events, with no real
// mouse drag involved. The constructor sets up three different parts: a label whose drops are
// taken through the window, a text box that is a target of its own, and one that is refused. The
// two handlers given to the filter only leave traces in the fixture: one counts how often it was
// asked and answers by the accept switch, the other records the first dropped path. Each test
// sends events through over() and drop(), then compares the event's answer with those traces.
class DropFilterTest : public ::testing::Test {
protected:
    DropFilterTest()
    {
        auto* layout = new QVBoxLayout(&window);
        title = new QLabel(QStringLiteral("Send Sequences"), &window);
        commWindow = new QPlainTextEdit(&window);
        // A plain text edit is a scroll area whose viewport lies over it and gets the drags first,
        // so drops are turned off on both. A drag above it then belongs to the window, which is
        // why the tests send those events to the window.
        commWindow->setAcceptDrops(false);
        commWindow->viewport()->setAcceptDrops(false);
        doc = new QTextEdit(&window);
        for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(commWindow), static_cast<QWidget*>(doc)})
            layout->addWidget(w);
        window.resize(300, 400);
        filter = new FileDropFilter(
            [this](const QMimeData*, Qt::DropAction& effect) {
                ++overs;
                // The effect is the handler's whole answer: with IgnoreAction, over() is expected
                // to report the drag as not accepted.
                effect = accept ? Qt::CopyAction : Qt::IgnoreAction;
            },
            [this](const QMimeData* data, Qt::DropAction& effect) {
                EXPECT_EQ(effect, Qt::CopyAction) << "a drop comes in as copy";
                // value(0) yields an empty QUrl when there are no URLs, so such a drop would add
                // an empty string instead of reading past the list.
                drops << data->urls().value(0).toLocalFile();
            },
            &window);
        filter->addTarget(&window);
        filter->addTarget(doc, true);
        filter->refuseOver(commWindow);
        window.show();
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/p.ptp"))});
        text.setText(QStringLiteral("plain words"));
    }

    // A drag entering target at pos: accepted, and its action.
    std::pair<bool, Qt::DropAction> over(QWidget* target, const QPoint& pos, const QMimeData& data)
    {
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared before sending, so that an accepted event must have been accepted during
        // delivery.
        enter.ignore();
        QApplication::sendEvent(target, &enter);
        return {enter.isAccepted(), enter.dropAction()};
    }
    bool drop(QWidget* target, const QPoint& pos, const QMimeData& data)
    {
        QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // Events sent to the window carry window coordinates, and the position alone tells which part
    // the drag is over.
    QPoint inWindow(QWidget* part) const { return part->mapTo(&window, part->rect().center()); }

    QWidget window;
    QLabel* title = nullptr;
    QPlainTextEdit* commWindow = nullptr;
    QTextEdit* doc = nullptr;
    FileDropFilter* filter = nullptr;
    QMimeData files;
    QMimeData text;
    bool accept = true;
    int overs = 0;
    QStringList drops;
};

TEST_F(DropFilterTest, PanesAskTheHandlersAndTheRefusedPartTakesNothing)
{
    EXPECT_TRUE(window.acceptDrops());
    const auto onTitle = over(&window, inWindow(title), files);
    EXPECT_TRUE(onTitle.first);
    EXPECT_EQ(onTitle.second, Qt::CopyAction);
    EXPECT_EQ(overs, 1);
    EXPECT_TRUE(drop(&window, inWindow(title), files));
    EXPECT_EQ(drops, QStringList{QStringLiteral("/d/p.ptp")});

    accept = false;
    EXPECT_FALSE(over(&window, inWindow(title), files).first) << "the handler said no";
    // Back to accepting, so that the refusals below can only come from refuseOver() and not from
    // the handler's answer.
    accept = true;

    // Over the communication window: neither handler is asked.
    overs = 0;
    EXPECT_FALSE(over(&window, inWindow(commWindow), files).first);
    EXPECT_FALSE(drop(&window, inWindow(commWindow), files));
    EXPECT_EQ(overs, 0);
    // The one entry is the earlier drop on the title; the refused drop added none.
    EXPECT_EQ(drops.size(), 1);
}

TEST_F(DropFilterTest, TheTextBoxShowsCopyForFilesAndKeepsItsOwnTextDrops)
{
    QWidget* viewport = doc->viewport();
    EXPECT_TRUE(viewport->acceptDrops());
    // With the handler set to refuse, an accepted drag over the box shows that its answer does not
    // depend on the handler.
    accept = false;
    const auto onDoc = over(viewport, viewport->rect().center(), files);
    EXPECT_TRUE(onDoc.first) << "copy in any case";
    EXPECT_EQ(onDoc.second, Qt::CopyAction);
    EXPECT_TRUE(drop(viewport, viewport->rect().center(), files));
    EXPECT_EQ(drops, QStringList{QStringLiteral("/d/p.ptp")});
    EXPECT_TRUE(doc->toPlainText().isEmpty()) << "the path is not inserted as text";

    // Text goes to the box itself.
    overs = 0;
    over(viewport, viewport->rect().center(), text);
    drop(viewport, viewport->rect().center(), text);
    EXPECT_EQ(overs, 0);
    // Still only the file drop from above: the text reached the box without passing through the
    // drop handler.
    EXPECT_EQ(drops.size(), 1);
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("plain words"));
}

} // namespace
