// The herd: half-frame steps with a carried remainder, the fence line that
// only completed foals pass, the standby stop, the stop before a close
// predator, and the foal counts.
#include "engine/script/support/CompileSupport.h"

#include "engine/anim/Animate.h"
#include "engine/app/MiscINI.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/riding/HorseBoids.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> theHerdEvents;

int logHerdEvent(eObject*, eMsg* msg)
{
    if (msg->sender && msg->sender->instanceOf(&Gadget::_TypeInfo))
        theHerdEvents.push_back(msg->name.c_str());
    return -1;
}

// The meadow: the fence is y = 0, the gate from x = 0 to x = 500.
struct Meadow
{
    Meadow()
    {
        theMiscINI.loadFile("?fence1 = \"[0, 0]\"\nfence2 = \"[500, 0]\"\n"
                            "mapMin = \"[-4000, -4000]\"\nmapMax = \"[4000, 4000]\"\n");
        theHerdEvents.clear();
    }
    // Kept loaded: every compiled herd script reads the layout again.
    ~Meadow() { theMiscINI.free(); }
};

struct Horse : ScriptActorWorld
{
    Horse(const ePoint3& at, const char* props = "", const char* gadget = "eHorseBoids")
    {
        if (!compileActor(std::string("actor Foal {\n  gadget ") + gadget + " boid\n" + props + "}\n"))
            return;
        actor->setInitialPos(at);
        actor->addListener(nullptr, logHerdEvent, nullptr, nullptr);
        begin();
    }
    eHorseBoids* herd() const { return gadget<eHorseBoids>(); }
    eBoidInfo& boid() const { return herd()->getBoid(); }
    ePoint3 pos() const { return actor->localSRP.position; }
    // One update with this animation delta; the tree's update is stood in
    // for by taking the local pose as the world pose.
    void tick(float delta)
    {
        eAnimate clock;
        clock.update(delta, 0.0f, nullptr);
        herd()->update(&clock);
        actor->worldSRP = actor->localSRP;
    }
};

std::string events()
{
    std::string s;
    for (const std::string& e : theHerdEvents)
        s += (s.empty() ? "" : " ") + e;
    theHerdEvents.clear();
    return s;
}
} // namespace

TEST(Herd, StepsAreHalfFramesWithTheRemainderCarriedAndAtMostFourAnUpdate)
{
    Meadow m;
    Horse h(ePoint3(2000.0f, 0.0f, 7.0f)); // on the fence line: each step counts inside time
    ASSERT_NE(h.herd(), nullptr);
    h.boid().completed = true;
    h.herd()->walk();
    h.tick(0.4f);
    EXPECT_FLOAT_EQ(h.herd()->timeAccumulator, 0.4f);
    EXPECT_FLOAT_EQ(h.herd()->insideTime, 0.0f);
    h.tick(0.4f);
    EXPECT_NEAR(h.herd()->timeAccumulator, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(h.herd()->insideTime, 0.5f);
    h.herd()->timeAccumulator = 0.0f;
    h.tick(3.0f);
    EXPECT_FLOAT_EQ(h.herd()->insideTime, 2.5f); // two frames: four steps
    EXPECT_FLOAT_EQ(h.herd()->timeAccumulator, 0.0f);
    EXPECT_FLOAT_EQ(h.pos().z, 7.0f); // the height kept
    // Without a predator nothing is undefined.
    EXPECT_TRUE(std::isfinite(h.pos().x) && std::isfinite(h.pos().y));
}

TEST(Herd, OnlyACompletedFoalPassesTheFenceLine)
{
    Meadow m;
    Horse h(ePoint3(2000.0f, 3.0f, 0.0f));
    h.boid().dir = ePoint3(0.0f, -1.0f, 0.0f);
    h.herd()->run();
    for (int i = 0; i < 10; ++i)
    {
        h.tick(2.0f);
        if (h.boid().completed)
            break;
        ASSERT_GE(h.pos().y, 0.0f) << i;
    }
    EXPECT_TRUE(h.boid().completed);
    EXPECT_NE(events().find("foalCompleted"), std::string::npos);
    EXPECT_EQ(h.herd()->getNumFoals(), 0);
    EXPECT_EQ(h.herd()->getMaxNumFoals(), 1);
    h.herd()->run();
    for (int i = 0; i < 20; ++i)
        h.tick(2.0f);
    EXPECT_LT(h.pos().y, -10.0f);
    EXPECT_EQ(events().find("foalCompleted"), std::string::npos); // once only
}

TEST(Herd, StandbyStopsTheFoalInOneStep)
{
    Meadow m;
    Horse h(ePoint3(2000.0f, 2000.0f, 0.0f));
    h.herd()->walk();
    for (int i = 0; i < 10; ++i)
        h.tick(1.0f);
    EXPECT_EQ(h.boid().state, eBoidInfo::WALK);
    EXPECT_EQ(events(), "beginWalk");
    h.herd()->standby();
    h.tick(0.5f);
    EXPECT_FLOAT_EQ(h.boid().speed, 0.0f);
    EXPECT_EQ(h.boid().state, eBoidInfo::STAND);
    EXPECT_EQ(h.boid().command, eBoidInfo::NONE);
    EXPECT_EQ(events(), "beginStand");
}

TEST(Herd, AFoalHeadingAtAClosePredatorDoesNotMoveAndCountsLeaveThePredatorOut)
{
    Meadow m;
    Horse foal(ePoint3(0.0f, 2000.0f, 0.0f));
    Horse predator(ePoint3(0.0f, 2200.0f, 0.0f), "  prop boid.predator = true\n");
    Horse other(ePoint3(-3000.0f, 3000.0f, 0.0f), "", "eBoidsBase");
    foal.boid().dir = ePoint3(0.0f, 1.0f, 0.0f);
    foal.boid().speed = 5.0f;
    foal.boid().state = eBoidInfo::WALK;
    const ePoint3 before = foal.pos();
    foal.tick(0.5f);
    EXPECT_FLOAT_EQ(foal.pos().x, before.x);
    EXPECT_FLOAT_EQ(foal.pos().y, before.y);
    EXPECT_GT(foal.boid().speed, 5.0f); // afraid: blending towards a run
    EXPECT_EQ(events(), "beginStand");

    EXPECT_EQ(foal.herd()->getNumFoals(), 1);
    EXPECT_EQ(predator.herd()->getMaxNumFoals(), 1);
    // The predator's own update moves nothing.
    const ePoint3 p = predator.pos();
    predator.tick(2.0f);
    EXPECT_EQ(predator.pos().y, p.y);

    // A predator standing on the foal gives no flight and no fault.
    predator.actor->worldSRP.position = foal.actor->worldSRP.position;
    foal.tick(2.0f);
    EXPECT_TRUE(std::isfinite(foal.pos().x) && std::isfinite(foal.pos().y));
    EXPECT_TRUE(std::isfinite(foal.boid().dir.x));
}
