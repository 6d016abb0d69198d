// eImitOdeHuman: makes a person in the scene solid for the ridden horse. A
// static upright capsule in the main physics world's static space follows
// the actor every physics step, and is switched off while the actor is
// hidden or disabled. The capsule carries the horse-body material, so the
// horse's contact logic pushes off it as off another horse.
#pragma once

#include "engine/script/gadgets/Physicable.h"

struct dxGeom;
struct dxSpace;
struct dxWorld;

class eImitOdeHuman : public ePhysicable
{
    E_TYPE(eImitOdeHuman)
    E_HANDLER(eImitOdeHuman)
public:
    enum : unsigned int
    {
        MATERIAL_BITS = 0x200000
    };
    static constexpr float RADIUS = 40.0f, LENGTH = 200.0f, LIFT = 100.0f;

    eImitOdeHuman();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void calcLoads(float frames, eOdeWorldBase* world) override;

    // Builds the capsule in the static space.
    void createBodies(dxWorld* world, dxSpace* space, dxSpace* staticSpace);

    dxGeom* humanGeom; // owned by the world's static space

private:
    void place();
};

extern unsigned int eImitOdeHuman_ClassID;
