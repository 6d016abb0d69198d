// The flocking base: the shared registry of animals, the gait commands, the
// fault for an animal without a record and the flocking area from misc.ini.
#include "engine/script/support/CompileSupport.h"
#include "../../support/TestSupport.h"

#include "engine/app/MiscINI.h"
#include "engine/core/EnumMsg.h"
#include "game/riding/BoidsBase.h"
#include "engine/scene/Scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// Beginning the actor is what enters its boid in the shared registry. Destroying the fixture takes
// it out again, so the tests control registration through object lifetime.
struct Animal : ScriptActorWorld
{
    // `props` is spliced into the actor's body after the gadget line, so each entry has to end
    // with its own newline.
    explicit Animal(const char* name, const char* props = "")
    {
        if (!compileActor(std::string("actor Animal {\n  gadget eBoidsBase boid\n") + props + "}\n"))
            return;
        actor->name = eString(name);
        // Must come before begin(), since the gadget's prevPos is expected to start at this
        // position.
        actor->setInitialPos(ePoint3(1.0f, 2.0f, 3.0f));
        begin();
    }
    eBoidsBase* boid() const { return gadget<eBoidsBase>(); }
};

// Walks the array in storage order but prints each record's stored index, so a record that has
// changed slots shows up as a mismatch.
std::string registry()
{
    std::string s;
    for (const eBoidInfo& b : eBoidsBase::_Boids)
        s += std::string(s.empty() ? "" : " ") + b.actor->name.c_str() + ":" + std::to_string(b.index);
    return s;
}
} // namespace

TEST(BoidsBase, RegistryKeepsBegunAnimalsAndEndingMovesTheLastIntoTheGap)
{
    auto first = std::make_unique<Animal>("first");
    auto second = std::make_unique<Animal>("second", "  prop boid.predator = true\n");
    auto third = std::make_unique<Animal>("third");
    EXPECT_EQ(registry(), "first:0 second:1 third:2");
    EXPECT_TRUE(eBoidsBase::_Boids[1].predator);
    EXPECT_FALSE(eBoidsBase::_Boids[0].predator);
    EXPECT_EQ(eBoidsBase::_Boids[0].classId, eBoidsBase::_TypeInfo.UID);
    first.reset();
    // The last record fills slot 0 but keeps index 2, so the index is not a position in the array.
    EXPECT_EQ(registry(), "third:2 second:1");
    third.reset();
    EXPECT_EQ(registry(), "second:1");
    second.reset();
    EXPECT_TRUE(eBoidsBase::_Boids.isEmpty());
    // Removing the last animal also releases the storage, not just the length.
    EXPECT_EQ(eBoidsBase::_Boids.capacity, 0);
}

TEST(BoidsBase, RestartClearsTheRecordAndPauseHoldsUntilTheNext)
{
    Animal a("a");
    eBoidsBase* g = a.boid();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->velocityRun, 20.0f);
    EXPECT_FLOAT_EQ(g->mateDistance, 400.0f);
    EXPECT_FLOAT_EQ(g->rotationInterpolationFactor, 0.001f);
    eBoidInfo& b = g->getBoid();
    EXPECT_EQ(b.state, eBoidInfo::STAND);
    EXPECT_LT((g->prevPos - ePoint3(1.0f, 2.0f, 3.0f)).length(), 1e-3f);

    g->run();
    EXPECT_EQ(b.command, eBoidInfo::RUN);
    // run() is only checked for the command it leaves, so state and speed are set by hand to give
    // pause() and restart() something to reset.
    b.state = eBoidInfo::RUN;
    b.speed = 7.0f;
    g->pause();
    EXPECT_EQ(b.state, eBoidInfo::STAND);
    EXPECT_EQ(b.command, eBoidInfo::NONE);
    EXPECT_TRUE(b.paused);
    // Gait commands are still recorded while paused: the later one replaces the earlier, and
    // neither lifts the pause.
    g->walk();
    g->standby();
    EXPECT_EQ(b.command, eBoidInfo::STAND);
    EXPECT_TRUE(b.paused);

    b.completed = true;
    g->timeAccumulator = 0.5f;
    g->restart();
    EXPECT_FALSE(b.paused);
    EXPECT_FALSE(b.completed);
    EXPECT_EQ(b.speed, 0.0f);
    EXPECT_EQ(b.command, eBoidInfo::NONE);
    EXPECT_EQ(g->timeAccumulator, 0.0f);
    EXPECT_EQ(b.index, 0);
}

TEST(BoidsBase, AnAnimalWithoutARecordIsFatal)
{
    // Never begun, so it has no registry record for walk() to find.
    eRef<eBoidsBase> loose = new eBoidsBase();
    EXPECT_THAT(FATAL_TEXT(loose->walk()), testing::HasSubstr("getBoid() error!"));
}

TEST(BoidsBase, FlockingAreaComesFromMiscIniWithDefaults)
{
    eEnumMsg e;
    // Emptied first so that settings loaded earlier cannot hide the defaults.
    theMiscINI.free();
    eBoidsBase::handler(nullptr, &e);
    EXPECT_FLOAT_EQ(eBoidsBase::_LevelBounds.min.x, -5000.0f);
    EXPECT_FLOAT_EQ(eBoidsBase::_LevelBounds.min.y, -5000.0f);
    EXPECT_FLOAT_EQ(eBoidsBase::_LevelBounds.max.x, 5000.0f);
    EXPECT_FLOAT_EQ(eBoidsBase::_LevelBounds.max.y, 5000.0f);
    theMiscINI.loadFile("?mapMin = \"[-100, -200]\"\nmapMax = \"[300, 400]\"\n");
    eEnumMsg e2;
    eBoidsBase::handler(nullptr, &e2);
    // The bounds are static and already filled in, so they outlast the ini data, and also this
    // test.
    theMiscINI.free();
    EXPECT_FLOAT_EQ(eBoidsBase::_LevelBounds.min.x, -100.0f);
    EXPECT_FLOAT_EQ(eBoidsBase::_LevelBounds.min.y, -200.0f);
    EXPECT_FLOAT_EQ(eBoidsBase::_LevelBounds.max.x, 300.0f);
    EXPECT_FLOAT_EQ(eBoidsBase::_LevelBounds.max.y, 400.0f);
}
