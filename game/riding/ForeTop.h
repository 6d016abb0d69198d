// eForeTop: the horse's forelock. No physics world: the motion of two of
// its bones ("Bone03" at the base, "Bone11" at the tip) drives two damped
// angular oscillators, a sideways sway and a one-way lift, whose angles turn
// three groups of bones on top of their initial pose. It only runs while
// the camera is within 3000 units of the horse.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"

class eTransform;
class eTypeInfo;

class eForeTop : public Gadget
{
    E_TYPE(eForeTop)
    E_HANDLER(eForeTop)
public:
    enum
    {
        BONE_COUNT = 11
    };
    // Beyond this squared distance from the observer nothing moves.
    static constexpr float RANGE2 = 9000000.0f;

    eForeTop();

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // A node of the class below the actor; a missing one stops with the
    // gadget error "xform '<name>' not found.". detach: the node's SRP
    // controller is dropped, so animation no longer drives it.
    eTransform* findChild(const eString& name, bool detach, const eTypeInfo* type);
    // Script-callable; the horse calls it when it is teleported.
    void restartForeTop();
    // One update with the animation step `delta` in frames, whatever the
    // observer's distance (update checks that first).
    void step(float delta);

    eTransform* bones[BONE_COUNT];
    eQuat initialRotations[BONE_COUNT];
    ePoint3 initialPositions[BONE_COUNT];
    float swaySpeed;
    float swayAngle;
    float liftSpeed;
    float liftAngle;
    ePoint3 baseVelocity;
    ePoint3 tipVelocity;
    ePoint3 previousBaseVelocity;
    ePoint3 previousTipVelocity;
};

extern unsigned int eForeTop_ClassID;
