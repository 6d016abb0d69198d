// The butterfly swarm: its size, the ground refresh in turn, one swarm per
// gadget however often it begins, the wait for the rider or "activate", the
// shyness radius and the fade with the camera's distance.
#include "engine/script/support/CompileSupport.h"

#include "engine/anim/Animate.h"
#include "engine/core/Random.h"
#include "game/riding/Butterflies.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A zone with its swarm, the camera of an application and an avatar the
// test moves by hand.
struct Meadow : ScriptActorWorld
{
    std::unique_ptr<CompiledScript> butterfly;
    eGameApplication* app = nullptr;
    eRef<eObserver> camera = new eObserver();
    eRef<eTransform> rider = new eTransform();

    explicit Meadow(int count, bool wait = false)
    {
        eRnd::randomSeed = 18;
        butterfly = std::make_unique<CompiledScript>("actor Butterfly {\n}\n");
        cacheScript(eString("fly/butterfly.def"), butterfly->script.get());
        app = new eGameApplication();
        app->observer = camera.get();
        rider->worldSRP.position = ePoint3(0.0f, 20000.0f, 0.0f); // far away
        const std::string source = "actor Zone {\n  gadget eButterflies swarm\n"
                                   "  prop swarm.actorName = \"fly/butterfly.def\"\n"
                                   "  prop swarm.numButterflies = " +
                                   std::to_string(count) + "\n  prop swarm.waitForEvent = " +
                                   (wait ? "true" : "false") + "\n}\n";
        if (!compileActor(source))
            return;
        actor->setInitialPos(ePoint3(100.0f, 200.0f, 0.0f));
        begin();
        swarm()->setAvatarOverride(rider.get());
        settle();
    }
    ~Meadow() { delete app; }

    eButterflies* swarm() const { return gadget<eButterflies>(); }
    eButterflies::Butterfly& fly(int i) const { return swarm()->butterflies[i]; }
    // Stands in for the tree's update: the butterflies place themselves in
    // world coordinates.
    void settle()
    {
        for (eButterflies::Butterfly& b : swarm()->butterflies)
            b.actor->worldSRP = b.actor->localSRP;
    }
    void tick(float delta = 1.0f)
    {
        eAnimate clock;
        clock.update(delta, 0.0f, nullptr);
        swarm()->update(&clock);
        settle();
    }
    int landed() const
    {
        int n = 0;
        for (const eButterflies::Butterfly& b : swarm()->butterflies)
            n += b.state == eButterflies::LANDED;
        return n;
    }
};
} // namespace

TEST(Butterflies, OneGivesFourPlacedOnceAndRefreshedOneAnUpdate)
{
    Meadow m(1);
    ASSERT_NE(m.swarm(), nullptr);
    ASSERT_EQ(m.swarm()->butterflies.length(), 4);
    EXPECT_EQ(m.actor->numChildren(), 4);
    for (const eButterflies::Butterfly& b : m.swarm()->butterflies)
    {
        EXPECT_EQ(b.actor->getParent(), m.actor);
        const ePoint3 p = b.actor->getInitialPos() - ePoint3(100.0f, 200.0f, 128.0f);
        EXPECT_LE(p.length(), 2000.0f + 0.01f);
        EXPECT_GE(b.actor->getInitialScl(), 0.5f);
        EXPECT_LE(b.actor->getInitialScl(), 1.0f);
        // Launched flying or landed, each with a timer of its own.
        EXPECT_TRUE(b.state == eButterflies::FLYING || b.state == eButterflies::LANDED);
        EXPECT_GT(b.timer, 0.0f);
    }
    for (int i = 1; i <= 5; ++i)
    {
        m.tick();
        EXPECT_EQ(m.swarm()->refreshIndex, i % 4) << i;
    }
    // The state entered again: the swarm stays one swarm.
    m.actor->end();
    m.actor->begin();
    EXPECT_EQ(m.swarm()->butterflies.length(), 4);
    EXPECT_EQ(m.actor->numChildren(), 4);
}

TEST(Butterflies, NoneRunsWithoutFault)
{
    Meadow m(0);
    ASSERT_NE(m.swarm(), nullptr);
    EXPECT_EQ(m.swarm()->butterflies.length(), 0);
    m.tick();
    m.tick();
    EXPECT_EQ(m.swarm()->refreshIndex, 0);
}

TEST(Butterflies, WaitingSwarmStaysDownUntilTheRiderComesOrActivate)
{
    Meadow m(3, true);
    ASSERT_EQ(m.landed(), 12);
    for (int i = 0; i < 200; ++i)
        m.tick();
    EXPECT_EQ(m.landed(), 12);

    // The rider near one butterfly: inside about 1500 it rises, outside not.
    const ePoint3 p = m.fly(0).actor->worldSRP.position;
    m.rider->worldSRP.position = p + ePoint3(1600.0f, 0.0f, 0.0f);
    m.tick();
    EXPECT_EQ(m.fly(0).state, eButterflies::LANDED);
    m.rider->worldSRP.position = p + ePoint3(1400.0f, 0.0f, 0.0f);
    m.tick();
    EXPECT_EQ(m.fly(0).state, eButterflies::TAKING_OFF);

    // "activate": the rest count down from then and leave in waves, the
    // first after two frames, all within six.
    m.rider->worldSRP.position = ePoint3(0.0f, 20000.0f, 0.0f);
    const int down = m.landed(); // the rider raised fly(0) and its neighbours
    ASSERT_GT(down, 2);
    m.swarm()->activate();
    m.tick();
    EXPECT_EQ(m.landed(), down);
    m.tick();
    EXPECT_GT(m.landed(), 0);
    EXPECT_LT(m.landed(), down);
    for (int i = 0; i < 4; ++i)
        m.tick();
    EXPECT_EQ(m.landed(), 0);
}

TEST(Butterflies, ShrinkWithTheCameraDistanceAndSwitchOffFar)
{
    Meadow m(1);
    eButterflies::Butterfly& b = m.fly(0);
    b.state = eButterflies::LANDED;
    b.timer = 1000.0f;
    struct Case
    {
        float distance;
        float scale; // of the butterfly's own
        bool enabled;
    };
    for (const Case& c : {Case{4000.0f, 1.0f, true}, Case{6500.0f, 0.5f, true}, Case{7600.0f, 0.1333f, true},
                          Case{7800.0f, 0.0667f, false}})
    {
        m.camera->localSRP.position = b.actor->worldSRP.position + ePoint3(c.distance, 0.0f, 0.0f);
        m.tick();
        EXPECT_NEAR(b.actor->localSRP.scale, b.scale * c.scale, 1e-3f) << c.distance;
        EXPECT_EQ(b.actor->isEnabled(), c.enabled) << c.distance;
    }
    // Far beyond the zone's edge the whole swarm rests.
    const ePoint3 before = b.actor->localSRP.position;
    m.camera->localSRP.position = ePoint3(100.0f, 200.0f, 0.0f) + ePoint3(0.0f, 10100.0f, 0.0f);
    b.actor->localSRP.position = before + ePoint3(5.0f, 0.0f, 0.0f);
    m.tick();
    EXPECT_FLOAT_EQ(b.actor->localSRP.position.x, before.x + 5.0f);
}

TEST(Butterflies, FlightFollowsTheSeed)
{
    auto run = [] {
        Meadow m(2);
        for (int i = 0; i < 120; ++i)
            m.tick();
        std::string s;
        for (const eButterflies::Butterfly& b : m.swarm()->butterflies)
            s += std::to_string(b.state) + ":" + std::to_string(b.actor->localSRP.position.x) + " ";
        return s;
    };
    EXPECT_EQ(run(), run());
}
