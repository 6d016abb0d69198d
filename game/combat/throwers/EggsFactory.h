// eEggsFactory: a fixed pool of projectile actors ("eggs") cloned from one
// prototype when the gadget begins. Throwers take the lowest free egg,
// attach it to themselves and throw it; an egg comes back when it hides
// itself (collected by gc on the next update), when it is marked free, or
// when the pool restarts. No egg is made or destroyed while the pool is
// loaded: a request with no free egg gets none.
//
// Every clone of an actor owning an eEggsFactory shares this one pool (clone
// answers the factory itself); eEggsNotStatic gives every actor clone a pool
// of its own. Pools of several prototypes derive from eEggsNotStatic and
// replace the virtual operations below, so their order and meaning stay.
//
// The walks over the pool go over the eggs actually loaded, never further:
// maxEggs is a script property that may change after loading.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/gadgets/InstanceContainer.h"

class Actor;
class AxisListEntryRequest;
class eMsg;
class eBox3;

class eEggsFactory : public eInstanceContainer
{
    E_TYPE(eEggsFactory)
    E_HANDLER(eEggsFactory)
public:
    eEggsFactory();
    ~eEggsFactory() override;

    // The factory itself: actor clones share the pool.
    eObject* clone(eCloner& cloner) override;
    // Loads the pool unless it is loaded already (a second actor sharing it).
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void launch() override;

    int getNumInstances() const override;
    eString getInstanceDescription() const override;

    // --- In slot order after the container's ---
    // The lowest free egg, marked used; null when none is free. The caller
    // attaches, shows and moves it.
    virtual Actor* getNextEgg();
    // Appends every loaded egg, in slot order, to the request's bullets.
    virtual void createBulletALBoxes(AxisListEntryRequest* request);
    // The world bounds of the first egg's collision-list box; false without
    // eggs or without that box.
    virtual bool getEggALBoxBoxTo(eBox3& box);
    virtual bool hasFreeSlot();
    virtual int getNumFreeSlots();
    // Sets the flag of egg's slot; false (nothing changed) when egg is not
    // in the pool.
    virtual bool markEggAsFree(Actor* egg, bool isFree);
    virtual void loadEggs(State* state);

    // The lowest free slot, or -1.
    int getFreeSlot();
    int getNumUsedEggs();
    // The egg of slot i, or null outside the loaded eggs.
    Actor* getIthEgg(int i);
    // markEggAsFree, fatal when egg is not in the pool.
    void markEggAsFreeChecked(Actor* egg, bool isFree);
    // Index of the first gadget of type in the first egg (every egg is a
    // clone of one prototype); 0 without eggs, -1 when the egg has none.
    int getEggGadgetIndex(const eTypeInfo* type);
    void forwardMsgToAll(eMsg* msg);
    // Takes back every hidden egg that still hangs somewhere.
    void gc();
    void killVisibleEggs();
    // How many eggs the walks visit: those loaded.
    int numLoaded() const { return eggs.length() < freeFlags.length() ? eggs.length() : freeFlags.length(); }

    eString meshName;
    eArray<eRef<Actor>> eggs;
    eArray<unsigned char> freeFlags; // 1 free, 0 handed out; one per slot
    int maxEggs;

    static int _InstanceCount;
};

class eEggsNotStatic : public eEggsFactory
{
    E_TYPE(eEggsNotStatic)
public:
    eEggsNotStatic() = default;
    ~eEggsNotStatic() override = default;
    // None: an actor clone gets a fresh pool of its own.
    eObject* clone(eCloner& cloner) override;
};

extern unsigned int eEggsFactory_ClassID;
extern unsigned int eEggsNotStatic_ClassID;
