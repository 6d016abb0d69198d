// The extra-rotation controller on a bone: the base pose it wraps, the side
// on which the extra rotation is composed, and the two ways it eases toward
// the wanted rotation.
#include "engine/anim/Animate.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/ExtraPosMultiCtrl.h"
#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/scene/Transform.h"
#include "engine/anim/SimpleCtrl.h"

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

// The blend's ends and its way round: factor 1 reaches the wanted rotation
// in one evaluation, 0 never moves, and a wanted rotation of the other sign
// (the same turn written in the opposite hemisphere) is reached the short
// way, through no turn at all.
TEST(ExtraRotMultiCtrl, BlendFactorsAndTheShortWay)
{
    struct Row
    {
        float factor;
        eQuat wanted;
        float degreesAfterOne; // from the start, after one evaluation
    };
    const eQuat turned = aboutZ(60.0f);
    const eQuat flipped(-turned.x, -turned.y, -turned.z, -turned.w);
    const Row rows[] = {{1.0f, turned, 60.0f}, {0.0f, turned, 0.0f}, {1.0f, flipped, 60.0f}, {0.5f, flipped, 30.0f}};
    for (const Row& r : rows)
    {
        eRef<eExtraRotMultiCtrl> c(made(eSRP(eCtorIDENTITY)));
        c->interpolationFactor = r.factor;
        c->setRot(r.wanted);
        eAnimate clock;
        c->getValue(&clock);
        EXPECT_NEAR(angleToward(c->currentRot, eQuat::identityQuat) * 57.29578f, r.degreesAfterOne, 0.3f)
            << r.factor;
        if (r.factor == 0.0f)
        {
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(c->getValue(&clock).rotation.w, 1.0f);
        }
    }
}

// In fixed steps a clock step of 10 frames runs at most 40 steps (4 frames'
// worth), the rest dropped; a step of 0.05 runs none until more than 0.1 has
// gathered.
TEST(ExtraRotMultiCtrl, FixedStepsAreCounted)
{
    eRef<eExtraRotMultiCtrl> c(made(eSRP(eCtorIDENTITY)));
    c->fixedStep = true;
    c->interpolationFactor = 1.0f;
    c->setRot(aboutZ(90.0f));
    eAnimate clock;
    clock.setDelta(10.0f);
    c->getValue(&clock);
    // Each step keeps 0.83 of the way left (for small angles).
    const float left = angleToward(c->currentRot, aboutZ(90.0f)) / 1.5707964f;
    EXPECT_NEAR(left, std::pow(0.83f, 39.0f), 0.2f * std::pow(0.83f, 39.0f)) << "39 or 40 steps";
    EXPECT_LT(c->stepTime, 0.1f + 1e-6f);

    c->resetRot();
    c->setRot(aboutZ(90.0f));
    c->stepTime = 0.0f;
    clock.setDelta(0.05f);
    c->getValue(&clock);
    c->getValue(&clock);
    EXPECT_EQ(c->currentRot.w, 1.0f) << "0.1 is not more than 0.1";
    c->getValue(&clock);
    EXPECT_LT(c->currentRot.w, 1.0f);
}

// In world application the bone's world rotation is the extra rotation,
// whatever its animation and its parent's rotation: with the parent turned
// a quarter about z and the identity wanted, the bone's world rotation is
// the identity.
TEST(ExtraRotMultiCtrl, AppliedInTheWorld)
{
    eRef<eTransform> parent = new eTransform();
    parent->worldSRP = eSRP(aboutZ(90.0f), ePoint3(0.0f), 1.0f);
    eRef<eExtraRotMultiCtrl> c(made(eSRP(eQuat(std::sin(0.4f), 0.0f, 0.0f, std::cos(0.4f)), ePoint3(1.0f), 1.0f)));
    c->applyInWorld = true;
    c->parent = parent.get();
    c->interpolationFactor = 1.0f;
    eAnimate clock;
    const eSRP local = c->getValue(&clock);
    const eQuat world = local.rotation * parent->worldSRP.rotation;
    EXPECT_LT(angleToward(world, eQuat::identityQuat), 1e-5f);
    EXPECT_EQ(local.position.x, 1.0f);
}

// The position controller: unchanged through a fresh one; in displacement
// mode the offset is a world one, carried into the parent's axes and
// scale; attaching twice shares one controller.
TEST(ExtraPosMultiCtrl, ScalesAndDisplaces)
{
    eRef<eSRPCombineCtrl> own = new eSRPCombineCtrl();
    eRef<eTransform> parent = new eTransform();
    eTransform* bone = new eTransform(eString("bone"), parent.get());
    bone->srpCtrl = own.get();
    eExtraPosMultiCtrl* c = nullptr;
    attachMultiPosController(&bone, &c);
    ASSERT_TRUE(c);
    EXPECT_EQ(bone->getSRPCtrl(), c);
    EXPECT_EQ(c->inner.get(), own.get());
    EXPECT_EQ(c->refTransform, parent.get());
    eExtraPosMultiCtrl* again = nullptr;
    attachMultiPosController(&bone, &again);
    EXPECT_EQ(again, c);

    eAnimate clock;
    const eSRP fresh = c->getValue(&clock);
    EXPECT_TRUE(fresh == own->getValue(&clock));

    c->scaleMode = false;
    c->offset = ePoint3(0.0f, 0.0f, 2.0f);
    struct Row
    {
        eSRP parentPlace;
        ePoint3 local; // the displacement in the parent's axes
    };
    const float h = std::sqrt(0.5f);
    const Row rows[] = {
        {eSRP(eQuat(h, 0.0f, 0.0f, h), ePoint3(5.0f), 1.0f), ePoint3(0.0f, 2.0f, 0.0f)}, // x a quarter turn
        {eSRP(eQuat::identityQuat, ePoint3(5.0f), 2.0f), ePoint3(0.0f, 0.0f, 1.0f)},
    };
    for (const Row& r : rows)
    {
        parent->localSRP = parent->worldSRP = r.parentPlace;
        const eSRP v = c->getValue(&clock);
        const ePoint3 moved = v.position - fresh.position;
        EXPECT_TRUE(moved.equals(r.local, 1e-5f) || moved.equals(r.local * -1.0f, 1e-5f)) << moved;
        // Carried back through the parent, the move is 2 up in the world.
        const ePoint3 world = r.parentPlace * v.position - r.parentPlace * fresh.position;
        EXPECT_TRUE(world.equals(ePoint3(0.0f, 0.0f, 2.0f), 1e-5f)) << world;
    }
    c->scaleMode = true;
    c->posScale = ePoint3(2.0f, 0.0f, 1.0f);
    c->scaleFactor = 3.0f;
    const eSRP scaled = c->getValue(&clock);
    EXPECT_EQ(scaled.position.x, 2.0f * fresh.position.x);
    EXPECT_EQ(scaled.position.y, 0.0f);
    EXPECT_EQ(scaled.scale, 3.0f * fresh.scale);
}
