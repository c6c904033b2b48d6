#pragma once
// TN.GetEnvironment: the program's own values (the TRAVINEL_* keywords) and the
// process environment. Variable names on Linux have letter case: an exact name is
// tried first, then a name that differs only in case (scripts written for Windows
// say "path" or "Temp").
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The process environment, replaceable in tests.
class EnvironmentSource {
public:
    virtual ~EnvironmentSource() = default;
    // Every variable as "NAME=value".
    virtual QStringList entries() const = 0;
};

// The environment of this process, read at each call.
class ProcessEnvironmentSource : public EnvironmentSource {
public:
    QStringList entries() const override;
};

// The value of a variable: the exact name, else the first name (in sorted order) that
// equals it without case. Nothing for an empty name, a name holding '=' or '\0', or
// no such variable.
std::optional<QString> lookupEnvironmentVariable(const EnvironmentSource& source, const QString& name);

// VBScript's Like over a whole text: '*' any run, '?' one character, '#' one digit,
// [abc], [a-z] one character of the list, [!...] one character not in it. Compared
// exactly; callers upper-case both sides for a match without case.
bool likePatternMatch(const QString& text, const QString& pattern);

// What the keywords read of the program.
struct EnvironmentKeywordContext {
    struct Sequence {
        QString name;
        QString hexDefinition; // HEX with separators
        int active = 1;        // Receive Sequences: detection switched on
    };
    QString productName; // "Travinel Studio"
    QString versionText; // "V1.2.3"
    QString scriptDirectory;
    QString lastDialogDirectory;
    // The COM port lines (name, optionally two blanks and the description) by number.
    std::function<QStringList()> portLines;
    std::function<std::vector<Sequence>()> sendSequences;
    std::function<std::vector<Sequence>()> receiveSequences;
};

// The keywords TRAVINEL_VERSION, _SCRIPTDIR, _DIALOGDIR, _PORTLIST, _SENDSEQ and
// _RECEIVESEQ found anywhere in the text (without case); empty when none is found.
// The first three replace the keyword in the trimmed text and keep the letter case of
// the rest (it may be a file name); the list keywords append lines ending in CR LF.
QString expandEnvironmentKeywords(const QString& text, const EnvironmentKeywordContext& context);
