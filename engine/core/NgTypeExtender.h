// Run-time type extension. An object that owns an eNgTypeExtender or an
// eNgTypeEditabler returns the embedded type record from getType: its parent
// is the object's class record, so class tests still hold while property
// lookups, the cloner and the XML loader also see the added fields.
//
// - eNgTypeExtender: up to 128 descriptors that the owner fills itself (for
//   example one field per shader parameter, pointing into the owner).
// - eNgTypeEditabler: up to 16 "editable" master fields. A master owns its
//   value and drives slave fields in other objects of the same asset: setting
//   it copies the value into every slave and lets the slave react in postEdit.
//
// Neither record is registered: it keeps the id, name, flags, factory and
// handler of the class it extends.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Point.h"
#include "engine/core/Property.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eCloner;

class eNgTypeExtender
{
public:
    enum
    {
        MAX_PROPS = 128
    };

    eNgTypeExtender();

    // Takes base's id, name, flags, factory and handler; base becomes the parent.
    void init(eTypeInfo* base);
    // Lists n descriptors; slots newly listed become empty. Beyond the
    // capacity: an error, and nothing changes.
    void setNumProps(int n);
    void setField(int i, const char* name, ePropType type, int offset);
    void setField(int i, const char* name, ePropType type, int offset, const eINgEnumDesc* e);
    // A field whose value lives outside the owner, at location (which must
    // outlive the descriptor or be replaced first).
    void setFieldAt(int i, const char* name, ePropType type, unsigned char* location);

    eTypeInfo* getType() { return &type; }
    const eTypeInfo* getType() const { return &type; }

    eTypeInfo type;
    ePropDesc slots[MAX_PROPS];
};

// A field driven by a master: the object holding it (not counted), its
// descriptor, and the item index for a field inside an array (-1 otherwise).
struct eNgSlaveProp
{
    eRefCounter* object;
    const ePropDesc* desc;
    int index;
    int reserved;
};

class eNgMasterField
{
public:
    eNgMasterField();
    ~eNgMasterField();
    eNgMasterField(const eNgMasterField&) = delete;
    eNgMasterField& operator=(const eNgMasterField&) = delete;

    void addSlaveProp(eRefCounter* obj, const ePropDesc* d, int index, int reserved);
    // Copies one value of type from src to dst (strings and counted
    // references by assignment).
    static void copyField(ePropType type, unsigned char* dst, const unsigned char* src);

    // Where the value of this master's type lives.
    unsigned char* valueOf(ePropType t);
    const unsigned char* valueOf(ePropType t) const { return const_cast<eNgMasterField*>(this)->valueOf(t); }
    // The slave's field (or array item); null when an item index no longer
    // falls inside its array.
    static unsigned char* slaveAddress(const eNgSlaveProp& s);

    eArray<eNgSlaveProp> slaves;
    ePropDesc* desc; // null while the slot is free
    eRef<eRefCounter> objectValue;
    eString stringValue;
    // Every other type; an array master keeps its eArray here.
    alignas(8) unsigned char value[16];
};

class eNgTypeEditabler
{
public:
    enum
    {
        MAX_MASTER_FIELDS = 16
    };

    eNgTypeEditabler();

    // As the extender's init; ownerOffset is this editabler's byte offset
    // inside the owning object.
    void init(eTypeInfo* base, int ownerOffset);
    // The next free master, or null (with an error) when all 16 are used.
    // typeArg: the class of an objectRef or weakPtr master, the enumeration
    // descriptor of an enum master, else null.
    eNgMasterField* addMasterField(const eString& name, ePropType type, const void* typeArg);
    eNgMasterField* findMasterFieldByName(const eString& name);
    // Attaches descriptor d to master i and returns the offset, from the
    // owner, at which that master keeps a value of type.
    int initializeMasterField(int i, ePropDesc* d, ePropType type);

    // Copies every master value into its slaves; true when a slave's postEdit
    // answered true.
    bool postEditMasterFields();
    bool postEditSingleMasterField(eNgMasterField* m);

    float getEditableFloat(const char* name) const;
    float getEditableFloat(const eNgMasterField* m) const;
    void setEditableFloat(const char* name, float v);
    void setEditableFloat(eNgMasterField* m, float v);
    void setEditablePoint2(const char* name, ePoint2 v);
    void setEditablePoint2(eNgMasterField* m, ePoint2 v);

    // Makes this editabler, inside a clone of source, a copy of source's: the
    // masters' values and slaves, with the slaves registered with the cloner
    // so that they end up pointing into the copied graph.
    void copy(eTypeInfo* base, int ownerOffset, eRefCounter& source, eCloner& cloner);

    eRefCounter* getOwner() const
    {
        return reinterpret_cast<eRefCounter*>(const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(this)) -
                                              ownerOffset);
    }
    int findMaster(const char* name) const;
    int indexOf(const eNgMasterField* m) const { return int(m - masters); }

    eTypeInfo* getType() { return &type; }
    const eTypeInfo* getType() const { return &type; }

    int ownerOffset;
    eTypeInfo type;
    ePropDesc descs[MAX_MASTER_FIELDS];
    eNgMasterField masters[MAX_MASTER_FIELDS];
};
