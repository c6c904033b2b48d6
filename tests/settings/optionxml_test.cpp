#include "settings/optionxml.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionXmlElements, StartTagsAreFoundFromAPosition)
{
    QString name;
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("ab<x>c"), 0, name), 5);
    EXPECT_EQ(name, QStringLiteral("x"));
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("</a><b>"), 0, name), 7);
    EXPECT_EQ(name, QStringLiteral("b"));
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("<a b=\"1\">"), 0, name), 9);
    EXPECT_EQ(name, QStringLiteral("a b=\"1\""));
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("<x>"), 1, name), -1);
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("text <open"), 0, name), -1);
    EXPECT_EQ(xmlFindStartTag(QStringLiteral("</only>"), 0, name), -1);
    EXPECT_EQ(xmlFindStartTag(QString(), 0, name), -1);
}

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
    EXPECT_EQ(xmlFindEndTag(text, 3, QStringLiteral("a"), 0), 19);
    EXPECT_EQ(xmlFindEndTag(text, 3, QStringLiteral("a"), 21), -1);
    EXPECT_EQ(xmlFindEndTag(QStringLiteral("<a>x"), 3, QStringLiteral("a"), 0), -1);
    // A nested element without its end tag hides the outer one.
    EXPECT_EQ(xmlFindEndTag(QStringLiteral("<a><b></a>"), 3, QStringLiteral("a"), 0), -1);

    // Root content is searched at depth 0; 20 nested levels fit, 21 do not.
    QString fits = QStringLiteral("<r>") + nested(20) + QStringLiteral("</r>");
    EXPECT_GT(xmlFindEndTag(fits, 3, QStringLiteral("r"), 0), 0);
    QString deep = QStringLiteral("<r>") + nested(21) + QStringLiteral("</r>");
    EXPECT_EQ(xmlFindEndTag(deep, 3, QStringLiteral("r"), 0), -1);
}

TEST(OptionXmlElements, ExtractCutsTheFirstMatchingElementWithItsLineEnd)
{
    QString text = QStringLiteral("<a>1</a>\r\n<b>2</b>\r\n<b>3</b>\r\n");
    EXPECT_EQ(xmlExtractElement(text, QStringLiteral("b"), 0), QStringLiteral("2"));
    EXPECT_EQ(text, QStringLiteral("<a>1</a>\r\n<b>3</b>\r\n"));
    EXPECT_EQ(xmlExtractElement(text, QString(), 0), QStringLiteral("1"));
    EXPECT_EQ(text, QStringLiteral("<b>3</b>\r\n"));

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
    xmlAppendElement(text, QStringLiteral("a"), QStringLiteral("+"));
    EXPECT_EQ(text, QStringLiteral("<b>2</b>\r\n<a>1+</a>\r\n"));
    xmlAppendElement(text, QStringLiteral("c"), QString());
    EXPECT_EQ(text, QStringLiteral("<b>2</b>\r\n<a>1+</a>\r\n<c></c>\r\n"));
}

TEST(OptionXmlElements, ValuesAreEscapedAndDecoded)
{
    EXPECT_EQ(xmlEscapeValue(QStringLiteral("a<b>&c\"'")), QStringLiteral("a&lt;b&gt;&amp;c\"'"));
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
    store.write(QStringLiteral("Colors"), QStringLiteral("Dir2TextColor"), QStringLiteral("<2>"));
    EXPECT_EQ(text, QStringLiteral("<Travinel><Options><TextSetup><CommDisplayModeEnabled0>1</CommDisplayModeEnabled0>\r\n"
                                   "</TextSetup>\r\n"
                                   "<Colors><DispBack>1</DispBack>\r\n"
                                   "<Dir2TextColor>&lt;2&gt;</Dir2TextColor>\r\n"
                                   "</Colors>\r\n"
                                   "</Options>\r\n"
                                   "</Travinel>\r\n"));
    EXPECT_EQ(store.read(QStringLiteral("Colors"), QStringLiteral("Dir2TextColor"), QString()), QStringLiteral("<2>"));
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
    EXPECT_EQ(store.read(QStringLiteral("Edit"), QStringLiteral("Usershortcuts"), QStringLiteral("d")),
              QStringLiteral("d"));
}

} // namespace
