// The one file that includes irrXML's header, compiled as C++17 (the header
// does not compile as C++20 with every compiler).
#include "core/XmlReader.h"

#include "core/XmlFileReadCallBack.h"

#include <irrlicht/irrXML.h>

namespace {
// Passes irrXML's reads on to the caller's file object, held by reference, so this adapter never
// owns the file.
class CallBack : public irr::io::IFileReadCallBack
{
public:
    explicit CallBack(eXmlFileReadCallBack& file) : m_file(file) {}
    int read(void* buffer, int n) override { return m_file.read(buffer, n); }
    long getSize() const override { return m_file.getSize(); }

private:
    eXmlFileReadCallBack& m_file;
};
} // namespace

struct eXmlReader::Impl
{
    // The reader is given the address of the callBack member; false leaves its ownership with
    // Impl.
    explicit Impl(eXmlFileReadCallBack& file) : callBack(file), reader(irr::io::createIrrXMLReader(&callBack, false)) {}
    ~Impl() { delete reader; }
    // Must stay declared before reader: members are built in this order, and creating the reader
    // already uses callBack.
    CallBack callBack;
    irr::io::IrrXMLReader* reader;
};

eXmlReader::eXmlReader(eXmlFileReadCallBack& file) : m_impl(new Impl(file)) {}

eXmlReader::~eXmlReader()
{
    delete m_impl;
}

bool eXmlReader::read()
{
    // Without a reader this is false, so a read loop ends at once. The name and attribute getters
    // use the reader untested and belong after a read() that returned true.
    return m_impl->reader && m_impl->reader->read();
}

eXmlReader::NodeType eXmlReader::getNodeType() const
{
    // The cast works only while both enums number the node kinds alike.
    return m_impl->reader ? NodeType(m_impl->reader->getNodeType()) : NODE_NONE;
}

const char* eXmlReader::getNodeName() const
{
    return m_impl->reader->getNodeName();
}

const char* eXmlReader::getNodeData() const
{
    return m_impl->reader->getNodeData();
}

bool eXmlReader::isEmptyElement() const
{
    return m_impl->reader->isEmptyElement();
}

int eXmlReader::getAttributeCount() const
{
    return m_impl->reader->getAttributeCount();
}

const char* eXmlReader::getAttributeName(int i) const
{
    return m_impl->reader->getAttributeName(i);
}

const char* eXmlReader::getAttributeValue(const char* name) const
{
    return m_impl->reader->getAttributeValue(name);
}

const char* eXmlReader::getAttributeValue(int i) const
{
    return m_impl->reader->getAttributeValue(i);
}
