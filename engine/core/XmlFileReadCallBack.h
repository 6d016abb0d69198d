// eXmlFileReadCallBack: hands a whole file, loaded through the file system,
// to the XML reader (eXmlReader), which pulls it with getSize and read.
#pragma once

#include "engine/core/String.h"

class eXmlFileReadCallBack
{
public:
    explicit eXmlFileReadCallBack(const eString& fileName);
    // Reads text already in memory (copied); fileName is used in messages.
    eXmlFileReadCallBack(const eString& fileName, const void* data, unsigned int size);
    virtual ~eXmlFileReadCallBack();
    eXmlFileReadCallBack(const eXmlFileReadCallBack&) = delete;
    eXmlFileReadCallBack& operator=(const eXmlFileReadCallBack&) = delete;

    // Copies the next n bytes; reading past the end is fatal.
    virtual int read(void* buffer, int n);
    virtual long getSize() const { return long(m_size); }

    const eString& getFileName() const { return m_fileName; }

private:
    eString m_fileName;
    unsigned char* m_data;
    unsigned int m_size;
    unsigned int m_position;
    bool m_fromFS;
};
