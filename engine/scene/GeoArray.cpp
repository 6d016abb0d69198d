#include "engine/scene/GeoArray.h"

#include "engine/core/Archive.h"
#include "platform/os/ByteOrder.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Memory.h"
#include "engine/core/Ref.h"

#include <bit>
#include <cstring>

// ---------------------------------------------------------------------------
// Storage

void* geoArrayAlloc(unsigned long bytes)
{
    return OSMem1Alloc(bytes);
}

void geoArrayFree(void* p)
{
    if (p)
        OSMem1Free(p);
}

void reverseArray16(short* p, int n)
{
    for (int i = 0; i < n; ++i)
    {
        unsigned short v = (unsigned short)p[i];
        p[i] = short((unsigned short)((v >> 8) | (v << 8)));
    }
}

void reverseArray32(int* p, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = int(__builtin_bswap32(unsigned(p[i])));
}

namespace {

// Bytes past the last element of every array block, kept zero.
const unsigned kSlack = 4;

// How the elements of each array type go between memory and archive bytes.
// Words are little-endian in archives; colours and the first word of a bone
// assignment keep their bytes in memory in the reverse of the word's order.
template <class T>
struct ElementCodec
{
    static constexpr unsigned kWordBytes = 4;
    static constexpr bool kFirstWordBytes = false; // first word of each element reversed bytewise
    static constexpr bool kAllWordsBytes = false;  // every word reversed bytewise
};
template <>
struct ElementCodec<unsigned short>
{
    static constexpr unsigned kWordBytes = 2;
    static constexpr bool kFirstWordBytes = false;
    static constexpr bool kAllWordsBytes = false;
};
template <>
struct ElementCodec<eRGBAColor>
{
    static constexpr unsigned kWordBytes = 4;
    static constexpr bool kFirstWordBytes = false;
    static constexpr bool kAllWordsBytes = true;
};
template <>
struct ElementCodec<ePhyVertex>
{
    static constexpr unsigned kWordBytes = 4;
    static constexpr bool kFirstWordBytes = true;
    static constexpr bool kAllWordsBytes = false;
};

void reverse4(unsigned char* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// Converts n elements between archive bytes and memory in place; the
// conversion is its own inverse.
template <class T>
void convertElements(T* items, int n)
{
    typedef ElementCodec<T> C;
    unsigned char* b = reinterpret_cast<unsigned char*>(items);
    size_t total = size_t(n) * sizeof(T);
    if constexpr (C::kAllWordsBytes)
    {
        for (size_t i = 0; i < total; i += 4)
            reverse4(b + i);
        return;
    }
    if constexpr (std::endian::native == std::endian::big)
    {
        if constexpr (C::kWordBytes == 2)
            reverseArray16(reinterpret_cast<short*>(items), int(total / 2));
        else
            reverseArray32(reinterpret_cast<int*>(items), int(total / 4));
    }
    if constexpr (C::kFirstWordBytes)
    {
        // The first word is a row of bytes in memory: on a big-endian host
        // it was just reversed as a word, and must end up reversed from the
        // archive's bytes, which it already is.
        if constexpr (std::endian::native == std::endian::little)
            for (size_t i = 0; i < total; i += sizeof(T))
                reverse4(b + i);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// eGeoArray

template <class T>
eGeoArray<T>::eGeoArray(eGeoArray& source, eCloner& cloner) : eRefCounter(source, cloner)
{
    resize(source.count);
    if (count > 0)
        std::memcpy(items, source.items, size_t(count) * sizeof(T));
}

template <class T>
void eGeoArray<T>::freeItems()
{
    geoArrayFree(items);
    items = nullptr;
    count = 0;
}

template <class T>
eObject* eGeoArray<T>::clone(eCloner& cloner)
{
    return new eGeoArray<T>(*this, cloner);
}

template <class T>
void eGeoArray<T>::resize(int n)
{
    if (n == count)
        return;
    if (n <= 0)
    {
        freeItems();
        return;
    }
    size_t bytes = size_t(n) * sizeof(T);
    T* fresh = static_cast<T*>(geoArrayAlloc(bytes + kSlack));
    int keep = count < n ? count : n;
    if (keep > 0)
        std::memcpy(fresh, items, size_t(keep) * sizeof(T));
    // New elements start zero, so that what is drawn before a caller fills
    // them is the same on every run.
    std::memset(reinterpret_cast<unsigned char*>(fresh) + size_t(keep) * sizeof(T), 0,
                bytes - size_t(keep) * sizeof(T) + kSlack);
    geoArrayFree(items);
    items = fresh;
    count = n;
}

template <class T>
void eGeoArray<T>::add(const eGeoArray* other)
{
    if (!other || other->count <= 0)
        return;
    int old = count;
    int extra = other->count;
    if (other == this)
    {
        resize(old + extra);
        std::memcpy(items + old, items, size_t(extra) * sizeof(T));
        return;
    }
    resize(old + extra);
    std::memcpy(items + old, other->items, size_t(extra) * sizeof(T));
}

template <class T>
void eGeoArray<T>::add(const eGeoArray* other, unsigned short offset)
    requires std::is_same_v<T, unsigned short>
{
    // (A discarded statement for other types: some compilers instantiate the
    // body with the class even though the constraint excludes it.)
    if constexpr (std::is_same_v<T, unsigned short>)
    {
        if (!other || other->count <= 0)
            return;
        int old = count;
        int extra = other->count;
        resize(old + extra);
        const unsigned short* src = other == this ? items : other->items;
        for (int i = 0; i < extra; ++i)
            items[old + i] = (unsigned short)(src[i] + offset);
    }
}

template <class T>
void eGeoArray<T>::serialize(eArchive& ar)
{
    int n = count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, sizeof(T));
        resize(n);
        if (n > 0)
        {
            ar.swap(items, unsigned(size_t(n) * sizeof(T)));
            convertElements(items, n);
        }
        return;
    }
    if (n <= 0)
        return;
    size_t bytes = size_t(n) * sizeof(T);
    T* tmp = static_cast<T*>(geoArrayAlloc(bytes));
    std::memcpy(tmp, items, bytes);
    convertElements(tmp, n);
    ar.swap(tmp, unsigned(bytes));
    geoArrayFree(tmp);
}

#define GEO_ARRAY_TYPE(T, NAME, UID)                                                                                   \
    template <>                                                                                                        \
    eTypeInfo eGeoArray<T>::_TypeInfo(NAME, UID, &eRefCounter::_TypeInfo, &eGeoArray<T>::newObject,                \
                                      &eObject::handler, TYPE_CLASS, nullptr, 0);                                     \
    template class eGeoArray<T>;

GEO_ARRAY_TYPE(unsigned short, "eGeoArray<ushort>", 0xEEEEEEE0)
GEO_ARRAY_TYPE(ePoint2, "eGeoArray<ePoint2>", 0xEEEEEEE1)
GEO_ARRAY_TYPE(ePoint3, "eGeoArray<ePoint3>", 0xEEEEEEE2)
GEO_ARRAY_TYPE(ePoint4, "eGeoArray<ePoint4>", 0xEEEEEEE3)
GEO_ARRAY_TYPE(eABB, "eGeoArray<eABB>", 0xEEEEEEE4)
GEO_ARRAY_TYPE(ePhyVertex, "eGeoArray<ePhyVertex>", 0xEEEEEEE5)
GEO_ARRAY_TYPE(unsigned int, "eGeoArray<uint>", 0xEEEEEEE6)
GEO_ARRAY_TYPE(eRGBAColor, "eGeoArray<eRGBAColor>", 0xEEEEEEE7)

unsigned int eGeoArray_ushort_ClassID = eTypeInfo::registerTypeInfo(&eGeoArray<unsigned short>::_TypeInfo);
unsigned int eGeoArray_ePoint2_ClassID = eTypeInfo::registerTypeInfo(&eGeoArray<ePoint2>::_TypeInfo);
unsigned int eGeoArray_ePoint3_ClassID = eTypeInfo::registerTypeInfo(&eGeoArray<ePoint3>::_TypeInfo);
unsigned int eGeoArray_ePoint4_ClassID = eTypeInfo::registerTypeInfo(&eGeoArray<ePoint4>::_TypeInfo);
unsigned int eGeoArray_eABB_ClassID = eTypeInfo::registerTypeInfo(&eGeoArray<eABB>::_TypeInfo);
unsigned int eGeoArray_ePhyVertex_ClassID = eTypeInfo::registerTypeInfo(&eGeoArray<ePhyVertex>::_TypeInfo);
unsigned int eGeoArray_uint_ClassID = eTypeInfo::registerTypeInfo(&eGeoArray<unsigned int>::_TypeInfo);
unsigned int eGeoArray_eRGBAColor_ClassID = eTypeInfo::registerTypeInfo(&eGeoArray<eRGBAColor>::_TypeInfo);

// ---------------------------------------------------------------------------
// e3fXArray

eTypeInfo e3fXArray::_TypeInfo("e3fXArray", 0xEEEEEEDF, &eGeoArray<ePoint3>::_TypeInfo, &e3fXArray::newObject,
                               &eObject::handler, TYPE_CLASS, nullptr, 0);
unsigned int e3fXArray_ClassID = eTypeInfo::registerTypeInfo(&e3fXArray::_TypeInfo);

eObject* e3fXArray::clone(eCloner& cloner)
{
    return new e3fXArray(*this, cloner);
}

// ---------------------------------------------------------------------------
// Float forms

unsigned char colorByteFromFloat(float v)
{
    return (unsigned char)(uint32_t(eFloatToInt(255.0f * v)) & 0xFF);
}

namespace {

// The head of a float-form record. Returns the new array's count, or -1 when
// the record was a null or a back-reference (already resolved into r).
template <class A>
int readFloatFormHead(eRef<A>& r, eArchive& ar)
{
    r = nullptr;
    int tag = 0;
    ar << tag;
    if (tag == 1)
        return -1;
    if (tag >= 2)
    {
        r = ar.backReference<A>(tag);
        return -1;
    }
    if (tag != 0)
        ar.failed();
    unsigned int uid = 0; // the class id is not compared: the field says what it holds
    ar << uid;
    A* a = new A();
    r = a;
    ar.addRef(a);
    int n = 0;
    ar << n;
    ar.checkCount(n, 16);
    return n;
}

// Reads n records of four floats in blocks, handing each to put(i, q).
template <class Put>
void readQuads(eArchive& ar, int n, Put put)
{
    const int kBlock = 1024;
    unsigned char raw[kBlock * 16];
    for (int i = 0; i < n;)
    {
        int take = n - i < kBlock ? n - i : kBlock;
        ar.swap(raw, unsigned(take) * 16);
        for (int k = 0; k < take; ++k)
        {
            float q[4];
            for (int c = 0; c < 4; ++c)
                q[c] = std::bit_cast<float>(getLE32(raw + 16 * k + 4 * c));
            put(i + k, q);
        }
        i += take;
    }
}

} // namespace

void serialize3fXArray(eRef<e3fXArray>& r, eArchive& ar)
{
    if (!ar.isLoading())
        errorf("save is not supported for ePoint3fX in 3f.");
    int n = readFloatFormHead(r, ar);
    if (n <= 0)
        return;
    e3fXArray* a = r;
    a->resize(n);
    readQuads(ar, n, [a](int i, const float* q) { a->items[i] = ePoint3(q[0], q[1], q[2]); });
}

void serializeColorArray(eRef<eColorArray>& r, eArchive& ar)
{
    if (!ar.isLoading())
        errorf("save is not supported for eRGBAColor in 4ub format.");
    int n = readFloatFormHead(r, ar);
    if (n <= 0)
        return;
    eColorArray* a = r;
    a->resize(n);
    readQuads(ar, n, [a](int i, const float* q) {
        a->items[i] = eRGBAColor{colorByteFromFloat(q[0]), colorByteFromFloat(q[1]), colorByteFromFloat(q[2]),
                                 colorByteFromFloat(q[3])};
    });
}
