#pragma once
// The options XML text: a small element reader and builder that knows start
// tags, end tags and text only (no attributes, comments or self-closing
// elements), and the store that reads and writes keys in such a text.
// Positions count characters from 0; -1 means "not found".
#include "settings/settingsstore.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// Position just after the next start tag at or after start, with the text
// between its "<" and ">" as the tag name; -1 when there is none.
int xmlFindStartTag(const QString& text, int start, QString& tagName);

// Position of the "<" of the end tag closing element `name` whose content
// starts at `start`; nested elements are passed over. -1 when not found or
// when depth lies outside 0..20.
int xmlFindEndTag(const QString& text, int start, const QString& name, int depth);

// Content of the first element `name` (any element when name is empty) at or
// after start, cutting the element and a CR LF behind it out of text. An
// empty text when there is none; `found` tells an empty element from none.
QString xmlExtractElement(QString& text, const QString& name, int start, bool* found = nullptr);

// Whether the first element `name` at the start level of text has content (the
// text is left as it is).
bool xmlHasElementContent(const QString& text, const QString& name);

// Removes element `name` from text and appends it again with its old content
// followed by value, and CR LF.
void xmlAppendElement(QString& text, const QString& name, const QString& value);

// Values are escaped when written so that any text reads back: & < > become
// entities. Reading decodes those and &quot; &apos; &#n; &#xh;.
QString xmlEscapeValue(const QString& value);
QString xmlDecodeValue(const QString& value);

// The declaration line that starts an options XML file (without line end).
QString xmlOptionsDeclaration();

// Reads and writes keys under Travinel/Options/<section>/<key without blanks>
// of an options XML text owned by the caller. A written key moves to the end
// of its section and the section to the end of Options. An absent or empty
// element reads as the default. Reads take an index built in one walk over the
// text, so reading every key costs about as much as the text is long.
class XmlSettingsStore : public SettingsStore {
public:
    explicit XmlSettingsStore(QString& text) : m_text(text) {}

    QString read(const QString& section, const QString& key, const QString& defaultValue) const override;
    void write(const QString& section, const QString& key, const QString& value) override;
    void remove(const QString& section, const QString& key) override;
    QList<SettingsPair> list(const QString& section) const override;

    static QString elementName(const QString& key);

private:
    // Every section's keys in order, as views into `text`.
    struct Index {
        QString text;
        bool built = false;
        QHash<QString, QList<std::pair<QStringView, QStringView>>> sections;
    };
    const Index& index() const;

    QString& m_text;
    mutable Index m_index;
};
