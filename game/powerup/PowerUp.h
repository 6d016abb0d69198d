// ePowerUp: the gadget that makes its actor a collectable item. A player's
// hero touches it (or a script forces it) and it is "eaten": the item does not
// decide what eating gives, it asks the eater's power-up manager, and when
// the manager takes it, it raises "eaten" on its own actor so that the item's
// script plays its effect and hides itself. It remembers who ate it last (its
// target actor), which the hero's move-to physics reads to fly the item to
// its collector, and keeps the item node's visibility and collision switches.
//
// The managers of the player slots are looked up once, when the item
// begins; a player added later eats nothing until the item begins again.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class eMsg;
class ePowerUpManager;

class ePowerUp : public Gadget
{
    E_TYPE(ePowerUp)
    E_HANDLER(ePowerUp)
public:
    enum : unsigned int
    {
        MAX_PLAYERS = 8,
        // No-collision flags of the item's node: it never blocks the hero;
        // without "canCollideOthers" it keeps out of the other queries too.
        COLLIDE_OTHERS_FLAGS = 0x50,
        NO_COLLIDE_FLAGS = 0xD0,
        INVISIBLE_FLAGS = 255
    };

    ePowerUp();
    ~ePowerUp() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void leave(State*) override {}
    void update(eAnimate*) override {}
    void restart() override;

    // Raises "eaten" on the item's actor.
    void eat();
    // Who ate the item last; the current hero while nobody has.
    Actor* getTargetActor() const;
    // The item's node neither draws nor collides until the next restart.
    void setInvisible();
    // The hero eats the item; refused (with a line on the console, once per
    // run) in a multi-player level.
    void forceEat();
    // A touch by a player's actor: the item is offered to that player's
    // manager. Local single-player games listen to their hero only, network
    // clients to nobody (the server decides).
    void touchedBy(Actor* toucher);
    // Kept so that the level loader has a reason to link the power-up
    // classes; does nothing.
    static void linkTypes() {}

    // Set once the multi-player refusal of "forceEat" was printed; it lives
    // as long as the program.
    static bool _MPForceEatReported;

    int type;
    int incrementCount;
    ePowerUpManager* managers[MAX_PLAYERS]; // not counted: gadgets of the players' actors, kept from begin to end
    int cost;
    bool canCollideOthers;
    eRef<Actor> targetActor;
    bool denyEatToObrunt;

private:
    unsigned int collisionFlags() const { return canCollideOthers ? COLLIDE_OTHERS_FLAGS : NO_COLLIDE_FLAGS; }
    // The manager of player slot i when it takes the item.
    bool offerTo(int slot);
};

extern unsigned int ePowerUp_ClassID;
