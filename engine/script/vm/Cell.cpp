#include "engine/script/vm/Cell.h"

#include "engine/core/Object.h"
#include "engine/core/String.h"

void cellRefText(const Cell& c)
{
    if (c.p)
        static_cast<eString::StringBuffer*>(c.p)->refCount++;
}

void cellUnrefText(const Cell& c)
{
    // Both widths share the buffer header; neither shared empty buffer is
    // ever freed.
    auto* b = static_cast<eString::StringBuffer*>(c.p);
    if (!b)
        return;
    if (--b->refCount == 0 && b != eString::StringBuffer::empty() &&
        static_cast<void*>(b) != static_cast<void*>(eStringW::StringBuffer::empty()))
        ::operator delete(static_cast<void*>(b));
}

void cellRefObj(const Cell& c) { mkRefObject(cellObj(c)); }
void cellUnrefObj(const Cell& c) { unRefObject(cellObj(c)); }

void setText(Cell& c, const eString& s)
{
    eString::StringBuffer* b = s.buffer();
    b->refCount++;
    setPtr(c, b);
}

void setEmptyText(Cell& c, bool wide)
{
    if (wide)
    {
        eStringW::StringBuffer* b = eStringW::StringBuffer::empty();
        b->refCount++;
        setPtr(c, b);
    }
    else
    {
        eString::StringBuffer* b = eString::StringBuffer::empty();
        b->refCount++;
        setPtr(c, b);
    }
}
