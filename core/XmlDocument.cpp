#include "core/XmlDocument.h"
#include "core/Log.h"

#include "core/FS.h"
#include "core/XmlReader.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

E_TYPE_IMPL(eXmlDocument, eRefCounter, 0x09042521, TYPE_CLASS, &eObject::handler, nullptr, 0)

eXmlNode::eXmlNode(const eString& name_)
    : nodeType(1), name(name_), attributes(nullptr), parent(nullptr), firstChild(nullptr), nextSibling(nullptr)
{
}

eXmlNode::~eXmlNode()
{
    while (attributes)
    {
        eXmlProp* p = attributes;
        attributes = p->next;
        delete p;
    }
    // Descendants are freed from a work list rather than recursively, so a
    // document nested many thousand deep cannot exhaust the stack: each node
    // hands its children to the list before it is deleted childless.
    eXmlNode* work = firstChild;
    firstChild = nullptr;
    while (work)
    {
        eXmlNode* n = work;
        work = n->nextSibling;
        if (n->firstChild)
        {
            eXmlNode* last = n->firstChild;
            while (last->nextSibling)
                last = last->nextSibling;
            last->nextSibling = work;
            work = n->firstChild;
            n->firstChild = nullptr;
        }
        n->nextSibling = nullptr;
        delete n;
    }
}

bool eXmlNode::getPropVal(const eString& propName, eString* out) const
{
    for (eXmlProp* p = attributes; p; p = p->next)
        if (p->name == propName)
        {
            *out = p->value;
            return true;
        }
    return false;
}

eXmlDocument::eXmlDocument() : version("1.0"), declaredEncoding("windows-1250"), encoding("windows-1250"), root(nullptr)
{
}

eXmlDocument::eXmlDocument(const eString& fileName, const eString& encoding_) : root(nullptr)
{
    load(fileName, encoding_);
}

eXmlDocument::~eXmlDocument()
{
    delete root;
}

bool eXmlDocument::load(const eString& fileName, const eString& encoding_)
{
    unsigned int size = 0;
    void* data = eFS::loadFile(fileName.c_str(), size, 0);
    load(fileName, data, size, encoding_);
    eFS::freeBuffer(data);
    return true;
}

namespace {

// Builds the tree from the reader's nodes: the first element is the root,
// its end ends the document. The open elements are kept on a list with their
// last child, so the build needs no recursion however deep the nesting.
eXmlNode* buildTree(eXmlReader& reader)
{
    struct Open
    {
        eXmlNode* node;
        eXmlNode* lastChild;
    };
    std::vector<Open> open;
    eXmlNode* root = nullptr;
    while (reader.read())
    {
        eXmlReader::NodeType type = reader.getNodeType();
        if (type == eXmlReader::NODE_TEXT || type == eXmlReader::NODE_COMMENT || type == eXmlReader::NODE_UNKNOWN)
            continue;
        if (type == eXmlReader::NODE_ELEMENT_END)
        {
            if (open.size() <= 1)
                break;
            open.pop_back();
            continue;
        }
        if (type != eXmlReader::NODE_ELEMENT)
        {
            warningf("Unknown XML element encountered (type = %i)", int(type));
            continue;
        }
        eXmlNode* node = new eXmlNode(reader.getNodeName());
        eXmlProp** tail = &node->attributes;
        for (int i = 0, n = reader.getAttributeCount(); i < n; ++i)
        {
            // Carriage returns are dropped from values, so a value that spans
            // lines reads the same from files saved with either line end.
            std::string kept;
            for (const char* v = reader.getAttributeValue(i); *v; ++v)
                if (*v != '\r')
                    kept += *v;
            eString value;
            value.create(kept.data(), int(kept.size()));
            *tail = new eXmlProp(reader.getAttributeName(i), value);
            tail = &(*tail)->next;
        }
        if (!root)
            root = node;
        else
        {
            Open& top = open.back();
            node->parent = top.node;
            if (top.lastChild)
                top.lastChild->nextSibling = node;
            else
                top.node->firstChild = node;
            top.lastChild = node;
        }
        if (reader.isEmptyElement())
        {
            if (node == root)
                break;
        }
        else
            open.push_back(Open{node, nullptr});
    }
    return root;
}


// The documents of a level are read at its load: most of them are plain
// elements and attributes, which this reader turns into the tree straight
// from the bytes. It knows a strict part of XML only: an optional "1.0"
// declaration at the start, comments, elements with attributes, text, the
// five named entities and character references, names of ASCII letters,
// digits and "._:-". It gives up on anything else (CDATA, processing
// instructions, a document type, other bytes in names, any fault) before the
// tree is handed out, and the document is then read through eXmlReader, whose
// judgement and warnings stand for every document this one does not know. A
// document it accepts is well formed, so expat would report the same elements
// and attributes: the tree is the same, as the tests check against the pull
// reader. What follows the root element is not read by either.
class QuickTree
{
public:
    QuickTree(const char* data, size_t size)
        : p(reinterpret_cast<const unsigned char*>(data)), end(p + size)
    {
    }
    ~QuickTree() { delete root; }

    // The tree, or false (and nothing kept) when the document goes beyond
    // what this reader knows.
    bool build(eXmlNode*& out)
    {
        if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            p += 3;
        if (startsWith("<?xml") && end - p > 5 && isSpace(p[5]))
        {
            if (!declaration())
                return false;
        }
        // Before the root: white space and comments only.
        for (;;)
        {
            skipSpace();
            if (p == end || *p != '<')
                return false;
            if (startsWith("<!--"))
            {
                if (!comment())
                    return false;
                continue;
            }
            break;
        }
        if (!content())
            return false;
        out = root;
        root = nullptr;
        return true;
    }

private:
    struct Open
    {
        eXmlNode* node;
        eXmlNode* lastChild;
    };
    // A string table of one document: names and short values that repeat
    // share one buffer rather than each holding a copy.
    struct Interned
    {
        size_t hash;
        eString text;
    };

    const unsigned char* p;
    const unsigned char* end;
    eXmlNode* root = nullptr;
    std::vector<Open> open;
    std::vector<Interned> table = std::vector<Interned>(256);
    size_t used = 0;
    std::string scratch;

    static bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isNameStart(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? true : c == '_'; }
    static bool isNameChar(unsigned char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
    }
    // A character of the file's code page that XML allows outside markup.
    static bool isTextByte(unsigned char c) { return c >= 0x20 ? c != 0x7F : c == '\t' || c == '\n' || c == '\r'; }

    bool startsWith(const char* s) const
    {
        const unsigned char* q = p;
        for (; *s; ++s, ++q)
            if (q == end || *q != static_cast<unsigned char>(*s))
                return false;
        return true;
    }
    void skipSpace()
    {
        while (p != end && isSpace(*p))
            ++p;
    }

    eString intern(const char* s, size_t n)
    {
        size_t h = 2166136261u;
        for (size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
        h |= 1; // 0 marks an empty slot
        const size_t mask = table.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask)
        {
            Interned& e = table[i];
            if (e.hash == 0)
            {
                e.hash = h;
                e.text.create(s, int(n));
                if (++used * 2 > table.size())
                    grow();
                return findIn(h, s, n);
            }
            if (e.hash == h && size_t(e.text.length()) == n && std::memcmp(e.text.c_str(), s, n) == 0)
                return e.text;
        }
    }
    eString findIn(size_t h, const char* s, size_t n) const
    {
        const size_t mask = table.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask)
            if (table[i].hash == h && size_t(table[i].text.length()) == n &&
                std::memcmp(table[i].text.c_str(), s, n) == 0)
                return table[i].text;
    }
    void grow()
    {
        std::vector<Interned> old(table.size() * 2);
        old.swap(table);
        const size_t mask = table.size() - 1;
        for (Interned& e : old)
            if (e.hash)
            {
                size_t i = e.hash & mask;
                while (table[i].hash)
                    i = (i + 1) & mask;
                table[i].hash = e.hash;
                table[i].text = std::move(e.text);
            }
    }

    // A name at p; false when there is none.
    bool name(const unsigned char*& from, size_t& n)
    {
        if (p == end || !isNameStart(*p))
            return false;
        from = p;
        while (p != end && isNameChar(*p))
            ++p;
        n = size_t(p - from);
        return true;
    }

    // A reference after its "&", up to and including its ";". Appends what
    // it stands for to out when out is given: the byte of a code below 256,
    // else its UTF-8 bytes (as the pull reader gives them back).
    bool reference(std::string* out)
    {
        if (p != end && *p == '#')
        {
            ++p;
            bool hex = p != end && *p == 'x';
            if (hex)
                ++p;
            unsigned long code = 0;
            int digits = 0;
            for (; p != end && *p != ';'; ++p, ++digits)
            {
                unsigned char c = *p;
                int d = c >= '0' && c <= '9'                  ? c - '0'
                        : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                        : -1;
                if (d < 0 || digits >= 7)
                    return false;
                code = code * (hex ? 16 : 10) + unsigned(d);
            }
            if (p == end || digits == 0)
                return false;
            ++p;
            const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                                 (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
            if (!allowed)
                return false;
            if (out)
            {
                if (code < 0x100)
                    *out += char(code);
                else if (code < 0x800)
                {
                    *out += char(0xC0 | (code >> 6));
                    *out += char(0x80 | (code & 0x3F));
                }
                else if (code < 0x10000)
                {
                    *out += char(0xE0 | (code >> 12));
                    *out += char(0x80 | ((code >> 6) & 0x3F));
                    *out += char(0x80 | (code & 0x3F));
                }
                else
                {
                    *out += char(0xF0 | (code >> 18));
                    *out += char(0x80 | ((code >> 12) & 0x3F));
                    *out += char(0x80 | ((code >> 6) & 0x3F));
                    *out += char(0x80 | (code & 0x3F));
                }
            }
            return true;
        }
        static const struct
        {
            const char* name;
            char c;
        } named[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& e : named)
            if (startsWith(e.name))
            {
                p += std::strlen(e.name);
                if (out)
                    *out += e.c;
                return true;
            }
        return false;
    }

    // A comment at "<!--", up to and including its "-->".
    bool comment()
    {
        for (p += 4; p != end; ++p)
        {
            if (*p == '-' && end - p > 1 && p[1] == '-')
            {
                if (end - p < 3 || p[2] != '>')
                    return false;
                p += 3;
                return true;
            }
            if (!isTextByte(*p))
                return false;
        }
        return false;
    }

    // <?xml version="1.0" encoding="name" standalone="yes"?>, the last two
    // optional, in that order.
    bool declaration()
    {
        p += 5;
        auto pseudo = [&](const char* key, bool needed, const unsigned char*& v, size_t& n) {
            const unsigned char* save = p;
            skipSpace();
            if (p == save || !startsWith(key))
            {
                p = save;
                return !needed;
            }
            p += std::strlen(key);
            if (p == end || *p != '=' || end - p < 2 || (p[1] != '"' && p[1] != '\''))
                return false;
            const unsigned char quote = p[1];
            p += 2;
            v = p;
            while (p != end && *p != quote)
            {
                unsigned char c = *p;
                if (!((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && !(c >= '0' && c <= '9') && c != '.' && c != '-' &&
                    c != '_')
                    return false;
                ++p;
            }
            if (p == end)
                return false;
            n = size_t(p - v);
            ++p;
            return true;
        };
        const unsigned char* v = nullptr;
        size_t n = 0;
        if (!pseudo("version", true, v, n) || !v || n != 3 || std::memcmp(v, "1.0", 3) != 0)
            return false;
        v = nullptr;
        if (!pseudo("encoding", false, v, n) || (v && (n == 0 || !((*v | 0x20) >= 'a' && (*v | 0x20) <= 'z'))))
            return false;
        v = nullptr;
        if (!pseudo("standalone", false, v, n) ||
            (v && !(n == 3 && std::memcmp(v, "yes", 3) == 0) && !(n == 2 && std::memcmp(v, "no", 2) == 0)))
            return false;
        skipSpace();
        if (!startsWith("?>"))
            return false;
        p += 2;
        return true;
    }

    // The attributes of a start tag and its end; false on anything amiss.
    bool attributes(eXmlNode* node, bool& empty)
    {
        eXmlProp** tail = &node->attributes;
        for (;;)
        {
            const unsigned char* before = p;
            skipSpace();
            if (p == end)
                return false;
            if (*p == '>' || *p == '/')
            {
                empty = *p == '/';
                if (empty && (end - p < 2 || p[1] != '>'))
                    return false;
                p += empty ? 2 : 1;
                return true;
            }
            const unsigned char* from;
            size_t n;
            if (p == before || !name(from, n))
                return false;
            eString key = intern(reinterpret_cast<const char*>(from), n);
            for (eXmlProp* q = node->attributes; q; q = q->next)
                if (q->name == key)
                    return false; // a duplicate
            skipSpace();
            if (p == end || *p != '=')
                return false;
            ++p;
            skipSpace();
            if (p == end || (*p != '"' && *p != '\''))
                return false;
            const unsigned char quote = *p++;
            const unsigned char* v = p;
            bool plain = true;
            while (p != end && *p != quote)
            {
                unsigned char c = *p;
                if (c == '<' || !isTextByte(c))
                    return false;
                if (c == '&' || c == '\r')
                    plain = false;
                ++p;
            }
            if (p == end)
                return false;
            eString value;
            if (plain && size_t(p - v) <= 24)
                value = intern(reinterpret_cast<const char*>(v), size_t(p - v));
            else if (plain)
                value.create(reinterpret_cast<const char*>(v), int(p - v));
            ++p;
            if (!plain)
            {
                // Carriage returns are dropped, as the pull reader's values
                // have them dropped by the tree's builder.
                scratch.clear();
                const unsigned char* stop = p - 1;
                for (const unsigned char* q = v; q != stop;)
                {
                    if (*q == '&')
                    {
                        const unsigned char* keep = p;
                        p = q + 1;
                        const size_t at = scratch.size();
                        if (!reference(&scratch) || p > stop)
                            return false;
                        if (scratch.size() == at + 1 && scratch[at] == '\r')
                            scratch.pop_back();
                        q = p;
                        p = keep;
                        continue;
                    }
                    if (*q != '\r')
                        scratch += char(*q);
                    ++q;
                }
                value.create(scratch.data(), int(scratch.size()));
            }
            *tail = new eXmlProp(key, value);
            tail = &(*tail)->next;
        }
    }

    // The root element and everything in it.
    bool content()
    {
        for (;;)
        {
            if (p == end)
                return false;
            if (*p != '<')
            {
                // Text: dropped, but it must be well formed.
                if (!root)
                    return false;
                for (; p != end && *p != '<'; ++p)
                {
                    const unsigned char c = *p;
                    if (c == '&')
                    {
                        ++p;
                        if (!reference(nullptr))
                            return false;
                        --p;
                    }
                    else if (c == ']' && end - p >= 3 && p[1] == ']' && p[2] == '>')
                        return false;
                    else if (!isTextByte(c))
                        return false;
                }
                continue;
            }
            if (end - p < 2)
                return false;
            const unsigned char next = p[1];
            if (next == '/')
            {
                if (open.empty())
                    return false;
                p += 2;
                const unsigned char* from;
                size_t n;
                if (!name(from, n))
                    return false;
                const eString& want = open.back().node->name;
                if (size_t(want.length()) != n || std::memcmp(want.c_str(), from, n) != 0)
                    return false;
                skipSpace();
                if (p == end || *p != '>')
                    return false;
                ++p;
                open.pop_back();
                if (open.empty())
                    return true;
                continue;
            }
            if (next == '!')
            {
                if (!root || !startsWith("<!--") || !comment())
                    return false;
                continue;
            }
            if (root && open.empty())
                return false;
            ++p;
            const unsigned char* from;
            size_t n;
            if (!name(from, n))
                return false;
            eXmlNode* node = new eXmlNode(intern(reinterpret_cast<const char*>(from), n));
            if (!root)
                root = node;
            else
            {
                Open& top = open.back();
                node->parent = top.node;
                if (top.lastChild)
                    top.lastChild->nextSibling = node;
                else
                    top.node->firstChild = node;
                top.lastChild = node;
            }
            bool empty = false;
            if (!attributes(node, empty))
                return false;
            if (!empty)
                open.push_back(Open{node, nullptr});
            else if (node == root)
                return true;
        }
    }
};

bool quickTree(const char* data, size_t size, eXmlNode*& out)
{
    QuickTree q(data, size);
    return q.build(out);
}
} // namespace

bool eXmlDocument::load(const eString& fileName, const void* data, size_t size, const eString& encoding_)
{
    encoding = encoding_;
    version = "1.0";
    eXmlNode* fresh = nullptr;
    if (!quickTree(static_cast<const char*>(data), size, fresh))
    {
        eXmlReader reader(fileName.c_str(), data, size);
        fresh = buildTree(reader);
    }
    delete root;
    root = fresh;
    return true;
}
