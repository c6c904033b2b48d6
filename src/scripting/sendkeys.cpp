/*
 * Translates a SendKeys string such as "^a{LEFT 3}" into a list of key chords, each a string of
 * modifiers and an X key name joined by "+", with a repeat count. parseSendKeys runs one Parser
 * over the text. The parser walks it once from left to right with a single position, which the
 * nested calls for parenthesised groups share. Braces are resolved through the table of named keys
 * or, for a single character, through the character table. The caller's list gets the chords only
 * when the whole text parses; otherwise it is emptied.
 */
#include "scripting/sendkeys.h"

#include <QHash>
#include <QStringList>

namespace {

// The names are stored in upper case because the lookup converts the text from the braces with
// toUpper, so {Left} and {LEFT} find the same entry.
const QHash<QString, QString>& namedKeys()
{
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> k{
            {QStringLiteral("BACKSPACE"), QStringLiteral("BackSpace")},
            {QStringLiteral("BS"), QStringLiteral("BackSpace")},
            {QStringLiteral("BKSP"), QStringLiteral("BackSpace")},
            {QStringLiteral("BREAK"), QStringLiteral("Break")},
            {QStringLiteral("CAPSLOCK"), QStringLiteral("Caps_Lock")},
            {QStringLiteral("DELETE"), QStringLiteral("Delete")},
            {QStringLiteral("DEL"), QStringLiteral("Delete")},
            {QStringLiteral("DOWN"), QStringLiteral("Down")},
            {QStringLiteral("END"), QStringLiteral("End")},
            {QStringLiteral("ENTER"), QStringLiteral("Return")},
            {QStringLiteral("ESC"), QStringLiteral("Escape")},
            {QStringLiteral("HELP"), QStringLiteral("Help")},
            {QStringLiteral("HOME"), QStringLiteral("Home")},
            {QStringLiteral("INSERT"), QStringLiteral("Insert")},
            {QStringLiteral("INS"), QStringLiteral("Insert")},
            {QStringLiteral("LEFT"), QStringLiteral("Left")},
            {QStringLiteral("NUMLOCK"), QStringLiteral("Num_Lock")},
            {QStringLiteral("PGDN"), QStringLiteral("Next")},
            {QStringLiteral("PGUP"), QStringLiteral("Prior")},
            {QStringLiteral("PRTSC"), QStringLiteral("Print")},
            {QStringLiteral("RIGHT"), QStringLiteral("Right")},
            {QStringLiteral("SCROLLLOCK"), QStringLiteral("Scroll_Lock")},
            {QStringLiteral("TAB"), QStringLiteral("Tab")},
            {QStringLiteral("UP"), QStringLiteral("Up")},
            {QStringLiteral("ADD"), QStringLiteral("KP_Add")},
            {QStringLiteral("SUBTRACT"), QStringLiteral("KP_Subtract")},
            {QStringLiteral("MULTIPLY"), QStringLiteral("KP_Multiply")},
            {QStringLiteral("DIVIDE"), QStringLiteral("KP_Divide")},
        };
        // The function keys have the same name on both sides, F1 to F16; {F17} is not found and
        // makes the parse fail.
        for (int f = 1; f <= 16; ++f)
            k.insert(QStringLiteral("F%1").arg(f), QStringLiteral("F%1").arg(f));
        return k;
    }();
    return keys;
}

// The X key name of a character.
QString keyOfCharacter(QChar c)
{
    static const QHash<char16_t, QString> signs{
        {u' ', QStringLiteral("space")},        {u'!', QStringLiteral("exclam")},
        {u'"', QStringLiteral("quotedbl")},     {u'#', QStringLiteral("numbersign")},
        {u'$', QStringLiteral("dollar")},       {u'%', QStringLiteral("percent")},
        {u'&', QStringLiteral("ampersand")},    {u'\'', QStringLiteral("apostrophe")},
        {u'(', QStringLiteral("parenleft")},    {u')', QStringLiteral("parenright")},
        {u'*', QStringLiteral("asterisk")},     {u'+', QStringLiteral("plus")},
        {u',', QStringLiteral("comma")},        {u'-', QStringLiteral("minus")},
        {u'.', QStringLiteral("period")},       {u'/', QStringLiteral("slash")},
        {u':', QStringLiteral("colon")},        {u';', QStringLiteral("semicolon")},
        {u'<', QStringLiteral("less")},         {u'=', QStringLiteral("equal")},
        {u'>', QStringLiteral("greater")},      {u'?', QStringLiteral("question")},
        {u'@', QStringLiteral("at")},           {u'[', QStringLiteral("bracketleft")},
        {u'\\', QStringLiteral("backslash")},   {u']', QStringLiteral("bracketright")},
        {u'^', QStringLiteral("asciicircum")},  {u'_', QStringLiteral("underscore")},
        {u'`', QStringLiteral("grave")},        {u'{', QStringLiteral("braceleft")},
        {u'|', QStringLiteral("bar")},          {u'}', QStringLiteral("braceright")},
        {u'~', QStringLiteral("asciitilde")},   {u'\t', QStringLiteral("Tab")},
        {u'\n', QStringLiteral("Return")},      {u'\r', QStringLiteral("Return")},
    };
    const char16_t u = c.unicode();
    // Compares with the ASCII ranges on purpose: a letter such as ä must not pass as its own name
    // but reach the Unicode form at the end, where 0xE4 becomes "U00E4". Case is kept, so "A"
    // stays "A" and no shift is added.
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return QString(c);
    if (const auto it = signs.constFind(u); it != signs.constEnd())
        return *it;
    // Any other character by its Unicode key name.
    return QStringLiteral("U%1").arg(int(u), 4, 16, QLatin1Char('0')).toUpper();
}

class Parser {
public:
    explicit Parser(const QString& keys) : m_keys(keys) {}

    bool parse(QList<KeyChord>& chords)
    {
        if (!sequence(QStringList(), false, chords))
            return false;
        return m_pos == m_keys.size();
    }

    bool tooDeep() const { return m_tooDeep; }

private:
    // Keys up to the end, or up to ")" inside a group; outer holds the group's modifiers.
    bool sequence(const QStringList& outer, bool inGroup, QList<KeyChord>& chords)
    {
        // Pending modifiers start from those of the enclosing groups and fall back to them after
        // each key or group. "+(a^b)c" therefore gives shift+a, shift+ctrl+b and a plain c.
        QStringList modifiers = outer;
        while (m_pos < m_keys.size()) {
            const QChar c = m_keys[m_pos];
            if (c == u'+' || c == u'^' || c == u'%') {
                const QString m = c == u'+' ? QStringLiteral("shift") : c == u'^' ? QStringLiteral("ctrl")
                                                                                    : QStringLiteral("alt");
                // A repeated modifier counts once: "++a" is shift+a, and so is "+(+a)".
                if (!modifiers.contains(m))
                    modifiers << m;
                ++m_pos;
                continue;
            }
            // Only the call that was started by "(" may consume the ")"; at the top level it has
            // no partner and the text is rejected.
            if (c == u')') {
                if (!inGroup)
                    return false;
                ++m_pos;
                return true;
            }
            if (c == u'(') {
                // Each group is a level of recursion: bounded.
                if (++m_depth > kMaxSendKeysGroupDepth) {
                    // Remembered apart from the plain failure so that parseSendKeys can name the
                    // nesting limit in its message.
                    m_tooDeep = true;
                    return false;
                }
                ++m_pos;
                if (!sequence(modifiers, true, chords))
                    return false;
                // The depth counts the groups open at the moment, so any number of groups side by
                // side, as in "(a)(b)", stays at depth 1.
                --m_depth;
            } else if (c == u'{') {
                QString key;
                int repeat = 1;
                if (!braces(key, repeat))
                    return false;
                // A count of 0, as in "{LEFT 0}", is valid and adds no chord, yet it still uses up
                // the pending modifiers.
                if (repeat > 0)
                    chords << KeyChord{joined(modifiers, key), repeat};
            } else if (c == u'}') {
                return false;
            } else {
                ++m_pos;
                // A bare "~" means Enter and has to be caught here, as keyOfCharacter would return
                // the tilde sign; "{~}" is the way to type that sign.
                chords << KeyChord{joined(modifiers, c == u'~' ? QStringLiteral("Return") : keyOfCharacter(c)), 1};
            }
            modifiers = outer;
        }
        // A group must be closed.
        return !inGroup;
    }

    // "{NAME}" or "{NAME count}"; a single character names itself ({+}, {}}).
    bool braces(QString& key, int& repeat)
    {
        // The search skips the first character after the brace, so in "{}}" the second brace is
        // the key and the third one closes. "{}" finds no closing brace and fails.
        const qsizetype close = m_keys.indexOf(u'}', m_pos + 2);
        if (m_pos + 1 >= m_keys.size() || close < 0)
            return false;
        QString content = m_keys.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        const qsizetype blank = content.lastIndexOf(u' ');
        // A blank at position 0 is the key itself, not a separator: "{ }" is one space, and "{
        // 3}" with two blanks is three spaces. With "{LEFT 3}" the blank is at 4, which leaves
        // "LEFT" and 3. A count that is missing, negative, not a number or too large for int
        // fails.
        if (blank > 0) {
            bool ok = false;
            repeat = content.mid(blank + 1).trimmed().toInt(&ok);
            if (!ok || repeat < 0)
                return false;
            content = content.left(blank);
        }
        if (content.size() == 1) {
            key = content[0] == u'~' ? QStringLiteral("asciitilde") : keyOfCharacter(content[0]);
            return true;
        }
        // An unknown name yields an empty string, which serves as the failure result.
        key = namedKeys().value(content.toUpper());
        return !key.isEmpty();
    }

    static QString joined(const QStringList& modifiers, const QString& key)
    {
        // The separator cannot be confused with a plus key, because that key is spelled "plus":
        // shift and "+" give "shift+plus".
        return modifiers.isEmpty() ? key : modifiers.join(u'+') + u'+' + key;
    }

    // Held by reference, so the string must outlive the parser.
    const QString& m_keys;
    qsizetype m_pos = 0;
    int m_depth = 0;
    bool m_tooDeep = false;
};

} // namespace

bool parseSendKeys(const QString& keys, QList<KeyChord>& chords, QString* problem)
{
    // Parsing goes into a local list, so chords read before an error never reach the caller. An
    // empty text succeeds with an empty list, and problem is written only on failure.
    QList<KeyChord> parsed;
    Parser parser(keys);
    if (!parser.parse(parsed)) {
        chords.clear();
        if (problem)
            *problem = parser.tooDeep() ? QStringLiteral("The keys nest groups in parentheses more than %1 deep.")
                                              .arg(kMaxSendKeysGroupDepth)
                                        : QStringLiteral("The keys do not follow the SendKeys notation.");
        return false;
    }
    chords = parsed;
    return true;
}
