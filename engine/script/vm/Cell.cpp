/*
 * Does the counting behind object and text cells: objects go through mkRefObject and unRefObject,
 * texts count directly in their shared buffer. The text setters add a reference and then overwrite
 * the cell without releasing what it held, so a cell with a live text has to be released with
 * cellUnrefText first.
 */
#include "engine/script/vm/Cell.h"

#include "engine/core/Object.h"
#include "engine/core/String.h"

static_assert(offsetof(eString::StringBuffer, refCount) == 0 && offsetof(eStringW::StringBuffer, refCount) == 0,
              "a text cell counts on the first word of its buffer");

void freeTextBuffer(void* buffer)
{
    // Both widths share the buffer header; neither shared empty buffer is
    // ever freed.
    if (buffer != static_cast<void*>(eString::StringBuffer::empty()) &&
        buffer != static_cast<void*>(eStringW::StringBuffer::empty()))
        ::operator delete(buffer);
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
