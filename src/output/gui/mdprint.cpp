/*
 * Prints the communication window or a project report, copy by copy, through one printer object.
 * Each command runs the printer setup first and leaves if that is refused; between copies it
 * begins a new page, and after the last one finish() closes the document and reports a failure.
 * Rich text goes to the printer by way of the host's hidden buffer, which both commands overwrite,
 * so nothing kept there survives a print.
 */
#include "output/gui/mdprint.h"

#include "core/representation.h"
#include "core/sequencelists.h"
#include "model/serialvocabulary.h"
#include "output/gui/clmyprinter.h"
#include "output/gui/clprojectnotesmgr.h"

#include <QDateTime>
#include <QLocale>
#include <QTextDocument>
#include <QTextDocumentFragment>

const QString MdPrint::kPrintErrorText = QStringLiteral("Error while printing. The printer could not be used.");

MdPrint::MdPrint(ClMyPrinter& printer, PrintHost& host, const UserOptions& options, SequenceLists& lists,
                 const QString& appTitle)
    : m_printer(printer), m_host(host), m_options(options), m_lists(lists), m_appTitle(appTitle)
{
}

// Called once per document, after its last copy. An earlier failure and a failing endPrint take
// separate branches, so the user sees at most one message.
void MdPrint::finish()
{
    if (m_printer.failed()) {
        m_printer.abortPrint();
        // The result is ignored here because the failure is reported just below.
        m_printer.endPrint();
        m_host.showPrintError(kPrintErrorText);
        return;
    }
    if (!m_printer.endPrint())
        m_host.showPrintError(kPrintErrorText);
}

void MdPrint::printCommWindow()
{
    const QTextCursor window = m_host.commWindowSelection();
    // A null cursor has no document, so this leaves before the printer dialog comes up.
    if (!window.document())
        return;
    // Taken before the dialog, since it decides whether a selection can be offered there.
    const bool hasSelection = window.hasSelection();
    if (!m_printer.setup(hasSelection ? kCommWindowSelectionFlags : kCommWindowNoSelectionFlags))
        return;
    QTextDocument& buffer = m_host.notesHiddenBuffer();
    for (int n = 1; n <= m_printer.copies(); ++n) {
        // The flags are read after setup, so they carry the user's choice: the selection is
        // printed only if it was chosen and exists; otherwise the whole document is.
        const QTextDocumentFragment content = (m_printer.Flags() & PD_SELECTION) && hasSelection
                                                  ? window.selection()
                                                  : QTextDocumentFragment(window.document());
        buffer.clear();
        // A fragment does not bring along the default font of its document. Without this line,
        // text that sets no font of its own would print in the buffer's font.
        buffer.setDefaultFont(window.document()->defaultFont());
        QTextCursor(&buffer).insertFragment(content);
        m_printer.PrintRTF(buffer);
        if (n < m_printer.copies())
            m_printer.beginNewPage();
        else
            finish();
    }
}

void MdPrint::printProject()
{
    if (!m_printer.setup(kProjectFlags))
        return;
    m_host.setBusyPointer(true);
    // One document holds all copies: it is started once before the loop and ended by finish() in
    // the last pass.
    m_printer.startPrint();
    for (int n = 1; n <= m_printer.copies(); ++n) {
        printReport();
        if (n < m_printer.copies())
            m_printer.beginNewPage();
        else
            finish();
    }
    m_host.setBusyPointer(false);
}

// Sets the weight on each call, so a bold line never carries over to the next one. An empty text
// serves as a spacer between blocks.
void MdPrint::line(const QString& text, bool bold, const QString& separator)
{
    m_printer.setFontBold(bold);
    m_printer.printText(text, -1, -1, separator);
}

// Bold title, rule, spacer. Bold is switched off before the rule is drawn, as printVertLine does
// not go through line().
void MdPrint::heading(const QString& text)
{
    line(text, true);
    m_printer.setFontBold(false);
    m_printer.printVertLine(0);
    line(QString());
}

// Prints one complete copy and leaves the page open; the caller decides between a new page and the
// end. The clock is read here, so copies of one job can show different times.
void MdPrint::printReport()
{
    const CommSettings& comm = m_options.comm;
    const QLocale locale = QLocale::system();
    line(m_appTitle + QStringLiteral(" - ") + locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
         true);
    // A long path breaks only behind a folder separator.
    line(m_options.paths.projectDirectory + m_options.paths.projectName + QStringLiteral(".ptp"), true,
         QStringLiteral("/"));
    line(QString());
    line(QString());

    heading(QStringLiteral("Project Settings"));
    line(QStringLiteral("Communication Mode"), true);
    // Mode 0 uses channel A alone; any other value is printed as monitoring with both channels.
    if (comm.CommType == 0) {
        line(QStringLiteral("Send/Receive"));
        line(QStringLiteral("Send/Receive on channel: ") + comm.CommChannelA);
    } else {
        line(QStringLiteral("Monitoring (receive only)"));
        line(QStringLiteral("Receive channel 1 data from: ") + comm.CommChannelA);
        line(QStringLiteral("Receive channel 2 data from: ") + comm.CommChannelB);
    }
    line(QString());
    line(QStringLiteral("COM Port Settings"), true);
    line(QStringLiteral("Baud Rate: ") + QString::number(comm.CommSpeed));
    line(QStringLiteral("Parity: ") + getParityName(comm.CommParity));
    // The mask keeps the character in 0..255, so it can't be mistaken for the -1 behind it. The
    // number printed is the unmasked value: 319 shows as 319, with the character of 319 & 0xFF =
    // 63.
    const qint16 parityChar[] = {qint16(comm.CommParErrChar & 0xFF), -1};
    line(QStringLiteral("Parity Error character: ") + QString::number(comm.CommParErrChar) + QStringLiteral(" ('") +
         sequenceToAsciiText(parityChar, false) + QStringLiteral("')"));
    line(QStringLiteral("Data Bits:") + getDataBitsName(comm.CommDataBits));
    line(QStringLiteral("Stop Bits:") + getStopBitsName(comm.CommStopBits));
    line(QStringLiteral("Flow Control: ") + getFlowControlName(comm.CommFlowControl));
    // One channel with this prefix is enough for the signal level to be printed.
    if (comm.CommChannelA.startsWith(QStringLiteral("QRL")) || comm.CommChannelB.startsWith(QStringLiteral("QRL")))
        line(QStringLiteral("Quorrel Signal Level: ") + getLineModeName(comm.QuorrelSignalingLevel));
    line(QString());
    line(QString());

    heading(QStringLiteral("Send Sequences"));
    for (int i = 0; i < m_lists.sendSeqCount(); ++i)
        printSendBlock(i);
    line(QString());
    line(QString());

    heading(QStringLiteral("Receive Sequences"));
    for (int i = 0; i < m_lists.receiveSeqCount(); ++i)
        printReceiveBlock(i);

    ClProjectNotesMgr* notes = m_host.notesMgr();
    // Without documentation no page is begun, so the copy ends after the receive sequences.
    if (notes && !notes->IsEmpty()) {
        // Must come before compileDocFileContents, or text still only in the pane would be missing
        // from the print.
        m_host.storeShownDocumentation();
        QTextDocument& buffer = m_host.notesHiddenBuffer();
        notes->compileDocFileContents(buffer);
        m_printer.beginNewPage();
        m_printer.PrintRTF(buffer);
    }
}

void MdPrint::printSendBlock(int index)
{
    const SendSequenceRecord& record = m_lists.sendSequence(index);
    line(QString::number(index) + QStringLiteral(" - ") + record.name, true);
    line(record.sequence.getSeqPrintText(m_options.textSetup.sequenceDisplayMode));
    // Dividing by 1000.0 keeps fractions: 1500 ms gives 1.5 seconds, written with the decimal sign
    // of the system locale.
    if (record.repeat != 0)
        line(QStringLiteral("Repeat sequence every ") +
             QLocale::system().toString(record.repeatIntervalMs / 1000.0, 'g', QLocale::FloatingPointShortest) +
             QStringLiteral(" seconds"));
    line(QString());
}

void MdPrint::printReceiveBlock(int index)
{
    const ReceiveSequenceRecord& record = m_lists.receiveSequence(index);
    line(QString::number(index) + QStringLiteral(" - ") + record.name, true);
    line(record.sequence.getSeqPrintText(m_options.textSetup.sequenceDisplayMode));
    line(record.active != 0 ? QStringLiteral("Receive sequence is active")
                            : QStringLiteral("Receive sequence is inactive"));
    // A negative index means that no send sequence answers this one, so it must be tested before
    // the lookup.
    const int answer = m_lists.answerIndexOf(index);
    if (answer >= 0)
        line(QStringLiteral("Respond with the following send sequence: ") + m_lists.sendSequence(answer).name);
    if (!record.comment.isEmpty())
        line(QStringLiteral("After receiving the sequence, insert comment: ") + record.comment);
    // The combined case has to be tested first; either single test would also match it and hide
    // the other half. These flags count only above 0, whereas active counts for any value but 0.
    if (record.lineBreakAfterComment > 0 && record.timeStampAfterComment > 0)
        line(QStringLiteral("Line break and time stamp after comment"));
    else if (record.lineBreakAfterComment > 0)
        line(QStringLiteral("Line break after comment"));
    else if (record.timeStampAfterComment > 0)
        line(QStringLiteral("Time stamp after comment"));
    if (record.snapshotTrigger > 0)
        line(QStringLiteral("Use as a trigger when taking a snapshot"));
    if (record.stopCommunication > 0)
        line(QStringLiteral("Stop communication after detecting this sequence"));
    line(QString());
}
