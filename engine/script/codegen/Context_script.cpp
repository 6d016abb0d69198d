// Compiler context operations on the script being compiled.
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/script/classes/Script.h"

// Registers the script and its chain of superScripts as imports under path and short name, binding
// a script only to a type reference that has none yet.
void Context::addScriptAndSuperBasesToImportList(Script* s)
{
    for (Script* b = s; b; b = b->superScript)
    {
        eString key = standardizeUnixFilePathAndRemoveExt(b->sourceName);
        ExtType* t = lookupRefType(nullptr, key.c_str(), nullptr);
        if (!t->_script)
            t->_script = b;
        imports.add(ImportDesc{key, b->name, t});
    }
}
