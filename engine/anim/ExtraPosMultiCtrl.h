// eExtraPosMultiCtrl: changes where a bone stands on top of its own
// animation. It wraps the bone's SRP controller and either scales the
// animated position per axis (scale mode), or moves the bone by a
// displacement given in world axes (displacement mode: the offset is carried
// into the parent's axes and scale through the inverse of the reference
// transform's world rotation and scale, so that the bone moves by exactly
// `offset` in the world whatever its parent's placement). Both modes multiply
// the uniform scale by `scaleFactor`.
//
// Gadgets get one for a bone through attachMultiPosController, which shares
// the controller a bone already has. The neck that rises above water uses
// the displacement mode; look-at gadgets that wrapped the bone earlier find
// their own wrapper inside it when they end.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Ref.h"

class eTransform;

class eExtraPosMultiCtrl : public eCtrl<eSRP>
{
    E_TYPE(eExtraPosMultiCtrl)
public:
    eExtraPosMultiCtrl();

    bool isAnimated() override { return true; }
    eSRP getValue(float t) override;
    eSRP getValue(eAnimate* clock) override;
    eSRP getDelta(eAnimate* clock) override;
    using eCtrl<eSRP>::getDelta;

    eRef<eCtrl<eSRP>> inner; // the bone's own animation, or null
    bool scaleMode;          // true: scale the position; false: add a world displacement
    ePoint3 posScale;
    ePoint3 offset;              // world axes
    eTransform* refTransform;    // the bone's nearest ancestor transform; not counted
    float scaleFactor;

private:
    eSRP applyTo(eSRP r) const;
};

// Gives *bone a position controller, wrapping the controller it had, or
// shares the one it already has; *out receives it, its reference transform
// set to the bone's nearest ancestor transform. Nothing happens for a null
// bone.
void attachMultiPosController(eTransform** bone, eExtraPosMultiCtrl** out);

extern unsigned int eExtraPosMultiCtrl_ClassID;
