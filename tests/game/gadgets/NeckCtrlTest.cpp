// The neck: its heading and elevation limits, the target it follows, the
// wobble, "heroInsight" and "deactivate".
#include "GadgetWorld.h"

#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/core/Msg.h"
#include "game/gadgets/look/NeckCtrl.h"

#include <gtest/gtest.h>

namespace
{
std::string neck(const char* more = "")
{
    return std::string("  gadget eNeckCtrl neck\n"
                       "  prop neck.boneName = \"head\"\n"
                       "  prop neck.enabled = true\n"
                       "  prop neck.pitchAxis = 2\n"
                       "  prop neck.yawAxis = 0\n") +
           more;
}

// The heading the neck was given, in 16-bit units (about z).
int headingUnits(const eQuat& q)
{
    const int u = int(std::lround(2.0f * std::atan2(q.z, q.w) * 65536.0f / (2.0f * 3.14159265f)));
    return int(int16_t(uint16_t(u & 0xFFFF)));
}
} // namespace

// The heading toward a hero (the actor faces -y): clamped to exactly the
// limit in 16-bit units, a multiplier of 0.5 counts as 0 and -1 mirrors it.
TEST(NeckCtrl, HeadingLimitsAndMultipliers)
{
    struct Row
    {
        const char* props;
        ePoint3 hero;
        int units;
    };
    // The hero 45 degrees and more off the actor's front. The reference
    // point is lifted 100 for the heading, so it is kept level.
    const Row rows[] = {
        {"  prop neck.allowPitch = true\n", ePoint3(-300.0f, -100.0f, 0.0f), 8192},
        {"  prop neck.allowPitch = true\n", ePoint3(100.0f, -300.0f, 0.0f), -3355},
        {"  prop neck.allowPitch = true\n  prop neck.pitchMult = 0.5\n", ePoint3(-300.0f, -100.0f, 0.0f), 0},
        {"  prop neck.allowPitch = true\n  prop neck.pitchMult = -1.0\n", ePoint3(100.0f, -300.0f, 0.0f), 3355},
        {"  prop neck.allowPitch = true\n  prop neck.pitchMaxAngle = 30.0\n", ePoint3(-300.0f, -100.0f, 0.0f), 5461},
    };
    for (const Row& r : rows)
    {
        GadgetWorld w(neck(r.props));
        w.makeHero(r.hero);
        eNeckCtrl* g = w.gadget<eNeckCtrl>();
        g->update(nullptr);
        EXPECT_NEAR(headingUnits(g->getRotCtrl()->extraRot), r.units, 2) << r.props << r.hero;
    }
}

// With the elevation step alone the wanted rotation starts from the
// identity each update and never piles up; "deactivate" returns it to the
// identity at once, even while the gadget is disabled; without hero or
// target the neck follows the camera.
TEST(NeckCtrl, ElevationDoesNotAccumulateAndDeactivateResets)
{
    GadgetWorld w(neck("  prop neck.allowYaw = true\n"));
    eNeckCtrl* g = w.gadget<eNeckCtrl>();
    w.camera->localSRP = w.camera->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, -500.0f, -300.0f), 1.0f);
    g->update(nullptr);
    const eQuat once = g->getRotCtrl()->extraRot;
    EXPECT_GT(degreesBetween(once, eQuat::identityQuat), 5.0f) << "follows the camera";
    for (int i = 0; i < 100; ++i)
        g->update(nullptr);
    EXPECT_LT(degreesBetween(g->getRotCtrl()->extraRot, once), 1e-3f);

    g->enabled = false;
    eMsg off{eString("deactivate")};
    EXPECT_EQ(eNeckCtrl::handler(g, &off), 1);
    EXPECT_TRUE(same(g->getRotCtrl()->extraRot, eQuat::identityQuat));
    EXPECT_FALSE(g->_active);
}

// A target given by "setTarget" comes before the hero.
TEST(NeckCtrl, ScriptTargetBeforeHero)
{
    GadgetWorld w(neck("  prop neck.allowPitch = true\n"));
    w.makeHero(ePoint3(-300.0f, -100.0f, 0.0f));
    eNeckCtrl* g = w.gadget<eNeckCtrl>();
    eRef<eTransform> post = new eTransform();
    post->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, -400.0f, 0.0f), 1.0f);
    eRefMsg m("setTarget", post.get());
    eNeckCtrl::handler(g, &m);
    g->update(nullptr);
    EXPECT_NEAR(headingUnits(g->getRotCtrl()->extraRot), 0, 2);
    EXPECT_TRUE(g->getTargetPos().equals(ePoint3(0.0f, -400.0f, 0.0f), 0.0f));
}

// "heroInsight" 30: a hero along the neck's -y is in sight, one behind is
// not; differences near 360 degrees count as small ones; no hero, no sight.
TEST(NeckCtrl, HeroInsight)
{
    GadgetWorld w(neck());
    eNeckCtrl* g = w.gadget<eNeckCtrl>();
    w.frames(1);
    eRef<eFloat> thirty = new eFloat(30.0f);
    EXPECT_EQ(g->getStatus(eString("heroInsight"), thirty.get()), 0) << "no hero";
    struct Row
    {
        ePoint3 hero;
        int inSight;
    };
    // The head is turned 20 degrees about x only: its -y stays in the y-z
    // plane, pointing along -y in the ground plane.
    const Row rows[] = {{ePoint3(0.0f, -500.0f, 10.0f), 1},
                        {ePoint3(0.0f, 500.0f, 10.0f), 0},
                        {ePoint3(-150.0f, -500.0f, 10.0f), 1},
                        {ePoint3(-400.0f, -300.0f, 10.0f), 0}};
    for (const Row& r : rows)
    {
        w.makeHero(r.hero);
        EXPECT_EQ(g->getStatus(eString("heroInsight"), thirty.get()), r.inSight) << r.hero;
    }
    // Straight along -x from the neck the two angles are -180 and +170 or so:
    // a difference of 350 is 10.
    g->_neckNode->worldSRP.rotation = about(ePoint3(0.0f, 0.0f, 1.0f), 100.0f);
    w.hero->worldSRP.position = g->_neckNode->getPos() + ePoint3(-100.0f, -1.0f, 0.0f);
    EXPECT_EQ(g->getStatus(eString("heroInsight"), thirty.get()), 1);
}

// The wobble moves a neck whose target is straight ahead, by no more than
// 2 x scale x range degrees either way.
TEST(NeckCtrl, ProceduralWobbleStaysInItsRange)
{
    GadgetWorld w(neck("  prop neck.allowPitch = true\n"
                       "  prop neck.useProceduralAnimation = true\n"
                       "  prop neck.proceduralAnimationScale = 0.05\n"
                       "  prop neck.pitchMaxAngle = 90.0\n"
                       "  prop neck.pitchMinAngle = -90.0\n"));
    w.makeHero(ePoint3(0.0f, -1000.0f, 0.0f));
    eNeckCtrl* g = w.gadget<eNeckCtrl>();
    eAnimate clock;
    clock.setDelta(1.0f);
    int lo = 1 << 20, hi = -(1 << 20);
    for (int i = 0; i < 200; ++i)
    {
        g->update(&clock);
        const int u = headingUnits(g->getRotCtrl()->extraRot);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    const int bound = int(2.0f * 0.05f * 180.0f * 65536.0f / 360.0f) + 2;
    EXPECT_LT(lo, -200);
    EXPECT_GT(hi, 200);
    EXPECT_GE(lo, -bound);
    EXPECT_LE(hi, bound);
}

// The neck needs its bone as a node of the actor; a reference bone that is
// missing is named.
TEST(NeckCtrl, BonesItNeeds)
{
    GadgetWorld w(neck("  prop neck.referenceBone = \"tail\"\n"), false);
    const std::string text = FATAL_TEXT(w.begin());
    EXPECT_EQ(text.substr(0, text.find('\n')), "eNeckCtrl cannot find refernece bone tail in actor tester");
}
