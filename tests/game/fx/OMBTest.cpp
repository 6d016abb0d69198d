// Ghost copies behind a moving actor: the tree begin builds and end takes
// down, the ring of recorded poses and the copies' opacity, scale and
// visibility, the materials of the copies, and the limits of the copy count.
#include "engine/core/Msg.h"
#include "game/fx/OMB.h"
#include "engine/render/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/TriMesh.h"
#include "support/TestSupport.h"

#include "game/fx/GadgetWorld.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace
{

eMaterial* material(eMaterial::TranspMode mode, bool alphaTest)
{
    eMaterial* m = new eMaterial();
    m->setTranspMode(mode);
    if (alphaTest)
        m->flags |= eMaterial::ALPHA_TEST;
    return m;
}

// The model is body, holding an opaque alpha-tested mesh and an additive one, beside the blended
// mesh tail. The nodes join the tree through their parent argument, so body must be declared
// before solid and glow, whose initialisers use it.
struct Trail : GadgetWorld
{
    eRef<eOMB> gadget = new eOMB();
    eTransform* body = new eTransform(eString("body"), actor.get());
    eTriMesh* solid = new eTriMesh(eString("solid"), body, material(eMaterial::TM_OPAQUE, true), eBox3());
    eTriMesh* glow = new eTriMesh(eString("glow"), body, material(eMaterial::TM_ADDITIVE, false), eBox3());
    eTriMesh* tail = new eTriMesh(eString("tail"), actor.get(), material(eMaterial::TM_BLEND, false), eBox3());

    // The step count includes the original: 4 steps make 3 copies.
    Trail(int steps)
    {
        gadget->numSteps = steps;
        place(actor.get(), ePoint3(0.0f));
    }

    void begin()
    {
        gadget->begin(actor.get(), nullptr);
        gadget->restart();
    }
    // Valid only after begin and with the actor itself as root: child 0 is then "#original" and
    // the copies follow from 1, so copy(0) would be the original. Before begin, child 0 is body.
    eTransform* original() { return static_cast<eTransform*>(actor->getIthChild(0)); }
    eTransform* copy(int i) { return static_cast<eTransform*>(actor->getIthChild(i)); }
    // The actor moves to x; the update places "#original" under it.
    void moveTo(float x)
    {
        place(actor.get(), ePoint3(x, 0.0f, 0.0f));
        // Written before the step, so that the actor and "#original" both stand at x when the
        // gadget records the pose.
        original()->worldSRP = actor->worldSRP;
        step();
    }
    std::vector<std::string> childNames(eGroup* g)
    {
        std::vector<std::string> out;
        for (int i = 0; i < g->numChildren(); ++i)
            out.push_back(g->getIthChild(i)->getName().c_str());
        return out;
    }
};

} // namespace

TEST(OMB, BeginBuildsTheCopiesAndEndRestoresTheTree)
{
    Trail w(4);
    w.begin();
    EXPECT_EQ(w.childNames(w.actor.get()), (std::vector<std::string>{"#original", "#copy#1", "#copy#2", "#copy#3"}));
    EXPECT_EQ(w.childNames(w.original()), (std::vector<std::string>{"body", "tail"}));
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_FALSE(w.copy(i)->isVisible());
        EXPECT_EQ(w.childNames(w.copy(i)), (std::vector<std::string>{"body", "tail"}));
    }
    // Copies blend their opaque materials without alpha test; the model keeps
    // its own; blended and additive materials keep their modes.
    eTriMesh* copied = static_cast<eTriMesh*>(static_cast<eGroup*>(w.copy(2)->getIthChild(0))->getIthChild(0));
    // An ASSERT, since the checks that follow mean nothing on a shared material: switching the
    // copy to blending would then switch the model as well.
    ASSERT_NE(copied->getMaterial(), w.solid->getMaterial());
    EXPECT_EQ(copied->getMaterial()->getTranspMode(), eMaterial::TM_BLEND);
    EXPECT_EQ(copied->getMaterial()->flags & eMaterial::ALPHA_TEST, 0u);
    EXPECT_EQ(w.solid->getMaterial()->getTranspMode(), eMaterial::TM_OPAQUE);
    EXPECT_NE(w.solid->getMaterial()->flags & eMaterial::ALPHA_TEST, 0u);
    eTriMesh* copiedGlow = static_cast<eTriMesh*>(static_cast<eGroup*>(w.copy(2)->getIthChild(0))->getIthChild(1));
    EXPECT_EQ(copiedGlow->getMaterial()->getTranspMode(), eMaterial::TM_ADDITIVE);
    EXPECT_EQ(static_cast<eTriMesh*>(w.copy(2)->getIthChild(1))->getMaterial()->getTranspMode(), eMaterial::TM_BLEND);
    EXPECT_FALSE(w.copy(1)->isCollide());

    w.gadget->end(w.actor.get(), nullptr);
    EXPECT_EQ(w.childNames(w.actor.get()), (std::vector<std::string>{"body", "tail"}));
    EXPECT_EQ(w.actor->getIthChild(0), w.body);
    EXPECT_EQ(w.gadget->root, nullptr);
    w.step(); // no longer called
}

TEST(OMB, ANamedGeometryIsCopiedUnderADummyGroupAndPutBack)
{
    Trail w(3);
    // Part of the name, in another case, is enough to find tail. A mesh cannot hold the copies
    // itself, so a group takes its place as child 1 of the actor and holds the original and the
    // copies.
    w.gadget->rootNode = "TAI";
    w.begin();
    ASSERT_EQ(w.actor->numChildren(), 2);
    eGroup* dummy = static_cast<eGroup*>(w.actor->getIthChild(1));
    EXPECT_EQ(dummy->getName(), eString("#omb_dummy_root"));
    EXPECT_EQ(w.childNames(dummy), (std::vector<std::string>{"#original", "#copy#1", "#copy#2"}));
    // The dummy group is no transform: copies are placed in the actor's space.
    EXPECT_EQ(w.gadget->space, w.actor.get());
    w.gadget->end(w.actor.get(), nullptr);
    EXPECT_EQ(w.childNames(w.actor.get()), (std::vector<std::string>{"body", "tail"}));
    EXPECT_EQ(w.tail->getParent(), w.actor.get());

    // A group is preferred to a geometry, and a name that finds neither is
    // a gadget error.
    eRef<eOMB> other = new eOMB();
    other->rootNode = "bo";
    other->begin(w.actor.get(), nullptr);
    EXPECT_EQ(other->root, w.body);
    other->end(w.actor.get(), nullptr);
    other->rootNode = "wing";
    EXPECT_THAT(FATAL_TEXT(other->begin(w.actor.get(), nullptr)), HasSubstr("wing not found."));
}

TEST(OMB, TheCopyCountIsLimited)
{
    Trail small(1);
    small.begin();
    // One step means the original alone: begin accepts the number but leaves root null and the
    // tree as it was.
    EXPECT_EQ(small.gadget->root, nullptr);
    EXPECT_EQ(small.actor->numChildren(), 2);
    small.step();

    Trail big(21);
    EXPECT_THAT(FATAL_TEXT(big.begin()), HasSubstr("_numSteps out of range [1..20]"));

    // A later change of the property leaves the running trail as begun.
    Trail w(10);
    w.begin();
    // The 25 moves below would fill 19 copies too, so a trail that read the property again would
    // show more than the 9 it began with.
    w.gadget->numSteps = 20;
    for (int i = 0; i < 25; ++i)
        w.moveTo(float(i));
    EXPECT_EQ(w.gadget->shown, 9);
    EXPECT_EQ(w.actor->numChildren(), 10);
}

TEST(OMB, TwoStepsShowThePreviousFrameAtHalfAlpha)
{
    Trail w(2);
    w.begin();
    w.moveTo(10.0f);
    // The first move only records a pose; there is no earlier one for the copy to stand at.
    EXPECT_FALSE(w.copy(1)->isVisible());
    for (float x : {25.0f, 70.0f, 71.0f})
    {
        // Read first, as moveTo overwrites it. For x = 25 it is 10, so the copy sits at 10 - 25 =
        // -15 under the actor.
        const float before = w.actor->worldSRP.position.x;
        w.moveTo(x);
        EXPECT_TRUE(w.copy(1)->isVisible());
        EXPECT_FLOAT_EQ(w.copy(1)->getAlpha(), 0.5f);
        // Relative to the actor, which the copy hangs under.
        EXPECT_FLOAT_EQ(w.copy(1)->localSRP.position.x, before - x);
    }
}

TEST(OMB, TheRingFillsOldestFaintest)
{
    Trail w(10);
    w.begin();
    eRef<eMsg> set = new eRefMsg(eString("masterAlpha_set"), new eFloat(0.8f));
    w.gadget->vhandler(set.get());
    const float xs[4] = {100.0f, 200.0f, 300.0f, 400.0f};
    for (float x : xs)
        w.moveTo(x);
    EXPECT_FLOAT_EQ(w.original()->getAlpha(), 0.8f);
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_TRUE(w.copy(i)->isVisible()) << i;
        // Divided by the 4 poses recorded so far, not by the 10 steps: copies 1 to 3 get 0.2, 0.4
        // and 0.6. Copy 1 is the oldest, at 100 - 400 = -300.
        EXPECT_FLOAT_EQ(w.copy(i)->getAlpha(), 0.8f * float(i) / 4.0f) << i;
        EXPECT_FLOAT_EQ(w.copy(i)->localSRP.position.x, xs[i - 1] - 400.0f) << i;
        EXPECT_FLOAT_EQ(w.copy(i)->localSRP.scale, 1.0f);
    }
    for (int i = 4; i <= 9; ++i)
        EXPECT_FALSE(w.copy(i)->isVisible()) << i;

    // Full, the copies go round the ring; with useScale older ones shrink.
    w.gadget->useScale = true;
    for (int i = 0; i < 9; ++i)
        w.moveTo(500.0f + 10.0f * float(i));
    EXPECT_EQ(w.gadget->shown, 9);
    // After 13 poses the ring is full and the divisor is 10. The scale is the fourth root of a
    // copy's share, so copy 1 gets 0.1 to the power 0.25 = 0.562, while copy 9 holds the pose just
    // before the last.
    EXPECT_NEAR(w.copy(1)->localSRP.scale, 0.562f, 5e-4f);
    EXPECT_FLOAT_EQ(w.copy(1)->localSRP.scale, std::sqrt(std::sqrt(0.1f)));
    EXPECT_FLOAT_EQ(w.copy(9)->localSRP.position.x, 570.0f - 580.0f);
}

TEST(OMB, HiddenActorsAndZeroAlphaEmptyTheTrail)
{
    Trail w(5);
    w.begin();
    const auto hidden = [&] {
        for (int i = 1; i < 5; ++i)
            if (w.copy(i)->isVisible())
                return false;
        return true;
    };
    for (int i = 0; i < 3; ++i)
        w.moveTo(float(i));
    // If no copy showed here, the checks for hidden below would pass without proving anything.
    ASSERT_FALSE(hidden());

    w.actor->setVisible(false);
    w.moveTo(5.0f);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(w.gadget->shown, 0);
    w.actor->setVisible(true);
    // Emptying the trail dropped the old poses, so this move only records again and the next one
    // shows copy 1.
    w.moveTo(6.0f);
    EXPECT_TRUE(hidden()); // refills from nothing
    w.moveTo(7.0f);
    EXPECT_TRUE(w.copy(1)->isVisible());

    w.actor->setEnable(false);
    w.moveTo(8.0f);
    EXPECT_TRUE(hidden());
    w.actor->setEnable(true);

    // Two moves bring a copy back, so that the zero alpha has something to hide. The later cases
    // refill the trail in the same way.
    w.moveTo(9.0f);
    w.moveTo(10.0f);
    eRef<eMsg> zero = new eRefMsg(eString("masterAlpha_set"), new eFloat(0.0f));
    w.gadget->vhandler(zero.get());
    w.moveTo(11.0f);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(w.original()->getAlpha(), 0.0f);

    // A taken-out actor (pool mark -2) and "clear" do the same.
    w.gadget->alpha.set(1.0f);
    w.moveTo(12.0f);
    w.moveTo(13.0f);
    w.actor->throwerIndex = -2;
    w.moveTo(14.0f);
    EXPECT_TRUE(hidden());
    w.actor->throwerIndex = -1;
    w.moveTo(15.0f);
    w.moveTo(16.0f);
    ASSERT_FALSE(hidden());
    // Takes effect inside vhandler: no step runs between the message and the checks.
    eRef<eMsg> clear = new eMsg(eString("clear"));
    EXPECT_EQ(w.gadget->vhandler(clear.get()), 1);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(w.gadget->recorded, 0);
}

TEST(OMB, AnEnvironmentAloneUnderTheActorIsCopiedInside)
{
    // Trail does not fit here, as it puts two nodes under the actor. With the environment as the
    // only child, begin takes it as root and puts the original and 2 copies inside it.
    GadgetWorld w;
    eEnvironment* env = new eEnvironment();
    w.actor->attachChild(env, -1);
    // The mesh has no material, and begin has to copy it all the same.
    new eTriMesh(eString("m"), env, nullptr, eBox3());
    eRef<eOMB> gadget = new eOMB();
    gadget->numSteps = 3;
    gadget->begin(w.actor.get(), nullptr);
    EXPECT_EQ(gadget->root, env);
    EXPECT_EQ(env->numChildren(), 3);
    EXPECT_EQ(env->getIthChild(0)->getName(), eString("#original"));
    gadget->end(w.actor.get(), nullptr);
    EXPECT_EQ(env->numChildren(), 1);
}
