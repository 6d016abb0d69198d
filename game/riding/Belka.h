// eBelka: a show-jumping bar. At rest its body and capsule sit disabled in
// the main physics world, exactly where the level put the bar. "enterHit"
// arms it; at the next physics step it wakes with the horse's velocity,
// pushed in near where the horse is, falls with air drag and spin damping,
// tells its actor "hitGround" once per restart when bar geometry meets the
// ground, and goes back to sleep where it lies 300 frames after the hit.
#pragma once

#include "engine/script/gadgets/Physicable.h"

struct dxBody;
struct dxGeom;
struct dxSpace;
struct dxWorld;
class eOde_horse;

class eBelka : public ePhysicable
{
    E_TYPE(eBelka)
    E_HANDLER(eBelka)
public:
    enum : unsigned int
    {
        SENSOR_ID = 6,
        CATEGORY = 2,
        MAT_REST = 0x80000,   // makes no contacts
        MAT_FALLING = 0x200000,
        MAT_GROUND = 0x40000
    };
    static constexpr float REST_RADIUS = 15.0f, THIN_RADIUS = 5.0f, THIN_AFTER = 30.0f, SLEEP_AFTER = 300.0f;
    // Used when the parent's name carries no usable width: a capsule and a
    // mass distribution need a positive length.
    static constexpr float DEFAULT_LENGTH = 300.0f;

    eBelka();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void calcLoads(float frames, eOdeWorldBase* world) override;
    void copyPositionFromOdeToMorlakin(float frames, eOdeWorldBase* world) override;

    dxBody* createBodies(dxWorld* world, dxSpace* space, dxSpace* staticSpace);
    void resetPositions();
    void addImpulse(float frames);
    // Script-callable: the bar falls from the next physics step on.
    void enterHit();
    static void setCategoryAndCollideBits(dxGeom* geom, unsigned int bits);
    // The width in a parent name "g_obstacle_<h>_<w>_<r>", else DEFAULT_LENGTH.
    static float lengthFromParentName(const char* name);

    dxBody* mainBody;
    dxSpace* barSpace;
    dxBody* body;
    dxGeom* barTransformGeom;
    dxGeom* barCapsule;
    eOde_horse* horse;
    float mass;
    float length;
    float hitTimer;
    bool hit;
    bool groundReported;
    bool impulseDone;

private:
    void setMass();
    void setRadius(float r);
};

extern unsigned int eBelka_ClassID;
