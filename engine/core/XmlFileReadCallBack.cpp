/*
 * Keeps a whole document in one buffer, filled by either constructor, and copies it out front to
 * back as read advances m_position.
 */
#include "engine/core/XmlFileReadCallBack.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"

#include <cstring>

eXmlFileReadCallBack::eXmlFileReadCallBack(const eString& fileName)
    : m_fileName(fileName), m_data(nullptr), m_size(0), m_position(0), m_fromFS(true)
{
    m_data = static_cast<unsigned char*>(eFS::loadFile(fileName.c_str(), m_size, 0));
}

eXmlFileReadCallBack::eXmlFileReadCallBack(const eString& fileName, const void* data, unsigned int size)
    : m_fileName(fileName), m_data(new unsigned char[size ? size : 1]), m_size(size), m_position(0), m_fromFS(false)
{
    // With size 0, data is never touched and may be null.
    if (size)
        std::memcpy(m_data, data, size);
}

eXmlFileReadCallBack::~eXmlFileReadCallBack()
{
    // The buffer must go back to the allocator it came from, which m_fromFS records.
    if (m_fromFS)
        eFS::freeBuffer(m_data);
    else
        delete[] m_data;
}

int eXmlFileReadCallBack::read(void* buffer, int n)
{
    // Comparing with the bytes left avoids a sum that could wrap: at size 10 and position 8, n = 3
    // exceeds the 2 left.
    if (n < 0 || unsigned(n) > m_size - m_position)
        errorf("%s: reading failure at %i (requested size is %i).", m_fileName.c_str(), int(m_position), n);
    std::memcpy(buffer, m_data + m_position, size_t(n));
    m_position += unsigned(n);
    return n;
}
