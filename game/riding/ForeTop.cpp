/*
 * Turns nine forelock bones by two angles that are integrated over time. begin takes the bones
 * from their animation controllers and stores their pose, and step then writes each rotation as an
 * angle applied to that stored pose, so rounding errors do not pile up in the bones. update lets
 * step run only near the observer. step compares this frame's velocities with those it saved at
 * the end of its last run, and restartForeTop clears that history together with the angles.
 */
#include "game/riding/ForeTop.h"

#include "engine/app/Application.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eForeTop, Gadget, 0x64c9fd4, TYPE_CLASS, eForeTop::handler, nullptr, 0)

namespace
{
enum Slot
{
    kBone04,
    kBone03, // base of the measured lever
    kBone05,
    kBone06,
    kBone10,
    kBone11, // tip of the measured lever
    kBone01,
    kBone08,
    kBone07,
    kBone09,
    kBone02
};

// The lookup order, which decides which missing bone is reported.
const struct
{
    const char* name;
    int slot;
} kLookup[eForeTop::BONE_COUNT] = {{"Bone04", kBone04}, {"Bone01", kBone01}, {"Bone08", kBone08},
                                   {"Bone05", kBone05}, {"Bone07", kBone07}, {"Bone09", kBone09},
                                   {"Bone03", kBone03}, {"Bone06", kBone06}, {"Bone10", kBone10},
                                   {"Bone11", kBone11}, {"Bone02", kBone02}};

constexpr float kMaxSwaySpeed = 0.6981317f; // 40 degrees a frame
constexpr float kPi = 3.14159265f;

// Cuts a frame into more slices the longer it is, which keeps the integration in step stable. A
// delta of 0.5 gives f = 60 and 1 slice, 1 gives 30 and 2, 1.5 gives 20 and 3, 2 gives 15 and 4.
// delta must be above zero, which step checks first.
int subSteps(float delta)
{
    const float f = 30.0f / delta;
    return f >= 48.0f ? 1 : f >= 23.0f ? 2 : f >= 17.5f ? 3 : 4;
}
} // namespace

eForeTop::eForeTop()
    : bones{}, swaySpeed(0.0f), swayAngle(0.0f), liftSpeed(0.0f), liftAngle(0.0f), baseVelocity(0.0f),
      tipVelocity(0.0f), previousBaseVelocity(0.0f), previousTipVelocity(0.0f)
{
    for (int i = 0; i < BONE_COUNT; ++i)
    {
        initialRotations[i] = eQuat::identityQuat;
        initialPositions[i] = ePoint3(0.0f);
    }
}

int eForeTop::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eForeTop::restartForeTop>(static_cast<eEnumMsg*>(msg), "restartForeTop", &_TypeInfo);
    return eObject::handler(self, msg);
}

eTransform* eForeTop::findChild(const eString& name, bool detach, const eTypeInfo* type)
{
    eNode* n = actor ? findNodeByNameAndType(actor, name, type) : nullptr;
    if (!n)
        error("xform '%s' not found.", name.c_str());
    eTransform* t = static_cast<eTransform*>(n);
    if (detach)
        t->setSRPCtrl(nullptr);
    return t;
}

void eForeTop::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    for (const auto& b : kLookup)
    {
        eTransform* t = findChild(eString(b.name), true, &eTransform::_TypeInfo);
        bones[b.slot] = t;
        // This is the rest pose: step multiplies its angles onto it and restartForeTop puts it
        // back.
        initialRotations[b.slot] = t->localSRP.rotation;
        initialPositions[b.slot] = t->localSRP.position;
    }
}

void eForeTop::restart()
{
    restartForeTop();
}

void eForeTop::restartForeTop()
{
    swaySpeed = swayAngle = liftSpeed = liftAngle = 0.0f;
    baseVelocity = tipVelocity = previousBaseVelocity = previousTipVelocity = ePoint3(0.0f);
    // The bones are null until begin has run, so an earlier restart only clears the numbers.
    for (int i = 0; i < BONE_COUNT; ++i)
        if (eTransform* t = bones[i])
        {
            t->localSRP.rotation = initialRotations[i];
            t->localSRP.position = initialPositions[i];
            t->dirtySphBound();
        }
    if (theGlobalSettings.isDebugHorse())
    {
        dcolorBlue();
        dprintf("void eForeTop::restartForeTop()\n");
        dcolorNormal();
    }
}

void eForeTop::update(eAnimate*)
{
    if (!actor || !bones[kBone03])
        return;
    // Without an observer there is no camera to be far from.
    if (eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr)
        if ((o->localSRP.position - actor->localSRP.position).norm() >= RANGE2)
            return;
    eScene* scene = eScene::current();
    step(scene ? scene->anim.getDelta() : 0.0f);
}

void eForeTop::step(float delta)
{
    // A paused frame measures nothing: dividing by its zero step would fill
    // the oscillators with NaN for good.
    if (!(delta > 0.0f) || !bones[kBone03] || !bones[kBone11])
        return;
    eTransform* base = bones[kBone03];
    eTransform* tip = bones[kBone11];
    const int n = subSteps(delta);
    const float fn = float(n);

    baseVelocity = (base->worldSRP.position - base->prevWorldSRP.position) / delta;
    const ePoint3 a1 = (baseVelocity - previousBaseVelocity) / delta;
    tipVelocity = (tip->worldSRP.position - tip->prevWorldSRP.position) / delta;
    const ePoint3 a2 = (tipVelocity - previousTipVelocity) / delta;

    const ePoint3 lever = tip->worldSRP.position - base->worldSRP.position;
    const eQuat baseInverse = base->worldSRP.rotation.inverse();
    const float tipSpeed = tipVelocity.length();
    ePoint3 f = a2;
    // The lever, a1 and the tip velocity are measured once per frame; only f and the oscillators
    // change from slice to slice.
    for (int i = 0; i < n; ++i)
    {
        // f carries over between slices, so the lift input fades. With a1 and the tip speed zero
        // and a2.z = 10, the first slice reads 10 and leaves 10 * 0.2 - 1 = 1, which the second
        // slice reads.
        float in2 = f.z;
        f = (f - a1) * 0.2f;
        f += ePoint3(0.0f, 0.0f, -1.0f);
        if (tipSpeed > 0.0f)
            f -= tipVelocity * (0.0005f * tipSpeed);
        // The cross product is taken in world space and then turned into the base bone's frame,
        // where z is the sway axis.
        const ePoint3 torque = baseInverse * cross(lever, f);

        float in1 = -torque.z / 100.0f;
        if (std::fabs(swaySpeed) > kMaxSwaySpeed)
            swaySpeed = 0.0f;
        // A jolt beyond the limit is dropped to zero instead of being clamped, so a sudden jump of
        // the bones gives no kick at all.
        if (std::fabs(in1) > 0.5f)
            in1 = 0.0f;
        // Semi-implicit Euler: the speed is updated first and the angle then uses the new speed.
        // The sway has damping but no spring; what brings it back is the pull along -z inside f.
        swaySpeed += delta * (0.25f * in1 - 0.175f * swaySpeed) / fn;
        swayAngle += swaySpeed * delta / fn;
        if (std::fabs(swayAngle) > kPi)
            swayAngle = swaySpeed = 0.0f;
        const eQuat q1 = buildQuat(0.0f, 0.0f, 1.0f, swayAngle);
        for (int s : {kBone03, kBone04, kBone05})
        {
            bones[s]->localSRP.rotation = q1 * initialRotations[s];
            bones[s]->dirtySphBound();
        }

        if (std::fabs(in2) > 10.0f)
            in2 = 0.0f;
        // Unlike the sway, the lift has a spring term that draws the angle back to zero.
        liftSpeed += delta * (in2 / 30.0f - 0.05f * liftAngle - 0.1f * liftSpeed) / fn;
        liftAngle += liftSpeed * delta / (2.0f * fn);
        // The lift stays within 0 to 180 degrees. Leaving the range at either end resets angle and
        // speed, so the hair neither dips below its rest pose nor bounces.
        if (liftAngle < 0.0f || liftAngle * 57.29578f > 180.0f)
            liftAngle = liftSpeed = 0.0f;
        const eQuat q2 = buildQuat(0.0f, 1.0f, 0.0f, liftAngle);
        const eQuat q3 = buildQuat(0.0f, -1.0f, 0.0f, liftAngle);
        for (int s : {kBone06, kBone01, kBone07})
        {
            bones[s]->localSRP.rotation = q2 * initialRotations[s];
            bones[s]->dirtySphBound();
        }
        // These three bones turn by the same angle about the opposite axis, against the group
        // above.
        for (int s : {kBone10, kBone09, kBone08})
        {
            bones[s]->localSRP.rotation = q3 * initialRotations[s];
            bones[s]->dirtySphBound();
        }
    }
    previousBaseVelocity = baseVelocity;
    previousTipVelocity = tipVelocity;
}
