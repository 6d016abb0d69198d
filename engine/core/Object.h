// The object model: eObject, the counted eRefCounter, the class registry of
// eTypeInfo records and the global object table theObjects.
#pragma once

#include "engine/core/Array.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class eObject;
class eRefCounter;
class eMsg;
class eArchive;
class ePoint3;
class eCloner;
class eString;
class eStringW;
struct ePropDesc;

typedef eObject* (*eNewObjectFn)();
typedef int (*eHandlerFn)(eObject* self, eMsg* msg);

enum eTypeFlags : unsigned int
{
    TYPE_CLASS = 0,
    TYPE_INTERFACE = 1,
    TYPE_ABSTRACT = 2
};

// The record of one class. Made and registered by static initialisers; never
// removed. Classes that are never archived use the id 0xFFFFFFFF, which any
// number of classes may share.
struct eTypeInfo
{
    unsigned int UID;
    const char* name;
    eTypeInfo* parent;
    unsigned int flags;
    eNewObjectFn factory;
    eHandlerFn handler;
    const ePropDesc* properties;
    int propertyCount;

    constexpr eTypeInfo(const char* name_, unsigned int uid, eTypeInfo* parent_, eNewObjectFn factory_, eHandlerFn handler_,
              unsigned int flags_, const ePropDesc* properties_, int propertyCount_)
        : UID(uid), name(name_), parent(parent_), flags(flags_), factory(factory_), handler(handler_),
          properties(properties_), propertyCount(propertyCount_)
    {
    }

    unsigned int getUID() const { return UID; }
    const char* getName() const { return name; }
    eHandlerFn getHandler() const { return handler; }

    bool isSpecializationOf(const eTypeInfo* t) const;

    // Adds t to the registry; returns its id. Fatal for a second class of the
    // same name or (unless 0xFFFFFFFF) the same id.
    static unsigned int registerTypeInfo(eTypeInfo* t);
    // The first record with this id; fatal when there is none.
    static eTypeInfo* getTypeInfoByUID(int uid);
    // The first record with exactly this name, or null.
    static eTypeInfo* getTypeInfoByName(const char* name);

    // The registry, in registration order; null until the first registration.
    static eArray<eTypeInfo*>* _RegisteredTypeInfos;
};

// Root of every engine class. Objects made with new start zero-filled.
class eObject
{
public:
    static eTypeInfo _TypeInfo;
    static int _InstanceCount;

    eObject();
    eObject(const eObject&);
    eObject& operator=(const eObject&) = default;

    virtual const eTypeInfo* getType() const;
    virtual int vhandler(eMsg* msg);
    virtual void serialize(eArchive& ar);
    virtual ~eObject();
    virtual eObject* clone(eCloner& cloner);
    virtual bool postEdit();
    virtual eStringW formatFeature(const ePropDesc* desc);
    virtual eString toString();
    virtual int send(eObject* target, eMsg* msg);

    bool instanceOf(const eTypeInfo* t) const;

    // The generic part of a deep copy (eCloner): copies every reflected field
    // of source's class chain into copy, most derived class first.
    static void cloneFields(eObject* source, eObject* copy, eCloner& cloner);
    // Copies one item of the given property type; owner is the copy that
    // holds dst (weak pointers are recorded against it).
    static void cloneItemR(int type, eObject* owner, unsigned char* dst, const unsigned char* src, eCloner& cloner);

    // Sending (this object is the sender). Each builds its message on the
    // stack for the one call and goes through the virtual send, so a class
    // that overrides send sees every message it sends. Typed sends carry the
    // value in a box (eInt, eFloat, eFloatTriple) inside an eRefMsg.
    int sendv(eObject* target, const char* name);
    int sendi(eObject* target, const char* name, int v);
    int sendf(eObject* target, const char* name, float v);
    int send3f(eObject* target, const char* name, const ePoint3& p);
    int sendr(eObject* target, const char* name, eRefCounter* r);

    static eObject* newObject();
    static int handler(eObject* self, eMsg* msg);

    static void* operator new(size_t size);
    static void operator delete(void* p);
    // Placement forms used by arrays and embedded objects.
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void*, void*) {}
};

extern unsigned int eObject_ClassID;
extern int eObject_SendCount;

// A counted object. The header word holds the object's index in theObjects
// (bits 0-16, 0x1FFFF when not registered), the script-managed flag (bit 17)
// and the reference count (bits 18-31).
class eRefCounter : public eObject
{
public:
    enum : unsigned int
    {
        INDEX_MASK = 0x1FFFF,
        SCRIPT_MANAGED = 0x20000,
        COUNT_ONE = 0x40000,
        COUNT_SHIFT = 18
    };

    static eTypeInfo _TypeInfo;

    eRefCounter();
    eRefCounter(eRefCounter& source, eCloner& cloner);
    eRefCounter(const eRefCounter&) : eObject(), _refHeader(INDEX_MASK) {}
    eRefCounter& operator=(const eRefCounter&) { return *this; } // the header is never copied

    const eTypeInfo* getType() const override;
    int vhandler(eMsg* msg) override;
    virtual bool isReplicable();

    static eObject* newObject();

    // Counting, as every counted pointer does it inline.
    void addRef() { _refHeader += COUNT_ONE; }
    void release()
    {
        _refHeader -= COUNT_ONE;
        if ((_refHeader >> COUNT_SHIFT) == 0)
            delete this;
    }
    int getRefCount() const { return int(_refHeader >> COUNT_SHIFT); }
    unsigned int getObjectIndex() const { return _refHeader & INDEX_MASK; }
    bool isScriptManaged() const { return (_refHeader & SCRIPT_MANAGED) != 0; }
    void setScriptManaged(bool on)
    {
        if (on)
            _refHeader |= SCRIPT_MANAGED;
        else
            _refHeader &= ~unsigned(SCRIPT_MANAGED);
    }

    unsigned int _refHeader;
};

extern unsigned int eRefCounter_ClassID;

// Marker interfaces, registered beside the classes.
class eInterface
{
public:
    static eTypeInfo _TypeInfo;
    virtual const eTypeInfo* getType() const;
    virtual void interfaceSlot() = 0;
    virtual ~eInterface() = default;
    static eObject* newObject();
};

class eSerializable
{
public:
    static eTypeInfo _TypeInfo;
    virtual const eTypeInfo* getType() const;
    virtual int vhandler(eMsg* msg) = 0;
    virtual void serialize(eArchive& ar) = 0;
    virtual ~eSerializable() = default;
    static eObject* newObject();
};

extern unsigned int eInterface_InterfaceID;
extern unsigned int eSerializable_InterfaceID;

// Counted references held by the scripts.
eRefCounter* mkRefObject(eRefCounter* o);
void unRefObject(eRefCounter* o);

// The global object table.
extern eArray<eRefCounter*> theObjects;
void registerObjectInTheObjects(eRefCounter* o);
void unregisterObjectInTheObjects(eRefCounter* o);
void packTheObjects();
void warnIfTheObjectsNotEmpty();

// ---------------------------------------------------------------------------
// Declaring and registering a class.
//
// In the class body:           E_TYPE(eMyClass)
//   and, when the class answers messages of its own,  E_HANDLER(eMyClass)
// In its source file:
//   E_TYPE_IMPL(eMyClass, eParent, 0x1234, TYPE_CLASS, eMyClass::handler, props, count)
// which defines the record, getType, newObject and the global eMyClass_ClassID.

template <class T>
eObject* eNewObjectOf()
{
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
        return nullptr;
    else
        return new T();
}

#define E_TYPE(Class)                                                                                                  \
public:                                                                                                                \
    static eTypeInfo _TypeInfo;                                                                                        \
    const eTypeInfo* getType() const override;                                                                         \
    static eObject* newObject();                                                                                       \
    static const eTypeInfo* getClassType() { return &_TypeInfo; }

#define E_HANDLER(Class)                                                                                               \
public:                                                                                                                \
    static int handler(eObject* self, eMsg* msg);                                                                      \
    int vhandler(eMsg* msg) override { return handler(this, msg); }

#define E_TYPE_IMPL(Class, Parent, uid, flags, handlerFn, props, propCount)                                            \
    eTypeInfo Class::_TypeInfo(#Class, (uid), &Parent::_TypeInfo, &Class::newObject, (handlerFn), (flags), (props),   \
                               (propCount));                                                                           \
    const eTypeInfo* Class::getType() const { return &_TypeInfo; }                                                     \
    eObject* Class::newObject() { return (flags) == TYPE_CLASS ? eNewObjectOf<Class>() : nullptr; }                    \
    unsigned int Class##_ClassID = eTypeInfo::registerTypeInfo(&Class::_TypeInfo);
