// What the compiler's feature lists and type model need of the runtime: the
// native member function table and the "enum" answers of native classes.
#include "engine/compiler/ExtType.h"
#include "engine/compiler/ExtractEnumMsg.h"
#include "engine/compiler/TypeRegistry.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/StaticPool.h"

namespace
{
void describeNativeMemberFnct(int index, eString& ret, eString& args)
{
    ret = eString();
    args = eString();
    if (index < 0 || index >= g_nativeMembers.fncts.length())
        return;
    NativeMemberFnct& f = g_nativeMembers.fncts[index];
    f.extractRetAndArgExtTypes();
    ret = f.extTypes[0]->toString();
    for (int i = 1; i <= f.argCount; ++i)
    {
        if (i > 1)
            args += ", ";
        args += f.extTypes[i]->toString();
    }
}

eString scriptName(eRefCounter* s)
{
    return static_cast<Script*>(s)->name;
}

eString scriptPath(eRefCounter* s)
{
    return static_cast<Script*>(s)->sourceName;
}

// The native functions' script types and the static pool's node-slot types
// belong to the type model being freed.
void forgetTypes()
{
    theStaticPool.unlinkExtTypes();
    for (NativeMemberFnct& f : g_nativeMembers.fncts)
        for (ExtType*& t : f.extTypes)
            t = nullptr;
}
} // namespace

void installCompilerTypes()
{
    theFeatureHooks.indexOfNativeMemberFnct = &indexOfNativeMemberFnct;
    theFeatureHooks.describeNativeMemberFnct = &describeNativeMemberFnct;
    theExtTypeHooks.extractFeatures = &extractFeatures;
    theExtTypeHooks.scriptName = &scriptName;
    theExtTypeHooks.scriptPath = &scriptPath;
    theExtTypeHooks.freeStaticData = &forgetTypes;
}
