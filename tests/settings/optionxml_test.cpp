/*
 * Checks the string operations that find, cut and append XML elements, and the settings store
 * built on the same text format. The store keeps its sections under Travinel and Options in a
 * string owned by the caller, so the tests look at both the text and the values read from it. A
 * second part rebuilds reading from the element operations alone and compares it with the store on
 * generated, partly broken texts. The last test changes the text between reads to show that the
 * store does not answer from an old state.
 */
#include "settings/optionxml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

TEST(OptionXmlElements, StartTagsAreFoundFromAPosition)
{
    QString name;
    // The result is the position just after the closing bracket: the tag in "ab<x>c" covers 2 to
    // 4, so 5 is returned. The name comes back through the last argument.
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("ab<x>c"), 0, name), 5);
    EXPECT_EQ(name, QStringLiteral("x"));
    // End tags are skipped, so the search goes on to <b> and ends at 7.
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("</a><b>"), 0, name), 7);
    EXPECT_EQ(name, QStringLiteral("b"));
    // Everything between the brackets counts as the name, attributes included. Such a tag
    // therefore does not match a lookup for plain "a".
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("<a b=\"1\">"), 0, name), 9);
    EXPECT_EQ(name, QStringLiteral("a b=\"1\""));
    // Starting at 1 is already past the opening bracket, so there is no tag left to find.
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("<x>"), 1, name), -1);
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("text <open"), 0, name), -1);
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("</only>"), 0, name), -1);
    EXPECT_EQ(xmlFindStartTag(QString(), 0, name), -1);
}

// Builds properly nested empty elements. End tags are prepended so that the innermost closes
// first: two levels give <e0><e1></e1></e0>.
QString nested(int levels)
{
    QString open, close;
    for (int i = 0; i < levels; ++i) {
        open += QStringLiteral("<e%1>").arg(i);
        close.prepend(QStringLiteral("</e%1>").arg(i));
    }
    return open + close;
}

TEST(OptionXmlElements, EndTagsPassOverNestedElementsUpToTwentyLevels)
{
    const QString text = QStringLiteral("<a><b>1</b><a>2</a></a>tail");
    // The search begins at 3, behind the opening tag, and returns where the matching end tag
    // starts. The inner <a> has its own end tag at 15, which is passed over, so the result is 19.
    EXPECT_EQ(xmlFindEndTag(text, 3, QStringLiteral("a"), 0), 19);
    // The last argument is the current depth. Beyond 20 the search gives up even though the text
    // is well formed.
    EXPECT_EQ(xmlFindEndTag(text, 3, QStringLiteral("a"), 21), -1);
    EXPECT_EQ(xmlFindEndTag(QStringLiteral("<a>x"), 3, QStringLiteral("a"), 0), -1);
    // A nested element without its end tag hides the outer one.
    EXPECT_EQ(xmlFindEndTag(QStringLiteral("<a><b></a>"), 3, QStringLiteral("a"), 0), -1);

    // Root content is searched at depth 0; 20 nested levels fit, 21 do not.
    QString fits = QStringLiteral("<r>") + nested(20) + QStringLiteral("</r>");
    // The content of the twentieth nested element is searched at depth 20, the last one allowed.
    // One more level would need depth 21.
    EXPECT_GT(xmlFindEndTag(fits, 3, QStringLiteral("r"), 0), 0);
    QString deep = QStringLiteral("<r>") + nested(21) + QStringLiteral("</r>");
    EXPECT_EQ(xmlFindEndTag(deep, 3, QStringLiteral("r"), 0), -1);
}

TEST(OptionXmlElements, ExtractCutsTheFirstMatchingElementWithItsLineEnd)
{
    QString text = QStringLiteral("<a>1</a>\r\n<b>2</b>\r\n<b>3</b>\r\n");
    // Extraction changes the text it is given: the element goes together with the CR LF after it,
    // and the second <b> moves up.
    EXPECT_EQ(xmlExtractElement(text, QStringLiteral("b"), 0), QStringLiteral("2"));
    EXPECT_EQ(text, QStringLiteral("<a>1</a>\r\n<b>3</b>\r\n"));
    // An empty name matches whichever element comes first, which is how a section can be listed
    // without knowing its keys.
    EXPECT_EQ(xmlExtractElement(text, QString(), 0), QStringLiteral("1"));
    EXPECT_EQ(text, QStringLiteral("<b>3</b>\r\n"));

    // Starts as true so that the check below proves it was written. The flag is needed because a
    // missing element and an empty one both return an empty string.
    bool found = true;
    EXPECT_EQ(xmlExtractElement(text, QStringLiteral("c"), 0, &found), QString());
    EXPECT_FALSE(found);
    EXPECT_EQ(text, QStringLiteral("<b>3</b>\r\n"));
    QString empty = QStringLiteral("<c></c>");
    EXPECT_EQ(xmlExtractElement(empty, QStringLiteral("c"), 0, &found), QString());
    EXPECT_TRUE(found);
    EXPECT_EQ(empty, QString());
    // Names compare with their letter case.
    QString upper = QStringLiteral("<Travinel>x</Travinel>");
    EXPECT_EQ(xmlExtractElement(upper, QStringLiteral("travinel"), 0), QString());
}

TEST(OptionXmlElements, AppendMovesTheElementToTheEndWithItsOldContent)
{
    QString text = QStringLiteral("<a>1</a>\r\n<b>2</b>\r\n");
    // The new content is added to the old and does not replace it: "1" and "+" give "1+". The
    // element is cut out and put back at the end, so the order changes as well.
    xmlAppendElement(text, QStringLiteral("a"), QStringLiteral("+"));
    EXPECT_EQ(text, QStringLiteral("<b>2</b>\r\n<a>1+</a>\r\n"));
    // A name that is not there yet gets a new element, even with empty content.
    xmlAppendElement(text, QStringLiteral("c"), QString());
    EXPECT_EQ(text, QStringLiteral("<b>2</b>\r\n<a>1+</a>\r\n<c></c>\r\n"));
}

TEST(OptionXmlElements, ValuesAreEscapedAndDecoded)
{
    // Quotes stay as they are, since values are written as element content and not inside
    // attributes.
    EXPECT_EQ(xmlEscapeValue(QStringLiteral("a<b>&c\"'")), QStringLiteral("a&lt;b&gt;&amp;c\"'"));
    // Decoding makes a single pass, so "&amp;lt;" becomes "&lt;" and not "<". References that are
    // unknown, malformed or zero stay in the text unchanged, as does a lone ampersand.
    const std::pair<const char*, const char*> cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&amp;lt;", "&lt;"},
        {"R&D", "R&D"},
        {"&unknown; &#xZZ; &#0; &", "&unknown; &#xZZ; &#0; &"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(xmlDecodeValue(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

TEST(XmlSettingsStore, KeysLandUnderTravinelOptionsAndMoveToTheEnd)
{
    QString text;
    XmlSettingsStore store(text);
    store.write(QStringLiteral("Colors"), QStringLiteral("DispBack"), QStringLiteral("1"));
    store.write(QStringLiteral("TextSetup"), QStringLiteral("CommDisplayModeEnabled 0"), QStringLiteral("1"));
    // Writing to Colors again moves the whole section behind TextSetup, while DispBack keeps its
    // place inside it. The order in the text follows the latest write to each section.
    store.write(QStringLiteral("Colors"), QStringLiteral("Dir2TextColor"), QStringLiteral("<2>"));
    EXPECT_EQ(text, QStringLiteral("<Travinel><Options><TextSetup><CommDisplayModeEnabled0>1</CommDisplayModeEnabled0>\r\n"
                                   "</TextSetup>\r\n"
                                   "<Colors><DispBack>1</DispBack>\r\n"
                                   "<Dir2TextColor>&lt;2&gt;</Dir2TextColor>\r\n"
                                   "</Colors>\r\n"
                                   "</Options>\r\n"
                                   "</Travinel>\r\n"));
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("Dir2TextColor"), QString()), QStringLiteral("<2>"));
    // The key is given with its space, while the element has none. Reading applies the same name
    // conversion as writing.
    EXPECT_EQ(store.read(QStringLiteral("TextSetup"), QStringLiteral("CommDisplayModeEnabled 0"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    const QList<SettingsPair> colors = store.list(QStringLiteral("Colors"));
    ASSERT_EQ(colors.size(), 2);
    EXPECT_EQ(colors[1], SettingsPair(QStringLiteral("Dir2TextColor"), QStringLiteral("<2>")));

    store.remove(QStringLiteral("Colors"), QStringLiteral("DispBack"));
    EXPECT_EQ(store.list(QStringLiteral("Colors")).size(), 1);
}

TEST(XmlSettingsStore, EmptyElementsReadAsTheDefault)
{
    QString text = QStringLiteral("<Travinel><Options><Edit><Usershortcuts></Usershortcuts></Edit></Options></Travinel>");
    const XmlSettingsStore store(text);
    // A value stored as empty cannot be told from a missing one when read: both give the caller's
    // default.
    EXPECT_EQ(store.read(QStringLiteral("Edit"), QStringLiteral("Usershortcuts"), QStringLiteral("d")),
              QStringLiteral("d"));
}

} // namespace

// ---- the reader that reads in one walk reads as the element-by-element one did ----

namespace reference {

// A read as the store first made it: every level cut out of a copy of the text with
// the element operations, one read after the other.
QString sectionText(const QString& text, const QString& section)
{
    // Extraction cuts from its argument, so it works on a copy. If a level is missing, the result
    // is empty and the following extractions find nothing either.
    QString copy = text;
    QString root = xmlExtractElement(copy, QStringLiteral("Travinel"), 0);
    QString options = xmlExtractElement(root, QStringLiteral("Options"), 0);
    return xmlExtractElement(options, section, 0);
}

QString read(const QString& text, const QString& section, const QString& key)
{
    // Returns an empty string for a missing key. There is no default here, so the comparison below
    // supplies it.
    QString s = sectionText(text, section);
    return xmlDecodeValue(xmlExtractElement(s, key, 0));
}

QList<SettingsPair> list(const QString& text, const QString& section)
{
    QString s = sectionText(text, section);
    QList<SettingsPair> result;
    for (;;) {
        QString name;
        // The name is taken before the cut, because extraction returns just the content.
        if (xmlFindStartTag(s, 0, name) < 0)
            break;
        bool found = false;
        const QString value = xmlExtractElement(s, QString(), 0, &found);
        // A start tag without its end tag cuts nothing. Going on would meet the same text again
        // and never finish.
        if (!found)
            break;
        result.append({name, xmlDecodeValue(value)});
    }
    return result;
}

} // namespace reference

TEST(XmlSettingsStore, OneWalkReadsWhatTheElementByElementReaderRead)
{
    // Nested elements with now and then a broken piece: missing and stray end tags,
    // attributes, self-closing elements, comments, a "<" alone, other letter case.
    const QStringList names{"Colors", "Expert", "A", "a", "e", "DispBack", "travinel"};
    const QStringList broken{"<", ">", "</", "</A>", "<A b=\"1\">", "<A/>", "<!-- c -->", "<e>", "&amp;"};
    const QStringList sections{"Colors", "Expert", "A", "a", "e", "Missing"};
    const QStringList keys{"DispBack", "A", "a", "e", "Colors", "Missing"};
    // The fixed seed makes the sequence of random numbers repeat, so a failing text can be
    // produced again.
    std::uint32_t state = 7;
    const auto pick = [&state](int n) {
        // Unsigned 32-bit arithmetic wraps around by definition, which the generator relies on.
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out.
        // The result lies between 0 and n - 1, and n must be above zero.
        return int((state >> 8) % std::uint32_t(n));
    };
    // A std::function is used because the lambda calls itself through this name.
    std::function<QString(int)> content = [&](int depth) {
        QString out;
        // Counts down to zero inclusive, so each call adds one to four pieces.
        for (int k = pick(4); k >= 0; --k) {
            // Of the 24 values, 0 gives a broken piece, 1 to 13 a nested element while the depth
            // is below 5, and the rest plain text. The depth limit is what ends the recursion.
            const int r = pick(24);
            if (r == 0) {
                out += broken[pick(int(broken.size()))];
            } else if (depth < 5 && r < 14) {
                const QString name = names[pick(int(names.size()))];
                out += u'<' + name + u'>' + content(depth + 1);
                // About one element in thirty is left without its end tag.
                if (pick(30) != 0)
                    out += QStringLiteral("</") + name + u'>';
                if (pick(2) == 0)
                    out += QStringLiteral("\r\n");
            } else {
                out += QStringList{"7", "x&amp;y", "", " ", "\r\n"}[pick(5)];
            }
        }
        return out;
    };
    int checked = 0;
    for (int round = 0; round < 1500; ++round) {
        // About one text in eight has no guaranteed root. The others wrap content that starts at
        // depth 2, as the two outer elements are already there.
        QString text = pick(8) == 0 ? content(0)
                                    : QStringLiteral("<Travinel><Options>") + content(2) +
                                          QStringLiteral("</Options></Travinel>\r\n");
        // The added one lets the broken piece land behind the last character too.
        if (pick(6) == 0)
            text.insert(pick(int(text.size()) + 1), broken[pick(int(broken.size()))]);
        SCOPED_TRACE(text.toStdString());

        // The store gets its own string, so the reference keeps reading the generated text.
        QString held = text;
        XmlSettingsStore store(held);
        for (const QString& section : sections) {
            for (const QString& key : keys) {
                const QString expected = reference::read(text, section, key);
                ASSERT_EQ(store.read(section, key, QStringLiteral("default")),
                          expected.isEmpty() ? QStringLiteral("default") : expected)
                    << section.toStdString() << "/" << key.toStdString();
            }
            ASSERT_EQ(store.list(section), reference::list(text, section)) << section.toStdString();
            // Adds one for each section that lists at least one element. Comparing empty lists
            // alone would say little.
            checked += !reference::list(text, section).isEmpty();
        }
    }
    // The texts reached the keys often enough to mean something.
    EXPECT_GT(checked, 150);
}

TEST(XmlSettingsStore, ReadsFollowEveryChangeOfTheText)
{
    QString text;
    XmlSettingsStore store(text);
    store.write(QStringLiteral("Colors"), QStringLiteral("DispBack"), QStringLiteral("1"));
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("DispBack"), QString()), QStringLiteral("1"));
    store.write(QStringLiteral("Colors"), QStringLiteral("DispBack"), QStringLiteral("2"));
    // A second write to a key adds to the old content, so "1" and then "2" read as "12".
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("DispBack"), QString()), QStringLiteral("12"));
    // The text is assigned from outside the store, which has to notice the change without being
    // told.
    text = QStringLiteral("<Travinel><Options><Colors><DispBack>3</DispBack></Colors></Options></Travinel>");
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("DispBack"), QString()), QStringLiteral("3"));
    // The length stays the same here, so a store that compared just lengths to detect a change
    // would still answer 3.
    text.replace(u'3', u'4');
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("DispBack"), QString()), QStringLiteral("4"));
    text.clear();
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("DispBack"), QStringLiteral("none")),
              QStringLiteral("none"));
}
