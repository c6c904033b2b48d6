// The view buffers: capacities and trimming, what reaches the screen, the script and
// the log, the transfer into the windows with colour runs, and the snapshot.
#include "enginetestutil.h"

#include "comm/viewbuffers.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the log writer. It records each call whatever loggingState() reports, so a test
// can tell what the view buffers hand over from what a real writer would put in a file.
class RecordingLog : public LoggingServices {
public:
    int state = LOGGING_OFF;
    bool disablesWindows = false;
    QStringList written;
    int loggingState() const override { return state; }
    bool logDisablesCommWindow() const override { return disablesWindows; }
    void writeToLogFile(int representation, int style, const QString& text) override
    {
        // The text is appended with + and not filled in through arg(), so a percent sign in it can
        // never be taken for a placeholder. Text "41 " for view 1 in style 2 becomes "1/2:41 ".
        written << QStringLiteral("%1/%2:").arg(representation).arg(style) + text;
    }
};

// One complete set of view buffers with its surroundings. The buffers see later changes to
// options, log, scripting, armed and triggered, so a test steers them by setting these fields. The
// fields stand before views because members are built in the order of their declaration, and views
// is given them in its constructor.
struct Views {
    Views() : views(options, log, scripting, armed, triggered) {}
    // Moves view v into its window and returns the window's text.
    QString transfer(int v)
    {
        // The display mode decides which copy function fits. The function's result is dropped:
        // when nothing is moved, the caller simply gets the unchanged window text.
        if (options.textSetup.plainTextDisplay == 1)
            views.copyCommBufferToPlainView(v, windows[size_t(v)]);
        else
            views.copyCommBufferToRtfView(v, windows[size_t(v)]);
        return windows[size_t(v)].text();
    }
    // Empties the screen buffer of view v and returns its text without the style codes. Tests use
    // it where no window is involved.
    QString take(int v)
    {
        QString text, codes;
        views.takeScreenBuffer(v, text, codes);
        return text;
    }
    UserOptions options = testUserOptions();
    RecordingLog log;
    TestScripting scripting;
    bool armed = false;
    bool triggered = false;
    ViewBuffers views;
    std::array<StringCommWindow, 4> windows;
};

// 120000 + 20000 characters exceed the 128000 of a buffer. It is cut to 128000 - 16000 = 112000,
// so 92000 old characters stay in front of the 20000 new ones. Cutting more than necessary leaves
// room for the next outputs.
TEST(ViewBuffers, FullBufferDropsItsOldestTextLeaving16000Free)
{
    Views v;
    v.views.outputToView(1, false, 1, QString(120000, u'a'));
    v.views.outputToView(1, false, 1, QString(20000, u'b'));
    const QString text = v.take(1);
    ASSERT_EQ(text.size(), 112000);
    EXPECT_EQ(text.count(u'b'), 20000);
    EXPECT_TRUE(text.endsWith(u'b'));

    // A text longer than the buffer: its newest part.
    v.views.outputToView(1, false, 1, QString(1000, u'x') + QString(130000, u'y'));
    // The overlong text fills the whole buffer: all 128000 places are used and no 16000 are kept
    // free here.
    EXPECT_EQ(v.take(1), QString(128000, u'y'));
    // A buffer that would keep only 16000 or less is emptied.
    v.views.outputToView(2, false, 1, QString(100000, u'a'));
    // The new 112000 characters leave 16000 places, and just these must stay free, so nothing of
    // the 100000 old characters can remain.
    v.views.outputToView(2, false, 1, QString(112000, u'b'));
    EXPECT_EQ(v.take(2), QString(112000, u'b'));
}

TEST(ViewBuffers, ScreenScriptAndLogEachGetTheirShare)
{
    struct Case {
        bool windowEnabled;
        int loggingState;
        bool logDisablesWindows;
        int scriptState;
        bool onScreen;
        bool forScript;
    };
    // The third and fourth rows belong together: the log's wish to disable the windows counts only
    // while logging is on. A paused script still collects its text, an idle one gets none.
    const Case cases[] = {
        {true, LOGGING_OFF, false, SCRIPT_IDLE, true, false},
        {false, LOGGING_OFF, false, SCRIPT_RUNNING, false, true},
        {true, LOGGING_ON, true, SCRIPT_PAUSED, false, true},
        {true, LOGGING_OFF, true, SCRIPT_IDLE, true, false},
    };
    for (const Case& c : cases) {
        Views v;
        v.options.textSetup.CommDisplayModeEnabled[1] = c.windowEnabled;
        v.log.state = c.loggingState;
        v.log.disablesWindows = c.logDisablesWindows;
        v.scripting.state = c.scriptState;
        v.views.outputToView(1, false, 2, QStringLiteral("41 "));
        EXPECT_EQ(v.take(1), c.onScreen ? QStringLiteral("41 ") : QString());
        EXPECT_EQ(v.views.takeScriptCommWindowData(1), c.forScript ? QStringLiteral("41 ") : QString());
        // Taking the script text also removes it, so a second call finds nothing.
        EXPECT_EQ(v.views.takeScriptCommWindowData(1), QString());
        // The log writer decides itself whether it writes.
        EXPECT_EQ(v.log.written, QStringList{QStringLiteral("1/2:41 ")});
    }
}

TEST(ViewBuffers, TransferTrimsTheWindowAndKeepsStyleRuns)
{
    Views v;
    v.options.textSetup.plainTextDisplay = 0;
    v.views.outputToView(0, false, 1, QStringLiteral("AB"));
    v.views.outputToView(0, false, 0, QStringLiteral("c"));
    v.views.outputToView(0, false, 2, QStringLiteral("D"));
    EXPECT_EQ(v.transfer(0), QStringLiteral("ABcD"));
    // A run is start, length and style, and neighbouring outputs of different styles stay separate
    // runs: "AB" is {0, 2, 1}, "c" follows at 2 and "D" at 3.
    EXPECT_EQ(v.windows[0].lastRuns, (QList<StyledRun>{{0, 2, 1}, {2, 1, 0}, {3, 1, 2}}));
    EXPECT_EQ(v.views.screenBufferLength(0), 0);
    // The transfer above has emptied the buffer, and copying from an empty buffer reports false.
    EXPECT_FALSE(v.views.copyCommBufferToRtfView(0, v.windows[0]));

    v.options.textSetup.plainTextDisplay = 1;
    v.views.outputToView(0, false, 1, QStringLiteral("E"));
    EXPECT_EQ(v.transfer(0), QStringLiteral("ABcDE"));
    // Run positions count from the start of the appended text, not of the window: "E" is at 0
    // although four characters stand before it. In plain mode one run with kPlainTextStyle
    // replaces the style 1 given with the output.
    EXPECT_EQ(v.windows[0].lastRuns, (QList<StyledRun>{{0, 1, kPlainTextStyle}}));

    // A window that cannot take the text drops its oldest, leaving 16000 free.
    v.windows[1].appendRuns(QString(120000, u'a'), {});
    // The buffer itself is far from full; only the window overflows, with 120000 + 20000
    // characters. So 28000 of its old ones go.
    v.views.outputToView(1, false, 1, QString(20000, u'b'));
    const QString window = v.transfer(1);
    EXPECT_EQ(window.size(), 128000 - 16000);
    EXPECT_TRUE(window.endsWith(QString(20000, u'b')));
}

TEST(Snapshot, WindowsWaitForTheTriggerThenShowTheTriggerPoint)
{
    Views v;
    v.armed = true;
    v.windows[0].appendRuns(u"old", {});
    // Before the trigger: at most 64000 characters wait, the window is left alone.
    v.views.outputToView(0, false, 1, QString(50000, u'a'));
    v.views.outputToView(0, false, 1, QString(20000, u'b'));
    // While waiting, 50000 + 20000 exceeds 64000, so the buffer is cut to 48000: 28000 of the
    // first text and the 20000 of the second.
    EXPECT_EQ(v.views.screenBufferLength(0), 64000 - 16000);
    EXPECT_EQ(v.transfer(0), QStringLiteral("old"));
    EXPECT_EQ(v.views.screenBufferLength(0), 48000);

    // The trigger empties the window (the engine does it); the data that completed
    // the trigger carry the mark.
    v.triggered = true;
    v.windows[0].clear();
    v.views.outputToView(0, true, 2, QStringLiteral("TRIG"));
    v.views.outputToView(0, false, 2, QStringLiteral("after"));
    const QString window = v.transfer(0);
    EXPECT_EQ(window.size(), 48000 + 9);
    // The mark covers just the last character of the marked output. Behind the 48000 waiting
    // characters "TRIG" starts at 48000, so the selection is the "G" at 48003.
    EXPECT_EQ(window.mid(v.windows[0].selectionStart, v.windows[0].selectionLength), QStringLiteral("G"));
    EXPECT_EQ(window.mid(v.windows[0].selectionStart - 3, 9), QStringLiteral("TRIGafter"));
    EXPECT_FALSE(v.views.snapshotStopRequested());

    // More than 64000 characters after the trigger in one view ask for the stop.
    v.views.outputToView(1, false, 1, QString(63990, u'x'));
    EXPECT_FALSE(v.views.snapshotStopRequested());
    // 63990 + 20 = 64010 passes the limit. Taking the request also clears it, which the next check
    // relies on.
    v.views.outputToView(1, false, 1, QString(20, u'x'));
    EXPECT_TRUE(v.views.takeSnapshotStopRequest());
    EXPECT_FALSE(v.views.snapshotStopRequested());

    // Stopped (no longer armed): the mark is shown once more and then forgotten.
    v.armed = false;
    v.views.outputToView(0, false, 1, QStringLiteral("z"));
    v.transfer(0);
    EXPECT_EQ(v.views.viewMarks[0].start, 0);
    // The transfer above dealt with the mark of view 0 only; the reset also clears the count of
    // view 1.
    v.views.resetSnapshotMarks();
    EXPECT_EQ(v.views.viewMarks[1].snapshotCount, 0);
}

TEST(Snapshot, WindowTrimMovesTheMarkBack)
{
    Views v;
    v.armed = true;
    v.triggered = true;
    v.views.outputToView(0, false, 1, QString(50000, u'a'));
    v.views.outputToView(0, true, 2, QStringLiteral("M"));
    v.transfer(0);
    // This transfer brings the window to 50001 + 60000 = 110001 characters, still without a cut.
    // The next 30000 make 140001, so 28001 are removed at the front and the mark moves from 50000
    // to 21999.
    v.views.outputToView(0, false, 1, QString(60000, u'b'));
    v.transfer(0);
    v.views.outputToView(0, false, 1, QString(30000, u'c'));
    const QString window = v.transfer(0);
    EXPECT_EQ(window.size(), 128000 - 16000);
    EXPECT_EQ(v.views.viewMarks[0].start, 50000 - 28001);
    EXPECT_EQ(window.mid(v.windows[0].selectionStart, v.windows[0].selectionLength), QStringLiteral("M"));
}

// Pieces handed over at once leave the views as handing them over one by one does:
// the same text, styles, trims, marks, script text, log and snapshot count.
TEST(ViewBuffers, PiecesAtOnceEqualPiecesOneByOne)
{
    using Piece = ViewBuffers::Piece;
    // The last two fields have defaults, so a row names them only when it differs from a plain run
    // without logging or snapshot.
    struct Case {
        const char* what;
        int before;               // characters in the buffers first
        std::vector<Piece> pieces;
        int loggingState = LOGGING_OFF;
        bool snapshot = false;
    };
    const std::vector<Piece> alternating = {{3000, 1, true}, {5, 0, false}, {9000, 1, true}, {4, 0, false},
                                            {2000, 2, false}, {4, 0, false}};
    // The rows put the cut at different places. With 120000 before, the third alternating piece
    // overflows: 123005 + 9000. In "several trims" four pieces overflow, each cutting to 112000;
    // treating all 130010 characters as one long text would wrongly leave 128000.
    const Case cases[] = {
        {"no trim", 100, alternating},
        {"a trim inside the pieces", 120000, alternating},
        {"several trims", 100000,
         {{30000, 1, true}, {5, 0, false}, {30000, 1, false}, {5, 0, false}, {30000, 2, true}, {40000, 1, false}}},
        {"a piece longer than the buffer", 50000, {{10, 1, true}, {130000, 1, false}, {5, 0, false}, {7, 2, true}}},
        {"a buffer that keeps 16000 or less is emptied", 100000, {{5, 0, false}, {112000, 1, true}, {3, 0, false}}},
        {"logging on", 120000, alternating, LOGGING_ON},
        {"snapshot counting", 1000, {{40000, 1, true}, {5, 0, false}, {30000, 1, true}}, LOGGING_OFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Views one, all;
        QString text;
        // Neighbouring letters within a piece are 7 apart and repeat only after 26, so text cut or
        // copied at a slightly wrong place does not compare equal.
        for (const Piece& piece : c.pieces)
            for (int i = 0; i < piece.length; ++i)
                text += QChar(char16_t(u'a' + (text.size() * 7 + piece.style) % 26));
        // The flags are set before the filling, so in the snapshot row the first 1000 characters
        // count too: 1000 + 40000 + 5 + 30000 passes 64000 within the last piece.
        for (Views* v : {&one, &all}) {
            v->options.textSetup.plainTextDisplay = 0;
            v->scripting.state = SCRIPT_RUNNING;
            v->log.state = c.loggingState;
            v->armed = v->triggered = c.snapshot;
            // The filling comes in blocks of 997 with changing digits and styles, the last one
            // shorter, so that a cut falls into text whose style runs matter. Digits keep it apart
            // from the letters of the pieces.
            for (int at = 0; at < c.before; at += 997)
                v->views.outputToView(0, false, at / 997 % 3, QString(std::min(997, c.before - at), QChar(char16_t(u'0' + at % 10))));
        }
        int at = 0;
        for (const Piece& piece : c.pieces) {
            one.views.outputToView(0, piece.markRequest, piece.style, text.mid(at, piece.length));
            at += piece.length;
        }
        // The text is passed whole; the lengths in the pieces divide it, so they must add up to
        // its size.
        all.views.outputPiecesToView(0, text, c.pieces);

        EXPECT_EQ(all.views.viewMarks[0].start, one.views.viewMarks[0].start);
        EXPECT_EQ(all.views.viewMarks[0].length, one.views.viewMarks[0].length);
        EXPECT_EQ(all.views.viewMarks[0].snapshotCount, one.views.viewMarks[0].snapshotCount);
        EXPECT_EQ(all.views.snapshotStopRequested(), one.views.snapshotStopRequested());
        // The log takes text only while logging (the writer returns at once otherwise).
        if (c.loggingState == LOGGING_ON) {
            EXPECT_TRUE(all.log.written == one.log.written);
        }
        EXPECT_TRUE(all.views.takeScriptCommWindowData(0) == one.views.takeScriptCommWindowData(0));
        QString allText, allStyles, oneText, oneStyles;
        all.views.takeScreenBuffer(0, allText, allStyles);
        one.views.takeScreenBuffer(0, oneText, oneStyles);
        EXPECT_EQ(allText.size(), oneText.size());
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of more than
        // 100000 characters on a failure. The sizes above give the first hint.
        EXPECT_TRUE(allText == oneText);
        EXPECT_TRUE(allStyles == oneStyles);
    }
}

} // namespace
