/*
 * Finds, cuts out and rebuilds named elements in a plain text, and uses this to keep option keys
 * in nested elements. Reading and cutting share one path: findStartTag and findEndTag bound an
 * element, walkElements goes from one element to the next on the same level, and firstElement
 * stops at the wanted name. These helpers hand out views, so the text must stay alive and
 * unchanged while a view is in use. XmlSettingsStore reads through an index of such views and
 * writes by taking the levels apart and joining them again in the caller's text, after which the
 * next read builds a new index.
 */
#include "optionxml.h"

#include <optional>

namespace {

const QString kRoot = QStringLiteral("Travinel");
const QString kOptions = QStringLiteral("Options");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kMaxDepth = 20;

} // namespace

namespace {

// The element reader on a view: positions relative to it, nothing beyond it read.

int findStartTag(QStringView text, int start, QStringView& tagName)
{
    // The scan stops before the last character because the test looks one ahead. In "<A>1</A>"
    // from 0 the tag closes at 2, so the name is "A" and the result is 3, where the content
    // starts.
    for (int p = qMax(start, 0); p < int(text.size()) - 1; ++p) {
        if (text[p] != u'<' || text[p + 1] == u'/')
            continue;
        // Searching from two behind the "<" means that a name has at least one character.
        const int close = int(text.indexOf(u'>', p + 2));
        if (close < 0)
            return -1;
        tagName = text.mid(p + 1, close - p - 1);
        return close + 1;
    }
    return -1;
}

// Calls itself for a nested element, one depth further, and goes on behind that element's end tag,
// so an inner element of the same name does not close the outer one. In "<A><A>1</A></A>" from 3
// the inner content starts at 6 and its end tag at 7; the search goes on at 11 and returns 11. An
// inner element without an end tag makes the whole search fail.
int findEndTag(QStringView text, int start, QStringView name, int depth)
{
    // The limit bounds the recursion on deeply nested text.
    if (depth < 0 || depth > kMaxDepth)
        return -1;
    int a = qMax(start, 0);
    while (a < text.size()) {
        const int lt = int(text.indexOf(u'<', a));
        if (lt < 0)
            return -1;
        const QStringView at = text.mid(lt);
        // The ">" must follow the name directly, otherwise "</AB>" would close an element "A".
        if (at.startsWith(u"</") && at.mid(2).startsWith(name) && at.mid(2 + name.size()).startsWith(u'>'))
            return lt;
        QStringView nested;
        const int contentStart = findStartTag(text, lt, nested);
        if (contentStart < 0)
            return -1;
        const int nestedEnd = findEndTag(text, contentStart, nested, depth + 1);
        if (nestedEnd < 0)
            return -1;
        a = nestedEnd + int(nested.size()) + 3;
    }
    return -1;
}

// An end tag is three characters longer than its name. One CR LF is taken with it, the one
// xmlAppendElement writes, so that cutting and appending again does not pile up blank lines.
int behindEndTag(QStringView text, int endPos, QStringView name)
{
    int q = endPos + int(name.size()) + 3;
    if (text.mid(q, 2) == kCrLf)
        q += 2;
    return q;
}

// One element of a sequence of elements, as the extraction walks them.
struct ElementSpan {
    QStringView name;
    QStringView content;
    int start = 0; // its "<"
    int end = 0;   // behind its end tag and a CR LF after it
};

// The elements of text from start in order, up to the first whose end tag is
// missing; each element is passed over whole.
template <class Visit>
void walkElements(QStringView text, int start, Visit visit)
{
    int p = qMax(start, 0);
    while (p < text.size()) {
        QStringView tag;
        const int contentStart = findStartTag(text, p, tag);
        if (contentStart < 0)
            return;
        const int end = findEndTag(text, contentStart, tag, 0);
        if (end < 0)
            return;
        ElementSpan e;
        e.name = tag;
        e.content = text.mid(contentStart, end - contentStart);
        // The content starts behind "<", the name and ">", hence the two.
        e.start = contentStart - int(tag.size()) - 2;
        e.end = behindEndTag(text, end, tag);
        // A visitor returns false to end the walk early.
        if (!visit(e))
            return;
        p = e.end;
    }
}

// The first element of that name (any name when empty).
std::optional<ElementSpan> firstElement(QStringView text, QStringView name, int start = 0)
{
    std::optional<ElementSpan> found;
    walkElements(text, start, [&](const ElementSpan& e) {
        if (!name.isEmpty() && e.name != name)
            return true;
        found = e;
        return false;
    });
    return found;
}

} // namespace

int xmlFindStartTag(const QString& text, int start, QString& tagName)
{
    QStringView tag;
    const int position = findStartTag(text, start, tag);
    // The caller's tagName keeps its old text when no start tag is found.
    if (position >= 0)
        tagName = tag.toString();
    return position;
}

int xmlFindEndTag(const QString& text, int start, const QString& name, int depth)
{
    return findEndTag(text, start, name, depth);
}

QString xmlExtractElement(QString& text, const QString& name, int start, bool* found)
{
    const std::optional<ElementSpan> e = firstElement(text, name, start);
    if (found)
        *found = e.has_value();
    if (!e)
        return QString();
    // The content is a view into text, so it is copied before the removal moves the characters
    // under it.
    const QString content = e->content.toString();
    text.remove(e->start, e->end - e->start);
    return content;
}

bool xmlHasElementContent(const QString& text, const QString& name)
{
    const std::optional<ElementSpan> e = firstElement(text, name);
    return e && !e->content.isEmpty();
}

void xmlAppendElement(QString& text, const QString& name, const QString& value)
{
    // With "<A>1</A>" in text, appending "2" to A gives "<A>12</A>". An absent element has empty
    // old content and is simply created.
    const QString old = xmlExtractElement(text, name, 0);
    text += u'<' + name + u'>' + old + value + QStringLiteral("</") + name + u'>' + kCrLf;
}

QString xmlEscapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // Going through the source character by character keeps the "&" of an entity just written from
    // being escaped again.
    for (QChar c : value) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

namespace {

// The character of an entity body (the text between "&" and ";"), or a null QChar.
// Only characters of the Basic Multilingual Plane; others are left as written.
QChar entityChar(QStringView body)
{
    if (body == u"amp")
        return u'&';
    if (body == u"lt")
        return u'<';
    if (body == u"gt")
        return u'>';
    if (body == u"quot")
        return u'"';
    if (body == u"apos")
        return u'\'';
    if (body.size() >= 2 && body[0] == u'#') {
        bool ok = false;
        uint code = 0;
        if (body[1] == u'x' || body[1] == u'X')
            code = body.mid(2).toUInt(&ok, 16);
        else
            code = body.mid(1).toUInt(&ok, 10);
        // Zero is refused because a null QChar means "no entity", a surrogate because it is only
        // half a character. "&#65;" and "&#x41;" both give "A".
        if (ok && code > 0 && code <= 0xFFFF && !QChar::isSurrogate(code))
            return QChar(char16_t(code));
    }
    return QChar();
}

} // namespace

QString xmlDecodeValue(const QString& value)
{
    if (!value.contains(u'&'))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'&') {
            const qsizetype semi = value.indexOf(u';', i + 1);
            // A missing ";" gives -1 and fails the first test, as does the empty body of "&;". The
            // second test lets bodies of up to nine characters through; longer ones stay as
            // written.
            if (semi > i + 1 && semi - i <= 10) {
                const QChar c = entityChar(QStringView(value).mid(i + 1, semi - i - 1));
                if (!c.isNull()) {
                    out += c;
                    // The loop's own step then moves behind the ";", so decoded text is not
                    // decoded twice: "&amp;lt;" gives "&lt;", not "<".
                    i = semi;
                    continue;
                }
            }
        }
        out += value[i];
    }
    return out;
}

QString xmlOptionsDeclaration() { return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"); }

// ---- XmlSettingsStore ----

QString XmlSettingsStore::elementName(const QString& key)
{
    // Keys are written and looked up in this form, so "Font Size" and "FontSize" name the same
    // element. Section names are used unchanged.
    QString name = key;
    name.remove(u' ');
    return name;
}

// Reading walks the text once: Travinel, its Options and every section's keys, the
// first element of a name counting at each level, as the extraction finds them.
// The index holds a copy of the text it was built from; any change of the text
// detaches it, and the next read builds the index again.
const XmlSettingsStore::Index& XmlSettingsStore::index() const
{
    if (m_index.text.isSharedWith(m_text) && m_index.built)
        return m_index;
    m_index = Index{};
    m_index.text = m_text;
    // Set before the walk, so that a text without the expected elements is also remembered, as an
    // empty index, and not walked again on the next read.
    m_index.built = true;
    // The views must point into the index's own copy: the caller may change m_text, while this
    // copy lives as long as the views.
    const QStringView text = m_index.text;
    const auto root = firstElement(text, kRoot);
    if (!root)
        return m_index;
    const auto options = firstElement(root->content, kOptions);
    if (!options)
        return m_index;
    walkElements(options->content, 0, [this](const ElementSpan& section) {
        const QString name = section.name.toString();
        if (m_index.sections.contains(name))
            return true;
        QList<std::pair<QStringView, QStringView>>& keys = m_index.sections[name];
        walkElements(section.content, 0, [&keys](const ElementSpan& key) {
            // Keys of the same name are all kept in text order; read takes the first, list returns
            // them all.
            keys.append({key.name, key.content});
            return true;
        });
        return true;
    });
    return m_index;
}

QString XmlSettingsStore::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Index& i = index();
    const auto s = i.sections.constFind(section);
    if (s == i.sections.cend())
        return defaultValue;
    const QString name = elementName(key);
    // The first element of the name decides: if it is empty, the default is returned without
    // looking at later ones.
    for (const auto& [keyName, value] : *s)
        if (keyName == name)
            return value.isEmpty() ? defaultValue : xmlDecodeValue(value.toString());
    return defaultValue;
}

void XmlSettingsStore::write(const QString& section, const QString& key, const QString& value)
{
    // The levels are cut out from the outside in and appended from the inside out. An absent level
    // comes back empty and is created: writing "1" to key "a b" of section "S" in an empty text
    // makes Travinel, Options, S and ab, with "1" in the innermost.
    QString root = xmlExtractElement(m_text, kRoot, 0);
    QString options = xmlExtractElement(root, kOptions, 0);
    QString sectionText = xmlExtractElement(options, section, 0);
    xmlAppendElement(sectionText, elementName(key), xmlEscapeValue(value));
    xmlAppendElement(options, section, sectionText);
    xmlAppendElement(root, kOptions, options);
    xmlAppendElement(m_text, kRoot, root);
}

void XmlSettingsStore::remove(const QString& section, const QString& key)
{
    // Works on a copy, so that an absent key leaves m_text and the index built from it untouched.
    // A section that loses its last key stays as an empty element.
    QString copy = m_text;
    bool found = false;
    QString root = xmlExtractElement(copy, kRoot, 0);
    QString options = xmlExtractElement(root, kOptions, 0);
    QString sectionText = xmlExtractElement(options, section, 0);
    xmlExtractElement(sectionText, elementName(key), 0, &found);
    if (!found)
        return;
    xmlAppendElement(options, section, sectionText);
    xmlAppendElement(root, kOptions, options);
    xmlAppendElement(copy, kRoot, root);
    m_text = copy;
}

QList<SettingsPair> XmlSettingsStore::list(const QString& section) const
{
    // An empty element is listed with an empty value, whereas read would give the default for it.
    QList<SettingsPair> result;
    const Index& i = index();
    const auto s = i.sections.constFind(section);
    if (s != i.sections.cend())
        for (const auto& [keyName, value] : *s)
            result.append({keyName.toString(), xmlDecodeValue(value.toString())});
    return result;
}
