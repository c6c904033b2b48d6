/*
 * Builds the markup of the log files as strings and writes their headers and footers through
 * ClOutputFile. formatLogText marks up single texts, while writeLogFileHeader and
 * writeLogFileFooter frame the file around them. In RTF these parts depend on each other: the
 * prolog opens a group and defines the colour table, texts and headers refer to its entries by
 * number, and the footer closes the group. User text is escaped before any markup is added, since
 * escaping later would destroy the markup.
 */
#include "output/logformat.h"

#include "model/productinfo.h"
#include "output/outputfile.h"

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Keeps any style within the three entries used per style: -1 gives 0, 5 gives 2.
int styleIndex(int style) { return std::clamp(style, 0, 2); }

// Backslash and braces escaped, form feeds as line words.
void escapeRtfText(QString& text)
{
    // The backslash goes first; otherwise the backslashes added for braces and form feeds would be
    // doubled.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('{'), QStringLiteral("\\{"));
    text.replace(QLatin1Char('}'), QStringLiteral("\\}"));
    text.replace(QChar(12), QStringLiteral("\\line "));
}

} // namespace

void escapeHtmlText(QString& text)
{
    // The ampersand goes first, or the entities made below would be escaped again: "<" would end
    // as "&amp;lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
}

int getColorRed(int color) { return color & 0xFF; }
int getColorGreen(int color) { return (color >> 8) & 0xFF; }
int getColorBlue(int color) { return (color >> 16) & 0xFF; }

// Each part is padded to two digits, so the result keeps its six places. Colour 33023 is red 255,
// green 128, blue 0 and gives "FF8000".
QString colorToHtmlHex(int color)
{
    return QStringLiteral("%1%2%3")
        .arg(getColorRed(color), 2, 16, QLatin1Char('0'))
        .arg(getColorGreen(color), 2, 16, QLatin1Char('0'))
        .arg(getColorBlue(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

int getRtfCharsetForCodePage(int codePage)
{
    switch (codePage) {
    case 874: return 222;
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    // Code page 1252 lands here as well and gets 0.
    default: return 0;
    }
}

void formatLogText(const UserOptions& options, int representation, int style, int format, QString& text)
{
    (void)representation;
    const auto s = static_cast<size_t>(styleIndex(style));
    const TextSetupOptions& look = options.textSetup;
    // Compared before any change to the text; the escaping and markup below would make the
    // comparison fail.
    const bool lineBreak = text == kCrLf;
    if (format == LOGFORMAT_HTML) {
        if (!lineBreak) {
            // Escaping precedes the tags so that they stay markup. With all three styles set, the
            // nesting is u around i around b.
            escapeHtmlText(text);
            if (look.CommTextBold[s])
                text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            if (look.CommTextItalics[s])
                text = QStringLiteral("<i>") + text + QStringLiteral("</i>");
            if (look.CommTextUnderline[s])
                text = QStringLiteral("<u>") + text + QStringLiteral("</u>");
            // The template is filled before the data go in, so the log never alters
            // what it records (data may hold a placeholder's text).
            QString element = options.logFile.htmlLogDataElementTemplate;
            element.replace(QStringLiteral("%TEXTCOLOR%"), colorToHtmlHex(options.colors.CommTextColor[s]));
            element.replace(QStringLiteral("%DATA%"), text);
            text = element;
        }
        // The line break of the source stands inside the tag: the data element of the
        // default header keeps white space ("pre-wrap"), and a line break beside the
        // "<br>" would show every line twice apart in a browser.
        text.replace(kCrLf, QStringLiteral("<br\r\n>"));
    } else if (format == LOGFORMAT_RTF) {
        if (!lineBreak) {
            escapeRtfText(text);
            // Colour table entries count from 1, so style 0 uses \cf1. The blank ends the control
            // word and is not shown.
            text = QStringLiteral("\\cf") + QString::number(s + 1) + QLatin1Char(' ') + text;
            // No blank is needed after the opening word because a backslash follows it. Bold "a{b"
            // in style 1 becomes "\b\cf2 a\{b\b0 ", where the last blank only ends the word.
            if (look.CommTextBold[s])
                text = QStringLiteral("\\b") + text + QStringLiteral("\\b0 ");
            if (look.CommTextItalics[s])
                text = QStringLiteral("\\i") + text + QStringLiteral("\\i0 ");
            if (look.CommTextUnderline[s])
                text = QStringLiteral("\\ul") + text + QStringLiteral("\\ulnone");
        }
        // Runs for data with embedded breaks as well as for a lone break. The CR LF kept behind
        // \line ends the control word and breaks the line in the file, without adding a second
        // break on display.
        text.replace(kCrLf, QStringLiteral("\\line\r\n"));
    }
}

QString buildRtfLogProlog(const UserOptions& options, const Tweaks& tweaks)
{
    QString prolog = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\cpg%CODEPG\\fcharset%CHARSET %FONT;}}"
        "{\\colortbl ;\\red%R0\\green%G0\\blue%B0;\\red%R1\\green%G1\\blue%B1;\\red%R2\\green%G2\\blue%B2;"
        "\\red0\\green0\\blue0;}\\f0\\fs%FSIZE ");
    prolog.replace(QStringLiteral("%CODEPG"), QString::number(tweaks.RtfAnsiCodepage));
    // The font entry names its code page only when it is not the document's.
    prolog.replace(QStringLiteral("\\cpg1252"), QString());
    // With code page 1252 the entry has just become \cpg1252 and is removed. \ansicpg1252 at the
    // start is untouched, because no backslash stands directly before its "cpg".
    prolog.replace(QStringLiteral("%CHARSET"), QString::number(getRtfCharsetForCodePage(tweaks.RtfAnsiCodepage)));
    for (int i = 0; i < 3; ++i) {
        const int color = options.colors.CommTextColor[static_cast<size_t>(i)];
        const QString n = QString::number(i);
        prolog.replace(QStringLiteral("%R") + n, QString::number(getColorRed(color)));
        prolog.replace(QStringLiteral("%G") + n, QString::number(getColorGreen(color)));
        prolog.replace(QStringLiteral("%B") + n, QString::number(getColorBlue(color)));
    }
    prolog.replace(QStringLiteral("%FONT"), getCommWindowFontName(options.textSetup));
    // RTF gives font sizes in half points: size 10 is written as \fs20.
    prolog.replace(QStringLiteral("%FSIZE"), QString::number(2 * options.textSetup.DispFontSize));
    return prolog;
}

QString getLogStartStopText(int representation, bool stopped, const QString& timeStamp)
{
    static const char* const names[] = {"(ASCII)", "(HEX)", "(Decimal)", "(Binary)"};
    QString text = QStringLiteral("Travinel Log File ");
    // Outside 0..3 no name is added, which also keeps the array index in range.
    if (representation >= 0 && representation <= 3)
        text += QLatin1String(names[representation]);
    text += QStringLiteral(" - ");
    text += stopped ? QStringLiteral("Stopped ") : QStringLiteral("Started ");
    return text + timeStamp;
}

QString formatRtfHeaderText(const QString& text)
{
    QString out = text;
    escapeRtfText(out);
    // Added after escaping, or its backslash would be doubled. Entry 4 is the fixed black that the
    // prolog puts behind the three style colours.
    out = QStringLiteral("\\cf4 ") + out;
    out.replace(kCrLf, QStringLiteral("\\par\r\n"));
    return out;
}

void writeLogFileHeader(const UserOptions& options, const QString& rtfLogProlog, ClOutputFile& writer,
                        const QString& startText)
{
    const LogFileOptions& log = options.logFile;
    switch (log.logFormat) {
    case LOGFORMAT_TEXT:
        if (!log.logNoHeaders) {
            writer.WriteInFile(startText, false);
            writer.NextLine(false);
        }
        break;
    case LOGFORMAT_RTF:
        // A file that already has an RTF header gets no second prolog. The prolog does not depend
        // on logNoHeaders, as the log texts need its colour table in any case.
        if (!writer.hasRtfHeader())
            writer.WriteInFile(rtfLogProlog, false);
        if (!log.logNoHeaders)
            writer.WriteInFile(formatRtfHeaderText(startText + kCrLf), false);
        break;
    // Takes HTML and any unknown format. The template is written even with logNoHeaders, only with
    // an empty message, because it holds the frame of the page.
    default: {
        QString message = startText;
        escapeHtmlText(message);
        QString header = log.htmlLogHeaderTemplate;
        header.replace(QStringLiteral("%BACKCOLOR%"), colorToHtmlHex(options.colors.DispBack));
        // The message goes in last and already escaped, so placeholder text inside it is not
        // replaced.
        header.replace(QStringLiteral("%HEADERMSG%"), log.logNoHeaders ? QString() : message);
        writer.WriteInFile(header, false);
        writer.NextLine(false);
        break;
    }
    }
}

void writeLogFileFooter(const UserOptions& options, ClOutputFile& writer, const QString& stopText)
{
    const LogFileOptions& log = options.logFile;
    switch (log.logFormat) {
    case LOGFORMAT_TEXT:
        if (!log.logNoHeaders)
            writer.WriteInFile(kCrLf + kCrLf + stopText, false);
        // Written with or without a stop text, so a session appended later stands apart from this
        // one.
        writer.WriteInFile(kCrLf + kCrLf, false);
        break;
    case LOGFORMAT_RTF:
        if (!log.logNoHeaders)
            writer.WriteInFile(formatRtfHeaderText(kCrLf + kCrLf + stopText + kCrLf + kCrLf), false);
        // Closes the group opened by the prolog, so it is written even when headers are switched
        // off.
        writer.WriteInFile(kRtfLogFooter, false);
        break;
    default: {
        QString message = stopText;
        escapeHtmlText(message);
        QString footer = log.htmlLogFooterTemplate;
        // As in the header, logNoHeaders empties only the message; the rest of the template is
        // still written.
        footer.replace(QStringLiteral("%FOOTERMSG%"), log.logNoHeaders ? QString() : message);
        writer.WriteInFile(footer, false);
        writer.NextLine(false);
        break;
    }
    }
}
