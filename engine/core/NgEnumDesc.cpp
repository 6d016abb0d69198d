/*
 * Gathers the enum descriptors used by the fields of registered classes into one global list and
 * finds them there by long name, so a lookup succeeds only after buildEnumDescArray has run.
 */
#include "engine/core/NgEnumDesc.h"

#include "engine/core/Object.h"
#include "engine/core/Property.h"

NgEnumDescState g_ngEnumDescs;

eString eNgSimpleRangedEnum::getIthName(unsigned long i) const
{
    // A negative numValues counts as zero; cast directly to unsigned, -1 would admit nearly every
    // index.
    return i < (unsigned long)(numValues > 0 ? numValues : 0) ? eString(names[i]) : eString();
}

void buildEnumDescArray()
{
    g_ngEnumDescs.descs.empty();
    eArray<eTypeInfo*>* types = eTypeInfo::_RegisteredTypeInfos;
    if (!types)
        return;
    for (eTypeInfo* t : *types)
        for (int i = 0; i < t->propertyCount; ++i)
        {
            const ePropDesc& d = t->properties[i];
            if (d.kind != PROP_FIELD || propBaseType(d.type) != PT_ENUM || !d.typeArg)
                continue;
            eINgEnumDesc* e = const_cast<eINgEnumDesc*>(d.getEnumDesc());
            // Fields may share a descriptor, which is kept once, by address.
            if (e->getLongName().length() == 0 || g_ngEnumDescs.descs.find(e) >= 0)
                continue;
            g_ngEnumDescs.descs.add(e);
        }
}

eINgEnumDesc* getEnumDescByName(const eString& name)
{
    for (eINgEnumDesc* e : g_ngEnumDescs.descs)
        if (e->getLongName() == name)
            return e;
    return nullptr;
}
