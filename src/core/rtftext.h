#pragma once
// A small subset of RTF for the clipboard, documentation files and RTF logs: one
// font table, a colour table, and runs of text that are bold, italic, underlined,
// coloured or sized. Written as 7-bit text: Windows-1252 characters above 127 as
// \'hh, others as \uN with a "?" fallback. Reading takes the same subset from any
// RTF; unknown control words are ignored and unknown destinations skipped.
#include <QList>
#include <QString>

// One run of text in one character format. Line breaks inside text are "\n".
struct RtfTextRun {
    QString text;
    int color = -1;      // 24-bit colour, red in bits 0..7; -1 for the default colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int fontSize = 0;    // points; 0 for the document's size

    bool operator==(const RtfTextRun&) const = default;
    bool sameFormat(const RtfTextRun& other) const
    {
        return color == other.color && bold == other.bold && italic == other.italic &&
               underline == other.underline && fontSize == other.fontSize;
    }
};

struct RtfText {
    QString fontName;    // the first font of the font table
    int fontSize = 0;    // points; 0: none given
    QList<RtfTextRun> runs;

    // Appends text in the format of run, joining it to the last run when the
    // format is the same.
    void append(const RtfTextRun& run);
    // The text of all runs.
    QString plainText() const;
};

// The complete RTF text. Colours are numbered in their order of first use;
// "\n" becomes \par, a tab \tab.
QString rtfFromText(const RtfText& text);

// The RTF prolog up to the first run (header, font and colour tables, default
// format) for a font, size and colour table; the text of runs written by
// rtfRunText with the same colour table follows, and "}" closes it.
QString rtfProlog(const QString& fontName, int fontSize, const QList<int>& colorTable);
// One run as RTF, using the colour's index in colorTable (+1; 0 is the default
// colour). Opens and closes its own group.
QString rtfRunText(const RtfTextRun& run, const QList<int>& colorTable);

// Reads RTF into runs; false when the text does not start with "{\rtf" (after
// blanks). \par and \line give "\n", \tab a tab; a missing closing brace ends
// the text.
bool rtfToText(const QString& rtf, RtfText& text);
