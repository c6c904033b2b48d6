/*
 * Looks up environment variables for scripts, matches text against wildcard patterns and expands
 * keywords into values or lists. The environment comes through an EnvironmentSource and the lists
 * through optional callbacks of a context, so nothing here depends on where they are kept. Keyword
 * expansion uses the pattern matcher to filter sequences by name, after folding both sides to
 * upper case because the matcher itself compares exactly.
 */
#include "scripting/commands/scriptenvironment.h"

#include <QProcessEnvironment>

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QStringList ProcessEnvironmentSource::entries() const { return QProcessEnvironment::systemEnvironment().toStringList(); }

std::optional<QString> lookupEnvironmentVariable(const EnvironmentSource& source, const QString& name)
{
    // A name with '=' would otherwise match into a value: "A=B" would find the entry "A=B=c" and
    // return "c".
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QChar(0)))
        return std::nullopt;
    QStringList all = source.entries();
    // Sorting makes the result independent of the source's order when names differ only in case.
    // An exact match wins; otherwise "path" finds "PATH" before "Path", since capitals sort first.
    // A variable with an empty value gives an empty string, not nullopt.
    std::sort(all.begin(), all.end());
    const QString prefix = name + QLatin1Char('=');
    for (const QString& entry : all)
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    for (const QString& entry : all)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    return std::nullopt;
}

namespace {

// One bracket list at pattern[p] ('[' included); p ends behind ']'. False when the
// list is not closed (then '[' is an ordinary character).
bool matchBracket(QChar c, const QString& pattern, qsizetype& p, bool& matched)
{
    qsizetype i = p + 1;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == QLatin1Char('!')) {
        negate = true;
        ++i;
    }
    bool any = false;
    bool first = true;
    for (; i < pattern.size(); ++i) {
        const QChar from = pattern[i];
        // A ']' in first place, also after '!', is a member of the list: "[]a]" matches ']' or
        // 'a'.
        if (from == QLatin1Char(']') && !first)
            break;
        first = false;
        // A '-' directly before the closing ']' is no range but an ordinary member, as in "[a-]".
        // A range whose ends are reversed matches nothing.
        if (i + 2 < pattern.size() && pattern[i + 1] == QLatin1Char('-') && pattern[i + 2] != QLatin1Char(']')) {
            const QChar to = pattern[i + 2];
            if (c >= from && c <= to)
                any = true;
            i += 2;
        } else if (c == from) {
            any = true;
        }
    }
    // p is left untouched here, so the caller can go on with '[' as a plain character.
    if (i >= pattern.size())
        return false;
    p = i + 1;
    matched = any != negate;
    return true;
}

bool likeFrom(const QString& text, qsizetype t, const QString& pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar pc = pattern[p];
        if (pc == QLatin1Char('*')) {
            // A run of stars counts as one, which saves a level of recursion for each extra star.
            while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
                ++p;
            if (p == pattern.size())
                return true;
            // Tries each possible length for the star, down to the end of the text. For "a*c" on
            // "abcc" the rest "c" fails at 'b', then matches the first 'c' but leaves text over,
            // and succeeds at the last one. Patterns with several stars can therefore take many
            // steps.
            for (qsizetype k = t; k <= text.size(); ++k)
                if (likeFrom(text, k, pattern, p))
                    return true;
            return false;
        }
        // Stars are handled before this test, so a pattern may still end in stars when the text is
        // used up; anything else needs a character.
        if (t >= text.size())
            return false;
        const QChar c = text[t];
        if (pc == QLatin1Char('?')) {
            ++p;
        } else if (pc == QLatin1Char('#')) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            ++p;
        } else if (pc == QLatin1Char('[')) {
            bool matched = false;
            qsizetype next = p;
            if (matchBracket(c, pattern, next, matched)) {
                if (!matched)
                    return false;
                p = next;
            } else {
                if (c != pc)
                    return false;
                ++p;
            }
        } else {
            if (c != pc)
                return false;
            ++p;
        }
        ++t;
    }
    return t == text.size();
}

QString replaceKeyword(const QString& text, const QString& keyword, const QString& value)
{
    QString result = text;
    return result.replace(keyword, value, Qt::CaseInsensitive);
}

} // namespace

bool likePatternMatch(const QString& text, const QString& pattern) { return likeFrom(text, 0, pattern, 0); }

QString expandEnvironmentKeywords(const QString& text, const EnvironmentKeywordContext& context)
{
    // Keywords are searched in the upper-case copy but replaced in the trimmed original, which
    // keeps the case of the surrounding text. A text without any keyword gives an empty result.
    const QString trimmed = text.trimmed();
    const QString upper = trimmed.toUpper();
    QString result;
    static const QString kVersion = QStringLiteral("TRAVINEL_VERSION");
    static const QString kScriptDir = QStringLiteral("TRAVINEL_SCRIPTDIR");
    static const QString kDialogDir = QStringLiteral("TRAVINEL_DIALOGDIR");
    if (upper.contains(kVersion))
        result = replaceKeyword(trimmed, kVersion, context.productName + QLatin1Char(' ') + context.versionText);
    if (upper.contains(kScriptDir))
        result = replaceKeyword(trimmed, kScriptDir, context.scriptDirectory);
    if (upper.contains(kDialogDir))
        result = replaceKeyword(trimmed, kDialogDir, context.lastDialogDirectory);
    if (upper.contains(QLatin1String("TRAVINEL_PORTLIST")) && context.portLines)
        for (const QString& line : context.portLines())
            result += line + kCrLf;

    const qsizetype defColon = upper.indexOf(QLatin1String("DEF:"));
    // "DEF:AB*" limits the lists to names that start with AB and also adds the definitions, as it
    // contains "DEF". "DEF" alone lists all names with their definitions; without it only the
    // names appear.
    const QString pattern = defColon >= 0 ? upper.mid(upper.indexOf(QLatin1Char(':')) + 1) : QString();
    const bool withDefinitions = upper.contains(QLatin1String("DEF"));
    auto list = [&](const std::vector<EnvironmentKeywordContext::Sequence>& sequences, bool withActive) {
        for (const auto& seq : sequences) {
            if (defColon >= 0 && !likePatternMatch(seq.name.toUpper(), pattern))
                continue;
            result += seq.name + kCrLf;
            if (withDefinitions) {
                result += seq.hexDefinition + kCrLf;
                if (withActive)
                    result += QString::number(seq.active) + kCrLf;
            }
        }
    };
    if (upper.contains(QLatin1String("TRAVINEL_SENDSEQ")) && context.sendSequences)
        list(context.sendSequences(), false);
    // Only receive sequences get the third line with their active value, and only when definitions
    // are asked for.
    if (upper.contains(QLatin1String("TRAVINEL_RECEIVESEQ")) && context.receiveSequences)
        list(context.receiveSequences(), true);
    return result;
}
