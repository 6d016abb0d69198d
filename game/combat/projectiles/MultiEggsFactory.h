// eMultiEggsFactory: lets a thrower that expects one egg factory draw from
// up to eleven ("factory01" ... "factory11"). It has no eggs of its own:
// the next egg and the free-slot question go to the factory selected by
// "setIndex" (0 selects "factory01"); axis-list boxes and bookkeeping go to
// every member. An index outside 0 ... 10 is ignored and the selection
// stays.
#pragma once

#include "game/combat/throwers/EggsFactory.h"

class eMultiEggsFactory : public eEggsNotStatic
{
    E_TYPE(eMultiEggsFactory)
    E_HANDLER(eMultiEggsFactory)
public:
    enum
    {
        MAX_FACTORIES = 11
    };

    eMultiEggsFactory();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void restart() override;

    Actor* getNextEgg() override;
    void createBulletALBoxes(AxisListEntryRequest* request) override;
    bool getEggALBoxBoxTo(eBox3& box) override;
    bool hasFreeSlot() override;
    bool markEggAsFree(Actor* egg, bool isFree) override;
    void loadEggs(State* state) override;

    void setIndex(int i);
    eEggsFactory* getCurrent() const { return _current; }

    eEggsFactory* _current; // not counted
    int _index;
    eEggsFactory* _factories[MAX_FACTORIES]; // gadgets of the same actor; not counted
};

extern unsigned int eMultiEggsFactory_ClassID;
