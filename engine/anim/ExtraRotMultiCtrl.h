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
//
// Two ways of blending: by default each evaluation moves the blended
// rotation `interpolationFactor` of the way toward the wanted one (a
// normalised linear blend that takes the shorter way); with `fixedStep` the
// time of the clock's steps (animation frames) is eaten in steps of 0.1 of
// 0.17 x the factor each, at most 4 frames' worth per evaluation, so that the
// speed does not depend on how often the bone is evaluated.
//
// With `applyInWorld` the extra rotation is the bone's world orientation:
// the parent's world rotation is divided out and the animated rotation is
// dropped (`zun3` instead composes it onto the animated one).
//
// eExtraRotCtrl is the plain rotation-only form: the inner rotation times a
// fixed extra rotation.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Ref.h"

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

// Gives *bone an extra-rotation controller, wrapping the controller it had,
// or shares the one it already has; *out receives it. The controller is put
// in the speech settings (composed after the pose, fixed steps). Nothing
// happens for a null bone.
void attachMultiRotController(eTransform** bone, eExtraRotMultiCtrl** out);

class eExtraRotCtrl : public eCtrl<eQuat>
{
    E_TYPE(eExtraRotCtrl)
public:
    eExtraRotCtrl();
    bool isAnimated() override { return true; }
    // inner's value at t times extraRot; extraRot alone without inner.
    eQuat getValue(float t) override;
    using eCtrl<eQuat>::getValue;

    eQuat extraRot;
    eRef<eCtrl<eQuat>> inner;
};

extern unsigned int eExtraRotMultiCtrl_ClassID;
extern unsigned int eExtraRotCtrl_ClassID;
