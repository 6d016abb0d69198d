#include "core/XmlDocument.h"
#include "core/Log.h"

#include "core/FS.h"
#include "core/XmlReader.h"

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

} // namespace

bool eXmlDocument::load(const eString& fileName, const void* data, size_t size, const eString& encoding_)
{
    eXmlReader reader(fileName.c_str(), data, size);
    encoding = encoding_;
    version = "1.0";
    eXmlNode* fresh = buildTree(reader);
    delete root;
    root = fresh;
    return true;
}
