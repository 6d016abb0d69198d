/*
 * Builds class descriptors at run time on top of an existing class. One type lists fields supplied
 * by its caller; the other pairs each descriptor with a master value and the slave fields that
 * follow it. A setter stores the value in the master, then postEditSingleMasterField copies it to
 * the slaves and calls postEdit on their objects, or leaves all of that to the owner's postEdit
 * when the owner is itself a slave. init must run before masters are added, because their
 * descriptor offsets are computed from the owner offset it stores.
 */
#include "engine/core/NgTypeExtender.h"

#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/WeakPtrTable.h"

#include <cstring>
#include <unordered_set>
#include <vector>

static_assert(sizeof(eArray<int>) <= 16, "an array master keeps its eArray in the 16-byte value");

namespace {

// The record takes over the identity of the base and also names it as parent, so the inherited
// properties are reached through the parent while its own table starts empty. The table is kept by
// pointer and must live as long as the record.
void initRecord(eTypeInfo& type, eTypeInfo* base, ePropDesc* table)
{
    type.UID = base->UID;
    type.name = base->name;
    type.flags = base->flags;
    type.factory = base->factory;
    type.handler = base->handler;
    type.parent = base;
    type.properties = table;
    type.propertyCount = 0;
}

} // namespace

// ---------------------------------------------------------------------------
// eNgTypeExtender

eNgTypeExtender::eNgTypeExtender() : type(nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 0) {}

void eNgTypeExtender::init(eTypeInfo* base)
{
    initRecord(type, base, slots);
}

void eNgTypeExtender::setNumProps(int n)
{
    // The count comes from data (the parameters of a shader, say): past the
    // slots it would list memory that is not a descriptor.
    if (n < 0 || n > MAX_PROPS)
    {
        cerrorf("Type extender of '%s': %i properties requested, max %i.", type.name ? type.name : "", n,
                int(MAX_PROPS));
        return;
    }
    // Newly listed slots stay PROP_NONE until setField fills them: growing from 2 to 5 blanks
    // slots 2, 3 and 4. The count must therefore be set before the fields, or a slot filled beyond
    // the old count is blanked here.
    for (int i = type.propertyCount; i < n; ++i)
        slots[i].kind = PROP_NONE;
    type.propertyCount = n;
}

void eNgTypeExtender::setField(int i, const char* name, ePropType t, int offset)
{
    setField(i, name, t, offset, nullptr);
}

void eNgTypeExtender::setField(int i, const char* name, ePropType t, int offset, const eINgEnumDesc* e)
{
    if (i < 0 || i >= MAX_PROPS)
    {
        cerrorf("Type extender of '%s': property slot %i out of range, max %i.", type.name ? type.name : "", i,
                int(MAX_PROPS));
        return;
    }
    ePropDesc& d = slots[i];
    d.kind = PROP_FIELD;
    d.type = t;
    d.offset = offset;
    d.name = name;
    d.typeArg = e;
    // A slot can be filled more than once, so the members a plain field does not use are cleared
    // of what an earlier use left.
    d.method = nullptr;
    d.attribute = nullptr;
    d.location = nullptr;
}

void eNgTypeExtender::setFieldAt(int i, const char* name, ePropType t, unsigned char* location)
{
    // setField clears location, so the address is stored after it. The range is tested again
    // because setField reports a bad index but returns nothing.
    setField(i, name, t, 0, nullptr);
    if (i >= 0 && i < MAX_PROPS)
        slots[i].location = location;
}

// ---------------------------------------------------------------------------
// eNgMasterField

eNgMasterField::eNgMasterField() : desc(nullptr)
{
    // An array master uses these bytes as an eArray that no constructor has set up, so they have
    // to start as zeros.
    std::memset(value, 0, sizeof value);
}

eNgMasterField::~eNgMasterField()
{
    // No destructor runs for an eArray kept in raw bytes, so its items are released here. Object
    // and string values are real members and release themselves.
    if (desc && propIsArray(desc->type))
        addEmptyItemsToArray(value, 0, desc->type);
}

void eNgMasterField::addSlaveProp(eRefCounter* obj, const ePropDesc* d, int index, int reserved)
{
    slaves.add(eNgSlaveProp{obj, d, index, reserved});
}

// Copies a single value, never a whole array. Strings and object references are assigned, so that
// the old value is released and the new one owned; the other listed types are moved as bytes. A
// type that is not listed leaves dst unchanged.
void eNgMasterField::copyField(ePropType type, unsigned char* dst, const unsigned char* src)
{
    size_t n = 0;
    switch (type)
    {
    case PT_BOOL:
        n = 1;
        break;
    case PT_INT:
    case PT_ENUM:
    case PT_FLOAT:
        n = 4;
        break;
    // Only the pointer is copied; a weak pointer holds no count.
    case PT_WEAKPTR:
        n = sizeof(void*);
        break;
    case PT_FLOAT2:
        n = 8;
        break;
    case PT_FLOAT3:
    case PT_COLOR3F:
        n = 12;
        break;
    case PT_FLOAT4:
    case PT_QUAT:
        n = 16;
        break;
    case PT_STRING:
        *reinterpret_cast<eString*>(dst) = *reinterpret_cast<const eString*>(src);
        return;
    case PT_OBJECTREF:
        *reinterpret_cast<eRef<eRefCounter>*>(dst) = *reinterpret_cast<const eRef<eRefCounter>*>(src);
        return;
    default:
        return;
    }
    std::memmove(dst, src, n);
}

// Object references and strings need construction and counted assignment, so they have members of
// their own; all other types, arrays included, share the byte buffer. The caller must pass the
// type of the master, or it gets the wrong storage.
unsigned char* eNgMasterField::valueOf(ePropType t)
{
    if (t == PT_OBJECTREF)
        return reinterpret_cast<unsigned char*>(&objectValue);
    if (t == PT_STRING)
        return reinterpret_cast<unsigned char*>(&stringValue);
    return value;
}

unsigned char* eNgMasterField::slaveAddress(const eNgSlaveProp& s)
{
    unsigned char* field = s.desc->addressIn(s.object);
    // A negative index binds the field as a whole.
    if (s.index < 0)
        return field;
    // A binding inside an array names one item; the array may have been
    // reloaded shorter since.
    const eArray<unsigned char>& a = *reinterpret_cast<const eArray<unsigned char>*>(field);
    if (!propIsArray(s.desc->type) || s.index >= a.count)
        return nullptr;
    // The array is viewed as bytes, so count still means items but the pointer steps by bytes:
    // item 3 of 12-byte items starts at byte 36.
    return a.items + size_t(s.index) * size_t(g_propTypesDescs[propBaseType(s.desc->type)].size);
}

// ---------------------------------------------------------------------------
// eNgTypeEditabler

eNgTypeEditabler::eNgTypeEditabler() : ownerOffset(0), type(nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 0) {}

void eNgTypeEditabler::init(eTypeInfo* base, int ownerOffset_)
{
    initRecord(type, base, descs);
    ownerOffset = ownerOffset_;
}

// Returns the offset of the value from the start of the owner, not of the editabler, so that the
// descriptor applies to the owner like that of an ordinary field. With ownerOffset 64 and a value
// 200 bytes into the editabler the result is 264. Setting desc also marks the slot as taken.
int eNgTypeEditabler::initializeMasterField(int i, ePropDesc* d, ePropType t)
{
    eNgMasterField& m = masters[i];
    m.desc = d;
    // Four zeros are not a rotation, so a quaternion master starts as the identity, with w last.
    if (t == PT_QUAT)
    {
        const float identity[4] = {0, 0, 0, 1};
        std::memcpy(m.value, identity, sizeof identity);
    }
    return ownerOffset + int(m.valueOf(t) - reinterpret_cast<unsigned char*>(this));
}

// Takes the first slot whose master has no descriptor and returns null when all are taken. The
// name is not checked for duplicates; the lookups return the first match.
eNgMasterField* eNgTypeEditabler::addMasterField(const eString& name, ePropType t, const void* typeArg)
{
    int i = 0;
    while (i < MAX_MASTER_FIELDS && masters[i].desc)
        ++i;
    if (i == MAX_MASTER_FIELDS)
    {
        cerrorf("Too many editables. Max %i. [Increase MAX_MASTER_FIELDS.]", int(MAX_MASTER_FIELDS));
        return nullptr;
    }
    int offset = initializeMasterField(i, &descs[i], t);
    ePropDesc& d = descs[i];
    d.kind = PROP_FIELD;
    d.type = t;
    d.offset = offset;
    d.name = name;
    d.typeArg = typeArg;
    d.method = nullptr;
    d.attribute = nullptr;
    // The count is one more than the highest slot listed. With a count of 5, filling slot 2 leaves
    // it at 5, while filling slot 5 raises it to 6.
    if (i >= type.propertyCount)
    {
        for (int k = type.propertyCount; k < i; ++k)
            descs[k].kind = PROP_NONE;
        type.propertyCount = i + 1;
    }
    return &masters[i];
}

eNgMasterField* eNgTypeEditabler::findMasterFieldByName(const eString& name)
{
    for (eNgMasterField& m : masters)
        if (m.desc && m.desc->name == name)
            return &m;
    return nullptr;
}

// The index is valid for both descs and masters, which run in parallel; -1 means no such name.
int eNgTypeEditabler::findMaster(const char* name) const
{
    for (int i = 0; i < type.propertyCount; ++i)
        if (descs[i].kind == PROP_FIELD && masters[i].desc && descs[i].name == name)
            return i;
    return -1;
}

namespace {

// Holds the slave objects while values are copied: an objectRef master's
// value replaces what a slave field held, and that may be the last reference
// to another slave. Objects nobody counts (an owner on the stack) are left
// alone.
void pinSlaves(const eNgMasterField& m, const eRefCounter* owner, std::vector<eRef<eRefCounter>>& pins)
{
    for (int j = 0; j < m.slaves.count; ++j)
        if (m.slaves.items[j].object != owner && m.slaves.items[j].object->getRefCount() > 0)
            pins.push_back(m.slaves.items[j].object);
}

// After an objectRef master was copied, slaves that are no longer in the
// owner's object graph are forgotten, while the pins still keep them alive:
// once the pins go, those objects may be freed.
void forgetDroppedSlaves(eNgTypeEditabler& e)
{
    eRefCounter* owner = e.getOwner();
    std::unordered_set<const eRefCounter*> reachable{owner};
    std::vector<eRefCounter*> work{owner};
    while (!work.empty())
    {
        eRefCounter* o = work.back();
        work.pop_back();
        // An object is queued only when first met, so shared objects and cycles do not keep the
        // walk going.
        eWeakPtrTable::forEachReference(o, [&](eRefCounter* c, const ePropDesc&, int) {
            if (reachable.insert(c).second)
                work.push_back(c);
        });
    }
    for (eNgMasterField& m : e.masters)
        for (int j = m.slaves.count - 1; j >= 0; --j)
            if (!reachable.count(m.slaves[j].object))
                m.slaves.cutByIndex(j);
}

} // namespace

namespace
{
// Whether target is value or is held, through counted references, by value.
// Setting such a value into target would make it hold itself: a cycle the
// reference counts never free.
bool holdsItself(eRefCounter* value, const eRefCounter* target)
{
    std::vector<eRefCounter*> todo{value};
    std::unordered_set<const eRefCounter*> seen;
    while (!todo.empty())
    {
        eRefCounter* o = todo.back();
        todo.pop_back();
        if (o == target)
            return true;
        // Objects can be reached by several paths or in a cycle; each is expanded once.
        if (!seen.insert(o).second)
            continue;
        eWeakPtrTable::forEachReference(o, [&](eRefCounter* c, const ePropDesc&, int) { todo.push_back(c); });
    }
    return false;
}

// Copies the master's value into one slave field, unless an object value
// would make the slave hold itself (a hostile or mistaken layout can bind an
// object's own field to the editable that holds the object).
void pushToSlave(eNgMasterField& m, const eNgSlaveProp& s)
{
    // If the master holds A, and A refers to B, a slave field in B is refused, because B would
    // then hold A and A hold B. The refused field keeps its old value, and the other slaves are
    // still served.
    if (m.desc->type == PT_OBJECTREF && m.objectValue && holdsItself(m.objectValue.get(), s.object))
    {
        warningf("Editable '%s' would make its own object hold itself: '%s' not set.", m.desc->name.c_str(),
                 s.desc->name.c_str());
        return;
    }
    // The address is null when the bound array item no longer exists; that slave is skipped.
    if (unsigned char* dst = eNgMasterField::slaveAddress(s))
        eNgMasterField::copyField(m.desc->type, dst, m.valueOf(m.desc->type));
}
} // namespace

// Pushes the masters in slot order, so where two are bound to the same field the later slot wins.
// Fields of the owner are set, but its postEdit is not called, since that is what propagates the
// masters and it would recurse. The result tells whether the postEdit of some slave returned true.
bool eNgTypeEditabler::postEditMasterFields()
{
    eRefCounter* owner = getOwner();
    std::vector<eRef<eRefCounter>> pins;
    bool objects = false;
    for (eNgMasterField& m : masters)
        if (m.desc)
        {
            // The slaves of every master are pinned before the first copy, because copying one
            // object master can release the last reference to a slave of another.
            pinSlaves(m, owner, pins);
            objects = objects || (m.desc->type == PT_OBJECTREF && m.slaves.count > 0);
        }
    bool any = false;
    for (eNgMasterField& m : masters)
    {
        if (!m.desc)
            continue;
        for (int j = 0; j < m.slaves.count; ++j)
        {
            // Held by value, so that it stays usable if postEdit changes the slave list.
            eNgSlaveProp s = m.slaves[j];
            pushToSlave(m, s);
            // The call stands first so that it is made even when any is already true.
            if (s.object != owner)
                any = s.object->postEdit() || any;
        }
    }
    // Copying other types cannot drop an object from the owner's graph, so the walk is spared for
    // them.
    if (objects)
        forgetDroppedSlaves(*this);
    return any;
}

// The new value must already be stored in the master, and m must have a descriptor. If one of its
// slaves is the owner, nothing is copied here and the result is that of the owner's postEdit.
bool eNgTypeEditabler::postEditSingleMasterField(eNgMasterField* m)
{
    eRefCounter* owner = getOwner();
    // The owner's postEdit propagates every master, this one included.
    for (int j = 0; j < m->slaves.count; ++j)
        if (m->slaves[j].object == owner)
            return owner->postEdit();
    std::vector<eRef<eRefCounter>> pins;
    pinSlaves(*m, owner, pins);
    bool any = false;
    for (int j = 0; j < m->slaves.count; ++j)
    {
        eNgSlaveProp s = m->slaves[j];
        pushToSlave(*m, s);
        any = s.object->postEdit() || any;
    }
    if (m->desc->type == PT_OBJECTREF && m->slaves.count > 0)
        forgetDroppedSlaves(*this);
    return any;
}

namespace {

// The master of that name when it has the wanted type; otherwise one warning
// and null.
template <class Editabler>
auto typedMaster(Editabler& e, const char* name, ePropType wanted) -> decltype(&e.masters[0])
{
    int i = e.findMaster(name);
    if (i < 0)
    {
        warningf("Editable param '%s' not found.", name);
        return nullptr;
    }
    if (e.descs[i].type != wanted)
    {
        warningf("Editable param '%s' found, but is not of type '%s' (got '%s').", name, g_propTypesDescs[wanted].name,
                 propTypeName(e.descs[i].type).c_str());
        return nullptr;
    }
    // For a const editabler this is a pointer to const, which selects the const getter overload.
    return &e.masters[i];
}

} // namespace

// A missing or mistyped name gives a null master, so the caller gets a warning and 0.
float eNgTypeEditabler::getEditableFloat(const char* name) const
{
    return getEditableFloat(typedMaster(*this, name, PT_FLOAT));
}

float eNgTypeEditabler::getEditableFloat(const eNgMasterField* m) const
{
    if (!m || !m->desc || m->desc->type != PT_FLOAT)
        return 0.0f;
    float v;
    // The buffer holds bytes, not a float object, so the value is copied out rather than read
    // through a cast pointer.
    std::memcpy(&v, m->value, sizeof v);
    return v;
}

void eNgTypeEditabler::setEditableFloat(const char* name, float v)
{
    setEditableFloat(typedMaster(*this, name, PT_FLOAT), v);
}

void eNgTypeEditabler::setEditableFloat(eNgMasterField* m, float v)
{
    if (!m || !m->desc)
        return;
    // The value is stored first, because propagation reads it from the master.
    std::memcpy(m->value, &v, sizeof v);
    postEditSingleMasterField(m);
}

void eNgTypeEditabler::setEditablePoint2(const char* name, ePoint2 v)
{
    setEditablePoint2(typedMaster(*this, name, PT_FLOAT2), v);
}

void eNgTypeEditabler::setEditablePoint2(eNgMasterField* m, ePoint2 v)
{
    if (!m || !m->desc)
        return;
    // Writes x then y as two adjacent floats, the 8 bytes that copyField moves for PT_FLOAT2.
    float xy[2] = {v.x, v.y};
    std::memcpy(m->value, xy, sizeof xy);
    postEditSingleMasterField(m);
}

// Fills this editabler from the one at the same offset inside source, so both owners must have the
// same layout there. init comes first because getOwner and the descriptors depend on what it sets.
void eNgTypeEditabler::copy(eTypeInfo* base, int ownerOffset_, eRefCounter& source, eCloner& cloner)
{
    init(base, ownerOffset_);
    const eNgTypeEditabler& from =
        *reinterpret_cast<const eNgTypeEditabler*>(reinterpret_cast<const unsigned char*>(&source) + ownerOffset_);
    type.propertyCount = from.type.propertyCount;
    eRefCounter* owner = getOwner();
    for (int i = 0; i < MAX_MASTER_FIELDS; ++i)
    {
        // The offsets count from the owner and so hold for the copy as they are; the desc pointers
        // of the masters do not, and are set to this object's own descriptors below.
        descs[i] = from.descs[i];
        const eNgMasterField& fm = from.masters[i];
        eNgMasterField& m = masters[i];
        if (!fm.desc)
            continue;
        if (m.desc && propIsArray(m.desc->type))
            addEmptyItemsToArray(m.value, 0, m.desc->type);
        m.slaves = fm.slaves;
        // The copy shares the held object with the source; it is not cloned here.
        m.objectValue = fm.objectValue;
        m.stringValue = fm.stringValue;
        ePropType t = fm.desc->type;
        if (propIsArray(t))
        {
            // An array master owns its items: the copy gets items of its own.
            const eArray<unsigned char>& fa = *reinterpret_cast<const eArray<unsigned char>*>(fm.value);
            addEmptyItemsToArray(m.value, fa.count, t);
            eArray<unsigned char>& a = *reinterpret_cast<eArray<unsigned char>*>(m.value);
            int size = g_propTypesDescs[propBaseType(t)].size;
            // Items go through copyField one by one, so that strings and references are assigned
            // and counted instead of duplicated as bytes.
            for (int k = 0; k < fa.count; ++k)
                eNgMasterField::copyField(propBaseType(t), a.items + size_t(k) * size_t(size),
                                          fa.items + size_t(k) * size_t(size));
        }
        else
            std::memcpy(m.value, fm.value, sizeof m.value);
        m.desc = &descs[i];
        // The copied entries still name the slaves of the source, so each is given to the cloner
        // as a weak entry with the object it names. The cloner receives the address of the entry,
        // which is why the list must be complete before this loop.
        for (int j = 0; j < m.slaves.count; ++j)
            cloner.addWeakEntry(owner, reinterpret_cast<unsigned char*>(&m.slaves[j].object), fm.slaves[j].object);
    }
}
