// eXmlReader: a pull reader of one XML document, node by node. The document
// is parsed whole by expat when the reader is made; read() then walks the
// nodes it reported. Texts keep the document's bytes: the document is read as
// a single-byte code page whatever its declaration says, so names and values
// come back exactly as the file spells them (entities replaced).
//
// Malformed input is not an error of the reader's caller: the nodes before the
// fault are reported, a warning names the file, line and fault, and read()
// then ends the document.
#pragma once

#include <cstddef>

class eXmlFileReadCallBack;

class eXmlReader
{
public:
    // The node kinds, as the document layer and its files number them.
    enum NodeType
    {
        NODE_NONE = 0,
        NODE_ELEMENT = 1,
        NODE_ELEMENT_END = 2,
        NODE_TEXT = 3,
        NODE_COMMENT = 4,
        NODE_CDATA = 5,
        NODE_UNKNOWN = 6
    };

    // Reads the whole document from file at once; file is not used after
    // this call.
    explicit eXmlReader(eXmlFileReadCallBack& file);
    // Reads a document already in memory; fileName names it in the warning.
    eXmlReader(const char* fileName, const void* data, size_t size);
    ~eXmlReader();
    eXmlReader(const eXmlReader&) = delete;
    eXmlReader& operator=(const eXmlReader&) = delete;

    // Moves to the next node; false at the end.
    bool read();
    NodeType getNodeType() const;
    // The element's name; empty for other nodes.
    const char* getNodeName() const;
    // The text of a text, comment or CDATA node; empty for other nodes.
    const char* getNodeData() const;
    // True for a self-closing tag, which has no end node.
    bool isEmptyElement() const;
    int getAttributeCount() const;
    // Attribute i of the current element, in document order; null out of range.
    const char* getAttributeName(int i) const;
    const char* getAttributeValue(int i) const;
    // The value of the named attribute of the current element, or null.
    const char* getAttributeValue(const char* name) const;
    // True exactly when the attribute exists and reads "true" in any letter case.
    bool getAttributeValueAsBool(int i) const;
    bool getAttributeValueAsBool(const char* name) const;

    // Whether the document was well formed up to its end.
    bool isWellFormed() const;

private:
    struct Impl;
    Impl* m_impl;
};

// The elements of a document for a reader that keeps nothing else (the
// document tree): expat parses it as it does for eXmlReader (the same
// attribute white space kept, the same single-byte texts, the same warning
// on a fault, nothing read after the root element), and each element's
// start and end and each CDATA section go straight to the handler, without
// a node list in between. Texts are valid for the call only.
class eXmlElementHandler
{
public:
    struct Text
    {
        const char* text; // not terminated
        int length;
    };
    virtual ~eXmlElementHandler() = default;
    // attributes holds count pairs of name and value, in document order.
    virtual void elementStart(const Text& name, const Text* attributes, int count) = 0;
    virtual void elementEnd() = 0;
    virtual void cdataSection() = 0;
};

// Parses the document in memory; false when it was not well formed.
bool eXmlParseElements(const char* fileName, const void* data, size_t size, eXmlElementHandler& handler);
