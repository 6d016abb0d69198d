// Script arrays, the objects `new_array` makes: TArray holds plain cells
// (element width times count), TRefArray counted object references and
// TStrArray counted texts.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Object.h"
#include "engine/script/vm/Cell.h"

class ExtType;

class TObject : public eRefCounter
{
    E_TYPE(TObject)
public:
    TObject();
    // The value's script type (an array's is its array type); null when
    // unknown.
    virtual const ExtType* getScriptType() const { return nullptr; }
};

class TArray : public TObject
{
    E_TYPE(TArray)
public:
    TArray();
    // count × width zero cells; a negative count counts as 0.
    TArray(int count, int width);
    ~TArray() override;

    // Count 0; the storage stays.
    virtual void empty();

    int length() const { return count; }
    int getWidth() const { return width; }
    Cell* cells() { return data; }
    bool inBounds(int i) const { return i >= 0 && i < count; }
    const ExtType* getScriptType() const override { return arrayType; }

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
    // Releases every element, then count 0.
    void empty() override;
};

// Elements are counted texts; new elements are the empty text.
class TStrArray : public TArray
{
    E_TYPE(TStrArray)
public:
    TStrArray() = default;
    TStrArray(int count, bool wide);
    ~TStrArray() override;
    // Drops every element's text, then count 0.
    void empty() override;
};

// A gadget keeping a growable list of ints across the actor's states; a
// restart clears it. Reading past the end gives 0; a negative index reads 0
// and writes nothing.
class eIntArray : public Gadget
{
    E_TYPE(eIntArray)
    E_HANDLER(eIntArray)
public:
    enum
    {
        // An index beyond this is refused with a warning.
        MAX_INDEX = 1 << 20
    };
    int get(int index);
    void set(int index, int value);
    void restart() override;

    eArray<int> values;
};

extern unsigned int eIntArray_ClassID;

extern unsigned int TObject_ClassID;
extern unsigned int TArray_ClassID;
extern unsigned int TRefArray_ClassID;
extern unsigned int TStrArray_ClassID;
