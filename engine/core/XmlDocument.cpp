#include "engine/core/XmlDocument.h"
#include "engine/core/Log.h"

#include "engine/core/FS.h"
#include "engine/core/XmlReader.h"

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

bool eXmlNode::getPropVal(const char* propName, eString* out) const
{
    const char* n = propName ? propName : "";
    for (eXmlProp* p = attributes; p; p = p->next)
        if (std::strcmp(p->name.c_str(), n) == 0)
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

// Builds the tree as the parser reports the elements: the first element is
// the root, its end ends the document. The open elements are kept on a list
// with their last child, so the build needs no recursion however deep the
// nesting. Names and short values that repeat in a document share one
// string rather than each holding a copy.
class TreeBuilder : public eXmlElementHandler
{
public:
    int cdataSections = 0;

    ~TreeBuilder() override { delete root; }
    eXmlNode* take()
    {
        eXmlNode* r = root;
        root = nullptr;
        return r;
    }

    void elementStart(const Text& name, const Text* attributes, int count) override
    {
        if (done)
            return;
        eXmlNode* node = new eXmlNode(intern(name.text, size_t(name.length)));
        eXmlProp** tail = &node->attributes;
        for (int i = 0; i < count; ++i)
        {
            const Text& v = attributes[2 * i + 1];
            // Carriage returns are dropped from values, so a value that spans
            // lines reads the same from files saved with either line end.
            eString value;
            if (std::memchr(v.text, '\r', size_t(v.length)))
            {
                std::string kept;
                for (int k = 0; k < v.length; ++k)
                    if (v.text[k] != '\r')
                        kept += v.text[k];
                value.create(kept.data(), int(kept.size()));
            }
            else if (v.length <= kSharedValue)
                value = intern(v.text, size_t(v.length));
            else
                value.create(v.text, v.length);
            *tail = new eXmlProp(intern(attributes[2 * i].text, size_t(attributes[2 * i].length)), value);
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
        open.push_back(Open{node, nullptr});
    }
    void elementEnd() override
    {
        if (done)
            return;
        open.pop_back();
        done = open.empty();
    }
    void cdataSection() override
    {
        if (!done)
            ++cdataSections;
    }

private:
    struct Open
    {
        eXmlNode* node;
        eXmlNode* lastChild;
    };
    struct Interned
    {
        size_t hash;
        eString text;
    };
    static constexpr int kSharedValue = 24; // longer values are seldom repeated

    eXmlNode* root = nullptr;
    bool done = false;
    std::vector<Open> open;
    std::vector<Interned> table;
    size_t used = 0;

    // The shared string of the bytes; valid until the next call.
    const eString& intern(const char* s, size_t n)
    {
        if (table.empty())
            table.resize(256);
        // The length and the bytes at both ends tell a document's strings
        // apart well enough; the comparison settles the rest.
        size_t h = n * 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i < n && i < 4; ++i)
            h = (h ^ static_cast<unsigned char>(s[i])) * 0x100000001B3ull;
        for (size_t i = n > 8 ? n - 4 : (n > 4 ? 4 : n); i < n; ++i)
            h = (h ^ static_cast<unsigned char>(s[i])) * 0x100000001B3ull;
        h ^= h >> 29;
        h += h == 0; // 0 marks an empty slot
        size_t mask = table.size() - 1;
        size_t at = h & mask;
        for (;; at = (at + 1) & mask)
        {
            Interned& e = table[at];
            if (e.hash == 0)
                break;
            if (e.hash == h && size_t(e.text.length()) == n && std::memcmp(e.text.c_str(), s, n) == 0)
                return e.text;
        }
        if ((used + 1) * 2 > table.size())
        {
            grow();
            mask = table.size() - 1;
            for (at = h & mask; table[at].hash != 0; at = (at + 1) & mask)
            {
            }
        }
        table[at].hash = h;
        table[at].text.create(s, int(n));
        ++used;
        return table[at].text;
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
};

} // namespace

bool eXmlDocument::load(const eString& fileName, const void* data, size_t size, const eString& encoding_)
{
    TreeBuilder builder;
    eXmlParseElements(fileName.c_str(), data, size, builder);
    // The tree's notes come after the parser's warning, as a walk over the
    // parsed nodes would give them.
    for (int i = 0; i < builder.cdataSections; ++i)
        warningf("Unknown XML element encountered (type = %i)", int(eXmlReader::NODE_CDATA));
    encoding = encoding_;
    version = "1.0";
    eXmlNode* fresh = builder.take();
    delete root;
    root = fresh;
    return true;
}
