/*
 * Implements script arrays over one block of cells. The base class owns the block, and the derived
 * classes look after the references or texts in it.
 */
#include "script/runtime/ScriptArray.h"

E_TYPE_IMPL(TObject, eRefCounter, 0xFFFFFFFFu, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(TArray, TObject, 0xFFFFFFFFu, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(TRefArray, TArray, 0xFFFFFFFFu, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(TStrArray, TArray, 0xFFFFFFFFu, TYPE_CLASS, nullptr, nullptr, 0)

TObject::TObject() = default;

TArray::TArray() : arrayType(nullptr), data(nullptr), count(0), width(1) {}

// Count 5 and width 3 give 15 zeroed cells. With count 0 no block is made and data stays null,
// which delete[] accepts.
TArray::TArray(int n, int w) : arrayType(nullptr), data(nullptr), count(n < 0 ? 0 : n), width(w < 1 ? 1 : w)
{
    size_t cells = size_t(count) * size_t(width);
    if (cells)
        data = new Cell[cells]();
}

TArray::~TArray() { delete[] data; }

// Runs before the base destructor, so the cells still exist while their references are released.
TRefArray::~TRefArray()
{
    for (int i = 0; i < count; ++i)
        cellUnrefObj(data[i]);
}

// The old reference is released last, when the cell already holds the new one.
void TRefArray::set(int i, eRefCounter* r)
{
    eRefCounter* old = cellObj(data[i]);
    setPtr(data[i], r);
    unRefObject(old);
}

TStrArray::TStrArray(int n, bool wide) : TArray(n, 1)
{
    for (int i = 0; i < count; ++i)
        setEmptyText(data[i], wide);
}

TStrArray::~TStrArray()
{
    for (int i = 0; i < count; ++i)
        cellUnrefText(data[i]);
}
