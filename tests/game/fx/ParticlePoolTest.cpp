// Particle pools: the code-side container and the script gadget, over an
// emitter file the resource factory hands out: copies made once, fired
// round robin (the oldest restarted), placed under a node or at its world
// position, hidden or detached on restart, and their fatal errors.
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "game/fx/ManagedParticleContainer.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleManager.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{

// SetUp registers both paths with the factory, so the pools find these objects by name. Any other
// path, such as none.ar in the error tests, finds nothing.
const char* const kPuff = "particle/test/pool_puff.ar";
const char* const kNotEmitter = "particle/test/pool_group.ar";

// Each test runs in a fresh current scene with its own factory entries. Pools are built inside the
// tests, so settings can be changed before create or begin.
struct ParticlePools : ::testing::Test
{
    eRef<eScene> scene;
    eScene* previous = nullptr;
    eRef<ePointEmiter> source = new ePointEmiter();

    void SetUp() override
    {
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        // The fixture keeps its own reference to the emitter, so a test can tell a pool's copy
        // from the object it was made from. The plain group below exists to be of the wrong class.
        theFactory.addExternal(eString(kPuff), source.get(), &loadArchive);
        theFactory.addExternal(eString(kNotEmitter), new eGroup(), &loadArchive);
    }
    void TearDown() override
    {
        // Dropping the entries here keeps one test's source emitter from being found under the
        // same path by the next.
        theFactory.purge();
        if (previous)
            previous->setAsCurrent();
    }

    // Returns the manager before begin, because the pool is built there from these fields. Offset,
    // scale and rotation handling stay at their defaults unless a test sets them.
    eRef<eParticleManager> manager(int count, bool sceneRoot, bool managerUpdate)
    {
        eRef<eParticleManager> m = new eParticleManager();
        m->particleName = kPuff;
        m->maxNumParticles = count;
        m->attachToSceneRoot = sceneRoot;
        m->managerUpdate = managerUpdate;
        return m;
    }
    static void attach(eParticleManager* m, eGroup* target)
    {
        // Goes through the message handler, the way a script reaches the gadget, so the dispatch
        // on the message name is tested along with the placing.
        eRefMsg msg("attachTo", target);
        m->vhandler(&msg);
    }
};

} // namespace

TEST_F(ParticlePools, ContainerFiresRoundRobinUnderItsGroup)
{
    eRef<eGroup> group = new eGroup();
    eRef<eManagedParticleContainer> pool = new eManagedParticleContainer();
    // Every copy sits under a transform of its own, which is why three copies give the group
    // exactly three children.
    pool->create(eString(kPuff), 3, group.get());
    ASSERT_EQ(pool->emitters.length(), 3);
    ASSERT_EQ(group->numChildren(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pool->transforms[i]->getName(), eString("$pmt"));
        EXPECT_EQ(pool->emitters[i]->getParent(), pool->transforms[i].get());
        EXPECT_TRUE(pool->emitters[i]->flags & eNode::NO_COMMIT);
    }
    // Shots 0, 1 and 2 use copies 0, 1 and 2. Shot 3 wraps round to copy 0 and moves its x from 0
    // to 3, which leaves 1 as the next index.
    for (int i = 0; i < 4; ++i)
        pool->restartAndPlay(ePoint3(float(i), 0.0f, 0.0f));
    // The fourth shot took copy 0 again; copies 1 and 2 kept their places.
    EXPECT_EQ(pool->transforms[0]->getLocalPos().x, 3.0f);
    EXPECT_EQ(pool->transforms[1]->getLocalPos().x, 1.0f);
    // The calls pass only a position, so 0.15 is the scale the container applies by itself.
    EXPECT_EQ(pool->transforms[0]->getLocalScl(), 0.15f);
    EXPECT_EQ(pool->nextIndex, 1);

    pool->disableAll();
    // The mask fails the check if either flag is left, so disableAll has to clear the restart flag
    // as well as the current one.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pool->transforms[i]->flags & (eNode::ENABLED | eNode::ENABLED_ON_RESTART));

    // One copy: the factory's private copy, nothing cloned from it.
    eRef<eManagedParticleContainer> single = new eManagedParticleContainer();
    // A null group is accepted: the pool is still built, just not placed under anything.
    single->create(eString(kPuff), 1, nullptr);
    ASSERT_EQ(single->emitters.length(), 1);
    EXPECT_NE(single->emitters[0].get(), source.get());
    // The copy is a different object from the registered emitter but names it as its prototype.
    EXPECT_EQ(single->emitters[0]->prototype, source.get());
}

TEST_F(ParticlePools, ContainerErrors)
{
    eRef<eManagedParticleContainer> pool = new eManagedParticleContainer();
    // This path was never registered. The count is valid, so the missing emitter alone causes the
    // error.
    EXPECT_FATAL(pool->create(eString("particle/test/none.ar"), 2, nullptr),
                 " Particle particle/test/none.ar not found !");
    // Here the emitter exists and the count of 0 is what is refused.
    EXPECT_THAT(FATAL_TEXT(pool->create(eString(kPuff), 0, nullptr)), ::testing::HasSubstr("at least one"));
}

TEST_F(ParticlePools, ManagerFiresUnderTheTargetAndDetachesOnRestart)
{
    eRef<eParticleManager> m = manager(3, false, false);
    m->begin(nullptr, nullptr);
    ASSERT_EQ(m->emitters.length(), 3);
    m->begin(nullptr, nullptr); // a second begin keeps the pool
    EXPECT_EQ(m->emitters.length(), 3);
    // One target more than there are copies, so the last attach has to take a copy that is already
    // in use.
    eRef<eGroup> targets[4] = {new eGroup(), new eGroup(), new eGroup(), new eGroup()};
    for (auto& t : targets)
        attach(m.get(), t.get());
    // Copy 0 was under targets[0] first. Firing it again moves it to targets[3] and leaves the
    // other two where they were.
    EXPECT_EQ(m->emitters[0]->getParent(), targets[3].get()); // copy 0 restarted at the fourth
    EXPECT_EQ(m->emitters[1]->getParent(), targets[1].get());
    EXPECT_EQ(m->emitters[2]->getParent(), targets[2].get());
    EXPECT_EQ(m->getNumInstances(), 3);
    EXPECT_EQ(m->getInstanceDescription(), eString(kPuff));
    // Without scene-root placement the emitters hang directly under the targets, so restart has to
    // take them off again.
    m->restart();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->emitters[i]->getParent(), nullptr);
}

TEST_F(ParticlePools, ManagerPlacesCopiesAtTheSceneRoot)
{
    eRef<eParticleManager> m = manager(2, true, false);
    // These three fields are set before begin. The offset is given in the target's own frame, as
    // the checks on the turned position show.
    m->offsetX = 10.0f;
    m->scale = 2.0f;
    m->ignoreRotation = true;
    m->begin(nullptr, nullptr);
    // The group is looked up by name in the current scene, which is also how the test can see that
    // begin created it.
    eGroup* root = static_cast<eGroup*>(scene->findNode(eString("ParticleManagerTransforms")));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->numChildren(), 2);
    // A second manager shares the scene's group.
    eRef<eParticleManager> other = manager(1, true, false);
    other->begin(nullptr, nullptr);
    EXPECT_EQ(other->rootGroup.get(), root);

    eRef<eTransform> target = new eTransform();
    target->setPos(ePoint3(100.0f, 0.0f, 0.0f));
    target->setRot(eQuat(0.0f, 0.0f, 0.70710678f, 0.70710678f)); // a quarter turn about z
    attach(m.get(), target.get());
    eTransform* t = m->transforms[0].get();
    EXPECT_EQ(m->emitters[0]->getParent(), t);
    // The offset turns with the node (the engine's sense of a quarter turn);
    // the copy itself is drawn unrotated.
    const ePoint3 turned = target->getLocalRot() * ePoint3(10.0f, 0.0f, 0.0f);
    // Only the length of the turned offset is fixed here. Its sign comes from the engine's own
    // rotation, and the position check below reuses that value.
    EXPECT_NEAR(std::fabs(turned.y), 10.0f, 1e-3f);
    // A quarter turn moves the whole offset from x to y, so x stays at the target's 100.
    EXPECT_NEAR(t->getLocalPos().x, 100.0f, 1e-3f);
    EXPECT_NEAR(t->getLocalPos().y, turned.y, 1e-3f);
    EXPECT_EQ(t->getLocalRot().w, 1.0f);
    EXPECT_EQ(t->getLocalScl(), 2.0f);
    m->restart();
    // In this mode restart switches off the copy's transform, where the other mode detaches the
    // emitter.
    EXPECT_FALSE(t->isEnabled());
}

TEST_F(ParticlePools, ManagerErrors)
{
    eRef<eParticleManager> bad = manager(3, false, false);
    bad->particleName = kNotEmitter;
    EXPECT_THAT(FATAL_TEXT(bad->begin(nullptr, nullptr)),
                ::testing::HasSubstr("Particle manager support only eParticleEmiter class. "
                                     "particle/test/pool_group.ar is not such class ! "));
    // A missing file ends in the same message as a wrong class, unlike the container, which
    // reports it as not found.
    bad->particleName = "particle/test/none.ar";
    EXPECT_THAT(FATAL_TEXT(bad->begin(nullptr, nullptr)), ::testing::HasSubstr("none.ar is not such class ! "));
    EXPECT_THAT(FATAL_TEXT(manager(0, false, false)->begin(nullptr, nullptr)), ::testing::HasSubstr("at least one"));
    // begin accepts this pair of settings. The error comes only when a copy is attached, so the
    // attach call is the one being checked.
    eRef<eParticleManager> m = manager(1, false, true);
    m->begin(nullptr, nullptr);
    eRef<eGroup> target = new eGroup();
    EXPECT_THAT(FATAL_TEXT(attach(m.get(), target.get())),
                ::testing::HasSubstr("_managerUpdate can be used only with attachToSceenRoot == true \n"));
}
