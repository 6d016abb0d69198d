// eXmlReader: a pull reader of one XML document, node by node (the irrXML
// reader behind a narrow interface, so that its header stays in one file).
#pragma once

class eXmlFileReadCallBack;

class eXmlReader
{
public:
    // The node kinds, numbered as the underlying reader numbers them.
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

    // Reads the whole document from file at once; file must outlive nothing
    // beyond this call.
    explicit eXmlReader(eXmlFileReadCallBack& file);
    ~eXmlReader();
    eXmlReader(const eXmlReader&) = delete;
    eXmlReader& operator=(const eXmlReader&) = delete;

    // Moves to the next node; false at the end.
    bool read();
    NodeType getNodeType() const;
    // The element's name (or the text of a text node).
    const char* getNodeName() const;
    const char* getNodeData() const;
    bool isEmptyElement() const;
    int getAttributeCount() const;
    const char* getAttributeName(int i) const;
    // The value of the named attribute of the current element, or null.
    const char* getAttributeValue(const char* name) const;
    const char* getAttributeValue(int i) const;

private:
    struct Impl;
    Impl* m_impl;
};
