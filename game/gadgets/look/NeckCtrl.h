// eNeckCtrl: turns a neck bone toward a target: a transform given by
// "setTarget", else the hero (optionally at an offset in the hero's own
// axes), else the camera when there is no hero. From a reference point (a
// reference bone or the actor, plus an offset) it computes a heading and an
// elevation, limits and scales them, may add a slow procedural wobble, and
// hands the rotation to the look-at base, which blends it onto the bone. A
// second mode points the bone's -z axis at the target.
//
// The script names are the other way round from what they govern: `yawAxis`,
// `yawMaxAngle`, `yawMinAngle`, `yawMult` and `yawPostRotated` govern the
// elevation (the rotation about yawAxis), while `pitchMaxAngle`,
// `pitchMinAngle`, `pitchMult` and "allowPitch" govern the heading (the
// rotation about the base's pitchAxis). Scripts rely on the names, so they
// stay.
//
// Each update starts the wanted rotation afresh, from the heading rotation
// when the heading step ran and from the identity otherwise, so that the
// elevation never piles up over updates. The bone must be a transform node
// of the actor; a bone reached only through the model stops at begin.
//
// The wobble's clock (`_procTime`) counts animation frames.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "game/gadgets/look/LookAtCtrl.h"

class eTransform;

class eNeckCtrl : public eLookAtCtrl
{
    E_TYPE(eNeckCtrl)
    E_HANDLER(eNeckCtrl)
public:
    eNeckCtrl();
    ~eNeckCtrl() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    int getStatus(const eString& name, eObject* argument) override;

    // The point the neck turns to (world).
    ePoint3 getTargetPos() const;
    // "heroInsight": the hero within limit degrees of the neck's -y axis.
    bool heroInsight(float limit) const;

    int yawAxis;
    bool yawPostRotated;
    float yawMaxAngle, yawMinAngle;
    float pitchMaxAngle, pitchMinAngle;
    eString referenceBone;
    float yawMult, pitchMult;
    eTransform* _neckNode; // not counted: a node of the actor
    eTransform* _refNode;  // the same
    bool _active;
    ePoint3 refOffset;
    ePoint3 localTargetOffset;
    bool targetOffsetApliedOnTargetMove;
    bool _pitchEnabled;
    bool useProceduralAnimation;
    float proceduralAnimationScale;
    float proceduralAnimationTempo;
    float _procTime;
    bool allowPitch, allowYaw, lookAtNegZ;
    eRef<eTransform> _target;
};

extern unsigned int eNeckCtrl_ClassID;
