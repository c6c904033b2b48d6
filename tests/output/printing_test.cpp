// The page model and the two printing commands, printed to PDF files and read back
// with pdftotext.
#include "core/sequencelists.h"
#include "output/gui/clmyprinter.h"
#include "output/gui/clprojectnotesmgr.h"
#include "output/gui/mdprint.h"
#include "outputtestutil.h"

#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The print dialog answered by the test: the printer writes a PDF file.
class PdfDialog : public PrintDialogService {
public:
    explicit PdfDialog(QString file) : pdf(std::move(file)) {}
    Result showPrintDialog(QPrinter& printer, int flags) override
    {
        // Recorded before the answer is chosen, so a cancelled dialog leaves its flags in the list
        // as well.
        askedFlags << flags;
        if (!accept)
            return {};
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setColorMode(grey ? QPrinter::GrayScale : QPrinter::Color);
        return {true, copies, selection};
    }
    QString pdf;
    bool accept = true;
    int copies = 1;
    bool selection = false;
    bool landscape = false;
    bool grey = false;
    QList<int> askedFlags;
};

// The text of a PDF file; pages end with a form feed.
QString pdfText(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file,
                                                QStringLiteral("-")});
    // waitForFinished also fails when the program could not be started. The text returned then
    // holds no form feed, so the page count becomes 0 and the failure message shows the cause.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    // Ligatures of the font (fi, fl) come back as their letters.
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

int pages(const QString& text) { return int(text.count(QChar(12))); }

class PrintingTest : public ::testing::Test {
protected:
    QString pdf() const { return dir.filePath(QStringLiteral("out.pdf")); }
    // Starts a document on the PDF printer.
    void startDocument()
    {
        ASSERT_TRUE(printer.setup(12));
        printer.startPrint();
    }
    // Measures the line height by really printing an empty text, which moves the position down by
    // that line. Call it only with room left on the page, since a page break would set currentY
    // back to 0 and spoil the difference.
    float lineHeight()
    {
        const float before = printer.currentY();
        printer.printText(QString(), -1, -1, QStringLiteral(" "));
        return printer.currentY() - before;
    }

    QTemporaryDir dir;
    // The order of the members matters: pdf() needs dir, and the printer is given the address of
    // dialog, so each must be built before the next.
    PdfDialog dialog{pdf()};
    ClMyPrinter printer{&dialog};
};

TEST_F(PrintingTest, SetupKeepsWhatTheDialogReturned)
{
    dialog.accept = false;
    // After a refusal copies and flags are 0, while orientation 1 and colour mode 2 stand for
    // portrait and colour; the landscape and grey answers below turn them into 2 and 1.
    EXPECT_FALSE(printer.setup(265));
    EXPECT_EQ(printer.copies(), 0);
    EXPECT_EQ(printer.Flags(), 0);
    EXPECT_EQ(printer.orientation(), 1);
    EXPECT_EQ(printer.colorMode(), 2);

    dialog.accept = true;
    dialog.copies = 3;
    dialog.selection = true;
    dialog.landscape = true;
    dialog.grey = true;
    EXPECT_TRUE(printer.setup(265));
    EXPECT_EQ(printer.copies(), 3);
    EXPECT_EQ(printer.Flags() & PD_SELECTION, PD_SELECTION);
    EXPECT_EQ(printer.orientation(), 2);
    EXPECT_EQ(printer.colorMode(), 1);
    dialog.selection = false;
    EXPECT_TRUE(printer.setup(265));
    // 265 was asked for; without a chosen selection its lowest bit, PD_SELECTION, is taken out,
    // which gives 264. The other bits stay as requested.
    EXPECT_EQ(printer.Flags(), 264);
    EXPECT_EQ(dialog.askedFlags, (QList<int>{265, 265, 265}));
    // Without a dialog nothing can be set up.
    ClMyPrinter none;
    EXPECT_FALSE(none.setup(12));
}

TEST_F(PrintingTest, PositionsAndLineBreaks)
{
    startDocument();
    // Positions are counted in 1440 units to the inch, the printer's page in pixels: 600 pixels at
    // 1200 dpi are 600 * 1440 / 1200 = 720 units. The text width is what remains after margins of
    // 1440 and 720.
    const float paintWidth =
        float(printer.printer().pageLayout().paintRectPixels(printer.printer().resolution()).width()) * 1440.0f /
        float(printer.printer().resolution());
    EXPECT_NEAR(printer.availableWidth(), paintWidth - 1440 - 720, 1);

    // Negative positions are raised to 0 here; in printText, by contrast, -1 means the stored
    // position.
    printer.setCurrentX(-5);
    printer.setCurrentY(-5);
    EXPECT_EQ(printer.currentX(), 0);
    EXPECT_EQ(printer.currentY(), 0);
    const float lh = lineHeight();
    ASSERT_GT(lh, 100);
    EXPECT_EQ(printer.currentX(), 0);

    // A short text is one line; x and y of -1 keep the stored position.
    printer.setCurrentY(1000);
    printer.printText(QStringLiteral("short words"), 300, -1, QStringLiteral(" "));
    EXPECT_FLOAT_EQ(printer.currentY(), 1000 + lh);
    EXPECT_EQ(printer.currentX(), 0);

    // Words wrap behind blanks: more lines than one.
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    float y = printer.currentY();
    printer.printText(words, -1, -1, QStringLiteral(" "));
    // The distance covered divided by the line height gives the line count; rounding removes the
    // small errors of float positions.
    const int lines = int(std::lround((printer.currentY() - y) / lh));
    EXPECT_GE(lines, 3);

    // One token wider than the line: an empty line in front of it.
    y = printer.currentY();
    printer.printText(QString(300, QLatin1Char('W')), -1, -1, QStringLiteral(" "));
    // Two lines in all: the empty one and the token itself, which is not spread over further
    // lines.
    EXPECT_FLOAT_EQ(printer.currentY(), y + 2 * lh);

    // A rule with no room leaves the position; with room one it moves two lines.
    y = printer.currentY();
    printer.printVertLine(0);
    EXPECT_FLOAT_EQ(printer.currentY(), y);
    printer.printVertLine(1);
    EXPECT_NEAR(printer.currentY(), y + 2 * lh, 1);
    EXPECT_TRUE(printer.endPrint());

    const QString text = pdfText(pdf());
    EXPECT_EQ(pages(text), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("short words")));
    EXPECT_TRUE(text.contains(QStringLiteral("word0 word1")));
    EXPECT_TRUE(text.contains(QStringLiteral("word59")));
}

TEST_F(PrintingTest, PathsBreakOnlyBehindTheSeparator)
{
    startDocument();
    QString path = QStringLiteral("C:");
    for (int i = 0; i < 12; ++i)
        path += QStringLiteral("\\folder number %1 with blanks").arg(i);
    // The folder names hold blanks on purpose: with the backslash as separator a break behind a
    // blank would be wrong, though ordinary text breaks there.
    printer.printText(path, -1, -1, QStringLiteral("\\"));
    ASSERT_TRUE(printer.endPrint());
    const QStringList lines = pdfText(pdf()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int broken = 0;
    for (const QString& line : lines) {
        if (!line.contains(QStringLiteral("folder")))
            continue;
        ++broken;
        // The line with the last folder ends the path and has no backslash behind it; each line
        // broken before that must end with one.
        if (!line.contains(QStringLiteral("folder number 11"))) {
            EXPECT_TRUE(line.trimmed().endsWith(QLatin1Char('\\'))) << line.toStdString();
        }
    }
    // At least two lines must have been seen, otherwise the path fitted on one and the check above
    // never ran.
    EXPECT_GE(broken, 2);
}

TEST_F(PrintingTest, APageEndsWhenLessThanThreeLinesAreLeft)
{
    startDocument();
    const float lh = lineHeight();
    float previous = printer.currentY();
    int printed = 0;
    while (printed < 500) {
        printer.printText(QStringLiteral("line %1").arg(printed), -1, -1, QStringLiteral(" "));
        ++printed;
        // A position smaller than the last one means that a new page has begun. previous then
        // still holds the position before the text that caused the break.
        if (printer.currentY() < previous)
            break;
        previous = printer.currentY();
    }
    ASSERT_LT(printed, 500) << "no page break";
    EXPECT_EQ(printer.currentY(), 0);
    // The break comes after a line is printed, once the position passes the limit. With a height
    // of 10000 and lines of 300 the limit is 9100: at 9000 printing goes on, the next line reaches
    // 9300 and starts a new page.
    const float limit = printer.availableHeight() - 3 * lh;
    EXPECT_LE(previous, limit);
    EXPECT_GT(previous + lh, limit);
    printer.printText(QStringLiteral("on the second page"), -1, -1, QStringLiteral(" "));
    ASSERT_TRUE(printer.endPrint());
    const QString text = pdfText(pdf());
    EXPECT_EQ(pages(text), 2);
    EXPECT_TRUE(text.section(QChar(12), 1).contains(QStringLiteral("on the second page")));
}

class Table : public PrintGridSource {
public:
    // One heading row and 150 data rows, too many for one page. The second column holds row * 7,
    // so the last row shows 1050.
    int rows() const override { return 151; }
    int columns() const override { return 2; }
    int fixedRows() const override { return 1; }
    QString cellText(int row, int column) const override
    {
        if (row == 0)
            return column == 0 ? QStringLiteral("Heading") : QStringLiteral("Value");
        return column == 0 ? QStringLiteral("row%1").arg(row) : QString::number(row * 7);
    }
};

TEST_F(PrintingTest, AGridRepeatsItsHeaderOnEveryPage)
{
    startDocument();
    printer.printGrid(Table());
    ASSERT_TRUE(printer.endPrint());
    const QString text = pdfText(pdf());
    ASSERT_GE(pages(text), 2);
    const QStringList pageTexts = text.split(QChar(12), Qt::SkipEmptyParts);
    // The last form feed leaves nothing behind it, and skipping empty parts drops that piece; a
    // page with blanks only is not asked for a heading.
    for (const QString& page : pageTexts)
        if (page.trimmed().size() > 0) {
            EXPECT_TRUE(page.contains(QStringLiteral("Heading"))) << page.left(80).toStdString();
        }
    EXPECT_TRUE(text.contains(QStringLiteral("row150")));
    EXPECT_TRUE(text.contains(QStringLiteral("1050")));
}

TEST_F(PrintingTest, RichTextGoesOnAsManyPagesAsItNeeds)
{
    startDocument();
    QTextDocument empty;
    // An empty document still comes out as one page, not as a file without pages.
    printer.PrintRTF(empty);
    ASSERT_TRUE(printer.endPrint());
    EXPECT_EQ(pages(pdfText(pdf())), 1);

    startDocument();
    QTextDocument longText;
    QTextCursor cursor(&longText);
    for (int i = 0; i < 200; ++i)
        cursor.insertText(QStringLiteral("paragraph %1\n").arg(i));
    printer.PrintRTF(longText);
    ASSERT_TRUE(printer.endPrint());
    const QString text = pdfText(pdf());
    EXPECT_GE(pages(text), 3);
    for (int i : {0, 99, 199})
        EXPECT_TRUE(text.contains(QStringLiteral("paragraph %1\n").arg(i))) << i;
}

// The main window as printing sees it.
class TestPrintHost : public PrintHost {
public:
    QTextCursor commWindowSelection() override { return window.textCursor(); }
    QTextDocument& notesHiddenBuffer() override { return buffer; }
    ClProjectNotesMgr* notesMgr() override { return notes; }
    void storeShownDocumentation() override { ++stores; }
    void setBusyPointer(bool busy) override { busyCalls << busy; }
    void showPrintError(const QString& text) override { errors << text; }

    QPlainTextEdit window;
    QTextDocument buffer;
    // Null means no notes manager; the report then has no documentation page, as in
    // TheProjectReport.
    ClProjectNotesMgr* notes = nullptr;
    int stores = 0;
    QList<bool> busyCalls;
    QStringList errors;
};

class PrintCommandsTest : public PrintingTest {
protected:
    PrintCommandsTest()
    {
        options.textSetup.DispFontSize = 10;
        options.paths.projectDirectory = QStringLiteral("/home/user/projects/");
        options.paths.projectName = QStringLiteral("demo");
    }
    void addSend(const QString& name, const QString& hex)
    {
        lists.sendSeq_addNewElement();
        SendSequenceRecord& r = lists.sendSequence(lists.sendSeqCount() - 1);
        r.name = name;
        r.sequence.parseText(1, hex, 100);
    }
    void addReceive(const QString& name, const QString& hex)
    {
        lists.receiveSeq_addNewElement();
        ReceiveSequenceRecord& r = lists.receiveSequence(lists.receiveSeqCount() - 1);
        r.name = name;
        r.sequence.parseText(1, hex, 100);
    }
    // Builds a new MdPrint for each command, so options and lists changed by a test are in place
    // when the next command is created.
    MdPrint commands() { return MdPrint(printer, host, options, lists, QStringLiteral("Travinel Studio V1.0")); }

    UserOptions options;
    SequenceLists lists;
    TestPrintHost host;
};

TEST_F(PrintCommandsTest, TheCommunicationWindowPrintsItsSelectionOrAll)
{
    host.window.setPlainText(QStringLiteral("first line\nsecond line\nthird line"));
    // No selection: the choice is not offered.
    commands().printCommWindow();
    // 268 is 264 + 4 and 265 is 264 + 1: with selected text PD_SELECTION, the 1, is asked for;
    // without it the 4 takes its place.
    EXPECT_EQ(dialog.askedFlags.last(), 268);
    QString text = pdfText(pdf());
    EXPECT_TRUE(text.contains(QStringLiteral("first line")));
    EXPECT_TRUE(text.contains(QStringLiteral("third line")));

    QTextCursor cursor = host.window.textCursor();
    // "first line" and its line break take positions 0 to 10, so "second line" runs from 11 up to
    // 22.
    cursor.setPosition(11);
    cursor.setPosition(22, QTextCursor::KeepAnchor);
    host.window.setTextCursor(cursor);
    dialog.selection = true;
    commands().printCommWindow();
    EXPECT_EQ(dialog.askedFlags.last(), 265);
    text = pdfText(pdf());
    EXPECT_TRUE(text.contains(QStringLiteral("second line")));
    EXPECT_FALSE(text.contains(QStringLiteral("first line")));

    // All pages chosen although text is selected; two copies, each on its own page.
    dialog.selection = false;
    dialog.copies = 2;
    commands().printCommWindow();
    text = pdfText(pdf());
    EXPECT_EQ(text.count(QStringLiteral("first line")), 2);
    EXPECT_EQ(pages(text), 2);

    // Cancel prints nothing.
    QFile::remove(pdf());
    // The file of the previous print was removed first, as it would otherwise pass for output of
    // the cancelled one.
    dialog.accept = false;
    commands().printCommWindow();
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(PrintCommandsTest, AnEmptyWindowPrintsOneEmptyPage)
{
    commands().printCommWindow();
    const QString text = pdfText(pdf());
    EXPECT_EQ(pages(text), 1);
    EXPECT_TRUE(text.trimmed().isEmpty());
}

TEST_F(PrintCommandsTest, TheProjectReport)
{
    CommSettings& comm = options.comm;
    comm.CommType = 0;
    comm.CommChannelA = QStringLiteral("COM3");
    comm.CommSpeed = 19200;
    // Parity, data bits and flow control hold codes, not the printed values: parity 3 is Odd, data
    // bits 3 is 7 and flow control 2 is RTS/CTS handshaking.
    comm.CommParity = 3;
    comm.CommParErrChar = 63;
    comm.CommDataBits = 3;
    comm.CommStopBits = 2;
    comm.CommFlowControl = 2;
    addSend(QStringLiteral("Query"), QStringLiteral("41 42"));
    lists.sendSequence(0).repeat = 1;
    lists.sendSequence(0).repeatIntervalMs = 500;
    addSend(QStringLiteral("Reset"), QStringLiteral("00"));
    // An interval without repeat switched on must give no line, so "Repeat sequence every" may
    // appear only once, for Query with its 500 ms = 0.5 seconds.
    lists.sendSequence(1).repeatIntervalMs = 700;
    addReceive(QStringLiteral("Answer"), QStringLiteral("06"));
    ReceiveSequenceRecord& r = lists.receiveSequence(0);
    // Index into the send sequences: 1 is Reset, whose name the report prints.
    r.answerIndex = 1;
    r.comment = QStringLiteral("got it");
    r.lineBreakAfterComment = 1;
    r.timeStampAfterComment = 1;
    r.snapshotTrigger = 1;
    r.stopCommunication = 1;
    addReceive(QStringLiteral("Quiet"), QStringLiteral("15"));
    lists.receiveSequence(1).active = 0;
    lists.receiveSequence(1).snapshotTrigger = 0;
    options.textSetup.sequenceDisplayMode = 1;

    commands().printProject();
    EXPECT_EQ(dialog.askedFlags.last(), 12);
    EXPECT_EQ(host.busyCalls, (QList<bool>{true, false}));
    const QString text = pdfText(pdf());
    // The order counts here. The line end behind the first "Send/Receive" keeps it apart from the
    // channel line, which starts with the same words.
    const QStringList expected = {
        QStringLiteral("Travinel Studio V1.0 - "),
        QStringLiteral("Project Settings"),
        QStringLiteral("Communication Mode"),
        QStringLiteral("Send/Receive\n"),
        QStringLiteral("Send/Receive on channel: COM3"),
        QStringLiteral("COM Port Settings"),
        QStringLiteral("Baud Rate: 19200"),
        QStringLiteral("Parity: Odd"),
        QStringLiteral("Parity Error character: 63 ('?')"),
        QStringLiteral("Data Bits:7"),
        QStringLiteral("Stop Bits:2"),
        QStringLiteral("Flow Control: RTS/CTS Handshaking"),
        QStringLiteral("Send Sequences"),
        QStringLiteral("0 - Query"),
        QStringLiteral("41 | 42"),
        QStringLiteral("Repeat sequence every 0.5 seconds"),
        QStringLiteral("1 - Reset"),
        QStringLiteral("Receive Sequences"),
        QStringLiteral("0 - Answer"),
        QStringLiteral("Receive sequence is active"),
        QStringLiteral("Respond with the following send sequence: Reset"),
        QStringLiteral("After receiving the sequence, insert comment: got it"),
        QStringLiteral("Line break and time stamp after comment"),
        QStringLiteral("Use as a trigger when taking a snapshot"),
        QStringLiteral("Stop communication after detecting this sequence"),
        QStringLiteral("1 - Quiet"),
        QStringLiteral("Receive sequence is inactive"),
    };
    qsizetype at = 0;
    for (const QString& line : expected) {
        // Each search starts behind the previous hit, which checks the order as well as the
        // presence. A missing line leaves at where it was, so the lines after it are still looked
        // for.
        const qsizetype found = text.indexOf(line, at);
        EXPECT_GE(found, 0) << "missing in order: " << line.toStdString();
        if (found >= 0)
            at = found + line.size();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("/home/user/projects/demo.ptp")));
    EXPECT_EQ(text.count(QStringLiteral("Repeat sequence every")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Use as a trigger")), 1);
    // Both belong to other settings: the signal level comes with a Quorrel channel, the receive
    // channels with monitoring, as the next test shows.
    EXPECT_FALSE(text.contains(QStringLiteral("Quorrel")));
    EXPECT_FALSE(text.contains(QStringLiteral("Receive channel")));
    EXPECT_EQ(pages(text), 1);
}

TEST_F(PrintCommandsTest, MonitoringTapChannelsAndTheDocumentationPage)
{
    options.comm.CommType = 1;
    options.comm.CommChannelA = QStringLiteral("COM1");
    options.comm.CommChannelB = QStringLiteral("QRL0:9600");
    options.comm.QuorrelSignalingLevel = 1;
    QTextEdit box;
    ClProjectNotesMgr notes(lists, options);
    notes.SetRtfControl(&box);
    // host only borrows this pointer: notes is a local of the test and ends before the fixture
    // does, so no command may run after that.
    host.notes = &notes;

    // Only the placeholder: no documentation page, although stored notes exist.
    notes.rtfDocFileContents = QStringLiteral("{\\rtf1 stored}");
    commands().printProject();
    QString text = pdfText(pdf());
    EXPECT_TRUE(text.contains(QStringLiteral("Monitoring (receive only)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Receive channel 1 data from: COM1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Receive channel 2 data from: QRL0:9600")));
    EXPECT_TRUE(text.contains(QStringLiteral("Quorrel Signal Level: 1-RS485/422")));
    EXPECT_EQ(pages(text), 1);
    EXPECT_EQ(host.stores, 0);

    // Documentation shown: it follows on a page of its own.
    box.setPlainText(QStringLiteral("Notes about the tap"));
    // Done by the test because the host's storeShownDocumentation only counts its calls; shown and
    // stored notes now agree.
    notes.rtfDocFileContents = notes.getRtfContents();
    commands().printProject();
    text = pdfText(pdf());
    EXPECT_EQ(pages(text), 2);
    EXPECT_TRUE(text.section(QChar(12), 1).contains(QStringLiteral("Notes about the tap")));
    // The count covers both prints: the first, with only the placeholder shown, stored nothing.
    EXPECT_EQ(host.stores, 1);

    // Two copies: the report twice, each copy from a new page.
    dialog.copies = 2;
    commands().printProject();
    text = pdfText(pdf());
    // Two copies of a report page and a documentation page make 2 * 2 = 4 pages.
    EXPECT_EQ(pages(text), 4);
    EXPECT_EQ(text.count(QStringLiteral("Project Settings")), 2);
}

TEST_F(PrintCommandsTest, APrinterThatCannotPrintIsReported)
{
    // The folder does not exist, so the PDF file cannot be created and the printing has to fail.
    dialog.pdf = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    commands().printProject();
    EXPECT_EQ(host.errors, QStringList{MdPrint::kPrintErrorText});
    // The busy pointer is taken back after a failure too, and no document stays open behind it.
    EXPECT_EQ(host.busyCalls, (QList<bool>{true, false}));
    EXPECT_FALSE(printer.documentOpen());
}

} // namespace
