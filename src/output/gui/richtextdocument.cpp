/*
 * Converts both ways between QTextDocument and the run list of the RTF subset. Going out, a range
 * of the document is walked block by block and fragment by fragment, and each piece becomes a run
 * with colour, style and size; rtfFromText then writes the RTF. Coming in, the text is parsed into
 * runs, which are inserted at a cursor on top of a base format. In runs, colour -1 and size 0 mean
 * that nothing special is set, and both directions rely on this.
 */
#include "output/gui/richtextdocument.h"

#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Red goes into the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
// insertRtfText takes it apart in the same order.
int colorValue(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

// Text taken from a Qt document may hold Unicode separators instead of newlines; both kinds become
// "\n".
QString paragraphsAsNewlines(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

RtfTextRun runFromFormat(const QString& text, const QTextCharFormat& format, int fontSize)
{
    RtfTextRun run;
    run.text = text;
    run.color = format.foreground().style() == Qt::NoBrush ? -1 : colorValue(format.foreground().color());
    run.bold = format.fontWeight() >= QFont::Bold;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    // Run sizes are whole points, so 10.4 becomes 10. With a document size of 10 that is no
    // difference, and the run stores 0.
    const int points = format.hasProperty(QTextFormat::FontPointSize)
                           ? static_cast<int>(std::lround(format.fontPointSize()))
                           : 0;
    run.fontSize = points > 0 && points != fontSize ? points : 0;
    return run;
}

} // namespace

bool isRtfText(const QString& text) { return text.trimmed().startsWith(QStringLiteral("{\\rtf")); }

RtfText rtfTextFromDocument(const QTextDocument& document, int from, int to, const QString& fontName, int fontSize)
{
    RtfText out;
    out.fontName = fontName;
    out.fontSize = fontSize;
    // characterCount() includes the closing paragraph end, which is no text. An empty document
    // gives 0 here and returns without runs, but with font name and size set.
    const int last = document.characterCount() - 1;
    const int start = std::clamp(from, 0, last);
    // A negative end means the end of the document; an end before the start is raised to it and
    // gives an empty range.
    const int end = to < 0 ? last : std::clamp(to, start, last);
    if (start >= end)
        return out;
    QTextCharFormat lastFormat;
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // Serves an empty paragraph, which has no fragment to take a format from.
        lastFormat = block.charFormat();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fs = fragment.position();
            const int fe = fs + fragment.length();
            // Cuts the fragment to the range. For "ab", paragraph end, "cd" and the range 1 to 4,
            // the runs hold "b", the line break at position 2, and "c".
            const int s = std::max(fs, start);
            const int e = std::min(fe, end);
            if (s < e) {
                out.append(runFromFormat(paragraphsAsNewlines(fragment.text().mid(s - fs, e - s)),
                                         fragment.charFormat(), fontSize));
                lastFormat = fragment.charFormat();
            }
        }
        const int breakAt = block.position() + block.length() - 1;
        // The last block has no break to write, and a break outside the range is left out.
        if (block.next().isValid() && breakAt >= start && breakAt < end) {
            RtfTextRun lineBreak = runFromFormat(QStringLiteral("\n"), lastFormat, fontSize);
            // A line break takes the format of what stands before it, so runs join.
            if (!out.runs.isEmpty()) {
                const RtfTextRun& previous = out.runs.last();
                lineBreak.color = previous.color;
                lineBreak.bold = previous.bold;
                lineBreak.italic = previous.italic;
                lineBreak.underline = previous.underline;
                lineBreak.fontSize = previous.fontSize;
            }
            out.append(lineBreak);
        }
    }
    return out;
}

QString documentRtf(const QTextDocument& document, int from, int to, const QString& fontName, int fontSize)
{
    return rtfFromText(rtfTextFromDocument(document, from, to, fontName, fontSize));
}

void insertRtfText(QTextCursor& cursor, const QString& rtfOrPlain, const QTextCharFormat& base)
{
    RtfText rich;
    // A text that looks like RTF but can't be parsed is also inserted as plain text, markup
    // included.
    if (!isRtfText(rtfOrPlain) || !rtfToText(rtfOrPlain, rich)) {
        QString plain = rtfOrPlain;
        // CR LF must be replaced before the single CR, or each pair would end up as two line
        // breaks.
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        cursor.insertText(plain, base);
        return;
    }
    for (const RtfTextRun& run : rich.runs) {
        // Each run starts from base again, so no attribute leaks into the next. Runs only add
        // styles: a bold base stays bold.
        QTextCharFormat format = base;
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        if (run.italic)
            format.setFontItalic(true);
        if (run.underline)
            format.setFontUnderline(true);
        if (run.color >= 0)
            format.setForeground(QColor(run.color & 0xFF, (run.color >> 8) & 0xFF, (run.color >> 16) & 0xFF));
        // The run's own size wins, then the document's; if both are 0, the size of base stays.
        const int points = run.fontSize > 0 ? run.fontSize : rich.fontSize;
        if (points > 0)
            format.setFontPointSize(points);
        cursor.insertText(run.text, format);
    }
}

void setDocumentRtf(QTextDocument& document, const QString& rtfOrPlain, const QTextCharFormat& base)
{
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Removing the text leaves one empty paragraph that may keep its old character format. Both
    // formats are reset so that even an empty new text starts out in base.
    cursor.setCharFormat(base);
    cursor.setBlockCharFormat(base);
    insertRtfText(cursor, rtfOrPlain, base);
}
