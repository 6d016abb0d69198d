// Type names: imports, the native class registry and the script classes.
#include "engine/core/Object.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"

// Maps type names written in a script to shared ExtType objects. importType turns a qualified name
// into a normalised path, gets the class reference for it and records both in imports. resolveType
// looks a written name up with findNativeOrImportedType, where a registered native class wins over
// an import of the same name, so imports must be recorded before the declarations that use them
// are resolved.
eString Context::expandQualifiedName(StxNode* qname, const eString& source)
{
    eString path;
    for (StxNode* n = qname; n; n = n->next)
    {
        if (n != qname)
            path += "/";
        path += n->name ? n->name : "";
    }
    // A name without folders is a neighbour of its source: Bar written in "ai/Foo.def" becomes
    // "ai/Bar".
    if (qname && !qname->next && !(source.length() > 0 && source.c_str()[0] == '?'))
    {
        eString dir = standardizeUnixFilePath(source);
        int slash = dir.findLastChar('/');
        if (slash >= 0)
            path = dir.left(slash + 1) + path;
    }
    return path;
}

void Context::importType(StxNode* qname)
{
    if (!qname)
        return;
    eString path = standardizeUnixFilePath(expandQualifiedName(qname, sourceName));
    StxNode* lastName = last(qname);
    yyltype at{};
    at.first_line = qname->line;
    at.first_column = qname->column;
    at.source = qname->file;
    ExtType* t = lookupRefType(&at, path.c_str(), nullptr);
    imports.add(ImportDesc{path, eString(lastName->name ? lastName->name : ""), t});
}

ExtType* Context::findImportedType(const char* shortName) const
{
    for (const ImportDesc& d : imports)
        if (d.shortName == shortName)
            return d.type;
    return nullptr;
}

ExtType* Context::findNativeOrImportedType(const char* name)
{
    if (const eTypeInfo* ti = eTypeInfo::getTypeInfoByName(name))
    {
        if (ExtType* t = findExtType(ti, nullptr))
            return t;
        return lookupRefType(nullptr, name, ti);
    }
    return findImportedType(name);
}

void Context::resolveType(StxNode* node, StxNode* typeName)
{
    if (!node)
        return;
    if (typeName)
    {
        const char* name = typeName->name ? typeName->name : "";
        ExtType* t = findNativeOrImportedType(name);
        if (!t)
            node->notify("Type '%s' not found - must be c++ class, imported, this class or one of its superclasses.",
                         name);
        else
            node->setExtType(getArrayType(t, node->dims));
    }
    else if (node->dims)
    {
        // Clearing dims keeps a second call from wrapping the array type again; the named branch
        // starts afresh from the element type, so it can leave dims alone.
        node->setExtType(getArrayType(node->getExtType(), node->dims));
        node->dims = 0;
    }
}
