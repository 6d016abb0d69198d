// eGeoArray<T>: the counted, typed arrays in which all vertex data lives
// (positions, normals, tangents, texture coordinates, colours, indices, strip
// lengths, skin weights and the triangle box trees), and e3fXArray, the point
// array of positions and normals.
//
// Several geo sets may share one array; whoever changes a shared array's
// length or contents copies it first (an array is shared when its reference
// count is 2 or more). An array has no capacity apart from its count: every
// resize reallocates.
//
// Storage comes from geoArrayAlloc. Each block carries four zeroed bytes past
// its last element: the vertex layouts read some colour arrays two bytes
// beyond the last element (the second colour channel), which the slack keeps
// inside the block.
//
// Element byte order in memory is the host's, except for eRGBAColor, whose
// four bytes are red, green, blue, alpha in that order, and the first four
// bytes of ePhyVertex (three bone indices, then the bone count). In archives
// every 32-bit word of an element is little-endian, so these two store their
// bytes reversed (a colour is a word with red in its most significant byte).
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Point.h"

#include <type_traits>

class eArchive;
class eCloner;
template <class T>
class eRef;

// A vertex colour: four bytes.
struct eRGBAColor
{
    unsigned char r, g, b, a;
};

// The bone assignment of one skinned vertex.
struct ePhyVertex
{
    unsigned char bones[3]; // bone (matrix) indices
    unsigned char numBones; // how many of them are used, 1 to 3
    float weights[3];
};

// One node of a triangle box tree: the box, and two child references (a node
// index, or 0x80000000 | a triangle reference for a leaf).
struct eABB
{
    float min[3];
    unsigned int child0;
    float max[3];
    unsigned int child1;
};

static_assert(sizeof(eRGBAColor) == 4 && sizeof(ePhyVertex) == 16 && sizeof(eABB) == 32);

// The storage of every geometry array and of the packed vertex buffers.
void* geoArrayAlloc(unsigned long bytes);
void geoArrayFree(void* p);

// Reverse the byte order of n 16-bit or 32-bit values in place (n <= 0: nothing).
void reverseArray16(short* p, int n);
void reverseArray32(int* p, int n);

template <class T>
class eGeoArray : public eRefCounter
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject() { return new eGeoArray<T>(); }

    T* items = nullptr; // null when count is 0
    int count = 0;

    eGeoArray() = default;
    explicit eGeoArray(int n) { resize(n); }
    eGeoArray(eGeoArray& source, eCloner& cloner);
    ~eGeoArray() override { freeItems(); }

    const eTypeInfo* getType() const override { return &_TypeInfo; }
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    int length() const { return count; }
    T* get(int i) { return items + i; }
    const T* get(int i) const { return items + i; }
    void set(int i, const T& v) { items[i] = v; }
    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }

    // Keeps the first min(count, n) elements; the rest are unset. n <= 0
    // frees the storage.
    void resize(int n);
    // Appends the other array's elements.
    void add(const eGeoArray* other);
    // Indices: appends the other's, each increased by offset (16-bit
    // arithmetic).
    void add(const eGeoArray* other, unsigned short offset)
        requires std::is_same_v<T, unsigned short>;

protected:
    void freeItems();
};

// The point array of positions and normals.
class e3fXArray : public eGeoArray<ePoint3>
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject() { return new e3fXArray(); }
    static const eTypeInfo* getClassType() { return &_TypeInfo; }

    e3fXArray() = default;
    explicit e3fXArray(int n) : eGeoArray<ePoint3>(n) {}
    e3fXArray(e3fXArray& source, eCloner& cloner) : eGeoArray<ePoint3>(source, cloner) {}

    const eTypeInfo* getType() const override { return &_TypeInfo; }
    eObject* clone(eCloner& cloner) override;
};

template <>
eTypeInfo eGeoArray<unsigned short>::_TypeInfo;
template <>
eTypeInfo eGeoArray<ePoint2>::_TypeInfo;
template <>
eTypeInfo eGeoArray<ePoint3>::_TypeInfo;
template <>
eTypeInfo eGeoArray<ePoint4>::_TypeInfo;
template <>
eTypeInfo eGeoArray<eABB>::_TypeInfo;
template <>
eTypeInfo eGeoArray<ePhyVertex>::_TypeInfo;
template <>
eTypeInfo eGeoArray<unsigned int>::_TypeInfo;
template <>
eTypeInfo eGeoArray<eRGBAColor>::_TypeInfo;

extern template class eGeoArray<unsigned short>;
extern template class eGeoArray<ePoint2>;
extern template class eGeoArray<ePoint3>;
extern template class eGeoArray<ePoint4>;
extern template class eGeoArray<eABB>;
extern template class eGeoArray<ePhyVertex>;
extern template class eGeoArray<unsigned int>;
extern template class eGeoArray<eRGBAColor>;

typedef eGeoArray<unsigned short> eIndexArray;
typedef eGeoArray<eRGBAColor> eColorArray;
typedef eGeoArray<ePoint2> eTexCoordArray;

// The float forms of positions, normals and colours inside geo-set records:
// one reference record whose new entry is a class id, a count and that many
// quadruples of little-endian floats. Points keep x, y, z; colours become the
// low eight bits of 255 x value truncated. Loading only: saving is fatal.
void serialize3fXArray(eRef<e3fXArray>& r, eArchive& ar);
void serializeColorArray(eRef<eColorArray>& r, eArchive& ar);

// A colour component of the float form: the low eight bits of the integer
// part of 255 x v (saturating as the console converts).
unsigned char colorByteFromFloat(float v);
