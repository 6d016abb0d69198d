/*
 * Keeps the global nodes and gadgets in two fixed arrays searched by name. A slot index is the
 * position in order of registration. Static initialisers route the hooks of eMPGame and
 * thePackageHooks here, so those modules can register without calling the pool directly.
 */
#include "script/runtime/StaticPool.h"
#include "app/Registration.h"

#include "core/Log.h"
#include "scene/MPGame.h"

#include <cstring>

// Its members all have constant initialisers, so the pool is ready before dynamic initialisers
// run.
StaticPool theStaticPool;

namespace
{
// The players are published to scripts as global node slots.
[[maybe_unused]] const bool playerSlots =
    (eMPGame::_Hooks.registerNode = [](const char* name, const eTypeInfo* type, const char* owner,
                                       eNode** cell) { theStaticPool.registerNode(name, type, owner, cell); },
     true);
} // namespace

void StaticPool::registerNode(const char* name, const eTypeInfo* type, const char* owner, eNode** cell)
{
    if (findNode(name) >= 0)
        errorf("StaticPool::registerNode(): global node '%s' registered twice.", name);
    if (nodeCount >= MAX_NODES)
        errorf("StaticPool::registerNode(): too many global nodes (max %i).", int(MAX_NODES));
    // Only the pointers are stored, so the name, the owner text and the cell must outlive the
    // slot.
    nodes[nodeCount++] = NodeSlot{name, type, owner, cell};
}

int StaticPool::findNode(const char* name) const
{
    for (int i = 0; i < nodeCount; ++i)
        if (std::strcmp(nodes[i].name, name) == 0)
            return i;
    return -1;
}

eNode* StaticPool::getNode(int slot) const
{
    // A slot may be registered without a cell; it then reads as null, like an index out of range.
    if (slot < 0 || slot >= nodeCount || !nodes[slot].cell)
        return nullptr;
    return *nodes[slot].cell;
}

int StaticPool::registerGadget(const char* name, Gadget* g)
{
    if (findGadget(name) >= 0)
        errorf("StaticPool::registerGadget(): global gadget '%s' registered twice.", name);
    if (gadgetCount >= MAX_GADGETS)
        errorf("StaticPool::registerGadget(): too many global gadgets (max %i).", int(MAX_GADGETS));
    gadgets[gadgetCount] = GadgetSlot{name, g};
    // Returns the new gadget's index, counted from 0: the first one registered gets 0 and leaves
    // the count at 1.
    return gadgetCount++;
}

int StaticPool::findGadget(const char* name) const
{
    for (int i = 0; i < gadgetCount; ++i)
        if (std::strcmp(gadgets[i].name, name) == 0)
            return i;
    return -1;
}

// The package registrations of the application layer put their global
// gadgets here.
static const bool packageHookInstalled = (thePackageHooks.registerGadget = [](const char* name, Gadget* g) {
    return theStaticPool.registerGadget(name, g);
}, true);
