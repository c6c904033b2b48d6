// Rendering of traffic into the four views: the representations and line breaks, time
// stamps on a clock the test moves, header lines with direction labels, and program
// messages.
#include "enginetestutil.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The span points into the list, so the list must outlive its use and must not be changed
// meanwhile.
std::span<const qint16> span(const QList<qint16>& codes) { return {codes.constData(), size_t(codes.size())}; }

// The renderer of an engine on a clock that stands at 12:00:00.000.
struct RenderFixture {
    RenderFixture() : f(&clock) {}
    TrafficRenderer& renderer() { return f.engine->renderer(); }
    // The last two arguments of the call are the first and last index, both inclusive. The array
    // carries one closing element that is not rendered, hence size minus 2: a single code gives an
    // array of two and the range 0 to 0.
    void render(int side, std::initializer_list<int> codes)
    {
        const QList<qint16> array = codeArray(codes);
        renderer().printAndLogIntCommData(side, false, span(array), 0, static_cast<int>(array.size()) - 2);
    }
    // Must be declared before f, which is constructed with its address and has to be destroyed
    // first.
    SteppedClock clock;
    EngineFixture f;
};

TEST(Rendering, RepresentationsAndControlCharacters)
{
    struct Case {
        std::initializer_list<int> codes;
        bool names;
        bool suppress;
        const char16_t* ascii;
    };
    const Case cases[] = {
        // CR LF is one line break after the pair; names show the characters too.
        {{0x41, 0x0D, 0x0A, 0x42}, false, false, u"A\r\nB"},
        {{0x41, 0x0D, 0x0A, 0x42}, true, false, u"A<CR><LF>\r\nB"},
        {{0x41, 0x0A, 0x0D, 0x42}, false, false, u"A\r\nB"},
        // A single CR or LF breaks when the next character arrives.
        {{0x41, 0x0D, 0x42}, false, false, u"A\r\nB"},
        {{0x41, 0x0A, 0x0A, 0x42}, false, false, u"A\r\n\r\nB"},
        // Other control characters: name, raw character or both.
        {{0x07}, true, false, u"<BEL>\u0007"},
        {{0x07}, true, true, u"<BEL>"},
        {{0x07}, false, false, u"\u0007"},
        {{0x07}, false, true, u""},
        {{0x00}, false, false, u"\u007F"},
        // Bytes above 127 are Windows-1252 characters; pseudo characters are skipped.
        {{0x80, 0xE4}, false, false, u"\u20AC\u00E4"},
        {{-37, -33, 0x05, 0x41}, false, false, u"\u0005A"},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, because a line break left pending by one case would show
        // up in the next.
        RenderFixture r;
        r.f.options.textSetup.ControlCharNameInASCII = c.names;
        r.f.options.textSetup.ControlCharSuppress = c.suppress;
        r.render(1, c.codes);
        EXPECT_EQ(r.f.windowText(0), QString::fromUtf16(c.ascii)) << r.f.windowText(0).toStdString();
    }

    RenderFixture r;
    r.render(0, {0x41, 0x0D, 0x0A, 0xFF, 0x00});
    // These views write a fixed width per byte, blank included: 3 characters in hexadecimal, 4 in
    // decimal and 9 in binary. CR and LF cause no line break here.
    EXPECT_EQ(r.f.windowText(1), QStringLiteral("41 0D 0A FF 00 "));
    EXPECT_EQ(r.f.windowText(2), QStringLiteral("065 013 010 255 000 "));
    EXPECT_EQ(r.f.windowText(3), QStringLiteral("01000001 00001101 00001010 11111111 00000000 "));
}

TEST(Rendering, PendingLineBreakIsWrittenWhenTheLineIsFinished)
{
    RenderFixture r;
    r.f.options.textSetup.ControlCharNameInASCII = false;
    r.render(1, {0x41, 0x0D});
    // The break cannot be written yet because an LF that follows would belong to the same break.
    // The renderer keeps this state between calls, so it appears only with the 0x42 of the next
    // one.
    EXPECT_EQ(r.f.windowText(0), QStringLiteral("A")); // end of a pass: the break waits
    r.render(1, {0x42});
    EXPECT_EQ(r.f.windowText(0), QStringLiteral("A\r\nB"));
    r.render(1, {0x0A});
    // A side change finishes the line.
    r.render(0, {0x43});
    EXPECT_EQ(r.f.windowText(0), QStringLiteral("A\r\nB\r\nC"));
}

TEST(Rendering, ColouredControlNamesHaveTheCommentStyle)
{
    RenderFixture r;
    r.f.options.textSetup.plainTextDisplay = 0;
    // The window buffers are initialised again after the display mode has changed, and before
    // anything is rendered.
    r.f.engine->views().initCommWindowBuffers();
    r.render(1, {0x41, 0x0D, 0x42});
    EXPECT_EQ(r.f.windowText(0), QStringLiteral("A<CR>\r\nB"));
    // Each run is start, length and style. In "A<CR>\r\nB" the name takes the four characters from
    // position 1, and the line break belongs to the three characters in the side's style from
    // position 5.
    const QList<StyledRun> runs{{0, 1, STYLE_SIDE1}, {1, 4, STYLE_COMMENT}, {5, 3, STYLE_SIDE1}};
    EXPECT_EQ(r.f.window.commWindows[0].lastRuns, runs);
    // The other views get the side's style only.
    EXPECT_EQ(r.f.window.commWindows[1].lastRuns, (QList<StyledRun>{{0, 9, STYLE_SIDE1}}));
}

// Without logging, the enabled windows decide what is rendered. With logging, the logged views are
// added, so in the second case view 1 is rendered for the log while its window stays empty. If
// logging disables the windows, only the logged views count, and in the third case view 0 shows
// nothing although its window is enabled.
TEST(Rendering, OnlyEnabledRepresentationsAreRendered)
{
    struct Case {
        bool logging;
        std::array<bool, 4> logged;
        bool logDisablesWindows;
        std::array<bool, 4> windows;
        std::array<bool, 4> rendered;
    };
    const Case cases[] = {
        {false, {true, true, true, true}, false, {true, false, true, false}, {true, false, true, false}},
        {true, {false, true, false, false}, false, {true, false, false, false}, {true, true, false, false}},
        {true, {false, true, false, false}, true, {true, false, false, false}, {false, true, false, false}},
    };
    for (const Case& c : cases) {
        RenderFixture r;
        r.f.options.textSetup.CommDisplayModeEnabled = c.windows;
        // The window settings are not passed here, so they have to be in the options before this
        // call.
        r.renderer().updateViewFlags(c.logging, c.logged, c.logDisablesWindows);
        EXPECT_EQ(r.renderer().viewFlags(), c.rendered);
        r.render(1, {0x41});
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(!r.f.windowText(v).isEmpty(), c.rendered[size_t(v)] && c.windows[size_t(v)]) << v;
    }
}

TEST(Rendering, LongDataAreFlushedBeforeTheBuffersFill)
{
    RenderFixture r;
    // 8287 codes plus the closing element appended below, so the last index to render is 8286.
    QList<qint16> codes(8287, 0x55);
    codes.append(-1);
    r.renderer().printAndLogIntCommData(1, false, span(codes), 0, 8286);
    r.renderer().printAndLogIntCommData(1, false, span(codes), 0, 8286);
    // The exact size shows that flushing in the middle of a pass neither loses nor repeats
    // anything: two passes of 8287 bytes at three characters are 49722.
    EXPECT_EQ(r.f.windowText(1).size(), 2 * 8287 * 3);
    EXPECT_EQ(r.f.windowText(2).size(), 2 * 8287 * 4);
    // The last element of the array is never rendered.
    r.renderer().printAndLogIntCommData(1, false, span(codes), 0, 9000);
    // The end index 9000 lies beyond the array and is cut to 8286, so the third pass adds as much
    // text as each of the others.
    EXPECT_EQ(r.f.windowText(1).size(), 3 * 8287 * 3);
}

TEST(TimeStamps, TextFollowsTheStampOptions)
{
    const QDate date(2026, 3, 14);
    // The short date depends on the system's locale, so the expected text is built from the same
    // format instead of being written out.
    const QString shortDate = QLocale::system().toString(date, QLocale::ShortFormat);
    const QDateTime at(date, QTime(9, 5, 7));
    struct Case {
        bool date, time, milliseconds, hundredths;
        int millisecond;
        QString expected;
    };
    // Hundredths are cut, not rounded: 987 becomes 98. Milliseconds are padded to three digits and
    // appear only together with the time, so a stamp with the date alone omits them. With neither
    // date nor time the text is empty, without even the closing blank.
    const Case cases[] = {
        {false, true, true, false, 987, QStringLiteral("09:05:07.987 ")},
        {false, true, true, true, 987, QStringLiteral("09:05:07.98 ")},
        {false, true, true, false, 5, QStringLiteral("09:05:07.005 ")},
        {false, true, false, false, 987, QStringLiteral("09:05:07 ")},
        {true, true, true, false, 987, shortDate + QStringLiteral(" 09:05:07.987 ")},
        {true, false, true, false, 987, shortDate + QStringLiteral(" ")},
        {false, false, true, false, 987, QString()},
    };
    for (const Case& c : cases) {
        RenderFixture r;
        r.f.options.stamp.Date = c.date;
        r.f.options.stamp.Time = c.time;
        r.f.options.stamp.MilliSeconds = c.milliseconds;
        r.f.options.stamp.MilliSecondsV18Stamp = c.hundredths;
        EXPECT_EQ(r.renderer().getTimeStampText(at, c.millisecond), c.expected);
    }
    // No date and no millisecond: the clock's.
    RenderFixture r;
    r.clock.msOfDay = 23 * 3600000 + 59 * 60000 + 58 * 1000 + 321;
    EXPECT_EQ(r.renderer().getTimeStampText(QDateTime(), -1), QStringLiteral("23:59:58.321 "));
    // The two arguments fall back separately: the given time 09:05:07 is kept, and only the 321
    // milliseconds come from the clock.
    EXPECT_EQ(r.renderer().getTimeStampText(at, -1), QStringLiteral("09:05:07.321 "));
}

// The send path stamps every piece: one renderer must follow every change of the time,
// the date and the options from one stamp to the next.
TEST(TimeStamps, OneRendererFollowsEveryChange)
{
    const QDate day(2026, 3, 14);
    const QString shortDay = QLocale::system().toString(day, QLocale::ShortFormat);
    const QString nextDay = QLocale::system().toString(day.addDays(1), QLocale::ShortFormat);
    struct Step {
        QDateTime at;
        int millisecond;
        bool date, milliseconds, hundredths;
        QString expected;
    };
    // Successive stamps differ in as little as the millisecond or the second, so a part wrongly
    // kept from the stamp before would show. The same 40 ms must read .04 in hundredths and .040
    // in milliseconds, and the sixth step moves to the next day at an unchanged time of day.
    const Step steps[] = {
        {QDateTime(day, QTime(9, 5, 7)), 1, false, true, false, QStringLiteral("09:05:07.001 ")},
        {QDateTime(day, QTime(9, 5, 7)), 999, false, true, false, QStringLiteral("09:05:07.999 ")},
        {QDateTime(day, QTime(9, 5, 8)), 0, false, true, false, QStringLiteral("09:05:08.000 ")},
        {QDateTime(day, QTime(9, 6, 8)), 40, false, true, true, QStringLiteral("09:06:08.04 ")},
        {QDateTime(day, QTime(10, 6, 8)), 40, true, true, false, shortDay + QStringLiteral(" 10:06:08.040 ")},
        {QDateTime(day.addDays(1), QTime(10, 6, 8)), 40, true, false, false, nextDay + QStringLiteral(" 10:06:08 ")},
        {QDateTime(day.addDays(1), QTime(10, 6, 8)), 40, false, false, false, QStringLiteral("10:06:08 ")},
    };
    // Deliberately outside the loop: the renderer has to carry its state from step to step.
    RenderFixture r;
    for (const Step& s : steps) {
        r.f.options.stamp.Date = s.date;
        r.f.options.stamp.Time = true;
        r.f.options.stamp.MilliSeconds = s.milliseconds;
        r.f.options.stamp.MilliSecondsV18Stamp = s.hundredths;
        EXPECT_EQ(r.renderer().getTimeStampText(s.at, s.millisecond), s.expected);
    }
    r.f.options.stamp.Time = false;
    r.f.options.stamp.Date = true;
    // The date was switched off in the last step and must come back with the right day, now
    // without the time.
    EXPECT_EQ(r.renderer().getTimeStampText(steps[5].at, 40), nextDay + QStringLiteral(" "));
}

TEST(Headers, DueOnSideChangeForceAndIntervals)
{
    RenderFixture r;
    r.f.engine->startCommunication(false);
    TrafficRenderer& renderer = r.renderer();
    const QDate date(2026, 3, 14);
    // Returns only what this call added to view 1. The argument ms counts from 10:00:00 and is
    // split into seconds and remainder, so 1300 becomes 10:00:01 with 300 milliseconds.
    auto header = [&](int side, bool force, int ms) {
        const QString before = r.f.windowText(1);
        renderer.printDataHeader(side, force, QDateTime(date, QTime(10, 0, ms / 1000)), ms % 1000);
        return r.f.windowText(1).mid(before.size());
    };
    EXPECT_EQ(header(1, false, 0), kCrLf + QStringLiteral("10:00:00.000 [RX] - "));
    // Same side, no force and no additional stamp enabled, so nothing is due.
    EXPECT_EQ(header(1, false, 100), QString());
    EXPECT_EQ(header(0, false, 200), kCrLf + QStringLiteral("10:00:00.200 [TX] - "));
    EXPECT_EQ(header(0, true, 300), kCrLf + QStringLiteral("10:00:00.300 [TX] - "));

    r.f.options.stamp.AdditionalStampPause = true;
    r.f.options.stamp.AdditionalStampPauseMs = 500;
    EXPECT_EQ(header(0, false, 700), QString()); // 400 ms after the last data
    // The pause counts from the last data, not from the last header: the call at 700 wrote nothing
    // but still moved the start, and 1300 - 700 = 600 exceeds the 500 ms.
    EXPECT_EQ(header(0, false, 1300), kCrLf + QStringLiteral("10:00:01.300 [TX] - "));
    r.f.options.stamp.AdditionalStampPause = false;
    r.f.options.stamp.AdditionalStampIntervals = true;
    r.f.options.stamp.AdditionalStampIntervalsMs = 1000;
    // The interval counts from the last header written, at 1300. At 2000 only 700 ms have passed;
    // at 2300 exactly 1000 have, and reaching the limit is enough.
    EXPECT_EQ(header(0, false, 2000), QString());
    EXPECT_EQ(header(0, false, 2300), kCrLf + QStringLiteral("10:00:02.300 [TX] - "));

    // Only the new line: a bare line break, no label.
    r.f.options.stamp = {};
    r.f.options.stamp.NewLine = true;
    EXPECT_EQ(header(1, false, 3000), kCrLf);
    r.f.options.stamp.NewLine = false;
    // With every stamp option off, even a change of side writes nothing.
    EXPECT_EQ(header(0, false, 3100), QString());
    r.f.options.stamp.Time = true;
    // Without the new line option the header continues the current line after a blank. The call
    // before was for side 0 too but wrote no header, and one is still expected here.
    EXPECT_EQ(header(0, false, 3200), QStringLiteral(" 10:00:03 [TX] - "));
}

TEST(Headers, FinishTheLineAndGoIntoAllViewsInTheCommentStyle)
{
    RenderFixture r;
    r.f.options.textSetup.plainTextDisplay = 0;
    r.f.engine->views().initCommWindowBuffers();
    r.f.engine->startCommunication(false);
    r.render(1, {0x41, 0x0D});
    // The invalid date and the -1 select the clock's time. The first of the two line breaks
    // expected below completes the pending CR, the second belongs to the header itself.
    r.renderer().printDataHeader(0, false, QDateTime(), -1);
    EXPECT_EQ(r.f.windowText(0), QStringLiteral("A<CR>\r\n\r\n12:00:00.000 [TX] - "));
    for (int v = 1; v < 4; ++v)
        EXPECT_EQ(r.f.window.commWindows[size_t(v)].lastRuns.last().style, STYLE_COMMENT) << v;
}

TEST(ProgramMessages, FrameAndPadding)
{
    RenderFixture r;
    r.f.engine->startCommunication(false);
    r.f.options.textSetup.ControlCharNameInASCII = false;
    r.render(1, {0x41, 0x0A});
    // The flag true frames the text with blanks, but a text that ends in a line break gets no
    // blank after it, as the second message shows; false writes the text as it stands. The first
    // message also completes the break left pending by the LF, which shows in view 0 only.
    r.f.engine->printSystemMessage(QStringLiteral("note"), true);
    r.f.engine->printSystemMessage(QStringLiteral("line") + kCrLf, true);
    r.f.engine->printSystemMessage(QStringLiteral("raw"), false);
    EXPECT_EQ(r.f.windowText(0), QStringLiteral("A\r\n note  line\r\nraw"));
    EXPECT_EQ(r.f.windowText(1), QStringLiteral("41 0A  note  line\r\nraw"));

    RenderFixture report;
    report.f.engine->startCommunication(false);
    // A report puts a blank, an empty line and a time stamp before its text and goes into all four
    // views alike. This text ends in a line break, so no closing blank follows.
    report.renderer().printReport(QStringLiteral("Something happened") + kCrLf + QStringLiteral("Hint") + kCrLf);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(report.f.windowText(v), QStringLiteral(" \r\n\r\n12:00:00.000  TRAVINEL reports: Something happened\r\n"
                                                        "Hint\r\n"));
}

// Data that go on after a program message (a proxy's new connection, the rest of a
// record with a frame error) start a header line of their own, even on the same side.
TEST(ProgramMessages, DataAfterAMessageStartAHeaderLine)
{
    RenderFixture r;
    r.f.engine->startCommunication(false);
    r.f.options.textSetup.ControlCharNameInASCII = false;
    r.renderer().printDataHeader(1, false, QDateTime(), -1);
    r.render(1, {0x41});
    r.renderer().printReport(QStringLiteral("Client connected to peer"));
    // The side has not changed since the header above and nothing is forced, so it is the report
    // in between that makes this header due.
    r.renderer().printDataHeader(1, false, QDateTime(), -1);
    r.render(1, {0x42});
    EXPECT_EQ(r.f.windowText(0), QStringLiteral("\r\n12:00:00.000 [RX] - A \r\n\r\n12:00:00.000  TRAVINEL reports: "
                                                "Client connected to peer \r\n12:00:00.000 [RX] - B"))
        << r.f.windowText(0).toStdString();
    // A comment is no message: the data go on after it unless its sequence asks for a stamp.
    r.f.engine->printSystemMessage(QStringLiteral("note"), true);
    // The same call as after the report, but here it writes nothing, so C follows the comment on
    // the same line.
    r.renderer().printDataHeader(1, false, QDateTime(), -1);
    r.render(1, {0x43});
    EXPECT_TRUE(r.f.windowText(0).endsWith(QStringLiteral("B note C"))) << r.f.windowText(0).toStdString();
}

} // namespace
