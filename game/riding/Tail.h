// eTail: a horse's tail as a chain of spheres joined by ball joints in a
// small physics world of its own, stepped by the gadget from its update
// and copied back onto the bones. A kinematic rump capsule keeps the tail
// out of the horse; the first bone is steered softly towards where the
// chain points; a standing horse swishes its tail now and then. Out of view
// the bones rest in their initial pose; after a jump of the actor the chain
// is reseated at rest.
#pragma once

#include "engine/collision/OdeWorldBase.h"
#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/SRP.h"
#include "engine/core/String.h"
#include "engine/script/gadgets/Physicable.h"

struct dxBody;
struct dxGeom;
struct dxJoint;
class eTransform;
class eTypeInfo;

// A world of its own for a gadget's bodies, stepped by that gadget; the
// main world only keeps it in a list to draw it.
class eMiniOdeWorld : public eOdeWorldBase
{
};

// q · (v, 0): the Hamilton product with a pure quaternion, the derivative
// used to integrate a rotation by an angular rate.
eQuat multQuatByVector3(const eQuat& q, const ePoint3& v);

class eTail : public ePhysicable
{
    E_TYPE(eTail)
    E_HANDLER(eTail)
public:
    // Past this many frames plus a random share of 500 the tail may swish.
    static constexpr float SWISH_AFTER = 150.0f;
    static constexpr float RUMP_RADIUS = 37.8f, RUMP_LENGTH = 48.0f;
    // The lightest link: longer chains would reach zero or negative masses.
    static constexpr float MIN_MASS = 0.1f;

    eTail();
    ~eTail() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void calcLoads(float frames, eOdeWorldBase* world) override;
    void copyPositionFromOdeToMorlakin(float frames, eOdeWorldBase* world) override;
    bool isWorldMeshesNeeded() override { return false; }
    bool canAutoAttachToMainOdeWorld() override { return false; }

    virtual void setupGeoms();
    virtual void createAddedGeoms();
    virtual void resetGeoms();
    virtual void findGeomsTransforms();
    virtual void setupTailProp();

    eTransform* findChild(const eString& name, bool detach, const eTypeInfo* type);
    void tailRestart();
    void restartTailAndAss();
    void copyInitialToTransforms();
    void hitTail(float frames);
    void updateTail(float frames);
    void createBodies();
    static void setCategoryAndCollideBits(dxGeom* g, unsigned int bits);
    // One frame of `delta` animation frames (update takes it from the scene).
    void step(float delta);
    // True when the actor is in front of the first player's camera and near
    // enough; with no camera at all the tail runs.
    bool inView() const;

    float swishTimer;
    eMiniOdeWorld world;
    dxBody* rumpBody;
    eArray<eTransform*> bones;
    eArray<dxBody*> bodies;
    eArray<dxGeom*> geoms;
    eArray<dxJoint*> joints;
    eArray<float> masses;
    eArray<float> radii;
    eArray<ePoint3> initialLocalPositions;
    eArray<eQuat> initialLocalRotations;
    eArray<eSRP> initialRelativeSRPs;
    dxGeom* rumpTransformGeom;
    dxGeom* rumpCapsule;
    eQuat rootRotation;
    eQuat initialRootRotation;
    ePoint3 rootSpin;
    eString firstBoneName;
    eString lastBoneName;
    eSRP previousActorSRP;
    eTransform* tailNode;
    bool rumpCollides;
    bool wasCulled;
    // The frame's animation step, for the swish's speed measure.
    float frameDelta;

protected:
    void clearChain();
    void placeBody(dxBody* b, const eSRP& srp);
};

extern unsigned int eTail_ClassID;
