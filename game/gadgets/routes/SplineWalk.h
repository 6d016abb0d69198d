// eSplineWalk: moves its actor along its route every update, by an animated
// speed or by the root motion of the actor's animation. It keeps the actor
// on the floor (or on the ground its contact history finds), turns it toward
// the route's direction (smoothly, or by a damped angular velocity that also
// banks), may drift sideways toward the hero, leans two named bones into
// turns, wraps around looped routes and tells the actor's script when the
// walk stands at either end.
//
// Scripts also place the walker by position, distance or fraction of the
// route and ask for times, points and the walked fraction
// (SplineWalk_queries.cpp). The distance conversions are fast through an
// optional arc-length table of 10001 polyline lengths; without it they
// sample the curve.
//
// Every figure is single precision and the constants are kept as written,
// so two runs walk identically.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/SRP.h"
#include "game/gadgets/routes/SplineBase.h"
#include "engine/script/gadgets/FloatValue.h"

class eHistory;
class eTransform;

class eSplineWalk : public eSplineBase
{
    E_TYPE(eSplineWalk)
    E_HANDLER(eSplineWalk)
public:
    // Entries of a generated arc-length table: the polyline lengths at
    // 0, 1/10000, ..., 1.
    static constexpr int kLookupSteps = 10000;

    eSplineWalk();
    ~eSplineWalk() override;

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // --- Placement and queries ---
    void generateLookups();
    void setAtPos(float x);
    void setAtDistance(float d);
    void setAtPercent(float p);
    void integrateByMsg(float d);
    void setAtNavi(const eString& name);
    float getPercent();
    float getTimeOfGivenDistant(float d);
    float getTimeOfGivenDistantFromTheEndOfSpline(float d);
    float integrate(ePoint3 target);
    ePoint3 getFloor();
    ePoint3 getTangent();
    ePoint3 getWorldTangent();
    ePoint3 getPos3f();
    float getTime() { return time; }
    float getPrevTime() { return prevTime; }
    float getDistance() { return distance; }
    float getSplineLength();
    float getSpeed() { return speed.computeValue(); }

    // The largest table index whose entry is at most d, coarse to fine; -1
    // without a complete table.
    int lookupIndex(float d) const;
    // The time of the first curve sample whose polyline length reaches d
    // (1 when none does), sampled from the start or from the end.
    float sampledTimeOfDistance(float d, bool fromEnd);
    // Steps of the last integrate(T) (for measurements).
    int lastIntegrateSteps;

    bool disableUpdate;
    bool useDummy;
    bool useDummyZ;
    bool follow;
    bool useGravity;
    bool moveOnGround;
    eFloatValue speed;
    float targetingRange;
    float targetingSpeed;
    float zOffset;
    float gravityFactor;
    float turningInterpolation;
    bool onTheFloor;
    float sideOffset;
    bool isLooped;
    float distance;
    float splineIntegrationFactor;
    bool strafeMode;
    bool useWorldSpace;
    bool ignoreAnimRate;
    eArray<float> lookups;
    bool useLookup;
    eHistory* history;
    ePoint3 prevVelocity;
    float leanSpeed;
    float leanAngle;
    eTransform* leanBone1;
    eQuat leanRest1;
    eTransform* leanBone2;
    eQuat leanRest2;
    float w0, w1, w2;
    eSRP prevLocal;
    bool integrateRotation;
    eString animBoneName1;
    eString animBoneName2;
    bool leanBonesFound;
    bool cutsceneRunning;

protected:
    // Velocities, lean and angular velocity back to rest, the previous local
    // transform taken from the actor, the lean bones at rest.
    void resetMotion();
    void restLeanBones();
    void placeOnFloor(ePoint3 p);
    void placeOnGround(ePoint3 p);
    void leanBones(float h, const ePoint3& vLocal);
    ePoint3 pointAt(float t) const;
    float curveLength() const;
};

extern unsigned int eSplineWalk_ClassID;
