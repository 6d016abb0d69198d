/*
 * Parses small literal texts and checks both what is built from them and what is printed on the
 * way. The document tests go through one helper, which loads a fresh document while standard
 * output is captured, so a test can compare the tree and the messages of the same load. The last
 * test drives the pull reader directly and spells the sequence of nodes as a string.
 */
#include "core/Ref.h"
#include "core/XmlDocument.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>

namespace {

struct Loaded
{
    eRef<eXmlDocument> doc;
    std::string log;
};

// Loads text as a document and returns it with what the load printed.
Loaded loadText(const std::string& text)
{
    Loaded r;
    r.doc = new eXmlDocument();
    // The capture has to begin before the load, because faults are reported on standard output.
    // GoogleTest allows one such capture at a time, so it is ended here before the helper returns.
    testing::internal::CaptureStdout();
    r.doc->load("doc.xml", text.data(), text.size(), "windows-1250");
    r.log = testing::internal::GetCapturedStdout();
    return r;
}

std::string prop(const eXmlNode* n, const char* name)
{
    // The starting text tells a missing attribute from one whose value is empty.
    eString v("<absent>");
    n->getPropVal(name, &v);
    return v.c_str();
}

} // namespace

TEST(XmlDocument, KeepsElementsAndAttributesAndDropsTheRest)
{
    Loaded r = loadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<root a=\"1\"><!-- a comment --><empty/>some text<child b=\"x &amp; y\" c=\"2\"></child></root>"
                        "<after/>");
    // The second top-level element, after the root has closed, is passed over without a message.
    EXPECT_EQ(r.log, "");
    EXPECT_STREQ(r.doc->version.c_str(), "1.0");
    // The encoding kept is the argument given to load(), not the UTF-8 of the declaration.
    EXPECT_STREQ(r.doc->encoding.c_str(), "windows-1250");
    eXmlNode* root = r.doc->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getName().c_str(), "root");
    EXPECT_EQ(prop(root, "a"), "1");
    EXPECT_STREQ(root->value.c_str(), "");
    eXmlNode* first = root->getFirstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getName().c_str(), "empty");
    EXPECT_EQ(first->getParent(), root);
    eXmlNode* second = first->getNextSibling();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->getName().c_str(), "child");
    // The comment and the loose text leave no nodes, so the root has just these two children.
    EXPECT_EQ(second->getNextSibling(), nullptr);
    EXPECT_EQ(prop(second, "b"), "x & y");
    // Attributes in document order.
    ASSERT_NE(second->getFirstProp(), nullptr);
    EXPECT_STREQ(second->getFirstProp()->getName().c_str(), "b");
    EXPECT_STREQ(second->getFirstProp()->next->getName().c_str(), "c");
    // An absent attribute leaves the output as it was; names are case-sensitive.
    EXPECT_EQ(prop(second, "nope"), "<absent>");
    EXPECT_EQ(prop(second, "B"), "<absent>");
}

TEST(XmlDocument, AttributeValuesKeepTheirLineBreaksWithoutCarriageReturns)
{
    Loaded r = loadText("<r v=\"one\r\ntwo\tthree\nfour\" w='a\r\nb'/>");
    ASSERT_NE(r.doc->getRoot(), nullptr);
    // CR LF becomes a single LF, while the tab and the lone LF stay. Standard XML attribute
    // normalisation would turn them into spaces.
    EXPECT_EQ(prop(r.doc->getRoot(), "v"), "one\ntwo\tthree\nfour");
    EXPECT_EQ(prop(r.doc->getRoot(), "w"), "a\nb");
}

TEST(XmlDocument, CdataIsReportedAndIgnored)
{
    Loaded r = loadText("<r><![CDATA[<not/> an element]]><c/></r>");
    // 5 is the kind the reader gives a CDATA section. The markup inside it makes no element, so
    // the first child is the one that follows.
    EXPECT_EQ(r.log, "Unknown XML element encountered (type = 5)\n");
    ASSERT_NE(r.doc->getRoot(), nullptr);
    ASSERT_NE(r.doc->getRoot()->getFirstChild(), nullptr);
    EXPECT_STREQ(r.doc->getRoot()->getFirstChild()->getName().c_str(), "c");
}

TEST(XmlDocument, TextKeepsTheFilesBytesWhateverTheDeclaration)
{
    // 0x9A is a letter of the single-byte code page; it must come back as
    // that one byte, not as a converted character.
    Loaded r = loadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r n=\"\x9A\xE8\" m=\"&#233;\"/>");
    ASSERT_NE(r.doc->getRoot(), nullptr);
    EXPECT_EQ(prop(r.doc->getRoot(), "n"), "\x9A\xE8");
    // Character reference 233 comes back as the single byte 0xE9, not as the two bytes UTF-8 would
    // use.
    EXPECT_EQ(prop(r.doc->getRoot(), "m"), "\xE9");
    // A byte order mark before the document is not text.
    Loaded bom = loadText("\xEF\xBB\xBF<r/>");
    EXPECT_EQ(bom.log, "");
    ASSERT_NE(bom.doc->getRoot(), nullptr);
}

TEST(XmlDocument, BrokenDocumentsKeepWhatCameBeforeTheFault)
{
    struct Case
    {
        const char* text;
        const char* firstChild; // null: no root at all
        const char* log;
    };
    const Case cases[] = {
        {"", nullptr, "doc.xml: XML error at line 1: no element found.\n"},
        {"just text", nullptr, "doc.xml: XML error at line 1: syntax error.\n"},
        {"<?xml version=\"1.0\"?>\n<!-- open", nullptr, "doc.xml: XML error at line 2: unclosed token.\n"},
        {"<r><a/><b x=\"1", "a", "doc.xml: XML error at line 1: unclosed token.\n"},
        {"<r><a></r>", "a", "doc.xml: XML error at line 1: mismatched tag.\n"},
        {"<r><a/>&undefined;</r>", "a", "doc.xml: XML error at line 1: undefined entity.\n"},
    };
    for (const Case& c : cases)
    {
        Loaded r = loadText(c.text);
        EXPECT_EQ(r.log, c.log) << c.text;
        if (!c.firstChild)
        {
            EXPECT_EQ(r.doc->getRoot(), nullptr) << c.text;
            continue;
        }
        ASSERT_NE(r.doc->getRoot(), nullptr) << c.text;
        ASSERT_NE(r.doc->getRoot()->getFirstChild(), nullptr) << c.text;
        EXPECT_STREQ(r.doc->getRoot()->getFirstChild()->getName().c_str(), c.firstChild);
    }
}

TEST(XmlDocument, DeepNestingNeedsNoDeepStack)
{
    // The text is 200000 * (3 + 4) = 1.4 million bytes; a parser calling itself once per level
    // could exhaust the stack here.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    Loaded r = loadText(text);
    EXPECT_EQ(r.log, "");
    int levels = 0;
    // Every element has at most one child, so following first children visits every level.
    for (eXmlNode* n = r.doc->getRoot(); n; n = n->getFirstChild())
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(XmlDocument, LoadingAgainReplacesTheTree)
{
    Loaded r = loadText("<first/>");
    // 9 is the length of the text without its terminator.
    r.doc->load("doc.xml", "<second/>", 9, "x");
    EXPECT_STREQ(r.doc->getRoot()->getName().c_str(), "second");
    EXPECT_STREQ(r.doc->encoding.c_str(), "x");
}

#include "core/XmlReader.h"

TEST(XmlReader, NodesInOrderWithTheirKindsAndBooleanAttributes)
{
    const char* text = "<?xml version=\"1.0\"?><r a=\"TrUe\" b=\"yes\" c=\"true \">t<!--c--><e/><![CDATA[d]]></r>";
    eXmlReader reader("r.xml", text, std::strlen(text));
    std::string kinds;
    while (reader.read())
    {
        kinds += char('0' + reader.getNodeType());
        if (reader.getNodeType() == eXmlReader::NODE_ELEMENT && std::strcmp(reader.getNodeName(), "r") == 0)
        {
            // Only the whole word "true" counts, in any case: "yes" and "true " with its trailing
            // space are false, as are a missing name and an index past the three attributes.
            EXPECT_TRUE(reader.getAttributeValueAsBool("a"));
            EXPECT_TRUE(reader.getAttributeValueAsBool(0));
            EXPECT_FALSE(reader.getAttributeValueAsBool("b"));
            EXPECT_FALSE(reader.getAttributeValueAsBool("c"));
            EXPECT_FALSE(reader.getAttributeValueAsBool("missing"));
            EXPECT_FALSE(reader.getAttributeValueAsBool(7));
            EXPECT_EQ(reader.getAttributeName(7), nullptr);
        }
        // An empty element gives "1e" and no end node of its own; the one "2" in the expected
        // string closes the root.
        if (reader.getNodeType() == eXmlReader::NODE_ELEMENT)
            kinds += reader.isEmptyElement() ? "e" : "";
        if (reader.getNodeType() == eXmlReader::NODE_CDATA)
        {
            EXPECT_STREQ(reader.getNodeData(), "d");
        }
    }
    // Declaration, element, text, comment, empty element, CDATA, end.
    EXPECT_EQ(kinds, "61341e52");
    EXPECT_TRUE(reader.isWellFormed());
    // Reading on after the end keeps returning false.
    EXPECT_FALSE(reader.read());
}
