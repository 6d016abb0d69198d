// eEggTarget: makes its actor a target for eggs, bullets and other aimed
// throws. It joins the throwers' global target list while its actor runs,
// says where to aim (a node of the actor plus an offset, in the world or in
// the node's axes) and carries the flags throwers and projectiles share:
// enabled as a target, the current target of a thrower (a mark that expires
// after maxCurrentTime frames) and a projectile flying at it.
//
// eWaterTarget is the water bullets' target and adds nothing; eGloveTarget
// also remembers the bullet aimed at it. The glove target's class record
// names eEggTarget as its parent, so it is not a water target to the class
// registry even though it derives from one.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/String.h"

class eTransform;

class eEggTarget : public Gadget
{
    E_TYPE(eEggTarget)
    E_HANDLER(eEggTarget)
public:
    eEggTarget();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    // --- After the gadget's operations, in this order ---
    virtual void setAsCurrentTarget(bool on);
    virtual void setAsEggTarget(bool on);
    virtual void setBullet(Actor*) {}
    virtual Actor* getBullet() { return nullptr; }
    // The aim node's world position plus the offset (turned by the node
    // when offsetInLocal). Before begin the aim node is the actor.
    virtual ePoint3 getTargetPos();

    void enableTarget(bool on);
    bool isEnabled() const { return _enabled; }
    bool isCurrentTarget() const { return _isCurrentTarget; }
    bool isEggTarget() const { return _isEggTarget; }

    bool _isCurrentTarget;
    bool _isEggTarget;
    float _currentTime;
    float maxCurrentTime;
    float xOffset, yOffset, zOffset;
    ePoint3 _offset;
    bool offsetInLocal;
    eTransform* _bone; // the actor or a node under it; not counted
    eString boneName;
    float priority;
    bool targetHorizontaly;
    bool _enabled;
};

class eWaterTarget : public eEggTarget
{
    E_TYPE(eWaterTarget)
public:
    eWaterTarget() = default;
};

class eGloveTarget : public eWaterTarget
{
    E_TYPE(eGloveTarget)
public:
    eGloveTarget() : _bullet(nullptr) {}

    void restart() override;
    void setBullet(Actor* a) override { _bullet = a; }
    Actor* getBullet() override { return _bullet; }

    Actor* _bullet; // not counted
};

extern unsigned int eEggTarget_ClassID;
extern unsigned int eWaterTarget_ClassID;
extern unsigned int eGloveTarget_ClassID;
