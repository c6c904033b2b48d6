/*
 * Writes formatted text runs as RTF and reads RTF back into runs. rtfFromText first collects the
 * colours, then joins rtfProlog, one rtfRunText group per run and the closing brace; prolog and
 * runs must get the same colour list, since runs refer to colours by position. rtfToText hands the
 * text to RtfReader, which keeps a stack of group states and gathers equally formatted characters
 * into runs. Sizes are points in the runs but half points in RTF, and colours are integers with
 * red in the lowest byte.
 */
#include "rtftext.h"

#include "ansi.h"

#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The backslash and brace test must come before the plain ASCII range, which contains these
// characters. A control word needs an end, or following letters would join it: the blank does this
// for \tab, the line break for \par.
void appendEscaped(QString& out, const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == u'\n') {
            out += QStringLiteral("\\par") + kCrLf;
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            const int b = ansi::fromChar(c);
            if (b >= 0 && b <= 0xFF) {
                out += QStringLiteral("\\'") + QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
            } else {
                // Signed 16-bit value, then the fallback for readers without Unicode.
                out += QStringLiteral("\\u") + QString::number(static_cast<qint16>(u)) + QLatin1Char('?');
            }
        }
    }
}

QString colorEntry(int color)
{
    // For example, 0xFF8000 gives red 0, green 128 and blue 255.
    return QStringLiteral("\\red%1\\green%2\\blue%3;")
        .arg(color & 0xFF)
        .arg((color >> 8) & 0xFF)
        .arg((color >> 16) & 0xFF);
}

} // namespace

void RtfText::append(const RtfTextRun& run)
{
    if (run.text.isEmpty())
        return;
    // Neighbouring runs of equal format are joined, so callers may append text in small pieces
    // without splitting runs.
    if (!runs.isEmpty() && runs.last().sameFormat(run))
        runs.last().text += run.text;
    else
        runs.append(run);
}

QString RtfText::plainText() const
{
    QString all;
    for (const RtfTextRun& run : runs)
        all += run.text;
    return all;
}

// Leaves the document's outer brace open, so runs can be added behind it; rtfFromText writes the
// closing one.
QString rtfProlog(const QString& fontName, int fontSize, const QList<int>& colorTable)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 ");
    appendEscaped(out, fontName);
    out += QStringLiteral(";}}") + kCrLf;
    // The lone semicolon is the empty entry 0, the default colour, so the first colour of the list
    // is number 1.
    out += QStringLiteral("{\\colortbl ;");
    for (int color : colorTable)
        out += colorEntry(color);
    out += QStringLiteral("}") + kCrLf;
    // \plain resets the character format, so the size has to follow it; 10 points are written as
    // \fs20.
    out += QStringLiteral("\\pard\\plain\\f0");
    if (fontSize > 0)
        out += QStringLiteral("\\fs") + QString::number(fontSize * 2);
    out += QLatin1Char(' ');
    return out;
}

QString rtfRunText(const RtfTextRun& run, const QList<int>& colorTable)
{
    // Each run is a group of its own, so its format ends at the brace and nothing has to be
    // switched off. A bold "Hi" gives {\b Hi}, an unformatted one {Hi}.
    QString out = QStringLiteral("{");
    if (run.color >= 0) {
        const qsizetype index = colorTable.indexOf(run.color);
        // A colour not in the table is left out, and the run then shows in the default colour.
        if (index >= 0)
            out += QStringLiteral("\\cf") + QString::number(index + 1);
    }
    if (run.bold)
        out += QStringLiteral("\\b");
    if (run.italic)
        out += QStringLiteral("\\i");
    if (run.underline)
        out += QStringLiteral("\\ul");
    if (run.fontSize > 0)
        out += QStringLiteral("\\fs") + QString::number(run.fontSize * 2);
    // The blank ends a control word; after the bare brace it would be text.
    if (out.size() > 1)
        out += QLatin1Char(' ');
    appendEscaped(out, run.text);
    out += QLatin1Char('}');
    return out;
}

QString rtfFromText(const RtfText& text)
{
    // Distinct colours in the order of first use; negative means no colour. Runs coloured 255, 0
    // and 255 give the list 255, 0 and the references \cf1, \cf2 and \cf1.
    QList<int> colors;
    for (const RtfTextRun& run : text.runs)
        if (run.color >= 0 && !colors.contains(run.color))
            colors.append(run.color);
    QString out = rtfProlog(text.fontName, text.fontSize, colors);
    for (const RtfTextRun& run : text.runs)
        out += rtfRunText(run, colors);
    out += QLatin1Char('}');
    return out;
}

// ---- reading ------------------------------------------------------------------------------

namespace {

// Where the characters of a group go: into runs, nowhere, into the font name, or into the colour
// table, where only semicolons count.
enum class Destination { Text, Skip, FontTable, ColorTable };

// Copied when a group opens and dropped when it closes, which brings back the format of the
// surrounding group.
struct GroupState {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colorIndex = 0;
    // Zero means that no size was given yet.
    int halfPoints = 0;
    int unicodeSkip = 1;
};

// Names groups whose content is not body text. Groups nested in them are dropped as well, because
// they inherit the Skip destination; for "field" this includes the displayed result.
bool isSkippedDestination(const QString& word)
{
    static const QStringList words = {
        QStringLiteral("stylesheet"), QStringLiteral("info"), QStringLiteral("pict"), QStringLiteral("object"),
        QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("headerl"), QStringLiteral("headerr"),
        QStringLiteral("headerf"), QStringLiteral("footerl"), QStringLiteral("footerr"), QStringLiteral("footerf"),
        QStringLiteral("listtable"), QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"),
        QStringLiteral("generator"), QStringLiteral("xmlnstbl"), QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"), QStringLiteral("datastore"),
        QStringLiteral("filetbl"), QStringLiteral("revtbl"), QStringLiteral("footnote"), QStringLiteral("field"),
        QStringLiteral("fldinst"), QStringLiteral("bkmkstart"), QStringLiteral("bkmkend"), QStringLiteral("nonshppict"),
        QStringLiteral("shp"), QStringLiteral("author"), QStringLiteral("title"), QStringLiteral("operator"),
    };
    return words.contains(word);
}

// Good for one read() only, as its state is not reset. It keeps references, so both the source and
// the result must outlive it.
class RtfReader {
public:
    RtfReader(const QString& rtf, RtfText& out) : m_rtf(rtf), m_out(out) {}

    void read()
    {
        // A bottom state below the document's own group. The depth is 2 inside the document and 3
        // inside a run group, and a return to 1 ends the reading, so text behind the last brace is
        // ignored.
        m_stack.append(GroupState{});
        qsizetype i = 0;
        const qsizetype n = m_rtf.size();
        while (i < n) {
            const QChar c = m_rtf[i];
            if (c == u'{') {
                m_stack.append(m_stack.last());
                ++i;
            } else if (c == u'}') {
                closeGroup();
                if (m_stack.size() <= 1) // the document's own group has ended
                    break;
                ++i;
            } else if (c == u'\\') {
                i = controlAt(i + 1);
            } else {
                // Raw line breaks only lay out the source; line ends in the text come from \par,
                // \line or an escaped break.
                if (c != u'\r' && c != u'\n')
                    character(c);
                ++i;
            }
        }
        // The last run is still pending here, also when the input stops before its closing brace.
        flush();
    }

private:
    GroupState& state() { return m_stack.last(); }

    void closeGroup()
    {
        if (m_stack.isEmpty())
            return;
        const GroupState closing = m_stack.takeLast();
        // Nested font groups inherit the FontTable destination, so the name is taken when the
        // inner group closes: "Arial;" becomes "Arial". A null m_fontName means that no font
        // character was seen.
        if (closing.destination == Destination::FontTable && !m_fontName.isNull() && m_out.fontName.isEmpty()) {
            QString name = m_fontName.trimmed();
            if (name.endsWith(u';'))
                name.chop(1);
            m_out.fontName = name.trimmed();
        }
        // Only the close of the outermost font group ends the table, not that of a single font
        // inside it.
        if (closing.destination == Destination::FontTable &&
            (m_stack.isEmpty() || m_stack.last().destination != Destination::FontTable))
            m_fontDone = true;
    }

    // Reads the control word or symbol after a backslash at i; returns the next index.
    qsizetype controlAt(qsizetype i)
    {
        const qsizetype n = m_rtf.size();
        if (i >= n)
            return i;
        const QChar c = m_rtf[i];
        if (c.isLetter() && c.unicode() < 0x80) {
            qsizetype j = i;
            while (j < n && m_rtf[j].isLetter() && m_rtf[j].unicode() < 0x80)
                ++j;
            const QString word = m_rtf.mid(i, j - i);
            bool hasParameter = false;
            int parameter = 0;
            qsizetype k = j;
            if (k < n && (m_rtf[k] == u'-' || m_rtf[k].isDigit())) {
                qsizetype d = k + (m_rtf[k] == u'-' ? 1 : 0);
                while (d < n && m_rtf[d].isDigit())
                    ++d;
                bool ok = false;
                // A lone '-' or a number too large for int fails to convert and leaves the word
                // without a parameter, with the value 0.
                parameter = m_rtf.mid(k, d - k).toInt(&ok);
                hasParameter = ok;
                k = d;
            }
            // One blank belongs to the control word and any further one is text. For "\fs24 x" the
            // returned index is that of 'x'.
            if (k < n && m_rtf[k] == u' ')
                ++k;
            controlWord(word, hasParameter, parameter);
            return k;
        }
        if (c == u'\'') {
            bool ok = false;
            const int value = m_rtf.mid(i + 1, 2).toInt(&ok, 16);
            if (ok)
                character(ansi::toChar(static_cast<unsigned char>(value)));
            // Passes the quote and two digits even if they are not hex. At the end of the input
            // this may lie beyond the size, which stops the loop in read().
            return i + 3;
        }
        if (c == u'*') {
            // An ignorable destination: skipped, as none of them is ours.
            state().destination = Destination::Skip;
            return i + 1;
        }
        if (c == u'\r' || c == u'\n') {
            character(QLatin1Char('\n'));
            return i + 1;
        }
        if (c == u'~')
            character(QChar(0xA0));
        else if (c == u'_')
            character(QLatin1Char('-'));
        else if (c == u'\\' || c == u'{' || c == u'}')
            character(c);
        // Other symbols, such as the optional hyphen \-, are dropped without output.
        return i + 1;
    }

    void controlWord(const QString& word, bool hasParameter, int parameter)
    {
        GroupState& s = state();
        if (s.destination == Destination::Skip)
            return;
        if (s.destination == Destination::ColorTable) {
            if (word == u"red")
                m_red = parameter;
            else if (word == u"green")
                m_green = parameter;
            else if (word == u"blue")
                m_blue = parameter;
            // Tells a written black, whose value is 0, from an empty entry.
            m_colorGiven = true;
            return;
        }
        if (word == u"fonttbl") {
            s.destination = Destination::FontTable;
            return;
        }
        if (word == u"colortbl") {
            s.destination = Destination::ColorTable;
            return;
        }
        if (isSkippedDestination(word)) {
            s.destination = Destination::Skip;
            return;
        }
        // Font descriptions carry words such as \f0 or \fnil, which must not change the text
        // format.
        if (s.destination == Destination::FontTable)
            return;
        // A bare \b switches on, \b0 switches off.
        const bool on = !hasParameter || parameter != 0;
        if (word == u"par" || word == u"line") {
            character(QLatin1Char('\n'));
        } else if (word == u"tab") {
            character(QLatin1Char('\t'));
        } else if (word == u"b") {
            s.bold = on;
        } else if (word == u"i") {
            s.italic = on;
        } else if (word == u"ul") {
            s.underline = on;
        } else if (word == u"ulnone") {
            s.underline = false;
        } else if (word == u"cf") {
            s.colorIndex = parameter;
        } else if (word == u"fs") {
            s.halfPoints = parameter;
            // The first size at document level before any text becomes the default size, so \fs20
            // gives 10 points. Inside a run group the depth is 3 and the size belongs to that run
            // alone.
            if (m_stack.size() <= 2 && !m_textSeen && m_out.fontSize == 0)
                m_out.fontSize = parameter / 2;
        } else if (word == u"plain") {
            s.bold = s.italic = s.underline = false;
            s.colorIndex = 0;
        } else if (word == u"uc") {
            s.unicodeSkip = parameter;
        } else if (word == u"u") {
            // Values above 32767 are written as negative numbers: -1279 + 65536 = 64257.
            character(QChar(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter)));
            // Set after the character is stored, since character() would otherwise drop the real
            // one in place of its fallback.
            m_skipCount = s.unicodeSkip;
        } else if (word == u"lquote") {
            character(QChar(0x2018));
        } else if (word == u"rquote") {
            character(QChar(0x2019));
        } else if (word == u"ldblquote") {
            character(QChar(0x201C));
        } else if (word == u"rdblquote") {
            character(QChar(0x201D));
        } else if (word == u"bullet") {
            character(QChar(0x2022));
        } else if (word == u"endash") {
            character(QChar(0x2013));
        } else if (word == u"emdash") {
            character(QChar(0x2014));
        } else if (word == u"emspace" || word == u"enspace" || word == u"qmspace") {
            character(QLatin1Char(' '));
        }
    }

    void character(QChar c)
    {
        if (m_skipCount > 0) {
            --m_skipCount;
            return;
        }
        GroupState& s = state();
        switch (s.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            // Only the first font is kept; the semicolon ends its name and later fonts are
            // ignored.
            if (!m_fontDone && !m_firstFontEnded) {
                if (m_fontName.isNull())
                    m_fontName = QString(QLatin1String(""));
                m_fontName += c;
                if (c == u';')
                    m_firstFontEnded = true;
            }
            return;
        case Destination::ColorTable:
            if (c == u';') {
                // Packs red into the lowest byte, as colorEntry expects. An empty entry becomes
                // -1, so a table with the one colour 255 reads as -1, 255, and \cf1 finds 255.
                m_colors.append(m_colorGiven ? (m_red & 0xFF) | ((m_green & 0xFF) << 8) | ((m_blue & 0xFF) << 16)
                                             : -1);
                m_red = m_green = m_blue = 0;
                m_colorGiven = false;
            }
            return;
        case Destination::Text:
            break;
        }
        RtfTextRun run;
        run.bold = s.bold;
        run.italic = s.italic;
        run.underline = s.underline;
        // An index outside the table counts as no colour.
        run.color = s.colorIndex >= 0 && s.colorIndex < m_colors.size() ? m_colors[s.colorIndex] : -1;
        const int points = s.halfPoints / 2;
        // Zero stands for the document's default size. With a default of 10, \fs20 stores 0 and
        // \fs24 stores 12.
        run.fontSize = points > 0 && points != m_out.fontSize ? points : 0;
        // A change of format ends the pending run; until then characters are added to it, even
        // across group borders.
        if (!m_pending.sameFormat(run) && !m_pending.text.isEmpty())
            flush();
        if (m_pending.text.isEmpty()) {
            run.text = c;
            m_pending = run;
        } else {
            m_pending.text += c;
        }
        // From now on \fs can no longer set the default size.
        m_textSeen = true;
    }

    void flush()
    {
        if (!m_pending.text.isEmpty())
            m_out.append(m_pending);
        m_pending = RtfTextRun{};
    }

    const QString& m_rtf;
    RtfText& m_out;
    QList<GroupState> m_stack;
    QString m_fontName;
    bool m_firstFontEnded = false;
    bool m_fontDone = false;
    QList<int> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorGiven = false;
    int m_skipCount = 0;
    bool m_textSeen = false;
    RtfTextRun m_pending;
};

} // namespace

bool rtfToText(const QString& rtf, RtfText& text)
{
    // Cleared before the check, so a refused input leaves an empty result. Only the start of the
    // text is tested: damaged RTF behind it still returns true with whatever could be read.
    text = RtfText{};
    const QString trimmed = rtf.trimmed();
    if (!trimmed.startsWith(QStringLiteral("{\\rtf")))
        return false;
    RtfReader(trimmed, text).read();
    return true;
}
