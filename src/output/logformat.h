#pragma once
// The bytes of the communication log files: the markup of each text in HTML and RTF,
// the headers and footers with their start and stop texts, and the RTF prolog with
// its font and colour tables, which the RTF log shares with the coloured
// communication windows. Text styles: 0 comments, headers and program messages,
// 1 data of side 0, 2 data of side 1. Colours hold red in bits 0..7.
#include "model/optionvalues.h"

#include <QString>

class ClOutputFile;

// Log file formats.
enum LogFormatValue : int {
    LOGFORMAT_TEXT = 0,
    LOGFORMAT_HTML = 1,
    LOGFORMAT_RTF = 2,
};

// "&", "<", ">" and the double quote as HTML entities; nothing else.
void escapeHtmlText(QString& text);
// Six upper-case hexadecimal digits, red first ("FFFFFF" for white).
QString colorToHtmlHex(int color);
int getColorRed(int color);
int getColorGreen(int color);
int getColorBlue(int color);
// The RTF character set of a Windows code page (0 for those without one of their own).
int getRtfCharsetForCodePage(int codePage);

// Marks up one text of a style for HTML (format 1) or RTF (format 2) in place; any
// other format leaves it unchanged. A text that is exactly CR LF gets no element or
// colour word, only the format's line break. HTML line breaks are "<br", CR LF, ">":
// one break in a browser, one line in the file.
void formatLogText(const UserOptions& options, int representation, int style, int format, QString& text);

// The RTF prolog from the options: code page and character set of RtfAnsiCodepage,
// the communication font and size, colour table 1 comments, 2 side 0, 3 side 1,
// 4 black. Ends with a blank.
QString buildRtfLogProlog(const UserOptions& options, const Tweaks& tweaks);
inline const QString kRtfLogFooter = QStringLiteral("}");

// "Travinel Log File (HEX) - Started " and the time stamp.
QString getLogStartStopText(int representation, bool stopped, const QString& timeStamp);
// A header or footer text in black (colour 4), its line breaks as paragraph marks.
QString formatRtfHeaderText(const QString& text);

// Header and footer of one log file in the options' format, written with errors
// raised (OutputFileError). startText / stopText: getLogStartStopText.
void writeLogFileHeader(const UserOptions& options, const QString& rtfLogProlog, ClOutputFile& writer,
                        const QString& startText);
void writeLogFileFooter(const UserOptions& options, ClOutputFile& writer, const QString& stopText);
