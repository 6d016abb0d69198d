// The pooled effect player: copies parked under a shared root, handed out
// while free, played at placements, nodes and the ground, and reached by
// the footprints and the character physics through their slots.
#include "GadgetWorld.h"

#include "engine/core/Cloner.h"
#include "FactoryArchives.h"
#include "game/fx/FootPrints.h"
#include "game/gadgets/spawn/AddFX.h"
#include "game/physics/BasePhysics.h"
#include "engine/scene/Proxy.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string firstLine(const std::string& s)
{
    return s.substr(0, s.find('\n'));
}

// A world whose scene is current and a pool of n copies begun in it.
struct FXWorld : GadgetWorld
{
    eRef<eAddFX> fx = new eAddFX();
    explicit FXWorld(int n = 2) : GadgetWorld("")
    {
        scene->setAsCurrent();
        fx->setName(eString("fx"));
        fx->numCopies = n;
    }
    ~FXWorld()
    {
        if (fx->_root)
            fx->end(actor, nullptr);
    }
    int rootGroups() const
    {
        int n = 0;
        for (int i = 0; i < scene->numChildren(); ++i)
            n += scene->getIthChild(i)->name == eAddFX::ROOT_GROUP_NAME;
        return n;
    }
};

eSRP at(float x, float scale = 1.0f)
{
    return eSRP(eQuat::identityQuat, ePoint3(x, 2.0f, 3.0f), scale);
}
} // namespace

// A full pool answers null; a copy disabled by its effect is the next one
// handed out. Copies are parked disabled under the shared root.
TEST(AddFX, PoolHandsOutFreeCopies)
{
    FXWorld w;
    w.fx->begin(w.actor, nullptr);
    ASSERT_EQ(w.fx->_instances.length(), 2);
    ASSERT_NE(w.fx->_root, nullptr);
    EXPECT_EQ(w.fx->_root->name, eAddFX::ROOT_GROUP_NAME);
    EXPECT_EQ(w.fx->getNumInstances(), 2);
    for (int i = 0; i < 2; ++i)
    {
        Actor* c = w.fx->_instances[i].get();
        EXPECT_FALSE(c->isEnabled());
        EXPECT_EQ(c->getParent(), w.fx->_root);
        EXPECT_FALSE(w.fx->isActive(c));
    }
    EXPECT_FALSE(w.fx->isActive(nullptr));

    eTransform* node = new eTransform(eString("spot"), w.actor);
    node->worldSRP = at(7.0f);
    Actor* a = w.fx->playAtNode(node);
    Actor* b = w.fx->attachAndPlayAtNode(node);
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(w.fx->playAtNode(node), nullptr);
    EXPECT_EQ(w.fx->allocEffect(), nullptr);
    EXPECT_TRUE(w.fx->isActive(a));
    EXPECT_EQ(a->getParent(), w.fx->_root);
    EXPECT_EQ(a->worldSRP, at(7.0f));
    EXPECT_EQ(b->getParent(), node); // follows the node from its origin
    EXPECT_EQ(b->localSRP, eSRP(eCtorIDENTITY));

    // The effect ends by disabling its own actor: that copy plays next.
    b->setEnable(false);
    EXPECT_EQ(w.fx->playAtNode(node), b);
    w.fx->disableTarget(a);
    EXPECT_EQ(a->getParent(), nullptr);
    w.fx->attachAndPlayAt(at(1.0f));
    EXPECT_TRUE(a->isEnabled());
    EXPECT_EQ(a->getParent(), w.fx->_root);

    // Moving a copy: only a playing copy under another parent moves.
    eTransform* other = new eTransform(eString("other"), w.actor);
    w.fx->reparentToNode(node, b); // already there
    EXPECT_EQ(b->getParent(), node);
    w.fx->reparentToNode(other, b);
    EXPECT_EQ(b->getParent(), other);
    w.fx->disableTarget(b);
    w.fx->reparentToNode(other, b); // no parent
    EXPECT_EQ(b->getParent(), nullptr);

    // launch parks every copy again.
    w.fx->launch();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(w.fx->_instances[i]->isEnabled());
        EXPECT_EQ(w.fx->_instances[i]->getParent(), nullptr);
    }

    // Null arguments play nothing.
    EXPECT_EQ(w.fx->playAtNode(nullptr), nullptr);
    EXPECT_EQ(w.fx->attachAndPlayAtNode(nullptr), nullptr);
    EXPECT_EQ(w.fx->playAtGround(node, nullptr), nullptr);
}

// How a play places the copy: the placement as given, scale forced to 1,
// or left where its restart put it (its initial placement).
TEST(AddFX, PlayPlacement)
{
    struct Case
    {
        bool applySRP, ignoreScale;
        eSRP expected;
    } cases[] = {
        {true, false, at(5.0f, 3.0f)},
        {true, true, at(5.0f, 1.0f)},
        {false, false, at(-6.0f, 0.5f)}, // the copy's initial placement
    };
    for (const Case& c : cases)
    {
        FXWorld w(1);
        w.fx->begin(w.actor, nullptr);
        Actor* copy = w.fx->_instances[0].get();
        copy->setInitialSRP(at(-6.0f, 0.5f));
        w.fx->attachAndPlayAt(at(-4.0f, 2.0f));
        w.fx->disableTarget(copy);
        w.fx->applyPlaySRP = c.applySRP;
        w.fx->ignoreScale = c.ignoreScale;
        w.fx->attachAndPlayAt(at(5.0f, 3.0f));
        EXPECT_TRUE(copy->isEnabled());
        EXPECT_EQ(copy->localSRP, c.expected) << c.applySRP << c.ignoreScale;
        if (c.applySRP)
        {
            EXPECT_EQ(copy->worldSRP, c.expected) << c.ignoreScale;
        }
    }
}

// Pools without a root name share one group; a second begin changes
// nothing; a named root must exist.
TEST(AddFX, RootGroups)
{
    FXWorld w(1);
    eRef<eAddFX> other = new eAddFX();
    w.fx->begin(w.actor, nullptr);
    other->begin(w.actor, nullptr);
    EXPECT_EQ(other->_root, w.fx->_root);
    EXPECT_EQ(w.rootGroups(), 1);
    EXPECT_EQ(w.fx->_root->numChildren(), 2);
    w.fx->begin(w.actor, nullptr);
    EXPECT_EQ(w.fx->_instances.length(), 1);
    other->end(w.actor, nullptr);

    // A clone of the actor shares the pool.
    eCloner cloner;
    EXPECT_EQ(w.fx->clone(cloner), w.fx.get());

    eGroup* own = new eGroup(eString("sparks"), w.actor);
    eRef<eAddFX> named = new eAddFX();
    named->rootName = "sparks";
    named->begin(w.actor, nullptr);
    EXPECT_EQ(named->_root, own);
    named->end(w.actor, nullptr);

    eRef<eAddFX> missing = new eAddFX();
    missing->rootName = "x";
    testing::internal::CaptureStdout();
    const std::string text = FATAL_TEXT(missing->begin(w.actor, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(firstLine(text), "no group 'x' was found");
}

// Archives whose top node is not an actor stop before anything is played.
TEST(AddFX, ArchiveMustHoldAnActor)
{
    ForgetArchives forget("fxtest_");
    FXWorld w(2);
    theFactory.addExternal(eString("fxtest_group.ar"), new eGroup(), &loadFxObjectProxy);
    w.fx->fxArName = "fxtest_group.ar";
    EXPECT_EQ(firstLine(FATAL_TEXT(w.fx->begin(w.actor, nullptr))), "there must be Actor inside 'fxtest_group.ar'");
    EXPECT_EQ(w.fx->_instances.length(), 0);

    // A missing archive is the loader's error, naming the file.
    FXWorld none(1);
    none.fx->fxArName = "fxtest_missing.ar";
    testing::internal::CaptureStdout();
    const std::string missing = FATAL_TEXT(none.fx->begin(none.actor, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(missing.find("fx/fxtest_missing"), std::string::npos) << missing;
    EXPECT_EQ(none.fx->_root->numChildren(), 0);

    eRef<Actor> effect = new Actor();
    effect->setName("dust");
    theFactory.addExternal(eString("fxtest_actor.ar"), effect.get(), &loadFxObjectProxy);
    FXWorld ok(2);
    ok.fx->fxArName = "fxtest_actor.ar";
    ok.fx->nodeName = "puff";
    ok.fx->begin(ok.actor, nullptr);
    ASSERT_EQ(ok.fx->_instances.length(), 2);
    EXPECT_NE(ok.fx->_instances[0].get(), ok.fx->_instances[1].get());
    EXPECT_EQ(ok.fx->_instances[1]->name, "puff");
    EXPECT_EQ(ok.fx->getInstanceDescription(), "fxtest_actor.ar using ");
}

// Without a box to search the ground, the copy plays at the node itself.
TEST(AddFX, GroundWithoutBoxPlaysAtTheNode)
{
    FXWorld w(1);
    w.fx->begin(w.actor, nullptr);
    eTransform* node = new eTransform(eString("hoof"), w.actor);
    node->worldSRP = at(9.0f, 2.0f);
    testing::internal::CaptureStdout();
    Actor* c = w.fx->playAtGround(node, w.actor);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->worldSRP, eSRP(eQuat::identityQuat, at(9.0f).position, 1.0f));
}

// The footprints' and the physics' effect slots play through the pool; a
// gadget that is not a pool plays nothing.
TEST(AddFX, SlotsOfFootprintsAndPhysics)
{
    FXWorld w(2);
    w.fx->begin(w.actor, nullptr);
    ASSERT_NE(eFootPrints::_Hooks.attachAndPlayAt, nullptr);
    ASSERT_NE(eBasePhysics::_Hooks.playFX, nullptr);
    eFootPrints::_Hooks.attachAndPlayAt(w.fx.get(), at(1.0f));
    eBasePhysics::_Hooks.playFX(w.fx.get(), at(2.0f));
    EXPECT_EQ(w.fx->_instances[0]->worldSRP, at(1.0f));
    EXPECT_EQ(w.fx->_instances[1]->worldSRP, at(2.0f));
    EXPECT_EQ(w.fx->allocEffect(), nullptr);
    eRef<Gadget> plain = new Gadget();
    eBasePhysics::_Hooks.playFX(plain.get(), at(3.0f));
    eBasePhysics::_Hooks.playFX(nullptr, at(3.0f));
}
