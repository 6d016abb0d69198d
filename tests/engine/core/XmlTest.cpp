#include "engine/core/Ref.h"
#include "engine/core/XmlDocument.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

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
    testing::internal::CaptureStdout();
    r.doc->load("doc.xml", text.data(), text.size(), "windows-1250");
    r.log = testing::internal::GetCapturedStdout();
    return r;
}

std::string prop(const eXmlNode* n, const char* name)
{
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
    EXPECT_EQ(r.log, "");
    EXPECT_STREQ(r.doc->version.c_str(), "1.0");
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
    EXPECT_EQ(prop(r.doc->getRoot(), "v"), "one\ntwo\tthree\nfour");
    EXPECT_EQ(prop(r.doc->getRoot(), "w"), "a\nb");
}

TEST(XmlDocument, LineBreaksAreKeptInValuesAfterOtherMarkup)
{
    // Quotes and tag-like text in comments, sections, instructions and the
    // document type do not confuse where a value begins.
    const char* cases[] = {
        "<?xml version=\"1.0\"?><!-- ' \" < --><r v=\"a\nb\"/>",
        "<?pi ' \" > ?><r v=\"a\nb\"/>",
        "<!DOCTYPE r [<!ENTITY e \"'>\">]><r v=\"a\nb\"/>",
        "<r><![CDATA[ \" ' <x y=\"]]><s/><t v='a\nb'/></r>",
        "<r w=\"'\" v='a\r\nb'/>",
    };
    for (const char* c : cases)
    {
        Loaded r = loadText(c);
        ASSERT_NE(r.doc->getRoot(), nullptr) << c;
        eXmlNode* n = r.doc->getRoot();
        while (n->getFirstChild())
            n = n->getFirstChild()->getNextSibling() ? n->getFirstChild()->getNextSibling() : n->getFirstChild();
        EXPECT_EQ(prop(n, "v"), "a\nb") << c;
    }
}

TEST(XmlDocument, LineBreaksAreKeptInValuesBeforeAndAfterOtherLines)
{
    Loaded r = loadText("<r v=\"a\nb\"><s w='c\td'/><t/></r>");
    ASSERT_NE(r.doc->getRoot(), nullptr);
    EXPECT_EQ(prop(r.doc->getRoot(), "v"), "a\nb");
    EXPECT_EQ(prop(r.doc->getRoot()->getFirstChild(), "w"), "c\td");
    Loaded late = loadText("<?xml version=\"1.0\"?>\n<r><s/><s/><t v='a\r\nb' w='x'/></r>\n\n");
    ASSERT_NE(late.doc->getRoot(), nullptr);
    EXPECT_EQ(prop(late.doc->getRoot()->getFirstChild()->getNextSibling()->getNextSibling(), "v"), "a\nb");
}

// Tags and values are scanned sixteen bytes at a time: a line break or tab
// at any place of a long value, after a long tag, in either quotes, is kept.
TEST(XmlDocument, LineBreaksAreKeptAtEveryPlaceOfLongValues)
{
    for (int k = 0; k < 40; ++k)
        for (const char* brk : {"\n", "\t", "\r\n"})
            for (char q : {'"', '\''})
            {
                const std::string value = std::string(size_t(k), 'v') + brk + "w" + std::string(size_t(k % 19), 'z');
                const std::string kept = std::string(size_t(k), 'v') + (brk[0] == '\r' ? "\n" : brk) + "w" +
                                         std::string(size_t(k % 19), 'z');
                const std::string doc = "<r><s" + std::string(size_t(k), 's') + " a_rather_long_name=" + q + "x" + q +
                                        "\n b=" + q + value + q + "/></r>";
                Loaded r = loadText(doc);
                ASSERT_NE(r.doc->getRoot(), nullptr) << doc;
                ASSERT_NE(r.doc->getRoot()->getFirstChild(), nullptr) << doc;
                EXPECT_EQ(prop(r.doc->getRoot()->getFirstChild(), "b"), kept) << doc;
            }
}

TEST(XmlDocument, CdataIsReportedAndIgnored)
{
    Loaded r = loadText("<r><![CDATA[<not/> an element]]><c/></r>");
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
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    Loaded r = loadText(text);
    EXPECT_EQ(r.log, "");
    int levels = 0;
    for (eXmlNode* n = r.doc->getRoot(); n; n = n->getFirstChild())
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(XmlDocument, LoadingAgainReplacesTheTree)
{
    Loaded r = loadText("<first/>");
    r.doc->load("doc.xml", "<second/>", 9, "x");
    EXPECT_STREQ(r.doc->getRoot()->getName().c_str(), "second");
    EXPECT_STREQ(r.doc->encoding.c_str(), "x");
}

#include "engine/core/XmlReader.h"

namespace {

// The tree of a document as one line: name, attributes in order, children in
// braces.
void describe(const eXmlNode* n, std::string& out)
{
    for (; n; n = n->getNextSibling())
    {
        out += n->getName().c_str();
        for (const eXmlProp* a = n->getFirstProp(); a; a = a->next)
            out += std::string(" ") + a->getName().c_str() + "=[" + a->getValue().c_str() + "]";
        if (n->getFirstChild())
        {
            out += "{";
            describe(n->getFirstChild(), out);
            out += "}";
        }
        out += ";";
    }
}

// What the document should hold, taken from the pull reader's nodes on their
// own: its elements (carriage returns dropped from values), its warnings and
// the document's note for each CDATA section.
std::string fromReader(const std::string& text)
{
    testing::internal::CaptureStdout();
    eXmlReader reader("doc.xml", text.data(), text.size());
    std::string out, notes;
    int depth = 0;
    while (reader.read() && (depth > 0 || out.empty()))
    {
        const eXmlReader::NodeType t = reader.getNodeType();
        if (t == eXmlReader::NODE_CDATA)
            notes += "Unknown XML element encountered (type = 5)\n";
        if (t == eXmlReader::NODE_ELEMENT_END)
        {
            out += "};";
            --depth;
        }
        if (t != eXmlReader::NODE_ELEMENT)
            continue;
        out += reader.getNodeName();
        for (int i = 0; i < reader.getAttributeCount(); ++i)
        {
            std::string v;
            for (const char* c = reader.getAttributeValue(i); *c; ++c)
                if (*c != '\r')
                    v += *c;
            out += std::string(" ") + reader.getAttributeName(i) + "=[" + v + "]";
        }
        if (reader.isEmptyElement())
            out += ";";
        else
        {
            out += "{";
            ++depth;
        }
    }
    // Elements left open by a fault end with the document.
    for (; depth > 0; --depth)
        out += "};";
    // An element without children reads as the document describes it.
    for (size_t at; (at = out.find("{}")) != std::string::npos;)
        out.erase(at, 2);
    return out + "|" + testing::internal::GetCapturedStdout() + notes;
}

std::string fromDocument(const std::string& text)
{
    Loaded r = loadText(text);
    std::string out;
    describe(r.doc->getRoot(), out);
    return out + "|" + r.log;
}

} // namespace

// The tree is built straight from the parser's element reports; every
// document must come out as the pull reader's nodes describe it, warnings
// included.
TEST(XmlDocument, EveryDocumentReadsAsThePullReaderSeesIt)
{
    std::vector<std::string> cases = {
        // What the level files hold.
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\"><property name=\"_nodes\" "
        "type=\"objectRef[]\"><item value=\"eUIImage\"><property name=\"_name\" type=\"string\" value=\"back\"/>"
        "</item></property></object>\n",
        "<?xml version='1.0' standalone='yes' ?><r/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<!-- c --><r\r\n a = 'x' b=\"y\"\t/>",
        "\xEF\xBB\xBF<r a=\"1\"><s/><s a=\"2\"></s >text &lt;&#65;&#x263A;<!----></r>trailing <garbage",
        "<r v=\"one\r\ntwo\tthree\nfour\" w='a\r\nb' x=\"&#13;&#10;&#9;&#233;&#x100;&#x263A;&#x1F600;&quot;&apos;&gt;&lt;&amp;\"/>",
        "<r a=\"\x9A\xE8\xFF\x80 &#255;\" b=\"\" c='\"' d=\"'\"><_x.y-z:w/></r>",
        "<r a=\"a very long value that is not shared with others at all\" b=\"a very long value that is not shared with others at all\"/>",
        "<a><b><c><d/></c></b><b/></a>",
        // Other markup, well formed or not.
        "<r><![CDATA[<x/>]]><c/></r>",
        "<?xml version=\"1.1\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"9x\"?><r/>",
        "<?xml  version=\"1.0\"?><r/>",
        "<?xml version = \"1.0\"?><r/>",
        "<?xml version=\"1.0\" standalone=\"maybe\"?><r/>",
        "<?pi x?><r/>",
        "<r><?pi x?><c/></r>",
        "<!DOCTYPE r [<!ENTITY e \"v\">]><r a=\"&e;\"/>",
        " <?xml version=\"1.0\"?><r/>",
        "<!-- c --><?xml version=\"1.0\"?><r/>",
        "<r a=\"1\" a=\"2\"/>",
        "<r a=\"1\"b=\"2\"/>",
        "<r a=\"1\" b/>",
        "<r a=1/>",
        "<r a=\"<\"/>",
        "<r a=\"&unknown;\"/>",
        "<r a=\"&#0;\"/>",
        "<r a=\"&#xD800;\"/>",
        "<r a=\"&#x110000;\"/>",
        "<r a=\"&#X41;\"/>",
        "<r a=\"&#;\"/>",
        "<r a=\"&amp\"/>",
        "<r a=\"\x01\"/>",
        "<r>]]></r>",
        "<r>a\x7F</r>",
        "<r><!-- a -- b --></r>",
        "<r><!-- a --->",
        "<r></s>",
        "<r><a></r></a>",
        "<r>",
        "<r/",
        "<r / >",
        "<\xE9l\xE9ment/>",
        "<:r/>",
        std::string("<r\0/>", 4),
        std::string("<r a=\"\0\"/>", 9),
        "<r/><r/>",
        "text<r/>",
        "",
        "   ",
        "<",
    };
    for (const std::string& c : cases)
        EXPECT_EQ(fromDocument(c), fromReader(c)) << c;
}

// A document of ASCII bytes alone is read as UTF-8 (expat's own encoding);
// one byte above 0x7F anywhere makes it Latin-1. A comment before the root
// holding such a byte changes nothing else, so both readings must agree,
// character references beyond ASCII and kept line breaks included.
TEST(XmlDocument, AsciiDocumentsReadAsSingleByteOnes)
{
    const std::vector<std::string> cases = {
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\"><property name=\"_nodes\" "
        "type=\"objectRef[]\"><item value=\"eUIImage\"/></property></object>\n",
        "<r v=\"one\r\ntwo\tthree\nfour\" x=\"&#13;&#10;&#9;&#233;&#x100;&#x263A;&#x1F600;&quot;&gt;&amp;\"/>",
        "<r a=\"&#255;&#128;&#xE9;\"><s b='&#x7F;'/>text &#233;</r>",
        "<!DOCTYPE r [<!ENTITY e \"&#233;v\">]><r a=\"&e;\"/>",
        "<r><![CDATA[<x/>]]><c/></r>",
    };
    for (const std::string& c : cases)
    {
        const std::string ascii = fromDocument(c);
        const size_t at = c.compare(0, 5, "<?xml") == 0 ? c.find("?>") + 2 : 0;
        const std::string latin1 = c.substr(0, at) + "<!--\xE9-->" + c.substr(at);
        EXPECT_EQ(ascii, fromDocument(latin1)) << c;
        EXPECT_EQ(ascii, fromReader(c)) << c;
    }
    // The character references beyond ASCII come back as single bytes.
    Loaded r = loadText("<r m=\"&#233;&#255;\"/>");
    ASSERT_NE(r.doc->getRoot(), nullptr);
    EXPECT_EQ(prop(r.doc->getRoot(), "m"), "\xE9\xFF");
}

TEST(XmlDocument, DamagedDocumentsReadAsThePullReaderSeesThem)
{
    // Every one-byte change of a small document, from a set of bytes that
    // matter to XML, and a few thousand random pairs of them.
    const std::string seed = "<?xml version=\"1.0\"?><!--c--><r a=\"v&amp;&#10;\" b='w'><s/>t&lt;<u c=\"1\"></u></r>";
    const char bytes[] = "<>/=\"'&;#x!?-[]a \r\n\t\x01\xE9";
    std::vector<std::string> docs;
    for (size_t i = 0; i <= seed.size(); ++i)
        for (size_t k = 0; k + 1 < sizeof bytes; ++k)
        {
            std::string d = seed;
            if (i < seed.size())
                d[i] = bytes[k];
            else
                d += bytes[k];
            docs.push_back(d);
            docs.push_back(seed.substr(0, i) + bytes[k] + seed.substr(i));
        }
    unsigned state = 12345;
    auto rnd = [&](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    for (int i = 0; i < 3000; ++i)
    {
        std::string d = seed;
        for (int k = 0; k < 2; ++k)
        {
            const size_t at = rnd(unsigned(d.size()));
            const char b = bytes[rnd(sizeof bytes - 1)];
            if (rnd(3) == 0)
                d.erase(at, 1);
            else if (rnd(2) == 0)
                d[at] = b;
            else
                d.insert(at, 1, b);
        }
        docs.push_back(d);
    }
    int mismatched = 0;
    for (const std::string& d : docs)
        if (fromDocument(d) != fromReader(d) && ++mismatched <= 5)
            ADD_FAILURE() << "differs: " << d << "\n  document: " << fromDocument(d) << "\n  reader:   " << fromReader(d);
    EXPECT_EQ(mismatched, 0);
}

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
            EXPECT_TRUE(reader.getAttributeValueAsBool("a"));
            EXPECT_TRUE(reader.getAttributeValueAsBool(0));
            EXPECT_FALSE(reader.getAttributeValueAsBool("b"));
            EXPECT_FALSE(reader.getAttributeValueAsBool("c"));
            EXPECT_FALSE(reader.getAttributeValueAsBool("missing"));
            EXPECT_FALSE(reader.getAttributeValueAsBool(7));
            EXPECT_EQ(reader.getAttributeName(7), nullptr);
        }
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
    EXPECT_FALSE(reader.read());
}
