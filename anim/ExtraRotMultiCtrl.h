// eExtraRotMultiCtrl: turns a bone by an extra rotation on top of its own
// pose. It wraps the bone's animation controller (or, for a bone without
// one, a fixed copy of the bone's local placement) and composes a blended
// extra rotation onto the rotation it yields, each time the scene evaluates
// the bone. Gadgets that move bones (speech, look-at, roll) set the wanted
// rotation with setRot; the controller eases toward it so that the bone
// never jumps.
//
// The bone holds the controller; the gadgets keep plain or counted pointers
// to it, and several gadgets may share one controller on one bone
// (attachMultiRotController).
#pragma once

#include "anim/Ctrl.h"
#include "core/Ref.h"

class eTransform;

class eExtraRotMultiCtrl : public eCtrl<eSRP>
{
    E_TYPE(eExtraRotMultiCtrl)
public:
    eExtraRotMultiCtrl();

    bool isAnimated() override { return true; }
    // The inner controller's value; the base placement without one.
    eSRP getValue(float t) override;
    // The blended extra rotation composed onto the base (advances the blend).
    eSRP getValue(eAnimate* clock) override;
    eSRP getDelta(eAnimate* clock) override;
    using eCtrl<eSRP>::getDelta;

    void setRot(const eQuat& q) { extraRot = q; }
    void mulPreRot(const eQuat& q) { extraRot = extraRot * q; }
    void mulPostRot(const eQuat& q) { extraRot = q * extraRot; }
    void resetRot();

    eRef<eCtrl<eSRP>> inner; // the bone's own animation, or null
    eSRP baseSRP;            // the pose used without inner
    eQuat extraRot;          // wanted extra rotation
    eQuat currentRot;        // blended extra rotation
    bool postRotate;         // compose after the animated rotation
    float interpolationFactor;
    bool applyInWorld;
    eTransform* parent; // the bone's parent transform for world application; not counted
    bool fixedStep;     // blend in fixed steps of 0.1 frames
    float stepTime;     // time not yet consumed by fixed steps
    bool zun3;          // world-application variant
};

// The normalised linear interpolation from a toward b by t, along the
// shorter way.
eQuat nlerpQuat(const eQuat& a, const eQuat& b, float t);

extern unsigned int eExtraRotMultiCtrl_ClassID;
