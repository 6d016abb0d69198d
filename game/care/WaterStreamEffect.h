// eWaterStreamEffect: the hose used to wash a horse. Its geometry
// (eWaterStreamEffectGeometry, a particle geometry under a nozzle transform)
// emits water drops, moves them under gravity and drag and traces each one
// against the washing actor's collision; where a drop lands on the horse's
// collision mesh it lowers the alpha of the dirt layer (the bitmap a script
// hands over with "setModifiedBitmap") around the hit's texture coordinate,
// plays splashes, drips of water and of dirt, and rings on the ground, and
// reports hits on named wash zones to the script.
//
// The geometry is stepped once per drawn frame from its draw (while the
// gadget runs it hangs in the scene under the nozzle) and draws its drops
// with the base particle drawing. Without a layer bitmap the drops wash
// nothing and the alpha measures are 0.
//
// The script-visible spelling "getRigthSideAlphaPercent" and the fatal texts
// are kept as scripts and logs know them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/fx/ParticleGeometry.h"

#include <cstdint>

class Actor;
class eBitmap;
class eGroup;
class eManagedParticleContainer;
class eNode;
class eTransform;
class eWaterCircle;

class eWaterStreamEffectGeometry : public eParticleGeometry
{
    E_TYPE(eWaterStreamEffectGeometry)
public:
    struct Drop
    {
        ePoint3 position;
        ePoint3 direction; // unit at birth
        float speed;
        float life;
        float age;
        uint16_t spriteFrame; // 65535 x a generator value never wraps negative
    };

    eWaterStreamEffectGeometry();
    ~eWaterStreamEffectGeometry() override;

    // Steps the stream once per drawn frame, then draws the drops.
    void innerDraw(eDrawContext* dc) override;
    void setTotalCount(int n) override;

    // --- Slots after the base's ---
    virtual void startEmit();
    virtual void stopEmit();
    virtual void restart();
    // One stream step on the scene's clock.
    virtual void updateParticles(eDrawContext* dc);
    // A drop born at fraction f of the step.
    virtual void addParticle(float f);
    // Ages, traces, washes, moves and removes the live drops.
    virtual void liveParticle(float dt);

    void init();
    void setupTexture(eString) {}
    // Washing: lowers alpha within radius of uv by power at the centre,
    // falling off linearly, never below minimum (with minimum 0, alpha below
    // 30 is cleared); answers the sum of squared alphas found / 256.
    static int modifyTexture(ePoint2 uv, eBitmap* bitmap, float power, float radius, int minimum);
    void enableDirt();
    void disableDirt();
    void addCollisionEvent(const ePoint3& zone) { collisionEvents.add(zone); }
    bool wasCollisionEvent() const { return collisionEventIndex != -1; }
    // The step's dt from the scene clock t (1 on the first step).
    float stepTime(float t);
    // The live drops' positions, colours and sizes into the drawing arrays.
    void fillDrawArrays();

    // --- Fields, in order ---
    float dropLife;
    float dropSpeed;
    ePoint4 birthColor;
    ePoint4 deathColor;
    float birthSize;
    float deathSize;
    float spriteFrameRate;
    float emissionRate;
    float spread;
    int birthSpriteFrame; // -1: a random frame per drop
    bool chained;
    float gravity;
    float drag;
    Actor* owner; // non-null enables tracing; the gadget's actor
    float textureClock;
    bool ringRequest;
    ePoint3 ringPosition;
    eRef<eWaterCircle> rings;
    eRef<eBitmap> layerBitmap;
    eArray<Drop> drops;
    eRef<eManagedParticleContainer> splashPool, dripPool, dirtPool;
    float lastStreamTime;
    bool emitting;
    eArray<ePoint3> collisionEvents; // (u, v, radius) in texture space
    int collisionEventIndex;
    float splashClock;
    float splashTimeout;
    eRef<eNode> ringGroup;
    bool collisionThisStep;
    ePoint3 lastCollisionPoint;
    eRef<Actor> washingActor;
    // Whether the texture clock allowed a splash in the last step (tests).
    bool splashAllowed;
};

class eWaterStreamEffect : public Gadget
{
    E_TYPE(eWaterStreamEffect)
    E_HANDLER(eWaterStreamEffect)
public:
    eWaterStreamEffect();
    ~eWaterStreamEffect() override;

    bool isSimulated() override { return true; }
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // Script methods.
    float getRigthSideAlphaPercent();
    float getLeftSideAlphaPercent();
    void addCollisionEvent(ePoint3 zone);
    int getCollisionEvent();
    void enableDirt();
    void disableDirt();
    ePoint3 getStreamCollisionPoint();
    void setModifiedBitmap(eBitmap* b);
    bool wasAnyCollision();
    void startFlame();
    void stopFlame();

    // --- Fields, in order ---
    float prtStartSize;
    float prtEndSize;
    eRef<eTransform> nozzle;
    eRef<eWaterStreamEffectGeometry> geometry;
    float effectStartLatency;
    eRef<eNode> nozzleParent;
    eString flamerXformName;
    eRef<eManagedParticleContainer> splashPool, dripPool, dirtPool;
    float randomPrtTimeout;
    bool enableBlend;
    float leftMeasure, rightMeasure;
    bool leftMeasured, rightMeasured;
    eRef<Actor> washingActor;
    eRef<eGroup> prtGroup;
};

extern unsigned int eWaterStreamEffect_ClassID;
extern unsigned int eWaterStreamEffectGeometry_ClassID;
