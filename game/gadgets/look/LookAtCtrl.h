// eLookAtCtrl: the base of the gadgets that turn one bone of their actor by
// an extra rotation (a head glancing at things, a neck following a target,
// a bone turned to a scripted angle). Derived gadgets only compute the
// wanted rotation and hand it over with setRotation or setAngle; the base
// blends it onto the bone.
//
// The bone named "boneName" is reached in one of two ways, chosen at begin:
// - a transform node of the actor: the bone's animation controller is
//   wrapped in an eExtraRotMultiCtrl (a second look-at gadget on the same
//   bone replaces the first one's wrapper rather than stacking on it), and
//   end gives the bone its previous controller back;
// - otherwise a transform of the actor's model: the gadget hooks itself into
//   the model cache as a matrix operation that turns the bone's matrix once
//   per drawn frame, and unhooks itself at end, so that the cache never
//   calls an ended gadget.
//
// Angles of setAngle are 16-bit units, 65536 to a turn, read unsigned; the
// lowest bit is lost by the halving, so 0xFFFF turns as 0xFFFE does.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/models/ModelCache.h"

#include <cstdint>

class eExtraRotMultiCtrl;
class eTransform;

class eLookAtCtrl : public Gadget, public eXformOp
{
    E_TYPE(eLookAtCtrl)
    E_HANDLER(eLookAtCtrl)
public:
    eLookAtCtrl();
    ~eLookAtCtrl() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void enter(State* state) override;
    // Disabled, the wanted rotation goes back to identity; enabled, nothing
    // (derived gadgets set the rotation first).
    void update(eAnimate* clock) override;
    void restart() override;
    // Transform-operation mode: turns m in the bone's own frame, then hands
    // it on.
    void apply(eMatrix4& m) override;

    // Ignored while not enabled.
    void setRotation(const eQuat& q);
    // A rotation by units about the axis of pitchAxis, as setRotation.
    void setAngle(int units);
    void getRotCtrl_setInterpolationFactor(float f);
    eExtraRotMultiCtrl* getRotCtrl() const { return _rotCtrl.get(); }
    bool inControllerMode() const { return _neckBone != nullptr; }

    eTransform* _neckBone; // controller mode only; not counted
    eString _boneName;
    eRef<eExtraRotMultiCtrl> _rotCtrl;
    int pitchAxis;
    bool pitchPostRotated;
    bool enabled;
    bool applyInWorld;
    float interpolationFactor;
    bool zun3;
    eQuat _targetRot;
    eQuat _currentRot;
    float _opInterpolation;
    eRef<eModelCache> _opCache; // the cache the operation is hooked into

private:
    void unhookOperation();
};

// Helpers the look-at gadgets share.
// The transform node named name in the actor's subtree (stopping with
// cycleText when that is the actor itself); failing that, op is hooked into
// the actor's model cache on the model transform of that name (opCache
// keeps the cache) and null comes back; failing that, the gadget stops with
// "no bone named".
eTransform* lookAtFindBone(Gadget* g, Actor* a, const eString& name, const char* cycleText, eXformOp* op,
                           eRef<eModelCache>& opCache);
// Unhooks op from the cache it was hooked into, if any.
void lookAtUnhook(eRef<eModelCache>& opCache, eXformOp* op, const eString& name, Actor* a);
// The unit axis of an axis index (0 x, 1 y, 2 z); any other index is y.
ePoint3 lookAtAxis(int axis);
// The rotation by units (read as unsigned 16 bits, halved) about a unit axis.
eQuat lookAtRotation(const ePoint3& axis, int units);
// A float angle as an integer, saturating (NaN and out of range never give
// an arbitrary value).
int lookAtTrunc(float v);
// The low 16 bits as a signed angle.
int lookAtWrap16(int v);
// The heading of a world rotation in 16-bit units: twice the angle of its
// w, negated when z < 0; 0 for (nearly) no rotation.
int lookAtHeading(const eQuat& q);
// Degrees and radians to 16-bit units.
constexpr float kLookAtUnitsPerDegree = 65536.0f / 360.0f;
constexpr float kLookAtUnitsPerRadian = 10430.378f;

extern unsigned int eLookAtCtrl_ClassID;
