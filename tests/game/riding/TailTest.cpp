// The tail chain: spheres in a world of its own built from the bone chain,
// with the masses and radii of its links; one to four physics steps a frame
// by the frame rate; reseats at rest after a jump of the actor; the first
// step after a restart neither pulls the links nor lets the rump collide;
// out of view the bones rest in their initial pose; short, long and
// childless-ended chains run.
#include "engine/script/support/CompileSupport.h"

#include "engine/collision/OdeWorld.h"
#include "engine/core/Random.h"
#include "game/riding/Tail.h"
#include "game/riding/TailExample.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <string>

namespace
{
// A horse actor with a "tail" node and a chain of `count` bones "t0",
// "t1", … each hanging 20 behind and 5 below the one before; the gadget
// runs from "t0" to the bone named `last`.
struct TailWorld : ScriptActorWorld
{
    TailWorld(int count, const std::string& last, const char* gadgetClass = "eTail", const char* node = "tail")
    {
        const std::string src = std::string("actor Horse {\n  gadget ") + gadgetClass +
                                " tail\n  prop tail.firstBoneName = \"t0\"\n"
                                "  prop tail.lastBoneName = \"" +
                                last + "\"\n}\n";
        if (!compileActor(src))
            return;
        actor->setInitialPos(ePoint3(0.0f));
        actor->localSRP = actor->worldSRP = eSRP(eCtorIDENTITY);
        eTransform* tailNode = new eTransform(eString(node), actor);
        tailNode->localSRP = eSRP(eCtorIDENTITY);
        tailNode->localSRP.position = ePoint3(0.0f, 80.0f, 120.0f);
        eGroup* up = actor;
        for (int i = 0; i < count; ++i)
        {
            eTransform* t = new eTransform(eString(("t" + std::to_string(i)).c_str()), up);
            t->localSRP = eSRP(eCtorIDENTITY);
            t->localSRP.position = i == 0 ? ePoint3(0.0f, 100.0f, 130.0f) : ePoint3(0.0f, 20.0f, -5.0f);
            up = t;
        }
        // An unrelated node of the last bone's name beyond the chain.
        if (last == "elsewhere")
            new eTransform(eString("elsewhere"), actor);
    }
    eTail* tail() const { return gadget<eTail>(); }
};

ePoint3 bodyPos(dxBody* b)
{
    const dReal* p = dBodyGetPosition(b);
    return ePoint3(float(p[0]), float(p[1]), float(p[2]));
}

float speed(dxBody* b)
{
    const dReal* v = dBodyGetLinearVel(b);
    return float(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
}
} // namespace

TEST(TailChain, LinksMassesRadiiAndStepsPerFrame)
{
    TailWorld w(10, "t9");
    w.begin();
    eTail* t = w.tail();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->bones.length(), 10);
    EXPECT_EQ(t->joints.length(), 9);
    const float masses[] = {10.0f, 1.4f, 1.3f, 1.2f, 1.1f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f};
    const float radii[] = {2.5f, 2.75f, 3.0f, 7.0f, 8.0f, 9.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_NEAR(t->masses[i], masses[i], 1e-5f) << i;
        EXPECT_EQ(t->radii[i], radii[i]) << i;
        EXPECT_NEAR(dGeomSphereGetRadius(t->geoms[i]), radii[i], 1e-6) << i;
        EXPECT_EQ(dGeomGetCategoryBits(t->geoms[i]), 1ul);
        dMass m;
        dBodyGetMass(t->bodies[i], &m);
        EXPECT_NEAR(m.mass, masses[i], 1e-5) << i;
    }
    EXPECT_EQ(dBodyGetGravityMode(t->bodies[0]), 0);
    EXPECT_EQ(dBodyGetGravityMode(t->bodies[1]), 1);

    // 60, 30, 20 and 15 frames a second: one swish draw per physics step.
    const struct
    {
        float delta;
        unsigned int steps;
    } rows[] = {{0.5f, 1}, {1.0f, 2}, {1.5f, 3}, {2.0f, 4}};
    for (const auto& r : rows)
    {
        const uint32_t before = eRnd::randomSeed;
        uint32_t seed = before;
        t->step(r.delta);
        unsigned int draws = 0;
        while (seed != eRnd::randomSeed && draws < 10)
        {
            seed = seed * 214013u + 2531011u;
            ++draws;
        }
        // Only swish draws advance the sequence: a due swish adds three.
        EXPECT_TRUE(draws == r.steps || draws == r.steps + 3) << r.delta << ": " << draws;
    }
}

TEST(TailChain, RestartJumpsAndTheFirstStep)
{
    TailWorld w(6, "t5");
    w.begin();
    eTail* t = w.tail();
    ASSERT_NE(t, nullptr);

    // Right after a restart the rump does not collide and no link force
    // acts in the first step; from the second on the rump collides.
    t->restart();
    EXPECT_FALSE(t->rumpCollides);
    t->step(0.5f);
    EXPECT_TRUE(t->rumpCollides);
    EXPECT_EQ(dGeomGetCategoryBits(t->rumpTransformGeom), 1ul);
    EXPECT_EQ(t->rootSpin.length(), 0.0f);
    t->step(0.5f);
    EXPECT_EQ(dGeomGetCategoryBits(t->rumpTransformGeom), 2ul);
    for (int i = 0; i < 30; ++i)
        t->step(1.0f);
    for (int i = 0; i < t->bodies.length(); ++i)
        EXPECT_TRUE(std::isfinite(bodyPos(t->bodies[i]).z)) << i;

    // A jump of 600 in one frame reseats the chain at rest at the new place.
    w.actor->localSRP.position += ePoint3(600.0f, 0.0f, 0.0f);
    t->step(1.0f);
    for (int i = 0; i < t->bodies.length(); ++i)
    {
        const ePoint3 want = (t->initialRelativeSRPs[i] + w.actor->localSRP).position;
        const ePoint3 got = bodyPos(t->bodies[i]);
        EXPECT_NEAR((got - want).length(), 0.0f, 1e-3f) << i;
        EXPECT_EQ(speed(t->bodies[i]), 0.0f) << i;
        EXPECT_EQ(t->bones[i]->localSRP.position.y, t->initialLocalPositions[i].y);
    }
    EXPECT_EQ(t->swishTimer, 0.0f);
}

TEST(TailChain, OutOfViewTheBonesRestInTheirInitialPose)
{
    TailWorld w(6, "t5");
    w.begin();
    eTail* t = w.tail();
    ASSERT_NE(t, nullptr);
    eRef<eObserver> view = new eObserver(eString("view"), ePoint3(0.0f), 0.0f, 0.0f);
    view->worldSRP = eSRP(eCtorIDENTITY);
    view->worldSRP.position = ePoint3(0.0f, 0.0f, 500.0f);
    theMPGame.viewports[0].observer = view;
    for (int i = 0; i < 20; ++i)
        t->step(1.0f);
    EXPECT_FALSE(t->wasCulled);
    bool moved = false;
    for (int i = 1; i < t->bones.length(); ++i)
        moved |= (t->bones[i]->localSRP.position - t->initialLocalPositions[i]).length() > 0.01f;
    EXPECT_TRUE(moved);

    // Far behind the camera's reach: frozen at rest, then reseated when back.
    view->worldSRP.position = ePoint3(0.0f, 0.0f, 3000.0f);
    t->step(1.0f);
    EXPECT_TRUE(t->wasCulled);
    for (int i = 0; i < t->bones.length(); ++i)
    {
        EXPECT_EQ(t->bones[i]->localSRP.position.y, t->initialLocalPositions[i].y) << i;
        EXPECT_EQ(t->bones[i]->localSRP.rotation.w, t->initialLocalRotations[i].w) << i;
    }
    view->worldSRP.position = ePoint3(0.0f, 0.0f, 500.0f);
    t->step(1.0f);
    EXPECT_FALSE(t->wasCulled);
    EXPECT_FALSE(t->rumpCollides);
    theMPGame.viewports[0].observer = nullptr;
}

TEST(TailChain, ShortLongAndChildlessEndedChainsRun)
{
    const struct
    {
        int count;
        const char* last;
        int bones;
    } rows[] = {{1, "t0", 1}, {16, "t15", 16}, {4, "elsewhere", 4}};
    for (const auto& r : rows)
    {
        TailWorld w(r.count, r.last);
        w.begin();
        eTail* t = w.tail();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->bones.length(), r.bones) << r.count;
        EXPECT_EQ(t->joints.length(), r.bones - 1);
        for (int i = 0; i < t->masses.length(); ++i)
            EXPECT_GE(t->masses[i], 0.1f) << i;
        for (int i = 0; i < 40; ++i)
            t->step(1.0f);
        for (int i = 0; i < t->bodies.length(); ++i)
            EXPECT_TRUE(std::isfinite(bodyPos(t->bodies[i]).z)) << r.count << " " << i;
        // A second begin starts from an empty chain.
        w.actor->end();
        w.actor->begin();
        EXPECT_EQ(t->bones.length(), r.bones);
        EXPECT_EQ(t->world.bodyCount, r.bones + 1);
    }
}

TEST(TailChain, AMissingBoneStops)
{
    TailWorld w(3, "nothing");
    const std::string text = FATAL_TEXT(w.begin());
    EXPECT_NE(text.find("xform 'nothing' not found."), std::string::npos) << text;
}

TEST(NeckTail, TheCapsuleFollowsTheNeckAndCollidesFromTheFirstStep)
{
    // No "tail" node: the neck variant never looks for one.
    TailWorld w(4, "t3", "eTailExample", "BO_NeckC");
    w.begin();
    eTailExample* t = w.gadget<eTailExample>();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->neckCapsule, nullptr);
    EXPECT_EQ(t->rumpCapsule, nullptr);
    dReal r = 0, len = 0;
    dGeomCapsuleGetParams(t->neckCapsule, &r, &len);
    EXPECT_EQ(r, 25.0);
    EXPECT_EQ(len, 70.0);
    bool named = false;
    for (int i = 0; i < t->world.bodyCount; ++i)
        named |= t->world.bodies[i].geom == t->neckTransformGeom && t->world.bodies[i].name == eString("szyja");
    EXPECT_TRUE(named);

    // The neck node's world pose places the capsule 30 back and 10 along.
    eTransform* neck = t->neckNode;
    neck->worldSRP = eSRP(eCtorIDENTITY);
    neck->worldSRP.position = ePoint3(5.0f, -90.0f, 150.0f);
    t->restart();
    EXPECT_EQ(dGeomGetCategoryBits(t->neckTransformGeom), 1ul);
    t->step(0.5f);
    EXPECT_EQ(dGeomGetCategoryBits(t->neckTransformGeom), 2ul);
    EXPECT_EQ(dGeomGetCategoryBits(t->neckCapsule), 2ul);
    // Relative to the rump body, which sits on the actor at the origin.
    const dReal* p = dGeomGetPosition(t->neckCapsule);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p[0], -25.0, 1e-4);
    EXPECT_NEAR(p[1], -80.0, 1e-4);
    EXPECT_NEAR(p[2], 150.0, 1e-4);
    for (int i = 0; i < 20; ++i)
        t->step(1.0f);
    for (int i = 0; i < t->bodies.length(); ++i)
        EXPECT_TRUE(std::isfinite(bodyPos(t->bodies[i]).z)) << i;
}
