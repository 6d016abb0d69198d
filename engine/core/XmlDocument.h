// eXmlDocument: an XML file read whole into a small tree of elements and their
// attributes. Text, comments and other markup are dropped; names and values
// keep the file's bytes (the encoding name is only recorded). The object
// loader and the readers of flow diagrams and level properties walk the tree.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/String.h"

#include <cstddef>

// One attribute: name, value, the next attribute of the element.
class eXmlProp
{
public:
    eXmlProp(const eString& name_, const eString& value_) : name(name_), value(value_), next(nullptr) {}
    eString getName() const { return name; }
    eString getValue() const { return value; }

    eString name;
    eString value;
    eXmlProp* next;
};

// One element. Owns its attributes and its children.
class eXmlNode
{
public:
    explicit eXmlNode(const eString& name_);
    ~eXmlNode();
    eXmlNode(const eXmlNode&) = delete;
    eXmlNode& operator=(const eXmlNode&) = delete;

    eString getName() const { return name; }
    // The first attribute called name (case-sensitive): stores its value into
    // *value and returns true; false leaves *value as it was.
    bool getPropVal(const eString& name, eString* value) const;
    // The same for a name given as text, without making a string of it.
    bool getPropVal(const char* name, eString* value) const;

    eXmlNode* getFirstChild() const { return firstChild; }
    eXmlNode* getNextSibling() const { return nextSibling; }
    eXmlNode* getParent() const { return parent; }
    eXmlProp* getFirstProp() const { return attributes; }

    int nodeType; // always 1, an element
    eString name;
    eString value; // always empty: text is not kept
    eXmlProp* attributes;
    eXmlNode* parent;
    eXmlNode* firstChild;
    eXmlNode* nextSibling;
};

class eXmlDocument : public eRefCounter
{
    E_TYPE(eXmlDocument)

public:
    // Version and encodings "1.0" and "windows-1250", no tree.
    eXmlDocument();
    // Empty version and encodings, then load(fileName, encoding).
    eXmlDocument(const eString& fileName, const eString& encoding);
    ~eXmlDocument() override;

    // Reads the file through the file system and builds the tree, replacing
    // the previous one. Always true: a file without an element gives no root.
    bool load(const eString& fileName, const eString& encoding);
    // The same over bytes in memory; fileName names them in warnings.
    bool load(const eString& fileName, const void* data, size_t size, const eString& encoding);

    eXmlNode* getRoot() const { return root; }

    eString version;
    eString declaredEncoding;
    eString encoding;
    eXmlNode* root;
};

extern unsigned int eXmlDocument_ClassID;
