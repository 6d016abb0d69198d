/*
 * Loads one actor as a prototype, clones it maxEggs times and lends the clones out as a reusable
 * pool. The arrays eggs and freeFlags run in parallel, with flag 1 for a free slot and 0 for a
 * lent one. getNextEgg lends a slot, and gc, called from update, takes back an egg that is still
 * attached but no longer visible. restart takes back the whole pool, and end detaches the eggs and
 * empties it. begin has to fill the pool before there is an egg to lend.
 */
#include "game/combat/throwers/EggsFactory.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/core/Box.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/System.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"
#include "engine/script/classes/Script.h"

#include <cstdio>

// Both types share one handler; in the code below they differ in what clone returns.
E_TYPE_IMPL(eEggsFactory, eInstanceContainer, 0x3bf54c3f, TYPE_CLASS, eEggsFactory::handler, nullptr, 0)
E_TYPE_IMPL(eEggsNotStatic, eEggsFactory, 0x3bf54c40, TYPE_CLASS, eEggsFactory::handler, nullptr, 0)

int eEggsFactory::_InstanceCount = 0;

namespace
{
// The resource cache's loader of an egg prototype: an actor file or script
// (its "?" part is the loader's parameter text, never a second path).
eRef<eRefCounter> loadEggPrototype(const char* path)
{
    return eRef<eRefCounter>(Actor::load(path).get());
}

// Whether the script a ".def" path names can be had: compiled already or
// on the disc. Archives and inline sources answer true and are judged by
// their load.
bool scriptAvailable(const eString& path)
{
    if (path.startsWith("?") || path.findSubString(".def") < 0)
        return true;
    // Only the part before the parameter text names the script: "egg.def?red" is looked up as
    // "egg.def".
    const int q = path.findChar('?', 1);
    const eString key = q > 0 ? path.left(q) : path;
    // Cache entries are compared with the standardized lower-case name, while the disc test below
    // uses the path as written.
    const eString norm = eFS::standardizeFilePath(key, eFS::LCO_LOWER);
    for (const eFactory::CacheEntry& e : theFactory.entries)
        if (e.name == norm && e.object && e.object->instanceOf(&Script::_TypeInfo))
            return true;
    return eFS::fileExists(key.c_str()) != 0;
}

void identity(eTransform* t)
{
    const eSRP id(eQuat::identityQuat, ePoint3(0.0f), 1.0f);
    // A pivot also stores an initial placement, and both are reset so that they agree.
    if (t->instanceOf(&ePivot::_TypeInfo))
        static_cast<ePivot*>(t)->initialSRP = id;
    t->localSRP = id;
}
} // namespace

eEggsFactory::eEggsFactory() : maxEggs(0)
{
    ++_InstanceCount;
}

eEggsFactory::~eEggsFactory()
{
    --_InstanceCount;
}

// Returns the factory itself, so a cloned owner shares this pool instead of loading a second one.
// That is why begin must cope with a pool already filled.
eObject* eEggsFactory::clone(eCloner&)
{
    return this;
}

// Here the cloner gets null, so the copy does not share this pool.
eObject* eEggsNotStatic::clone(eCloner&)
{
    return nullptr;
}

int eEggsFactory::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eEggsFactory T;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoSProp3("meshName", E_OFFSETOF(T, meshName), "noMeshName");
            // This property has no field behind it; loadEggs asks the state for its value.
            e->enumAutoSProp3("paramLine", ENUM_PROP_QUERIED, nullptr);
            e->enumAutoIProp3("maxEggs", E_OFFSETOF(T, maxEggs), 3);
            e->enumStatus("isFreeEgg", nullptr);
            e->enumStatus("isNumEggsFree", &eFloat::_TypeInfo);
            e->enumMsg("gc", nullptr);
            e->enumMsg("killVisibleEggs", nullptr);
            enumMethod<&T::getNumUsedEggs>(e, "getNumUsedEggs", &_TypeInfo);
            enumMethod<&T::getIthEgg>(e, "getIthEgg", &_TypeInfo);
        }
        return eObject::handler(self, msg);
    }
    eEggsFactory* f = self ? static_cast<eEggsFactory*>(static_cast<Gadget*>(self)) : nullptr;
    if (f && msg->equals("traverse"))
    {
        eTraverseAction* action =
            msg->instanceOf(&eTraverseMsg::_TypeInfo) ? static_cast<eTraverseMsg*>(msg)->action : nullptr;
        if (action)
            for (int i = 0; i < f->eggs.length(); ++i)
                if (Actor* egg = f->eggs[i].get())
                    egg->traverse(*action);
        return 1;
    }
    if (f && msg->equals("gc"))
    {
        f->gc();
        return 1;
    }
    if (f && msg->equals("killVisibleEggs"))
    {
        f->killVisibleEggs();
        return 1;
    }
    // Unhandled messages go straight to eObject::handler, past any handler of the classes in
    // between.
    return eObject::handler(self, msg);
}

int eEggsFactory::getNumInstances() const
{
    return maxEggs;
}

eString eEggsFactory::getInstanceDescription() const
{
    return meshName;
}

void eEggsFactory::begin(Actor* a, State* s)
{
    // A second actor sharing the pool finds it loaded.
    if (eggs.length() > 0)
        return;
    // An early return above skips the base begin as well, so for a shared pool it runs only for
    // the actor that fills it.
    Gadget::begin(a, s);
    loadEggs(s);
}

void eEggsFactory::loadEggs(State* state)
{
    if (maxEggs < 0)
        maxEggs = 0;
    if (maxEggs == 0)
        return;
    const int memoryBefore = eSystem::getUsedMemory();
    eString path = meshName;
    const eString param = state ? state->getStringProp(this, "paramLine", eString()) : eString();
    // The parameter becomes part of the requested name: "egg.def" with "red" asks the cache for
    // "egg.def?red".
    if (!param.isEmpty())
        path = path + "?" + param;

    eRef<eRefCounter> loaded;
    // A script that cannot be found is not loaded at all; the null reference then leads to the
    // error below, which names the full path.
    if (scriptAvailable(path))
        loaded = theFactory.get(path, &loadEggPrototype);
    if (!loaded || !loaded->instanceOf(&Actor::_TypeInfo))
        errorf("eEggsFactory::begin: cannot load actor: %s", path.c_str());
    // The typed reference is taken before the untyped one is dropped, so the actor stays alive
    // throughout.
    eRef<Actor> prototype(static_cast<Actor*>(static_cast<eNode*>(loaded.get())));
    loaded = nullptr;

    // These steps come before the loop so that the clones are made from a prototype already
    // prepared and placed at the identity.
    eProxy::uploadProxies(prototype.get(), 0xFFFFFFFFu, false);
    prototype->setALBox(nullptr);
    prototype->flags &= ~unsigned(ePivot::SRP_INHERITANCE);
    prototype->dirtySphBound();
    identity(prototype.get());
    prototype->worldSRP = prototype->localSRP;

    eggs.resize(maxEggs);
    freeFlags.resize(maxEggs);
    for (int i = 0; i < maxEggs; ++i)
    {
        eCloner cloner;
        eRef<Actor> egg(static_cast<Actor*>(static_cast<eNode*>(cloner.cloneObject(prototype.get()))));
        char number[16];
        // The number is padded to two places: clone 3 of "hen" is named "hen 3" and clone 12
        // "hen12".
        std::snprintf(number, sizeof number, "%2d", i);
        egg->setName(egg->getName() + number);
        // Throwers that an egg itself carries are flagged, which tells them apart from throwers on
        // ordinary actors.
        for (int k = 0; k < egg->gadgets.length(); ++k)
            if (Gadget* g = egg->gadgets[k].get(); g && g->instanceOf(&eMultiTargetThrower::_TypeInfo))
                static_cast<eMultiTargetThrower*>(g)->insideEgg = true;
        beginScene(egg.get());
        // Egg and flag are added together, so the same index fits both arrays.
        eggs.add(egg);
        freeFlags.add(1);
    }
    prototype = nullptr;
    setUsedMemory(eSystem::getUsedMemory() - memoryBefore);
}

void eEggsFactory::end(Actor* a, State* s)
{
    // Lent eggs may still hang on a parent, which would keep them in the scene after the pool has
    // let go of them.
    for (int i = 0; i < eggs.length(); ++i)
        if (Actor* egg = eggs[i].get(); egg && egg->getParent())
            egg->detach();
    eggs.empty();
    freeFlags.empty();
    Gadget::end(a, s);
}

int eEggsFactory::getStatus(const eString& name, eObject* argument)
{
    if (name == "isFreeEgg")
        return hasFreeSlot() ? 1 : 0;
    if (name == "isNumEggsFree")
    {
        // The request starts at 0, so if no number is read the answer is 1. With 3 free eggs, 2.5
        // gives 1 and 3.5 gives 0.
        float n = 0.0f;
        eGetNumber(argument, n);
        int count = 0;
        for (int i = 0; i < numLoaded(); ++i)
            if (freeFlags[i] == 1)
                ++count;
        return float(count) >= n ? 1 : 0;
    }
    return Gadget::getStatus(name, argument);
}

void eEggsFactory::update(eAnimate*)
{
    gc();
}

// Takes back each egg whether it is lent, visible or already free, so callers must not go on using
// one they got earlier.
void eEggsFactory::restart()
{
    for (int i = 0; i < numLoaded(); ++i)
    {
        Actor* egg = eggs[i].get();
        if (!egg)
            continue;
        egg->flags |= ePivot::SRP_INHERITANCE;
        egg->dirtySphBound();
        if (egg->getParent())
            egg->detach();
        egg->restart(egg->getAnimate());
        // The same value gc gives an egg on its return.
        egg->throwerIndex = -2;
        // The reset follows the egg's own restart, so it overwrites any placement that restart
        // leaves. The bounds are marked dirty again because the egg has moved.
        identity(egg);
        egg->dirtySphBound();
        freeFlags[i] = 1;
    }
}

void eEggsFactory::launch()
{
    for (int i = 0; i < numLoaded(); ++i)
        if (Actor* egg = eggs[i].get())
            launchScene(egg);
}

// Lends the lowest free slot, or returns null when none is left. The egg comes without being
// attached or shown. gc reclaims it only after it has been attached and then hidden; a caller that
// never attaches it has to return it with markEggAsFree, or the slot stays taken until a restart.
Actor* eEggsFactory::getNextEgg()
{
    const int slot = getFreeSlot();
    if (slot < 0)
        return nullptr;
    freeFlags[slot] = 0;
    return eggs[slot].get();
}

void eEggsFactory::createBulletALBoxes(AxisListEntryRequest* request)
{
    if (!request)
        return;
    // Free eggs are added as well as lent ones.
    for (int i = 0; i < eggs.length(); ++i)
        request->bullets.add(eggs[i].get());
}

// The first egg stands for the pool, since the eggs are clones of one prototype. On false the box
// is left as it was.
bool eEggsFactory::getEggALBoxBoxTo(eBox3& box)
{
    if (eggs.length() == 0 || !eggs[0] || !eggs[0]->getALBox())
        return false;
    box = eggs[0]->getALBox()->getBox();
    return true;
}

int eEggsFactory::getFreeSlot()
{
    for (int i = 0; i < numLoaded(); ++i)
        if (freeFlags[i] == 1)
            return i;
    return -1;
}

bool eEggsFactory::hasFreeSlot()
{
    return getFreeSlot() >= 0;
}

int eEggsFactory::getNumFreeSlots()
{
    int n = 0;
    for (int i = 0; i < numLoaded(); ++i)
        if (freeFlags[i] != 0)
            ++n;
    return n;
}

int eEggsFactory::getNumUsedEggs()
{
    // The pool's size as loaded; a pool of several prototypes keeps its own
    // count in maxEggs.
    const int size = eggs.length() > 0 ? numLoaded() : (maxEggs > 0 ? maxEggs : 0);
    // With 5 eggs loaded and 2 free this gives 3.
    return size - getNumFreeSlots();
}

Actor* eEggsFactory::getIthEgg(int i)
{
    return i >= 0 && i < eggs.length() ? eggs[i].get() : nullptr;
}

// Finds the slot by comparing pointers and returns false for an actor outside the pool;
// markEggAsFreeChecked reports that case as an error.
bool eEggsFactory::markEggAsFree(Actor* egg, bool isFree)
{
    for (int i = 0; i < numLoaded(); ++i)
        if (eggs[i].get() == egg)
        {
            freeFlags[i] = isFree ? 1 : 0;
            return true;
        }
    return false;
}

void eEggsFactory::markEggAsFreeChecked(Actor* egg, bool isFree)
{
    if (!markEggAsFree(egg, isFree))
        error("markEggAsFreeChecked(): actor <%s> not found in factory.", egg ? egg->getName().c_str() : "");
}

// Returns the position of the first matching gadget on egg 0, or -1 when there is none. An empty
// pool gives 0, so a result of 0 does not prove that the gadget exists.
int eEggsFactory::getEggGadgetIndex(const eTypeInfo* type)
{
    if (eggs.length() == 0)
        return 0;
    Actor* egg = eggs[0].get();
    if (!egg || !type)
        return -1;
    for (int i = 0; i < egg->gadgets.length(); ++i)
        if (Gadget* g = egg->gadgets[i].get(); g && g->instanceOf(type))
            return i;
    return -1;
}

// The eggs receive the same message object in turn, so a change made by one receiver is seen by
// the next.
void eEggsFactory::forwardMsgToAll(eMsg* msg)
{
    for (int i = 0; i < eggs.length(); ++i)
        if (Actor* egg = eggs[i].get())
            send(egg, msg);
}

void eEggsFactory::gc()
{
    for (int i = numLoaded() - 1; i >= 0; --i)
    {
        Actor* egg = eggs[i].get();
        // The parent test protects an egg that was just lent and is not attached yet: it may be
        // hidden, but its slot must stay taken.
        if (!egg || egg->isVisible() || !egg->getParent())
            continue;
        egg->detach();
        egg->throwerIndex = -2;
        freeFlags[i] = 1;
    }
}

// Only asks the visible eggs to die and leaves their flags alone. The slots become free when gc
// later finds the eggs hidden.
void eEggsFactory::killVisibleEggs()
{
    for (int i = 0; i < eggs.length(); ++i)
        if (Actor* egg = eggs[i].get(); egg && egg->isVisible())
        {
            eMsg m{eString("dieMyDearEgg")};
            send(egg, &m);
        }
}
