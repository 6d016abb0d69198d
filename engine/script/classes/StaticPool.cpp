/*
 * Keeps two fixed tables, gadgets and node slots, and hands out table positions as indices.
 * Registration only appends, so an index given out stays valid while later entries arrive.
 * Registrations made through the application's hooks reach the pool once installStaticPool has
 * connected them. For types, loadExtTypes passes a callback to the batch compiler; the callback
 * fills in the slots' types, and unlinkExtTypes clears them again before the compiler's types go
 * away.
 */
#include "engine/script/classes/StaticPool.h"

#include "engine/app/Application.h"
#include "engine/app/Registration.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/scene/MPGame.h"
#include "engine/compiler/CompileHooks.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/TypeRegistry.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/classes/Script.h"

#include <cstring>

StaticPool theStaticPool;

// Registrations through these hooks land in the pool only after this has run, so it has to come
// before them. The lambdas capture nothing and name the global pool directly.
void installStaticPool()
{
    // The players are published to scripts as global node slots.
    eMPGame::_Hooks.registerNode = [](const char* name, const eTypeInfo* type, const char* script, eNode** target) {
        theStaticPool.registerNode(name, type, script, target);
    };
    // The package registrations of the application layer put their global
    // gadgets here.
    thePackageHooks.registerGadget = [](const char* name, Gadget* g) { return theStaticPool.registerGadget(name, g); };
    // The global gadgets restart with the scene.
    eApplication::_SceneHooks.staticPoolRestart = [] { theStaticPool.restart(); };
}

namespace
{
const char* className(const eTypeInfo* t) { return t ? t->name : "<none>"; }

// A slot without a type is not an actor slot, so its script is ignored when scripts are compiled.
bool isActorSlot(const StaticPool::NodeSlot& s) { return s.type && s.type->UID == ScriptInstance::ACTOR_TYPE_UID; }
} // namespace

void StaticPool::registerGadget(Gadget* g)
{
    const char* name = g->getName().c_str();
    const char* cls = className(g->getType());
    // The three searches run before the append; afterwards each of them would find the new gadget
    // itself.
    if (findGadget(g) >= 0)
        errorf("StaticPool: gadget %s [%s] already registered (object duplication).", name, cls);
    if (findGadget(g->getName()) >= 0)
        errorf("StaticPool: gadget %s [%s] already registered (name duplication).", name, cls);
    if (findGadget(g->getType()) >= 0)
        errorf("StaticPool: gadget %s [%s] already registered (type duplication).", name, cls);
    // With 32 places the indices run from 0 to 31, and the 33rd registration stops here, before it
    // could write past the array.
    if (gadgetCount >= MAX_GADGETS)
        errorf("StaticPool: too many gadgets in pool [increase MAX_GADGETS(%i)]; gadget: %s [%s]", int(MAX_GADGETS),
               name, cls);
    gadgets[gadgetCount++] = g;
}

int StaticPool::registerGadget(const char* name, Gadget* g)
{
    // A second registration of the same object keeps its name for the
    // duplication report.
    if (findGadget(g) < 0)
        g->setName(eString(name));
    // The name has to be set by now, because the duplicate check compares g's own name with those
    // already in the pool.
    registerGadget(g);
    // The gadget was appended last, so its index is the count less one.
    return gadgetCount - 1;
}

void StaticPool::registerNode(const char* name, const eTypeInfo* type, const char* script, eNode** target)
{
    if (findGadget(name) >= 0)
        errorf("StaticPool: node %s [%s] already registered (name duplication).", name, className(type));
    if (nodeCount >= MAX_NODES)
        errorf("StaticPool: too many gadgets in pool [increase MAX_NODES(%i)]; node: %s [%s]", int(MAX_NODES), name,
               className(type));
    // The type stays null until postAddExternalFn resolves it.
    nodes[nodeCount++] = NodeSlot{name, type, target, script, nullptr};
}

int StaticPool::findGadget(Gadget* g) const
{
    for (int i = 0; i < gadgetCount; ++i)
        if (gadgets[i] == g)
            return i;
    return -1;
}

int StaticPool::findGadget(const eTypeInfo* type) const
{
    for (int i = 0; i < gadgetCount; ++i)
        if (gadgets[i]->getType() == type)
            return i;
    return -1;
}

int StaticPool::findGadget(const eString& name) const
{
    for (int i = 0; i < gadgetCount; ++i)
    {
        // Lengths are compared first, so "anim" does not match "animation" and memcmp stays within
        // both strings.
        const eString& n = gadgets[i]->getName();
        if (n.length() == name.length() && std::memcmp(n.c_str(), name.c_str(), size_t(n.length())) == 0)
            return i;
    }
    return -1;
}

// The explicit eString selects the overload that takes a string object; passing the char pointer
// on would call this same function again.
int StaticPool::findGadget(const char* name) const { return findGadget(eString(name ? name : "")); }

int StaticPool::findNode(const char* name) const
{
    for (int i = 0; i < nodeCount; ++i)
        if (nodes[i].name && name && std::strcmp(nodes[i].name, name) == 0)
            return i;
    return -1;
}

eNode* StaticPool::getNode(int slot) const
{
    if (slot < 0 || slot >= nodeCount || !nodes[slot].target)
        return nullptr;
    // Reads through the registered place on each call, so a node replaced by its owner is seen
    // without registering again.
    return *nodes[slot].target;
}

void StaticPool::begin()
{
    for (int i = 0; i < gadgetCount; ++i)
    {
        // A gadget whose type is named "Timer" is accounted under "Timer.begin". The label lives
        // until after the pop, so the pushed text stays valid throughout begin.
        eString label = eString(className(gadgets[i]->getType())) + ".begin";
        // The labels differ per gadget: no call-site cache.
        eMemoryTracker::Entry* cache = nullptr;
        eMemoryTracker::push(label.c_str(), cache);
        gadgets[i]->begin(nullptr, nullptr);
        eMemoryTracker::pop();
    }
}

void StaticPool::restart()
{
    for (int i = 0; i < gadgetCount; ++i)
        gadgets[i]->restart();
}

void StaticPool::end()
{
    for (int i = 0; i < gadgetCount; ++i)
        gadgets[i]->end(nullptr, nullptr);
}

void StaticPool::loadExtTypes()
{
    eArray<eString> paths;
    // Slots of other types, and actor slots without a script, add no path. A script "actors/hero"
    // is queued as "actors/hero.def".
    for (int i = 0; i < nodeCount; ++i)
        if (isActorSlot(nodes[i]) && nodes[i].script)
            paths.add(eString(nodes[i].script) + ".def");
    if (theScriptCompileHooks.compileMultiple)
        theScriptCompileHooks.compileMultiple(paths, &staticPostAddExternalFn, "theStaticPool");
    // Runs even when no batch compiler is installed, so dependencies already waiting are still
    // resolved.
    TypeRegistry::resolveDependencies();
}

void StaticPool::postAddExternalFn()
{
    for (int i = 0; i < nodeCount; ++i)
    {
        NodeSlot& s = nodes[i];
        if (isActorSlot(s) && s.script)
        {
            // The factory's cache keeps the script.
            Script* script = compiledScript(eString(s.script) + ".def");
            // The type is looked up under the standardized path without ".def", while the script
            // above is fetched with it.
            ExtType* t = TypeRegistry::lookupRefType(
                nullptr, TypeRegistry::standardizeUnixFilePath(eString(s.script)).c_str(), nullptr);
            // A type that already has its script keeps it.
            if (!t->_script)
                t->_script = script;
            s.resolvedType = t;
        }
        else if (s.type)
            s.resolvedType = TypeRegistry::lookupRefType(nullptr, s.type->name, s.type);
    }
}

void StaticPool::staticPostAddExternalFn() { theStaticPool.postAddExternalFn(); }

void StaticPool::unlinkExtTypes()
{
    // The slots themselves stay registered, so their indices remain good and a later
    // postAddExternalFn can resolve the types again.
    for (int i = 0; i < nodeCount; ++i)
        nodes[i].resolvedType = nullptr;
}
