/*
 * Implements the arrays a script holds and registers their types. TArray owns one flat block of
 * zeroed cells; TRefArray and TStrArray use it with one cell per element, and their own empty()
 * releases what the cells refer to. The int list gadget stands apart: it keeps its values in an
 * eArray and offers get and set through its message handler.
 */
#include "engine/script/vm/ScriptArray.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"

E_TYPE_IMPL(TObject, eRefCounter, 0x07110311, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(TArray, TObject, 0x07102801, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(TRefArray, TArray, 0x07111114, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(TStrArray, TArray, 0x08052412, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(eIntArray, Gadget, 0x06021020, TYPE_CLASS, eIntArray::handler, nullptr, 0)

TObject::TObject() = default;

TArray::TArray() : arrayType(nullptr), data(nullptr), count(0), width(1) {}

TArray::TArray(int n, int w) : arrayType(nullptr), data(nullptr), count(n < 0 ? 0 : n), width(w < 1 ? 1 : w)
{
    // Widened before multiplying: with a 64-bit size_t, 0x40000000 elements of 4 cells give
    // 0x100000000, which the limit below catches.
    size_t cells = size_t(count) * size_t(width);
    // A script's count can be anything: a block the cell counts cannot
    // address is refused rather than wrapped.
    if (cells > size_t(0x7FFFFFFF))
        errorf("TArray: cannot allocate %i elements of %i cells.", count, width);
    if (cells)
        data = new Cell[cells]();
}

TArray::~TArray() { delete[] data; }

void TArray::empty() { count = 0; }

// Must call empty() itself: ~TArray only deletes the cell block and would leave the references
// counted.
TRefArray::~TRefArray() { empty(); }

void TRefArray::empty()
{
    for (int i = 0; i < count; ++i)
        if (cellObj(data[i]))
        {
            cellUnrefObj(data[i]);
            setPtr(data[i], nullptr);
        }
    // The count drops last because the loop is bounded by it; afterwards a second call, such as
    // the destructor's, releases nothing twice.
    TArray::empty();
}

void TRefArray::set(int i, eRefCounter* r)
{
    // The slot gets its new value before the old object is released, so code run by that release
    // does not find the old pointer here. The caller must keep i in bounds.
    eRefCounter* old = cellObj(data[i]);
    setPtr(data[i], r);
    unRefObject(old);
}

TStrArray::TStrArray(int n, bool wide) : TArray(n, 1)
{
    for (int i = 0; i < count; ++i)
        setEmptyText(data[i], wide);
}

TStrArray::~TStrArray() { empty(); }

void TStrArray::empty()
{
    for (int i = 0; i < count; ++i)
    {
        cellUnrefText(data[i]);
        setPtr(data[i], nullptr);
    }
    TArray::empty();
}

// --- eIntArray ----------------------------------------------------------------------

int eIntArray::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eIntArray::get>(e, "get", &_TypeInfo);
        enumMethod<&eIntArray::set>(e, "set", &_TypeInfo);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

int eIntArray::get(int index) { return index >= 0 && index < values.length() ? values[index] : 0; }

void eIntArray::set(int index, int value)
{
    if (index < 0)
        return;
    if (index > MAX_INDEX)
    {
        warn("eIntArray::set: index %i out of range (max %i).", index, int(MAX_INDEX));
        return;
    }
    // Grows by the engine's rule (twice the count plus one); new elements
    // read 0.
    while (values.length() <= index)
        values.add(0);
    // The loop has made index valid: on an empty list, set(3, 7) leaves 0, 0, 0, 7.
    values[index] = value;
}

void eIntArray::restart() { values = eArray<int>(); }
