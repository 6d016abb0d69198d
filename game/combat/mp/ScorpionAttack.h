// eScorpionAttack: a small homing creature of the multiplayer game. Once
// started it crawls every frame along a heading steered towards the nearest
// player it can see, keeps apart from and in step with the other running
// scorpions, is pushed sideways out of the world by a sphere, turns its
// actor to face the heading, and raises "die" on every frame it touches a
// hurting surface, lava or water (the script decides what dying means).
//
// The side it fights for comes through the listener "eagle": that actor's
// owner, and any player paired with it, is never a target.
//
// The running scorpions share one class-wide list (their actors, in the
// order started), read for separation, cohesion and alignment. A scorpion
// leaves it when stopped, restarted or ended, so that nothing on it
// outlives its level.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class eSphereResponseIA;

class eScorpionAttack : public Gadget
{
    E_TYPE(eScorpionAttack)
    E_HANDLER(eScorpionAttack)
public:
    eScorpionAttack();
    ~eScorpionAttack() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;
    bool isReplicable() override { return false; }

    // The nearest visible player that is no ally, within 1500 and less than
    // 400 above; out receives its world position.
    bool findTarget(ePoint3& out);
    void start();
    void stop();

    bool running;
    ePoint3 heading;    // unit direction of motion (may point up or down)
    float speed;        // distance per frame at full speed factor
    float speedFactor;  // k in [0.35, 1] while running
    Actor* sideOwner;   // the owner of the actor given by "eagle"; not counted
    ePoint3 anchor;     // where it circles back to while no target is seen
    bool targetSeen;

    // The actors of the running scorpions, in the order they started.
    static eArray<Actor*> scorpionsOnScene;
    // The sphere query every scorpion's collision test shares.
    static eSphereResponseIA& _ia();

private:
    void removeFromScene(bool all);
    bool _warnedNoOwner;
};

extern unsigned int eScorpionAttack_ClassID;
