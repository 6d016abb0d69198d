// Compiler context operations on the script being compiled.
#include "script/compiler/Context.h"
#include "script/compiler/ExtType.h"
#include "script/runtime/Script.h"

// Adds the script first and then its bases up to the root; a null script adds nothing. Repeated
// calls append the same imports again, while the type records are found by key and reused.
void Context::addScriptAndSuperBasesToImportList(Script* s)
{
    for (Script* b = s; b; b = b->superScript)
    {
        eString key = standardizeUnixFilePathAndRemoveExt(b->sourceName);
        ExtType* t = findExtType(key.c_str());
        if (!t)
        {
            t = new ExtType();
            t->_type = T_REF;
            t->_name = key;
            _OtherExtTypes.add(t);
        }
        // A script already set on a shared record is kept, even when b is another object with the
        // same path.
        if (!t->_script)
            t->_script = b;
        imports.add(ImportDesc{key, b->name, t});
    }
}
