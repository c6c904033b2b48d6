/*
 * Turns script text into the bytes of a script file and back. Reading checks the keyword and
 * version lines before it takes the body; writing puts the same header in front of text whose line
 * ends have been made uniform, encodes it and hands the bytes to an atomic write. The loss check
 * splits the same normalised text, so its line numbers fit the body as written, without the
 * header.
 */
#include "scriptfile.h"

#include "settings/optionconvert.h"
#include "settings/projectpaths.h"

#include "core/ansi.h"
#include "core/fileerror.h"
#include "core/inputfile.h"
#include "core/stringconcat.h"


ScriptFileStatus readScriptFileText(const QString& pathAndName, QString& text)
{
    text.clear();
    try {
        ClInputFile in;
        in.OpenFile(pathAndName);
        if (in.ReadInfo().trimmed() != kScriptFileKeyword)
            return ScriptFileStatus::NotAScriptFile;
        int version = 0;
        if (!strictConvert(in.ReadInfo(), version, NumberWidth::Int16))
            return ScriptFileStatus::Unreadable;
        if (version != kScriptFileVersion)
            return ScriptFileStatus::NotAScriptFile;
        // Both lines have to be consumed although nothing uses them, or they would become the
        // first two lines of the body.
        in.ReadInfo(); // reserved
        in.ReadInfo(); // empty
        ClStringConcat body;
        while (!in.EndOfFile()) {
            body.append(in.ReadInfo());
            body.append(QStringLiteral("\r\n"));
        }
        text = body.getResult();
        return ScriptFileStatus::Ok;
    } catch (const FileError&) {
        text.clear();
        return ScriptFileStatus::Unreadable;
    }
}

QString normalizeScriptText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A CR takes a following LF with it, so a pair gives one line end and not two: a CR b LF c
        // becomes three lines.
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\r\n");
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    // Empty text comes here too and leaves as a single CR LF.
    if (!out.endsWith(QStringLiteral("\r\n")))
        out += QStringLiteral("\r\n");
    return out;
}

QByteArray scriptFileBytes(const QString& text)
{
    const QString header = kScriptFileKeyword + QStringLiteral("\r\n") + QString::number(kScriptFileVersion)
                           + QStringLiteral("\r\n\r\n\r\n");
    return ansi::fromUnicode(header + normalizeScriptText(text));
}

CharacterLoss scriptCharacterLoss(const QString& text)
{
    CharacterLoss loss;
    const QStringList lines = normalizeScriptText(text).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i)
        loss.check(lines[i], QStringLiteral("line ") + QString::number(i + 1));
    return loss;
}

bool writeScriptFile(const QString& pathAndName, const QString& text)
{
    return writeFileAtomically(pathAndName, scriptFileBytes(text));
}
