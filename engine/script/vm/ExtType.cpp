/*
 * Connects the runtime's type queries to the compiler's registry. stdExtType fills a static record
 * on first request, with an empty name marking one not yet filled, and callers share that record.
 */
#include "engine/script/vm/ExtType.h"

#include "engine/compiler/TypeRegistry.h"
#include "engine/script/classes/Script.h"

Script* extTypeScript(const ExtType* t)
{
    return t ? static_cast<Script*>(t->_script.get()) : nullptr;
}

eArray<ExtType*>& scriptTypeList()
{
    return TypeRegistry::_OtherExtTypes;
}

ExtType* stdExtType(Type code)
{
    static ExtType types[NUM_STD_TYPES];
    if (code < 0 || code >= NUM_STD_TYPES)
        return nullptr;
    ExtType& t = types[code];
    if (t._name.isEmpty())
    {
        t._type = code;
        t._name = _TypeDescription[code];
    }
    return &t;
}
