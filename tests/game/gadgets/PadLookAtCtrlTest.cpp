// The player's head: objects of interest that ask to be looked at, random
// glances, forgetting a far target, and frames re-run by the network.
#include "GadgetWorld.h"

#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "game/gadgets/look/LookAtMeZun.h"
#include "game/gadgets/look/PadLookAtCtrl.h"

#include <gtest/gtest.h>

namespace
{
const char* const kHead = "  gadget ePadLookAtCtrl head\n"
                          "  prop head.boneName = \"head\"\n"
                          "  prop head.enabled = true\n"
                          "  prop head.pitchAxis = 2\n"
                          "  prop head.secondAxis = 0\n";
// No random glances unless asked for.
const std::string kSteadyHead = std::string(kHead) + "  prop head.rndFrequency = 0.0\n";

// An object of interest: a zun on a node at p (no actor needed for the
// look point).
struct Lantern
{
    eRef<eTransform> node = new eTransform();
    eRef<eLookAtMeZun> zun = new eLookAtMeZun();
    explicit Lantern(const ePoint3& p)
    {
        node->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        zun->_node = node.get();
    }
};

void ask(ePadLookAtCtrl* g, const char* name, eLookAtMeZun* z)
{
    eRefMsg m(name, z);
    EXPECT_EQ(ePadLookAtCtrl::handler(g, &m), 1);
}

// The wanted heading (about z) and elevation (about x) in degrees.
float headingDegrees(const eQuat& q)
{
    float d = 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f;
    return d > 180.0f ? d - 360.0f : (d < -180.0f ? d + 360.0f : d);
}
} // namespace

// The head's reach is 70 degrees either way. Asked please, a target behind
// or 71 degrees aside gives no turn at all; asked firmly, the head turns as
// far as it can; within reach both look straight at it.
TEST(PadLookAtCtrl, ReachOfAGlance)
{
    struct Row
    {
        float targetDegrees; // from the actor's front (-y), toward -x
        bool forced;
        float heading;
    };
    const Row rows[] = {{180.0f, false, 0.0f}, {180.0f, true, 70.0f}, {71.0f, false, 0.0f},
                        {71.0f, true, 70.0f},  {40.0f, false, 40.0f}, {-40.0f, true, -40.0f}};
    for (const Row& r : rows)
    {
        GadgetWorld w(kSteadyHead);
        ePadLookAtCtrl* g = w.gadget<ePadLookAtCtrl>();
        const float a = r.targetDegrees * 3.14159265f / 180.0f;
        // Level with the eyes (70 up), 500 away, 10 higher: the elevation
        // alone would be in reach.
        Lantern l(ePoint3(-500.0f * std::sin(a), -500.0f * std::cos(a), 80.0f));
        ask(g, r.forced ? "lookAtMe" : "lookAtMePlease", l.zun.get());
        g->update(nullptr);
        const eQuat q = g->getRotCtrl()->extraRot;
        EXPECT_NEAR(std::fabs(headingDegrees(q)), std::fabs(r.heading), 0.1f) << r.targetDegrees << r.forced;
        if (r.heading == 0.0f)
        {
            EXPECT_TRUE(same(q, eQuat::identityQuat)) << r.targetDegrees;
        }
        EXPECT_EQ(g->getRotCtrl()->interpolationFactor, 0.1f);
    }
}

// "stopLooking" lets the target go; a disabled head forgets a target more
// than 5,000 away, and keeps a nearer one.
TEST(PadLookAtCtrl, StopAndForget)
{
    GadgetWorld w(kSteadyHead);
    ePadLookAtCtrl* g = w.gadget<ePadLookAtCtrl>();
    for (float far : {6000.0f, 4000.0f})
    {
        Lantern l(ePoint3(0.0f, -far, 0.0f));
        ask(g, "lookAtMe", l.zun.get());
        g->enabled = false;
        g->update(nullptr);
        EXPECT_EQ(g->_lookTarget.get() == nullptr, far > 5000.0f) << far;
        EXPECT_EQ(g->_forced, far <= 5000.0f);
        g->enabled = true;
    }
    ask(g, "stopLooking", nullptr);
    EXPECT_FALSE(g->_lookTarget);
    EXPECT_FALSE(g->_forced);
}

// A glance please: after the pause of notLookTimeOut, a chance each update;
// with frequency 1 it starts on the first update after the pause (here at
// a timer of 6) and lasts lookAtTimeOut frames (the request itself starts
// the first).
TEST(PadLookAtCtrl, GlancesAtATargetByTurns)
{
    GadgetWorld w(kSteadyHead + "  prop head.frequency = 1.0\n  prop head.notLookTimeOut = 5.0\n"
                                       "  prop head.lookAtTimeOut = 3.0\n");
    ePadLookAtCtrl* g = w.gadget<ePadLookAtCtrl>();
    Lantern l(ePoint3(-300.0f, -300.0f, 70.0f));
    ask(g, "lookAtMePlease", l.zun.get());
    eAnimate clock;
    clock.setDelta(1.0f);
    std::string seen;
    for (int i = 0; i < 14; ++i)
    {
        g->update(&clock);
        seen += g->_looking ? 'L' : '.';
    }
    EXPECT_EQ(seen, "LL......LLL...");
}

// A random glance of 30 frames turns in over 10, holds for 10 and turns back
// over the last 10.
TEST(PadLookAtCtrl, RandomGlanceInThirds)
{
    GadgetWorld w(std::string(kHead) + "  prop head.rndFrequency = 1.0\n  prop head.rndNotLookTimeOut = 0.0\n");
    ePadLookAtCtrl* g = w.gadget<ePadLookAtCtrl>();
    eRnd::randomSeed = 18;
    eAnimate clock;
    clock.setDelta(1.0f);
    g->update(&clock); // the glance starts
    ASSERT_TRUE(g->_rndLooking);
    const int goal = g->_rndHeadingGoal;
    ASSERT_GT(std::abs(goal), 1000);
    EXPECT_GE(goal, -12743);
    EXPECT_LE(goal, 12743);
    EXPECT_GE(g->_rndElevationGoal, -8738);
    EXPECT_LE(g->_rndElevationGoal, 2184);
    std::vector<int> heading;
    for (int t = 1; t <= 30; ++t)
    {
        g->update(&clock);
        heading.push_back(g->_rndHeading);
    }
    EXPECT_NEAR(heading[4], goal / 2, std::abs(goal) / 10) << "half way at 5";
    EXPECT_EQ(heading[9], heading[19]) << "held from 10 to 20";
    EXPECT_NEAR(heading[9], goal, std::abs(goal) / 20);
    EXPECT_NEAR(heading[24], goal / 2, std::abs(goal) / 10);
    EXPECT_FALSE(g->_rndLooking) << "over at 30";
    EXPECT_EQ(g->getRotCtrl()->interpolationFactor, 1.0f);
}

// While the network re-runs frames the timers stand still.
TEST(PadLookAtCtrl, ReplayedFramesDoNotAdvance)
{
    GadgetWorld w(kSteadyHead + "  prop head.rndNotLookTimeOut = 100.0\n");
    ePadLookAtCtrl* g = w.gadget<ePadLookAtCtrl>();
    bool (*saved)() = ePadLookAtCtrl::_IsReplay;
    static bool replaying = false;
    ePadLookAtCtrl::_IsReplay = [] { return replaying; };
    eAnimate clock;
    clock.setDelta(1.0f);
    g->update(&clock);
    replaying = true;
    g->update(&clock);
    g->update(&clock);
    replaying = false;
    g->update(&clock);
    EXPECT_EQ(g->_rndTimer, 2.0f);
    ePadLookAtCtrl::_IsReplay = saved;
}

// The objects of interest tell the hero through its actor, which hands the
// message with the object to the hero's head; without a hero nothing is
// sent. A head that wants the pad gadget stops without one.
TEST(PadLookAtCtrl, MessagesReachTheHerosHead)
{
    GadgetWorld w(kSteadyHead);
    ePadLookAtCtrl* g = w.gadget<ePadLookAtCtrl>();
    Lantern l(ePoint3(0.0f, -300.0f, 70.0f));
    eMsg please{eString("lookAtMePlease")};
    eLookAtMeZun::handler(l.zun.get(), &please);
    EXPECT_FALSE(g->_lookTarget) << "no hero yet";
    w.app->setHero(w.actor);
    eLookAtMeZun::handler(l.zun.get(), &please);
    EXPECT_EQ(g->_lookTarget.get(), l.zun.get());
    EXPECT_FALSE(g->_forced);
    eMsg firmly{eString("lookAtMe")};
    eLookAtMeZun::handler(l.zun.get(), &firmly);
    EXPECT_TRUE(g->_forced);
    eMsg stop{eString("stopLooking")};
    eLookAtMeZun::handler(l.zun.get(), &stop);
    EXPECT_FALSE(g->_lookTarget);
    w.app->setHero(nullptr);

    GadgetWorld p(kSteadyHead + "  prop head.usePadGadget = true\n", false);
    const std::string text = FATAL_TEXT(p.begin());
    EXPECT_EQ(text.substr(0, text.find('\n')), "no ePagGadget.");
}
