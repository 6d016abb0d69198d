// The one file that includes expat's header.
#include "engine/core/XmlReader.h"

#include "engine/core/Log.h"
#include "engine/core/XmlFileReadCallBack.h"

#include <expat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Node
{
    eXmlReader::NodeType type;
    bool empty;
    std::string name;
    std::string data;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// XML folds every raw tab, line feed and carriage return inside an attribute
// value into a space; our files keep them (texts of layouts span lines, and
// the document layer drops only the carriage returns). Inside the quoted
// values of tags they are therefore handed to expat as character references,
// which it keeps. Everything else is copied unchanged, so the scan only has
// to tell tags from comments, CDATA, processing instructions and
// declarations; a document it misjudges stays a document expat judges.
// Most documents have no such value: then nothing is copied and expat reads
// the bytes where they are (text stays empty and the answer is the input);
// otherwise text holds the copy, made from the first value that needs it.
struct Protected
{
    const char* data;
    size_t size;
};

// The first i in [i, limit) where in[i] is a or b or c, else limit.
inline size_t skipToAny(const char* in, size_t i, size_t limit, char a, char b, char c)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
    for (; i + 16 <= limit; i += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const int hits = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc)));
        if (hits)
            return i + size_t(__builtin_ctz(unsigned(hits)));
    }
#endif
    while (i < limit && in[i] != a && in[i] != b && in[i] != c)
        ++i;
    return i;
}

// The first i in [i, limit) where in[i] is quote or a byte up to '\r', else
// limit.
inline size_t skipValue(const char* in, size_t i, size_t limit, char quote)
{
#if defined(__SSE2__)
    const __m128i vq = _mm_set1_epi8(quote), low = _mm_set1_epi8('\r');
    for (; i + 16 <= limit; i += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, vq), _mm_cmpeq_epi8(_mm_min_epu8(v, low), v)));
        if (hits)
            return i + size_t(__builtin_ctz(unsigned(hits)));
    }
#endif
    while (i < limit && in[i] != quote && static_cast<unsigned char>(in[i]) > '\r')
        ++i;
    return i;
}

Protected protectAttributeWhitespace(const char* in, size_t n, std::string& text)
{
    enum State
    {
        TEXT,
        TAG,
        VALUE,
        COMMENT,
        CDATA,
        PI,
        DECL
    };
    auto startsWith = [&](size_t i, const char* s) {
        for (; *s; ++s, ++i)
            if (i >= n || in[i] != *s)
                return false;
        return true;
    };
    // Nothing after the last tab, line feed or carriage return needs the
    // scan: in one-line documents it ends at the declaration.
    size_t limit = 0;
    for (int w : {'\n', '\r', '\t'})
        if (const void* at = memrchr(in, w, n))
            limit = std::max(limit, size_t(static_cast<const char*>(at) - in) + 1);
    // Bytes [copied, i) are still to be put into text once copying started.
    bool copying = false;
    size_t copied = 0;
    State state = TEXT;
    char quote = 0;
    int depth = 0;
    for (size_t i = 0; i < limit; ++i)
    {
        const char c = in[i];
        switch (state)
        {
        case TEXT:
        {
            const void* lt = std::memchr(in + i, '<', limit - i);
            if (!lt)
            {
                i = limit;
                continue;
            }
            i = size_t(static_cast<const char*>(lt) - in);
            if (startsWith(i, "<!--"))
                state = COMMENT, i += 3;
            else if (startsWith(i, "<![CDATA["))
                state = CDATA, i += 8;
            else if (startsWith(i, "<?"))
                state = PI, i += 1;
            else if (startsWith(i, "<!"))
                state = DECL, depth = 0, quote = 0, i += 1;
            else
                state = TAG;
            continue;
        }
        case TAG:
            // Names, white space and "=" run on to a quote or the end.
            i = skipToAny(in, i, limit, '"', '\'', '>');
            if (i == limit)
                continue;
            if (in[i] == '>')
                state = TEXT;
            else
                state = VALUE, quote = in[i];
            continue;
        case VALUE:
            i = skipValue(in, i, limit, quote);
            if (i == limit)
                continue;
            if (in[i] == quote)
                state = TAG;
            else if (in[i] == '\r' || in[i] == '\n' || in[i] == '\t')
            {
                if (!copying)
                {
                    copying = true;
                    text.clear();
                    text.reserve(n + n / 16);
                }
                text.append(in + copied, i - copied);
                text += in[i] == '\r' ? "&#13;" : in[i] == '\n' ? "&#10;" : "&#9;";
                copied = i + 1;
            }
            continue;
        case COMMENT:
            if (startsWith(i, "-->"))
                state = TEXT, i += 2;
            break;
        case CDATA:
            if (startsWith(i, "]]>"))
                state = TEXT, i += 2;
            break;
        case PI:
            if (startsWith(i, "?>"))
                state = TEXT, i += 1;
            break;
        case DECL:
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '[')
                ++depth;
            else if (c == ']')
                --depth;
            else if (c == '>' && depth <= 0)
                state = TEXT;
            break;
        }
    }
    if (!copying)
        return Protected{in, n};
    text.append(in + copied, n - copied);
    return Protected{text.data(), text.size()};
}

// expat hands out UTF-8; the document was read as ISO-8859-1, so every code
// point below 256 is one byte of the file. Characters that only a character
// reference can name keep their UTF-8 bytes.
// Appends the bytes of s (n of them, or up to its end) to out.
void appendBytes(std::string& out, const XML_Char* s, int n = -1)
{
    if (n < 0)
        n = int(std::strlen(s));
    out.reserve(out.size() + size_t(n));
    for (int i = 0; i < n; ++i)
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < n && c <= 0xC3)
        {
            out += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            ++i;
        }
        else
            out += char(c);
    }
}

std::string toBytes(const XML_Char* s, int n = -1)
{
    std::string out;
    appendBytes(out, s, n);
    return out;
}

// Whether the first n bytes of s (n < 0: up to its end) are all below 128,
// so that they are the file's bytes as they stand. Sets n to the length.
bool isAscii(const XML_Char* s, int& n)
{
    unsigned char any = 0;
    int i = 0;
    if (n < 0)
        for (; s[i]; ++i)
            any |= static_cast<unsigned char>(s[i]);
    else
        for (; i < n; ++i)
            any |= static_cast<unsigned char>(s[i]);
    n = i;
    return any < 0x80;
}

bool isBlank(const std::string& s)
{
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

} // namespace

// Hands the whole document to expat; false (with the warning naming the
// file, line and fault) when it is not well formed up to where parsing
// stopped. A handler's stop at the end of the root element is no fault.
// Our files are single-byte text. Where every byte is ASCII, Latin-1 and
// UTF-8 read the same characters, and expat reads UTF-8 (its own encoding)
// without converting each name, value and text on the way; the rest keep
// Latin-1. Either overrides what the document declares.
const char* encodingOf(const Protected& in)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data);
    unsigned char any = 0;
    for (size_t i = 0; i < in.size; ++i)
        any |= p[i];
    return any & 0x80 ? "ISO-8859-1" : "UTF-8";
}

bool parseAll(XML_Parser parser, const char* fileName, const Protected& in)
{
    const size_t chunk = size_t(1) << 30;
    size_t done = 0;
    XML_Status status = XML_STATUS_OK;
    do
    {
        size_t n = in.size - done < chunk ? in.size - done : chunk;
        bool last = done + n == in.size;
        status = XML_Parse(parser, in.data + done, int(n), last);
        done += n;
    } while (status == XML_STATUS_OK && done < in.size);
    if (status != XML_STATUS_OK && XML_GetErrorCode(parser) != XML_ERROR_ABORTED)
    {
        warningf("%s: XML error at line %lu: %s.", fileName, (unsigned long)XML_GetCurrentLineNumber(parser),
                 XML_ErrorString(XML_GetErrorCode(parser)));
        return false;
    }
    return true;
}

// A document's elements straight to an eXmlElementHandler: the texts are
// the file's bytes, converted only when expat gave back other characters.
struct ElementParse
{
    eXmlElementHandler& handler;
    XML_Parser parser = nullptr;
    int depth = 0;
    std::string bytes; // converted texts, one after another
    std::vector<eXmlElementHandler::Text> attributes;
    std::vector<std::pair<size_t, size_t>> converted; // offset and length in bytes

    explicit ElementParse(eXmlElementHandler& h) : handler(h) {}

    // The text of s in the file's bytes: s itself when it is ASCII.
    eXmlElementHandler::Text text(const XML_Char* s)
    {
        int n = -1;
        if (isAscii(s, n))
            return eXmlElementHandler::Text{s, n};
        const size_t at = bytes.size();
        appendBytes(bytes, s, n);
        converted.emplace_back(at, bytes.size() - at);
        // Marks a converted text: its place is filled in once every text is
        // converted and bytes no longer moves.
        return eXmlElementHandler::Text{nullptr, int(converted.size() - 1)};
    }
    eXmlElementHandler::Text settle(eXmlElementHandler::Text t) const
    {
        if (t.text)
            return t;
        const std::pair<size_t, size_t>& c = converted[size_t(t.length)];
        return eXmlElementHandler::Text{bytes.data() + c.first, int(c.second)};
    }

    static void onStart(void* self, const XML_Char* name, const XML_Char** atts)
    {
        ElementParse& r = *static_cast<ElementParse*>(self);
        ++r.depth;
        r.bytes.clear();
        r.converted.clear();
        r.attributes.clear();
        eXmlElementHandler::Text n = r.text(name);
        for (int i = 0; atts[i] && atts[i + 1]; i += 2)
        {
            r.attributes.push_back(r.text(atts[i]));
            r.attributes.push_back(r.text(atts[i + 1]));
        }
        n = r.settle(n);
        for (eXmlElementHandler::Text& t : r.attributes)
            t = r.settle(t);
        r.handler.elementStart(n, r.attributes.data(), int(r.attributes.size() / 2));
    }
    static void onEnd(void* self, const XML_Char*)
    {
        ElementParse& r = *static_cast<ElementParse*>(self);
        r.handler.elementEnd();
        // The document ends with its root element: what follows is not read.
        if (--r.depth == 0)
            XML_StopParser(r.parser, XML_FALSE);
    }
    static void onCdataStart(void* self) { static_cast<ElementParse*>(self)->handler.cdataSection(); }
};

struct eXmlReader::Impl
{
    std::vector<Node> nodes;
    int current = -1;
    bool inCdata = false;
    int depth = 0;
    bool wellFormed = true;
    XML_Parser parser = nullptr;

    void add(eXmlReader::NodeType type)
    {
        // A text node that held only white space ends here and is dropped.
        if (!nodes.empty() && nodes.back().type == NODE_TEXT && isBlank(nodes.back().data))
            nodes.pop_back();
        nodes.push_back(Node{type, false, {}, {}, {}});
    }

    static void onStart(void* self, const XML_Char* name, const XML_Char** atts)
    {
        Impl& r = *static_cast<Impl*>(self);
        ++r.depth;
        r.add(NODE_ELEMENT);
        Node& n = r.nodes.back();
        n.name = toBytes(name);
        for (int i = 0; atts[i] && atts[i + 1]; i += 2)
            n.attributes.emplace_back(toBytes(atts[i]), toBytes(atts[i + 1]));
    }
    static void onEnd(void* self, const XML_Char*)
    {
        Impl& r = *static_cast<Impl*>(self);
        // A self-closing tag ends where it starts: no bytes of its own.
        if (XML_GetCurrentByteCount(r.parser) == 0 && !r.nodes.empty() && r.nodes.back().type == NODE_ELEMENT)
            r.nodes.back().empty = true;
        else
            r.add(NODE_ELEMENT_END);
        // The document ends with its root element: what follows is not read.
        if (--r.depth == 0)
            XML_StopParser(r.parser, XML_FALSE);
    }
    static void onText(void* self, const XML_Char* s, int len)
    {
        Impl& r = *static_cast<Impl*>(self);
        eXmlReader::NodeType type = r.inCdata ? NODE_CDATA : NODE_TEXT;
        if (r.nodes.empty() || r.nodes.back().type != type)
            r.add(type);
        r.nodes.back().data += toBytes(s, len);
    }
    static void onComment(void* self, const XML_Char* s)
    {
        Impl& r = *static_cast<Impl*>(self);
        r.add(NODE_COMMENT);
        r.nodes.back().data = toBytes(s);
    }
    static void onCdataStart(void* self)
    {
        Impl& r = *static_cast<Impl*>(self);
        r.add(NODE_CDATA);
        r.inCdata = true;
    }
    static void onCdataEnd(void* self) { static_cast<Impl*>(self)->inCdata = false; }
    static void onPI(void* self, const XML_Char*, const XML_Char*) { static_cast<Impl*>(self)->add(NODE_UNKNOWN); }
    static void onDecl(void* self, const XML_Char*, const XML_Char*, int)
    {
        static_cast<Impl*>(self)->add(NODE_UNKNOWN);
    }
    static void onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<Impl*>(self)->add(NODE_UNKNOWN);
    }

    void parse(const char* fileName, const void* data, size_t size)
    {
        // Editors put a UTF-8 byte order mark before documents; read as
        // single bytes it would be text before the first element.
        if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        {
            data = static_cast<const char*>(data) + 3;
            size -= 3;
        }
        std::string text;
        const Protected in = protectAttributeWhitespace(static_cast<const char*>(data), size, text);
        parser = XML_ParserCreate(encodingOf(in));
        if (!parser)
        {
            warningf("%s: out of memory for the XML parser.", fileName);
            wellFormed = false;
            return;
        }
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        XML_SetCommentHandler(parser, onComment);
        XML_SetCdataSectionHandler(parser, onCdataStart, onCdataEnd);
        XML_SetProcessingInstructionHandler(parser, onPI);
        XML_SetXmlDeclHandler(parser, onDecl);
        XML_SetStartDoctypeDeclHandler(parser, onDoctype);
        wellFormed = parseAll(parser, fileName, in);
        if (!nodes.empty() && nodes.back().type == NODE_TEXT && isBlank(nodes.back().data))
            nodes.pop_back();
        XML_ParserFree(parser);
        parser = nullptr;
    }

    const Node* node() const { return current >= 0 && current < int(nodes.size()) ? &nodes[size_t(current)] : nullptr; }
};

eXmlReader::eXmlReader(eXmlFileReadCallBack& file) : m_impl(new Impl)
{
    long size = file.getSize();
    std::string bytes(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        file.read(bytes.data(), int(size));
    m_impl->parse(file.getFileName().c_str(), bytes.data(), bytes.size());
}

eXmlReader::eXmlReader(const char* fileName, const void* data, size_t size) : m_impl(new Impl)
{
    m_impl->parse(fileName, data, size);
}

eXmlReader::~eXmlReader()
{
    delete m_impl;
}

bool eXmlReader::read()
{
    if (m_impl->current < int(m_impl->nodes.size()))
        ++m_impl->current;
    return m_impl->current < int(m_impl->nodes.size());
}

eXmlReader::NodeType eXmlReader::getNodeType() const
{
    const Node* n = m_impl->node();
    return n ? n->type : NODE_NONE;
}

const char* eXmlReader::getNodeName() const
{
    const Node* n = m_impl->node();
    return n ? n->name.c_str() : "";
}

const char* eXmlReader::getNodeData() const
{
    const Node* n = m_impl->node();
    return n ? n->data.c_str() : "";
}

bool eXmlReader::isEmptyElement() const
{
    const Node* n = m_impl->node();
    return n && n->empty;
}

int eXmlReader::getAttributeCount() const
{
    const Node* n = m_impl->node();
    return n ? int(n->attributes.size()) : 0;
}

const char* eXmlReader::getAttributeName(int i) const
{
    const Node* n = m_impl->node();
    return n && i >= 0 && i < int(n->attributes.size()) ? n->attributes[size_t(i)].first.c_str() : nullptr;
}

const char* eXmlReader::getAttributeValue(int i) const
{
    const Node* n = m_impl->node();
    return n && i >= 0 && i < int(n->attributes.size()) ? n->attributes[size_t(i)].second.c_str() : nullptr;
}

const char* eXmlReader::getAttributeValue(const char* name) const
{
    const Node* n = m_impl->node();
    if (n && name)
        for (const auto& a : n->attributes)
            if (a.first == name)
                return a.second.c_str();
    return nullptr;
}

namespace {
bool readsTrue(const char* v)
{
    if (!v)
        return false;
    const char* t = "true";
    for (; *t; ++v, ++t)
    {
        char c = *v >= 'A' && *v <= 'Z' ? char(*v + 32) : *v;
        if (c != *t)
            return false;
    }
    return *v == 0;
}
} // namespace

bool eXmlReader::getAttributeValueAsBool(int i) const
{
    return readsTrue(getAttributeValue(i));
}

bool eXmlReader::getAttributeValueAsBool(const char* name) const
{
    return readsTrue(getAttributeValue(name));
}

bool eXmlReader::isWellFormed() const
{
    return m_impl->wellFormed;
}

bool eXmlParseElements(const char* fileName, const void* data, size_t size, eXmlElementHandler& handler)
{
    // Editors put a UTF-8 byte order mark before documents; read as single
    // bytes it would be text before the first element.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
    {
        data = static_cast<const char*>(data) + 3;
        size -= 3;
    }
    std::string text;
    const Protected in = protectAttributeWhitespace(static_cast<const char*>(data), size, text);
    ElementParse r(handler);
    r.parser = XML_ParserCreate(encodingOf(in));
    if (!r.parser)
    {
        warningf("%s: out of memory for the XML parser.", fileName);
        return false;
    }
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, ElementParse::onStart, ElementParse::onEnd);
    XML_SetCdataSectionHandler(r.parser, ElementParse::onCdataStart, nullptr);
    const bool wellFormed = parseAll(r.parser, fileName, in);
    XML_ParserFree(r.parser);
    return wellFormed;
}
