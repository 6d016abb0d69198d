// The enemy controllers: the hero tests, "rotate" and the turn limit, the
// walking and the facing controllers, and a compiled enemy script that
// declares them.
#include "game/ai/SensingWorld.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "engine/anim/Animate.h"
#include "engine/core/Msg.h"

#include <gtest/gtest.h>

namespace
{
int status(Gadget* g, const char* name, float a)
{
    eRef<eFloat> arg = new eFloat(a);
    return g->getStatus(eString(name), arg.get());
}

int send(Gadget* g, eMsg* m)
{
    return g->vhandler(m);
}

const char* const kTargeting = "  gadget eTargeting aim\n";
} // namespace

// Distances and heights against the actor at the origin, one row a case; a
// row without hero asks every test and expects 0.
TEST(Sensing, HeroTestsAgainstDistancesAndHeights)
{
    struct Row
    {
        const char* name;
        ePoint3 hero;
        float a;
        int want;
    };
    const Row rows[] = {
        {"heroInside", ePoint3(300.0f, 0.0f, 0.0f), 300.0f, 1}, // exactly at the radius: inside
        {"heroInside", ePoint3(0.0f, 180.0f, 240.0f), 299.0f, 0},
        {"heroInside", ePoint3(0.0f, 180.0f, 240.0f), 300.0f, 1}, // 3-D distance 300
        {"heroInside2D", ePoint3(300.0f, 0.0f, 0.0f), 300.0f, 0}, // exactly at the radius: outside
        {"heroInside2D", ePoint3(0.0f, 180.0f, 9000.0f), 200.0f, 1}, // height ignored
        {"heroAtHeight", ePoint3(0.0f, 0.0f, 50.0f), 50.0f, 0},
        {"heroAtHeight", ePoint3(0.0f, 0.0f, -49.0f), 50.0f, 1},
        {"heroBelow", ePoint3(0.0f, 0.0f, 49.0f), 50.0f, 1},
        {"heroBelow", ePoint3(0.0f, 0.0f, 50.0f), 50.0f, 0},
        {"heroBelow", ePoint3(0.0f, 0.0f, -500.0f), 50.0f, 1},
    };
    SensingWorld w(kTargeting);
    eTargeting* g = w.gadget<eTargeting>();
    ASSERT_NE(g, nullptr);
    for (const char* name : {"heroInside", "heroInside2D", "heroAtHeight", "heroBelow", "heroInsight", "meInsight"})
        EXPECT_EQ(status(g, name, 1e6f), 0) << name << " without hero";
    for (const Row& r : rows)
    {
        w.makeHero(r.hero);
        EXPECT_EQ(status(g, r.name, r.a), r.want) << r.name << " " << r.hero << " " << r.a;
    }
}

// The view cone compares unwrapped angles in the plane: across the seam
// only through the 360 - a test; a = 0 never passes straight ahead; a = 180
// passes everything but straight behind. "meInsight" looks from the hero.
TEST(Sensing, ViewConeBothWays)
{
    SensingWorld w(kTargeting);
    eTargeting* g = w.gadget<eTargeting>();
    // phiF = 170 degrees: the forward vector (0, -1, 0) turned so that
    // atan2(f.y, f.x) is 170 (a rotation turns points by minus its angle).
    const float deg = 3.14159265f / 180.0f;
    SensingWorld::place(w.actor, ePoint3(0.0f), yawQuat(100.0f));
    ASSERT_NEAR(std::atan2((w.actor->getLocalRot() * ePoint3(0.0f, -1.0f, 0.0f)).y,
                           (w.actor->getLocalRot() * ePoint3(0.0f, -1.0f, 0.0f)).x) / deg,
                170.0f, 1e-3f);
    const ePoint3 at170m(100.0f * std::cos(-170.0f * deg), 100.0f * std::sin(-170.0f * deg), 0.0f);
    w.makeHero(at170m);
    EXPECT_EQ(status(g, "heroInsight", 20.5f), 1) << "delta 340 > 360 - 20.5";
    EXPECT_EQ(status(g, "heroInsight", 19.5f), 0);

    SensingWorld::place(w.actor, ePoint3(0.0f)); // facing -y: phiF = -90
    w.makeHero(ePoint3(0.0f, -100.0f, 50.0f));   // straight ahead, above
    EXPECT_EQ(status(g, "heroInsight", 0.0f), 0) << "a = 0 never passes at delta 0";
    EXPECT_EQ(status(g, "heroInsight", 1.0f), 1);
    w.makeHero(ePoint3(1.0f, 100.0f, 0.0f)); // just off straight behind
    EXPECT_EQ(status(g, "heroInsight", 180.0f), 1);
    w.makeHero(ePoint3(-1.0f, 100.0f, 0.0f)); // the other side of the seam
    EXPECT_EQ(status(g, "heroInsight", 180.0f), 1);
    w.makeHero(ePoint3(0.0f, 100.0f, 0.0f));

    // The hero at (0, 100) facing -y looks at the actor; turned round it
    // does not.
    EXPECT_EQ(status(g, "meInsight", 10.0f), 1);
    w.makeHero(ePoint3(0.0f, 100.0f, 0.0f), yawQuat(180.0f));
    EXPECT_EQ(status(g, "meInsight", 10.0f), 0);

    // An eye node looks instead of the actor, from its world pose; it stays
    // readable after the scene lets it go, and a restart forgets it.
    eRef<eTransform> eye = new eTransform(eString("eye"), nullptr);
    SensingWorld::place(eye.get(), ePoint3(0.0f, 200.0f, 0.0f), yawQuat(180.0f)); // faces +y
    eRefMsg m(eString("setEyeSource"), eye.get());
    EXPECT_EQ(send(g, &m), 1);
    w.makeHero(ePoint3(0.0f, 300.0f, 0.0f));
    EXPECT_EQ(status(g, "heroInsight", 10.0f), 1);
    eye = nullptr;
    EXPECT_EQ(status(g, "heroInsight", 10.0f), 1);
    g->restart();
    EXPECT_EQ(g->getEyeSource(), nullptr);
    EXPECT_EQ(status(g, "heroInsight", 10.0f), 0) << "the actor faces -y, away from the hero";
}

// "rotate" goes through the 16-bit angle units and back; "restartPosition"
// puts the initial pose back. The turn limit: 32 degrees a second for half
// a second turns 16 degrees at most; a step of 179 or more snaps.
TEST(Sensing, RotateAndTurnLimit)
{
    SensingWorld w(kTargeting);
    eTargeting* g = w.gadget<eTargeting>();
    SensingWorld::place(w.actor, ePoint3(10.0f, 20.0f, 0.0f), yawQuat(33.0f));
    const eQuat before = w.actor->getLocalRot();
    eFloatMsg plus(eString("rotate"), 90.0f), minus(eString("rotate"), -90.0f);
    EXPECT_EQ(send(g, &plus), 1);
    EXPECT_NEAR(headingDegrees(w.actor->getLocalRot()), 123.0f, 0.02f);
    EXPECT_EQ(send(g, &minus), 1);
    const eQuat after = w.actor->getLocalRot();
    const float dot = std::fabs(before.x * after.x + before.y * after.y + before.z * after.z + before.w * after.w);
    EXPECT_LT(2.0f * std::acos(std::min(dot, 1.0f)), 6.2831853f / 65536.0f + 1e-5f);
    EXPECT_EQ(w.actor->getRot().z, after.z) << "the world rotation is written too";

    eMsg back(eString("restartPosition"));
    EXPECT_EQ(send(g, &back), 1);
    EXPECT_EQ(w.actor->getLocalPos().x, 0.0f);
    EXPECT_EQ(w.actor->getLocalRot().z, 0.0f);

    // The target 90 degrees to the left of the actor facing -y.
    g->maxTurnAngle = 32.0f;
    SensingWorld::place(w.actor, ePoint3(0.0f));
    const ePoint3 d(-1.0f, 0.0f, 0.0f); // forward along -d: +x, heading -90
    EXPECT_NEAR(headingDegrees(g->calculateETargetingRotation(d, 0.5f)), -16.0f, 1e-3f);
    EXPECT_NEAR(headingDegrees(g->calculateETargetingRotation(d, 5.0f)), -90.0f, 1e-3f) << "within the limit";
    const ePoint3 behind(0.0f, -1.0f, 0.0f); // the target heading 180 degrees away
    EXPECT_NEAR(headingDegrees(g->calculateETargetingRotation(behind, 5.59f)), -178.88f, 1e-2f)
        << "178.88 degrees a step: still limited";
    g->maxTurnAngle = 358.0f;
    EXPECT_NEAR(std::fabs(headingDegrees(g->calculateETargetingRotation(behind, 0.5f))), 180.0f, 1e-3f)
        << "179 degrees a step: snaps to the target";
    EXPECT_EQ(send(g, &plus), 1);
    eMsg unknown(eString("noSuchMessage"));
    EXPECT_EQ(send(g, &unknown), -1);
}

// eEmptyCtrl walks ahead at its speed and not at all with a negative one;
// eTargeting closes half the gap each step, never faster than the limit,
// and gives no pitch for a hero straight above.
TEST(Sensing, WalkingAndFacing)
{
    {
        SensingWorld w("  gadget eEmptyCtrl walk\n  prop walk.speed = 4.0\n");
        eEmptyCtrl* g = w.gadget<eEmptyCtrl>();
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(g->maxTurnAngle, 32.0f) << "the script's default";
        eAnimate clock;
        clock.setDelta(2.0f);
        g->update(&clock);
        EXPECT_NEAR(w.actor->getLocalPos().y, -8.0f, 1e-5f);
        g->speed = -4.0f;
        g->update(&clock);
        EXPECT_NEAR(w.actor->getLocalPos().y, -8.0f, 1e-5f);
    }
    SensingWorld w(std::string(kTargeting) + "  prop aim.pitchInterpolationFactor = 1.0\n  prop aim.maxTurnAngle = 10000.0\n");
    eTargeting* g = w.gadget<eTargeting>();
    EXPECT_FLOAT_EQ(g->pitchInterpolationFactor, 1.0f);
    eAnimate clock;
    clock.setDelta(1.0f);
    w.makeHero(ePoint3(0.0f, 0.0f, 500.0f)); // straight above
    g->update(&clock);
    EXPECT_FLOAT_EQ(w.actor->getLocalRot().x, 0.0f);
    EXPECT_FLOAT_EQ(w.actor->getLocalRot().y, 0.0f);

    // The hero 90 degrees to the right, level: the heading goes half way,
    // then three quarters.
    w.makeHero(ePoint3(-100.0f, 0.0f, 0.0f));
    g->update(&clock);
    EXPECT_NEAR(headingDegrees(w.actor->getLocalRot()), 45.0f, 0.01f);
    w.actor->worldSRP.rotation = w.actor->localSRP.rotation;
    g->update(&clock);
    EXPECT_NEAR(headingDegrees(w.actor->getLocalRot()), 67.5f, 0.01f);

    // A hero above and ahead tilts the actor up: its forward vector climbs.
    SensingWorld::place(w.actor, ePoint3(0.0f));
    w.makeHero(ePoint3(0.0f, -100.0f, 100.0f));
    for (int i = 0; i < 20; ++i)
    {
        g->update(&clock);
        w.actor->worldSRP.rotation = w.actor->localSRP.rotation;
    }
    const ePoint3 f = w.actor->getLocalRot() * ePoint3(0.0f, -1.0f, 0.0f);
    EXPECT_NEAR(std::atan2(f.z, -f.y) * 180.0f / 3.14159265f, 45.0f, 0.1f);
}

// An enemy script declares the controller, sets its properties and reads
// its statuses.
TEST(Sensing, CompiledScriptReadsStatuses)
{
    SensingWorld w("  gadget eTargeting aim\n"
                   "  prop aim.maxTurnAngle = 45.0\n"
                   "  int _near\n  int _flat\n  int _seen\n"
                   "  void probe() {\n"
                   "    _near = aim.heroInside(300.0)\n"
                   "    _flat = aim.heroInside2D(300.0)\n"
                   "    _seen = aim.heroInsight(30.0)\n"
                   "    aim.rotate(90.0)\n"
                   "  }\n");
    ASSERT_TRUE(w.compiled->ok());
    eTargeting* g = w.gadget<eTargeting>();
    EXPECT_FLOAT_EQ(g->maxTurnAngle, 45.0f);
    w.makeHero(ePoint3(0.0f, -300.0f, 0.0f));
    w.compiled->run("probe");
    EXPECT_EQ(w.compiled->intField("_near"), 1);
    EXPECT_EQ(w.compiled->intField("_flat"), 0);
    EXPECT_EQ(w.compiled->intField("_seen"), 1);
    EXPECT_NEAR(headingDegrees(w.actor->getLocalRot()), 90.0f, 0.02f);
}
