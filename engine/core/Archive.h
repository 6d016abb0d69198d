// Object archives: the "quib" files in which scenes, meshes, bitmaps, banks
// and quick saves are stored.
//
// One archive holds one root object and everything it refers to. Every
// archivable class has one serialize(eArchive&) that serves both directions:
// the same calls read the fields while loading and write them while saving.
// Shared objects and shared string buffers are written once and afterwards
// referred to by index, so sharing and cycles come back as they were.
//
// The file is little-endian:
//   "quib", version (int32), reference count (int32; absent for versions up
//   to 10, except a version-6 archive of exactly 150 bytes), then the root's
//   reference record.
// A reference record is a 32-bit tag: 0 a new entry follows (for an object its
// class id, then its body), 1 null, n >= 2 the entry n - 2 of the reference
// table. Objects, string buffers and shared records take indexes from one
// sequence, in order of first appearance; objects pre-registered with addRef
// take the first ones.
//
// Archive data is untrusted. Every reference is checked against what the
// field that reads it expects (an object of the field's class, a string
// buffer, a record of the field's kind), every count and length against the
// bytes left, every tag against the table; anything else stops with the fatal
// "archive %s failed to read.".
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "platform/os/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class eArchive
{
public:
    enum Mode : int
    {
        MODE_IDLE = 0,
        MODE_LOADING = 1,
        MODE_SAVING = 2
    };

    enum : unsigned int
    {
        MAGIC = 0x62697571,      // "quib" read as a little-endian word
        READ_BLOCK = 0x40000,    // files are read in blocks of 256 KiB
        SAVE_GROWTH = 65536      // added to twice the needed size when saving
    };
    enum : int
    {
        SAVE_TABLE_SIZE = 4099,
        UNCOUNTED_TABLE_SIZE = 100000, // load table of archives without a count
        MAX_NESTING = 2048             // new objects nested inside each other
    };

    // The memory form of load(const char*): a text whose first byte is zero
    // stands for one of these. The console packed the address into a 32-bit
    // word; here it is a full pointer.
    struct MemoryBlock
    {
        uint32_t zero;
        uint32_t size;
        const void* data;
    };

    // Shared references seen so far. While saving: an open-addressing hash of
    // addresses (linear probing, grown before it fills). While loading: the
    // entries by index, each with its kind, so that a back-reference can be
    // checked against the field that reads it.
    class RefTable
    {
    public:
        struct Entry
        {
            const void* pointer;
            int index;
        };
        struct Item
        {
            void* pointer;
            const void* kind; // OBJECT_KIND, STRING_KIND or a record kind
            bool created;     // made by this archive while loading
            bool topLevel;    // a record the caller reads itself (a root): the caller's
        };

        Entry* entries = nullptr; // saving
        Item* items = nullptr;    // loading
        int count = 0;            // entries so far; the next index
        int capacity = -1;        // hash size while saving; index limit while loading
        int allocated = 0;        // places in items

        RefTable() = default;
        RefTable(const RefTable&) = delete;
        RefTable& operator=(const RefTable&) = delete;
        ~RefTable() { empty(); }

        void initLoad(int size);
        void initSave(int size);
        // Appends (loading) or hashes (saving) p; returns its index, or -1
        // when the load table is full.
        int add(void* p, const void* kind = nullptr, bool created = false);
        // The index of p while saving, or -1.
        int find(const void* p) const;
        void* get(int i) const { return items[i].pointer; }
        void empty();

    private:
        void rehash(int newCapacity);
    };

    // Kinds of load-table entries that are not records of other classes.
    static const char OBJECT_KIND[];
    static const char STRING_KIND[];

    eArchive();
    ~eArchive();
    eArchive(const eArchive&) = delete;
    eArchive& operator=(const eArchive&) = delete;

    // --- Reading -----------------------------------------------------------

    // Prepares reading a file, or (first byte zero) a MemoryBlock. Returns 1.
    int load(const char* path);
    // Prepares reading an archive image held in memory; the block stays the
    // caller's. The name, when given, is used in messages.
    int loadFromMemory(const void* data, size_t size, const char* name = nullptr);
    // Reads and checks the header (versions minimum to current accepted).
    void loadBegin(int minimum, int current, bool quickSave);
    void loadClose();
    // The one-call loaders: header check, root object, clean-up. The root is
    // returned without a reference of its own; its holder takes one.
    eObject* load(const char* path, int minimum, int current, bool unused);
    eObject* loadFromMemory(const void* data, size_t size, int minimum, int current, const char* name = nullptr);

    // --- Writing -----------------------------------------------------------

    void saveBegin(int version, bool quickSave);
    void saveClose();
    // Writes the finished archive through the file system.
    void save(const char* path);

    // --- Both directions -----------------------------------------------------

    bool isLoading() const { return mode == MODE_LOADING; }
    bool isSaving() const { return mode == MODE_SAVING; }
    int getVersion() const { return version; }
    bool isQuickSave() const { return quickSave; }
    // The name used in messages.
    const char* getName() const { return name ? name : "<memory>"; }

    // n raw bytes, unchanged.
    void swap(void* p, unsigned int n)
    {
        if (mode == MODE_LOADING && n <= dataLength - position)
        {
            copyIn(p, n);
            return;
        }
        swapSlow(p, n);
    }
    void swap1(void* p) { swap(p, 1); }
    void swap2(void* p);
    void swap4(void* p)
    {
        if (mode == MODE_LOADING && 4 <= dataLength - position)
        {
            const uint32_t v = getLE32(buffer + position);
            __builtin_memcpy(p, &v, 4);
            position += 4;
            return;
        }
        if (mode == MODE_SAVING && 4 <= capacity - position)
        {
            uint32_t v;
            __builtin_memcpy(&v, p, 4);
            putLE32(buffer + position, v);
            position += 4;
            return;
        }
        swapWord(p, 4);
    }
    void swap8(void* p);

    // One object reference record. The loaded object must be an instance of
    // `expected` (eObject when the field takes any object).
    void serializeObject(eObject*& p, const eTypeInfo* expected = &eObject::_TypeInfo);
    template <class T>
    void serializeObject(T*& p)
    {
        eObject* o = p;
        serializeObject(o, &T::_TypeInfo);
        if (isLoading())
            p = static_cast<T*>(o);
    }

    // A field of holder that refers to an object without counting it (a
    // parent, a sender, an owner), noted once the field holds what was read.
    // A load frees the objects it made that end without an owner; a noted
    // field that refers to one of them is cleared first, so that no field is
    // left pointing at a freed object.
    template <class T>
    void noteUncounted(eObject* holder, T*& field)
    {
        if (mode == MODE_LOADING && field)
            noteUncountedSlot(holder, &field, [](void* f) -> eObject* { return *static_cast<T**>(f); },
                              [](void* f) { *static_cast<T**>(f) = nullptr; });
    }

    // Told of every counted link a save writes (an eRef member or an item of
    // an array of them): the object whose record holds it, the link's place
    // and what it refers to. Ring release uses it to see a graph's counts.
    struct LinkSink
    {
        virtual void counted(eObject* holder, void* slot, eRefCounter* target, void (*clear)(void* slot)) = 0;

    protected:
        ~LinkSink() = default;
    };
    void setLinkSink(LinkSink* sink) { m_linkSink = sink; }
    template <class T>
    void noteCounted(eRef<T>& r)
    {
        if (m_linkSink && mode == MODE_SAVING && r)
            m_linkSink->counted(m_holder, &r, r.get(), [](void* f) { *static_cast<eRef<T>*>(f) = nullptr; });
    }

    // While loading: the object whose record is being read took a counted
    // link to target, held at place (an eRef or a pointer it releases
    // itself) or at item index of the array at place. Noted so that an
    // abandoned load can cut the links of records it left half read, and as
    // a hint of what holds what at the end of a load (the holder may change
    // the field afterwards). cut answers whether the place still holds
    // target, and when told to, clears it (giving up the reference).
    using LinkCutFn = bool (*)(void* place, int index, eObject* target, bool clear);
    void noteLoadedLink(eObject* target, void* place, int index, LinkCutFn cut)
    {
        if (mode == MODE_LOADING && target && m_holder)
            m_loadLinks.add(LoadLink{m_holder, target, place, index, cut});
    }
    template <class T>
    void noteLoadedRef(eRef<T>& r)
    {
        noteLoadedLink(r.get(), &r, -1, [](void* place, int, eObject* target, bool clear) {
            eRef<T>& q = *static_cast<eRef<T>*>(place);
            eObject* held = q.get();
            if (held != target)
                return false;
            if (clear)
                q = nullptr;
            return true;
        });
    }
    template <class T>
    void noteLoadedItem(eArray<eRef<T>>& a, int index)
    {
        noteLoadedLink(a[index].get(), &a, index, [](void* place, int i, eObject* target, bool clear) {
            eArray<eRef<T>>& q = *static_cast<eArray<eRef<T>>*>(place);
            if (i < 0 || i >= q.count)
                return false;
            eObject* held = q[i].get();
            if (held != target)
                return false;
            if (clear)
                q[i] = nullptr;
            return true;
        });
    }

    // While loading: the holder keeps records in the array a (an array of
    // structures whose fields hold counted links, noted with noteLoadedRef).
    // A link's place is trusted only inside its holder's storage; this lets
    // the end of an abandoned load also trust places inside the array's
    // items, as the array is found again through its field at that time.
    template <class T>
    void noteLoadedArray(eArray<T>& a)
    {
        if (mode == MODE_LOADING && m_holder)
            m_loadArrays.add(LoadArray{m_holder, &a, [](const void* field, const char** begin, size_t* bytes) {
                                           const eArray<T>& q = *static_cast<const eArray<T>*>(field);
                                           *begin = reinterpret_cast<const char*>(q.items);
                                           *bytes = size_t(q.count < 0 ? 0 : q.count) * sizeof(T);
                                       }});
    }

    // The same for a counted link held as a plain pointer whose holder adds
    // and releases the reference itself.
    template <class T>
    void noteCountedPointer(T*& p)
    {
        if (mode == MODE_LOADING)
            noteLoadedLink(p, &p, -1, [](void* place, int, eObject* target, bool clear) {
                T*& q = *static_cast<T**>(place);
                T* held = q;
                if (static_cast<eObject*>(held) != target)
                    return false;
                if (clear)
                {
                    q = nullptr;
                    held->release();
                }
                return true;
            });
        if (m_linkSink && mode == MODE_SAVING && p)
            m_linkSink->counted(m_holder, &p, p, [](void* f) {
                T*& q = *static_cast<T**>(f);
                T* old = q;
                q = nullptr;
                old->release();
            });
    }

    // Item index of an array of plain object pointers whose holder adds and
    // releases a reference itself to every counted object it keeps.
    void noteCountedItem(eArray<eObject*>& a, int index)
    {
        eRefCounter* rc = asRefCounter(a[index]);
        if (!rc)
            return;
        if (m_linkSink && mode == MODE_SAVING)
            m_linkSink->counted(m_holder, &a[index], rc, [](void* f) {
                eObject*& q = *static_cast<eObject**>(f);
                eRefCounter* held = asRefCounter(q);
                q = nullptr;
                held->release();
            });
        if (mode == MODE_LOADING)
            noteLoadedLink(a[index], &a, index, [](void* place, int i, eObject* target, bool clear) {
                eArray<eObject*>& q = *static_cast<eArray<eObject*>*>(place);
                if (i < 0 || i >= q.count || q[i] != target)
                    return false;
                if (clear)
                {
                    eRefCounter* held = asRefCounter(q[i]);
                    q[i] = nullptr;
                    if (held)
                        held->release();
                }
                return true;
            });
    }

    // One string reference record.
    void serializeString(eString& s);
    // One type-record reference: the class id, 0 for none.
    void serializeType(const eTypeInfo*& t);

    // Adds an entry to the reference table and returns its index: while
    // saving, so that later references to it are written as back-references;
    // while loading, so that they resolve to it. Objects added before the
    // root take the first indexes (quick saves refer to live objects so).
    int addRef(eObject* o);
    // The same for a shared record that is not an object; `kind` tells the
    // records of one field from any other entry.
    int addRefRecord(void* p, const void* kind);
    // The object at an index of the load table.
    eObject* getRef(int index) const;

    // Resolves a back-reference tag read by a class that writes its own
    // reference records: fatal unless it names an entry of the wanted class
    // (or, for records, of the wanted kind).
    template <class T>
    T* backReference(int tag)
    {
        return static_cast<T*>(backReferenceObject(tag, &T::_TypeInfo));
    }
    eObject* backReferenceObject(int tag, const eTypeInfo* expected);
    void* backReferenceRecord(int tag, const void* kind);

    // Bytes not read yet (loading).
    unsigned int remaining() const;
    // Fatal unless 0 <= n and n items of at least bytesEach bytes fit in what
    // is left of the archive. Readers of counts call it before they allocate.
    void checkCount(int n, unsigned int bytesEach);
    // The fatal "archive %s failed to read.".
    [[noreturn]] void failed() const;

    // The finished archive after saveClose.
    const unsigned char* data() const { return buffer; }
    unsigned int length() const { return dataLength; }

    // --- State ---------------------------------------------------------------

    int mode;
    unsigned int dataLength; // loading: valid bytes in the buffer; after saving: the total
    unsigned int position;   // the next byte of the buffer
    unsigned int capacity;   // size of the save buffer
    unsigned char* buffer;
    int version;
    bool quickSave;
    RefTable refs;
    eArray<eString::StringBuffer*> strTable; // each holds one reference
    char* name;                               // owned; null for a memory archive
    int fileHandle;                           // -1 when none
    unsigned int fileSize;
    unsigned int filePos; // bytes of the file taken into the buffer so far

private:
    struct UncountedSlot
    {
        eObject* holder;
        void* field;
        eObject* (*get)(void* field);
        void (*clear)(void* field);
    };
    eArray<UncountedSlot> m_uncounted; // noted while loading
    struct LoadLink
    {
        eObject* holder;
        eObject* target;
        void* place;
        int index;
        LinkCutFn cut;
    };
    eArray<LoadLink> m_loadLinks; // noted while loading
    struct LoadArray
    {
        eObject* holder;
        const void* field; // the eArray, inside the holder
        void (*items)(const void* field, const char** begin, size_t* bytes);
    };
    eArray<LoadArray> m_loadArrays; // noted while loading
    LinkSink* m_linkSink = nullptr;
    eObject* m_holder = nullptr; // whose record is being written or read

    static eRefCounter* asRefCounter(eObject* o);
    friend struct eArchiveRingPass; // the end of a load: rings no root reaches

    bool m_ownsBuffer; // the buffer is ours to free (file reading or saving)
    bool m_streamMode; // reading in place from the open group stream
    int m_nesting;

    void copyIn(void* p, unsigned int n)
    {
        __builtin_memcpy(p, buffer + position, n);
        position += n;
    }
    void swapSlow(void* p, unsigned int n);
    void swapWord(void* p, unsigned int n);
    void refill();
    void closeFile();
    void allocBuffer(unsigned long size);
    void freeBuffer();
    void addStr(eString::StringBuffer* b);
    void emptyStrTable();
    void setName(const char* n);
    void releaseLoaded(bool discard);
    void freeUnowned();
    void discardLoaded();
    void noteUncountedSlot(eObject* holder, void* field, eObject* (*get)(void*), void (*clear)(void*));
    eObject* loadObjectRecord(const eTypeInfo* expected);
    int readTag();
    bool saveReferenceTag(void* p);
    // The root record of an opened archive, read whole.
    eObject* loadRoot(int minimum, int current);
};

// --- Transfer operators ------------------------------------------------------

inline eArchive& operator<<(eArchive& ar, bool& v)
{
    unsigned char b = v ? 1 : 0;
    ar.swap1(&b);
    v = b != 0;
    return ar;
}
inline eArchive& operator<<(eArchive& ar, char& v) { ar.swap1(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, signed char& v) { ar.swap1(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, unsigned char& v) { ar.swap1(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, short& v) { ar.swap2(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, unsigned short& v) { ar.swap2(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, int& v) { ar.swap4(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, unsigned int& v) { ar.swap4(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, float& v) { ar.swap4(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, long long& v) { ar.swap8(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, unsigned long long& v) { ar.swap8(&v); return ar; }
inline eArchive& operator<<(eArchive& ar, double& v) { ar.swap8(&v); return ar; }
// No operator for long: it is 64 bits here and 32 on the console.

class eInterval;
// Minimum, then maximum, as two floats.
eArchive& operator<<(eArchive& ar, eInterval& i);

inline eArchive& operator<<(eArchive& ar, eString& s)
{
    ar.serializeString(s);
    return ar;
}

inline eArchive& operator<<(eArchive& ar, const eTypeInfo*& t)
{
    ar.serializeType(t);
    return ar;
}

// A counted member: one reference record. The loaded object is referenced
// before the old one is released.
template <class T>
eArchive& operator<<(eArchive& ar, eRef<T>& r)
{
    ar.noteCounted(r);
    T* p = r.get();
    ar.serializeObject(p);
    if (ar.isLoading())
    {
        r = p;
        ar.noteLoadedRef(r);
    }
    return ar;
}

template <class T>
T* eArchivedPointer(T* p)
{
    return p;
}
template <class T>
T* eArchivedPointer(const eRef<T>& r)
{
    return r.get();
}

// An array of references to T held as E (T* or eRef<T>): a signed 32-bit
// count, then one record per item.
template <class T, class E>
eArchive& eSerializeObjectArray(eArchive& ar, eArray<E>& a)
{
    int n = a.count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, 4);
        a.empty();
        a.grow(n);
        for (int i = 0; i < n; ++i)
        {
            T* p = nullptr;
            ar.serializeObject(p);
            a.add(E(p));
            if constexpr (std::is_same_v<E, eRef<T>>)
                ar.noteLoadedItem(a, a.count - 1);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            if constexpr (std::is_same_v<E, eRef<T>>)
                ar.noteCounted(a[i]);
            T* p = eArchivedPointer(a[i]);
            ar.serializeObject(p);
        }
    }
    return ar;
}

template <class T>
eArchive& operator<<(eArchive& ar, eArray<eRef<T>>& a)
{
    return eSerializeObjectArray<T>(ar, a);
}

template <class T>
eArchive& operator<<(eArchive& ar, eArray<T*>& a)
{
    return eSerializeObjectArray<T>(ar, a);
}
