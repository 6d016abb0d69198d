// Script arrays, the objects `new_array` makes: TArray holds plain cells
// (element width times count), TRefArray counted object references and
// TStrArray counted texts.
#pragma once

#include "core/Object.h"
#include "script/runtime/Cell.h"

class ExtType;

class TObject : public eRefCounter
{
    E_TYPE(TObject)
public:
    TObject();
};

class TArray : public TObject
{
    E_TYPE(TArray)
public:
    TArray();
    // count × width zero cells; a negative count counts as 0.
    TArray(int count, int width);
    ~TArray() override;

    int length() const { return count; }
    int getWidth() const { return width; }
    Cell* cells() { return data; }
    bool inBounds(int i) const { return i >= 0 && i < count; }

    ExtType* arrayType;
    Cell* data;
    int count;
    int width;
};

// Elements are counted object references, released when the array goes.
class TRefArray : public TArray
{
    E_TYPE(TRefArray)
public:
    TRefArray() = default;
    explicit TRefArray(int count) : TArray(count, 1) {}
    ~TRefArray() override;
    // Without adding a reference.
    eRefCounter* get(int i) const { return cellObj(data[i]); }
    // Releases the old element; takes over the caller's reference to r.
    void set(int i, eRefCounter* r);
};

// Elements are counted texts; new elements are the empty text.
class TStrArray : public TArray
{
    E_TYPE(TStrArray)
public:
    TStrArray() = default;
    TStrArray(int count, bool wide);
    ~TStrArray() override;
};

extern unsigned int TArray_ClassID;
extern unsigned int TRefArray_ClassID;
extern unsigned int TStrArray_ClassID;
