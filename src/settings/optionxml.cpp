#include "optionxml.h"

namespace {

const QString kRoot = QStringLiteral("Travinel");
const QString kOptions = QStringLiteral("Options");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kMaxDepth = 20;

// Position just behind the end tag of `name` that starts at endPos, and a CR LF after it.
int behindEndTag(const QString& text, int endPos, const QString& name)
{
    int q = endPos + int(name.size()) + 3;
    if (text.mid(q, 2) == kCrLf)
        q += 2;
    return q;
}

} // namespace

int xmlFindStartTag(const QString& text, int start, QString& tagName)
{
    for (int p = qMax(start, 0); p < int(text.size()) - 1; ++p) {
        if (text[p] != u'<' || text[p + 1] == u'/')
            continue;
        const int close = int(text.indexOf(u'>', p + 2));
        if (close < 0)
            return -1;
        tagName = text.mid(p + 1, close - p - 1);
        return close + 1;
    }
    return -1;
}

int xmlFindEndTag(const QString& text, int start, const QString& name, int depth)
{
    if (depth < 0 || depth > kMaxDepth)
        return -1;
    const QString endTag = QStringLiteral("</") + name + u'>';
    int a = qMax(start, 0);
    while (a < text.size()) {
        const int lt = int(text.indexOf(u'<', a));
        if (lt < 0)
            return -1;
        if (QStringView(text).mid(lt).startsWith(endTag))
            return lt;
        QString nested;
        const int contentStart = xmlFindStartTag(text, lt, nested);
        if (contentStart < 0)
            return -1;
        const int nestedEnd = xmlFindEndTag(text, contentStart, nested, depth + 1);
        if (nestedEnd < 0)
            return -1;
        a = nestedEnd + int(nested.size()) + 3;
    }
    return -1;
}

QString xmlExtractElement(QString& text, const QString& name, int start, bool* found)
{
    if (found)
        *found = false;
    int p = qMax(start, 0);
    while (p < text.size()) {
        QString tag;
        const int contentStart = xmlFindStartTag(text, p, tag);
        if (contentStart < 0)
            break;
        const int end = xmlFindEndTag(text, contentStart, tag, 0);
        if (end < 0)
            break;
        const int q = behindEndTag(text, end, tag);
        if (!name.isEmpty() && tag != name) {
            p = q;
            continue;
        }
        const QString content = text.mid(contentStart, end - contentStart);
        const int lt = contentStart - int(tag.size()) - 2;
        text.remove(lt, q - lt);
        if (found)
            *found = true;
        return content;
    }
    return QString();
}

void xmlAppendElement(QString& text, const QString& name, const QString& value)
{
    const QString old = xmlExtractElement(text, name, 0);
    text += u'<' + name + u'>' + old + value + QStringLiteral("</") + name + u'>' + kCrLf;
}

QString xmlEscapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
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
            if (semi > i + 1 && semi - i <= 10) {
                const QChar c = entityChar(QStringView(value).mid(i + 1, semi - i - 1));
                if (!c.isNull()) {
                    out += c;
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
    QString name = key;
    name.remove(u' ');
    return name;
}

QString XmlSettingsStore::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    QString copy = m_text;
    QString root = xmlExtractElement(copy, kRoot, 0);
    QString options = xmlExtractElement(root, kOptions, 0);
    QString sectionText = xmlExtractElement(options, section, 0);
    const QString value = xmlExtractElement(sectionText, elementName(key), 0);
    return value.isEmpty() ? defaultValue : xmlDecodeValue(value);
}

void XmlSettingsStore::write(const QString& section, const QString& key, const QString& value)
{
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
    QString copy = m_text;
    QString root = xmlExtractElement(copy, kRoot, 0);
    QString options = xmlExtractElement(root, kOptions, 0);
    const QString sectionText = xmlExtractElement(options, section, 0);
    QList<SettingsPair> result;
    int p = 0;
    while (p < sectionText.size()) {
        QString tag;
        const int contentStart = xmlFindStartTag(sectionText, p, tag);
        if (contentStart < 0)
            break;
        const int end = xmlFindEndTag(sectionText, contentStart, tag, 0);
        if (end < 0)
            break;
        result.append({tag, xmlDecodeValue(sectionText.mid(contentStart, end - contentStart))});
        p = behindEndTag(sectionText, end, tag);
    }
    return result;
}
