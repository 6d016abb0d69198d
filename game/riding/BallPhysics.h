// eBallPhysics: a large ball in the main physics world that the horse can
// push around. It rolls with air drag and spin damping; when it touches
// the horse, the horse's velocity is passed on at the contact point. Its
// script can ask whether it touched the ground or the horse in the last
// physics step, how fast it moves and how hard it was last pushed.
#pragma once

#include "engine/script/gadgets/Physicable.h"

struct dxBody;
struct dxGeom;
struct dxSpace;
struct dxWorld;
class eOde_horse;

class eBallPhysics : public ePhysicable
{
    E_TYPE(eBallPhysics)
    E_HANDLER(eBallPhysics)
public:
    enum : unsigned int
    {
        SENSOR_ID = 11,
        CATEGORY = 1,
        MAT_BALL = 0x200000, // the horse-body material: the horse pushes off it
        MAT_GROUND = 0x40000,
        MAT_HORSE = 0x200000
    };

    eBallPhysics();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void calcLoads(float frames, eOdeWorldBase* world) override;
    void copyPositionFromOdeToMorlakin(float frames, eOdeWorldBase* world) override;

    dxBody* createBodies(dxWorld* world, dxSpace* space);
    void resetPositions();
    static void setCategoryAndCollideBits(dxGeom* geom, unsigned int bits);

    // Script-callable.
    bool isContactWithGround() { return contactWithGround; }
    bool isContactWithHorse() { return contactWithHorse; }
    // The ball's linear speed (units per second); scripts know it by this name.
    float getAngularVel();
    float getImpulse() { return impulse; }

    dxBody* mainBody;
    dxSpace* ballSpace;
    dxBody* body;
    dxGeom* ballGeom;
    eOde_horse* horse;
    float radius;
    float mass;
    bool contactWithGround;
    bool contactWithHorse;
    float impulse;
};

extern unsigned int eBallPhysics_ClassID;
