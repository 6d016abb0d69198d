/*
 * Keeps a stack of reference-counted scopes in which named instances are registered and looked up.
 * currentScope mirrors the top of that stack, so beginScope and endScope change both together.
 * Field lookup searches all open scopes, while the test for a used name looks at the current one
 * alone.
 */
#include "engine/script/codegen/Context.h"

#include "engine/compiler/ExtType.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/compiler/Scope.h"
#include "engine/compiler/StxNode.h"

Context::Context() = default;

Context::~Context()
{
    while (!scopes.isEmpty())
        endScope();
}

void Context::beginScope(State* st)
{
    Scope* sc = new Scope();
    sc->state = st;
    sc->addRef();
    scopes.add(sc);
    currentScope = sc;
}

void Context::endScope()
{
    if (scopes.isEmpty())
        return;
    Scope* sc = scopes.pop();
    // Gives back the reference taken in beginScope.
    sc->release();
    currentScope = scopes.isEmpty() ? nullptr : scopes[scopes.length() - 1];
}

InstanceInfo* Context::addEtInstance(FeatureKind k, ExtType* t, const char* name, int index)
{
    InstanceInfo* info = new InstanceInfo();
    info->name = name;
    info->type = t;
    info->kind = k;
    info->index = index;
    // Registering without an open scope opens one that has no state.
    if (!currentScope)
        beginScope(nullptr);
    currentScope->addInstance(info);
    return info;
}

int Context::findFieldUpwords(const char* name) const
{
    // Innermost scope first, so an inner field hides an outer one of the same name.
    for (int i = scopes.length() - 1; i >= 0; --i)
        for (InstanceInfo* info : scopes[i]->instances)
            if (info->kind == FK_FIELD && info->name == name)
                return info->index;
    return -1;
}

bool Context::checkIfNameIsUsed(const char* name) const
{
    return currentScope && currentScope->findInstanceByName(name);
}
