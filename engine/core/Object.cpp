#include "engine/core/Object.h"
#include "engine/core/ScriptCounters.h"

#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"

#include <cstdlib>
#include <cstring>

eArray<eTypeInfo*>* eTypeInfo::_RegisteredTypeInfos = nullptr;
int eObject::_InstanceCount = 0;
int eObject_SendCount = 0;
ScriptCountersState g_scriptCounters;
eArray<eRefCounter*> theObjects;

// ---------------------------------------------------------------------------
// Class registry

namespace
{
// The registry's index by id, so that an archive finds the class of each
// object it loads in constant time however many classes are registered: open
// addressing over a power-of-two table, each id's first registered record.
// Filled as classes register (static initialisers, before main), zero until
// the first registration, never freed.
struct TypeIdIndexState
{
    eTypeInfo** slots;
    unsigned int mask; // table size - 1
    int used;
};
TypeIdIndexState g_typeIds;

unsigned int typeIdSlot(unsigned int uid, unsigned int mask)
{
    return (uid * 0x9E3779B1u ^ uid >> 16) & mask;
}

unsigned int typeSlot(const eTypeInfo* t, unsigned int mask)
{
    return typeIdSlot(t->UID, mask);
}

bool sameType(const eTypeInfo* a, const eTypeInfo* b)
{
    return a->UID == b->UID;
}

// The same by name, for the classes that object files and scripts name.
TypeIdIndexState g_typeNames;

unsigned int typeNameSlot(const char* name, unsigned int mask)
{
    unsigned int h = 2166136261u; // FNV-1a
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
        h = (h ^ *c) * 16777619u;
    return h & mask;
}

unsigned int typeNameSlotOf(const eTypeInfo* t, unsigned int mask)
{
    return typeNameSlot(t->name, mask);
}

bool sameTypeName(const eTypeInfo* a, const eTypeInfo* b)
{
    return std::strcmp(a->name, b->name) == 0;
}

// Adds t to index x unless a record with its key is there already (the first
// one wins); the table doubles before it is half full.
template <unsigned int (*Slot)(const eTypeInfo*, unsigned int), bool (*Same)(const eTypeInfo*, const eTypeInfo*)>
void indexType(TypeIdIndexState& x, eTypeInfo* t)
{
    if (2 * (x.used + 1) > int(x.mask + 1) || !x.slots)
    {
        const unsigned int size = x.slots ? 2 * (x.mask + 1) : 1024;
        eTypeInfo** old = x.slots;
        const unsigned int oldSize = old ? x.mask + 1 : 0;
        x.slots = new eTypeInfo*[size]();
        x.mask = size - 1;
        x.used = 0;
        for (unsigned int i = 0; i < oldSize; ++i)
            if (old[i])
                indexType<Slot, Same>(x, old[i]);
        delete[] old;
    }
    unsigned int i = Slot(t, x.mask);
    for (; x.slots[i]; i = (i + 1) & x.mask)
        if (Same(x.slots[i], t))
            return;
    x.slots[i] = t;
    ++x.used;
}

void indexTypeId(eTypeInfo* t)
{
    indexType<typeSlot, sameType>(g_typeIds, t);
}

void indexTypeName(eTypeInfo* t)
{
    indexType<typeNameSlotOf, sameTypeName>(g_typeNames, t);
}
} // namespace

unsigned int eTypeInfo::registerTypeInfo(eTypeInfo* t)
{
    if (!_RegisteredTypeInfos)
    {
        // Never freed: records stay registered for the life of the program.
        _RegisteredTypeInfos = new eArray<eTypeInfo*>();
    }
    else
    {
        for (eTypeInfo* r : *_RegisteredTypeInfos)
        {
            if (r == t)
            {
                dprintf("Object::registerTypeInfo(): class/interface %s is already registered.\n", t->name);
                return t->UID;
            }
            if (std::strcmp(r->name, t->name) == 0)
                errorf("Object::registerTypeInfo(): class/interface %s is duplicated.", t->name);
            if (t->UID != 0xFFFFFFFFu && t->UID == r->UID)
                errorf("Object::registerTypeInfo(): class/interface %s has duplicated uid 0x%04X (see class/interface %s).",
                       t->name, t->UID, r->name);
        }
    }
    _RegisteredTypeInfos->add(t);
    indexTypeId(t);
    indexTypeName(t);
    return t->UID;
}

eTypeInfo* eTypeInfo::getTypeInfoByUID(int uid)
{
    const TypeIdIndexState& x = g_typeIds;
    if (x.slots)
        for (unsigned int i = typeIdSlot(unsigned(uid), x.mask); x.slots[i]; i = (i + 1) & x.mask)
            if (x.slots[i]->UID == unsigned(uid))
                return x.slots[i];
    errorf("TypeInfo::getTypeInfo(): TypeInfo for Index 0x%08X not found.", unsigned(uid));
}

eTypeInfo* eTypeInfo::getTypeInfoByName(const char* name)
{
    const TypeIdIndexState& x = g_typeNames;
    if (!x.slots || !name)
        return nullptr;
    for (unsigned int i = typeNameSlot(name, x.mask); x.slots[i]; i = (i + 1) & x.mask)
        if (std::strcmp(x.slots[i]->name, name) == 0)
            return x.slots[i];
    return nullptr;
}

bool eTypeInfo::isSpecializationOf(const eTypeInfo* t) const
{
    for (const eTypeInfo* r = this; r; r = r->parent)
        if (r == t)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// eObject

eTypeInfo eObject::_TypeInfo("eObject", 1, nullptr, &eObject::newObject, &eObject::handler, TYPE_CLASS, nullptr, 0);

eObject::eObject()
{
    ++_InstanceCount;
}

eObject::eObject(const eObject&)
{
    ++_InstanceCount;
}

eObject::~eObject()
{
    --_InstanceCount;
}

void* eObject::operator new(size_t size)
{
    // Cleared here as well when a sanitizer's allocator (or a memory
    // checker's) stands in for the global operator new: objects must start
    // zeroed under it too. The engine's own allocator has cleared it already.
    void* p = ::operator new(size);
    if (!heapBlockJustCleared(p))
        std::memset(p, 0, size);
    return p;
}

void eObject::operator delete(void* p)
{
    ::operator delete(p);
}

const eTypeInfo* eObject::getType() const { return &_TypeInfo; }
int eObject::vhandler(eMsg*) { return -1; }
int eObject::handler(eObject*, eMsg*) { return -1; }
void eObject::serialize(eArchive&) {}
bool eObject::postEdit() { return false; }
eObject* eObject::newObject() { return new eObject(); }

eObject* eObject::clone(eCloner& cloner)
{
    eObject* copy = getType()->factory ? getType()->factory() : nullptr;
    if (copy)
        cloner.addInstance(this, copy);
    return copy;
}

eStringW eObject::formatFeature(const ePropDesc* desc)
{
    return eStringW(desc->getDisplayName());
}

eString eObject::toString()
{
    eString s;
    // Addresses are 64 bits here; the text keeps the low 32 as the console did.
    s.printf("[%s @ 0x%08X]", getType()->name, unsigned(reinterpret_cast<uintptr_t>(this)));
    return s;
}

int eObject::send(eObject* target, eMsg* msg)
{
    msg->setSender(this);
    ++eObject_SendCount;
    return target->vhandler(msg);
}

bool eObject::instanceOf(const eTypeInfo* t) const
{
    return getType()->isSpecializationOf(t);
}

// ---------------------------------------------------------------------------
// eRefCounter

eTypeInfo eRefCounter::_TypeInfo("eRefCounter", 0x200D, &eObject::_TypeInfo, &eRefCounter::newObject,
                                 &eObject::handler, TYPE_CLASS, nullptr, 0);

eRefCounter::eRefCounter() : _refHeader(INDEX_MASK) {}

eRefCounter::eRefCounter(eRefCounter& source, eCloner& cloner)
{
    cloner.addInstance(&source, this);
    _refHeader = INDEX_MASK;
}

const eTypeInfo* eRefCounter::getType() const { return &_TypeInfo; }
int eRefCounter::vhandler(eMsg*) { return -1; }
bool eRefCounter::isReplicable() { return true; }
eObject* eRefCounter::newObject() { return new eRefCounter(); }

eRefCounter* mkRefObject(eRefCounter* o)
{
    if (o && o->isScriptManaged())
        o->addRef();
    return o;
}

void unRefObject(eRefCounter* o)
{
    if (o && o->isScriptManaged())
        o->release();
}

// ---------------------------------------------------------------------------
// Marker interfaces

eTypeInfo eInterface::_TypeInfo("eInterface", 0x80000001u, nullptr, &eInterface::newObject, nullptr, TYPE_INTERFACE,
                                nullptr, 0);
eTypeInfo eSerializable::_TypeInfo("eSerializable", 0x80000002u, nullptr, &eSerializable::newObject, nullptr,
                                   TYPE_INTERFACE, nullptr, 0);

const eTypeInfo* eInterface::getType() const { return &_TypeInfo; }
const eTypeInfo* eSerializable::getType() const { return &_TypeInfo; }
eObject* eInterface::newObject() { return nullptr; }
eObject* eSerializable::newObject() { return nullptr; }

// Registered in this order, before any class of another source file that
// names them as its parent could need them.
unsigned int eObject_ClassID = eTypeInfo::registerTypeInfo(&eObject::_TypeInfo);
unsigned int eRefCounter_ClassID = eTypeInfo::registerTypeInfo(&eRefCounter::_TypeInfo);
unsigned int eInterface_InterfaceID = eTypeInfo::registerTypeInfo(&eInterface::_TypeInfo);
unsigned int eSerializable_InterfaceID = eTypeInfo::registerTypeInfo(&eSerializable::_TypeInfo);

// ---------------------------------------------------------------------------
// theObjects

void registerObjectInTheObjects(eRefCounter* o)
{
    if (o->getObjectIndex() != eRefCounter::INDEX_MASK)
        return;
    int i = theObjects.count;
    if (i >= int(eRefCounter::INDEX_MASK))
        errorf("registerObjectInTheObjects: too many objects. Max: %i.", int(eRefCounter::INDEX_MASK));
    theObjects.add(o);
    o->_refHeader = (o->_refHeader & ~unsigned(eRefCounter::INDEX_MASK)) | unsigned(i);
}

void unregisterObjectInTheObjects(eRefCounter* o)
{
    unsigned int i = o->getObjectIndex();
    if (i == eRefCounter::INDEX_MASK)
        return;
    if (int(i) < theObjects.count && theObjects[int(i)] == o)
        theObjects[int(i)] = nullptr;
    o->_refHeader |= eRefCounter::INDEX_MASK;
}

void packTheObjects()
{
    int n = theObjects.count;
    while (n > 0 && theObjects[n - 1] == nullptr)
        --n;
    if (n == 0)
        theObjects.empty();
    else
        theObjects.resize(n);
}

void warnIfTheObjectsNotEmpty()
{
    if (theObjects.count > 0)
        theObjects.empty();
}
