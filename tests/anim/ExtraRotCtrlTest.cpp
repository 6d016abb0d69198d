// The extra-rotation controller on a bone: the base pose it wraps, the side
// on which the extra rotation is composed, and the two ways it eases toward
// the wanted rotation.
#include "anim/Animate.h"
#include "anim/CombineCtrl.h"
#include "anim/ExtraRotMultiCtrl.h"
#include "anim/SimpleCtrl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
eQuat aboutZ(float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
}

eExtraRotMultiCtrl* made(const eSRP& base)
{
    eExtraRotMultiCtrl* c = new eExtraRotMultiCtrl();
    c->baseSRP = base;
    c->extraRot = c->currentRot = eQuat::identityQuat;
    c->interpolationFactor = 0.2f;
    return c;
}

float angleToward(const eQuat& a, const eQuat& b)
{
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(d > 1.0f ? 1.0f : d);
}
} // namespace

// At rest the bone keeps its own pose exactly; the extra rotation goes
// after the pose with postRotate, before it without.
TEST(ExtraRotMultiCtrl, ComposesOnTheChosenSideOfTheBase)
{
    const eSRP base(aboutZ(30.0f), ePoint3(1.0f, 2.0f, 3.0f), 2.0f);
    eRef<eExtraRotMultiCtrl> c(made(base));
    eAnimate clock;
    const eSRP rest = c->getValue(&clock);
    EXPECT_EQ(rest.rotation.x, base.rotation.x);
    EXPECT_EQ(rest.rotation.z, base.rotation.z);
    EXPECT_EQ(rest.rotation.w, base.rotation.w);
    EXPECT_EQ(rest.position.y, 2.0f);
    EXPECT_EQ(rest.scale, 2.0f);

    const eQuat tilt(std::sin(0.3f), 0.0f, 0.0f, std::cos(0.3f));
    for (bool post : {false, true})
    {
        c->postRotate = post;
        c->currentRot = c->extraRot = tilt;
        c->interpolationFactor = 1.0f;
        const eQuat want = post ? base.rotation * tilt : tilt * base.rotation;
        const eQuat got = c->getValue(&clock).rotation;
        EXPECT_LT(angleToward(got, want), 1e-5f) << post;
    }
}

// The inner controller's pose replaces the base one.
TEST(ExtraRotMultiCtrl, WrapsTheBonesOwnAnimation)
{
    eRef<eExtraRotMultiCtrl> c(made(eSRP(eQuat::identityQuat, ePoint3(7.0f), 5.0f)));
    eRef<eSRPCombineCtrl> inner(new eSRPCombineCtrl());
    eRef<eSimpleRotationCtrl> rot(new eSimpleRotationCtrl());
    inner->rotationCtrl = rot.get();
    c->inner = inner.get();
    eAnimate clock;
    const eSRP r = c->getValue(&clock);
    EXPECT_EQ(r.scale, 1.0f);
    EXPECT_EQ(r.position.x, 0.0f);
    EXPECT_TRUE(c->isAnimated());
}

// Without fixed steps each evaluation moves the factor of the way; with them
// the elapsed time is eaten in 0.1-frame steps of 0.17 x the factor, at most
// four frames' worth per evaluation, the rest carried over.
TEST(ExtraRotMultiCtrl, EasesTowardTheWantedRotation)
{
    eRef<eExtraRotMultiCtrl> c(made(eSRP(eCtorIDENTITY)));
    eAnimate clock;
    c->setRot(aboutZ(90.0f));
    c->getValue(&clock);
    const float once = angleToward(c->currentRot, eQuat::identityQuat);
    EXPECT_GT(once, 0.0f);
    EXPECT_LT(once, 0.25f * 1.5707964f);

    c->resetRot();
    c->setRot(aboutZ(90.0f));
    c->fixedStep = true;
    clock.setDelta(0.05f);
    c->getValue(&clock); // half a step: no move yet
    EXPECT_EQ(angleToward(c->currentRot, eQuat::identityQuat), 0.0f);
    clock.setDelta(100.0f);
    c->getValue(&clock);
    EXPECT_LE(c->stepTime, 0.1f);
    const float moved = angleToward(c->currentRot, eQuat::identityQuat);
    EXPECT_GT(moved, 0.5f);
    EXPECT_LT(moved, 1.5707964f);
}
