// The energy thrower: bursts cut to the free items, the ring, fan and pop
// patterns of the pushes, and its configuration errors at begin.
#include "AimWorld.h"

#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/throwers/EnergyThrower.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/thrown/SphereBasedPhysics.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Each item must carry an eSphereBasedPhysics gadget: a burst writes its push and its damping and
// spin settings there, and begin is fatal for a pool whose items have none.
const char* const kItem = "?actor energyItem { prop misc.box.x = 20 prop misc.box.y = 20 prop misc.box.z = 20 "
                          "gadget eSphereBasedPhysics ball }";

// The lines of a fountain: its pool of items, its thrower at the spout and
// the energy thrower (before or after the thrower).
std::string fountain(int items, const std::string& energyProps, bool energyFirst = false,
                     const char* item = kItem)
{
    const std::string pool = std::string("  gadget eEggsFactory items\n  prop items.meshName = \"") + item +
                             "\"\n  prop items.maxEggs = " + std::to_string(items) + "\n";
    const std::string thrower = "  gadget eMultiTargetThrower thr\n  prop thr.linkBoneName = \"spout\"\n"
                                "  prop thr.autoTargetSearching = false\n";
    const std::string energy = "  gadget eEnergyThrower spray\n" + energyProps;
    // The pool leads in both orders, so energyFirst changes only whether the energy thrower comes
    // before or after the thrower it refers to.
    return pool + (energyFirst ? energy + thrower : thrower + energy);
}

struct Fountain : AimWorld
{
    eEnergyThrower* spray = nullptr;
    eEggsFactory* items = nullptr;

    // Passing false leaves the world not yet begun, so the spout exists before the thrower looks
    // for its link bone, and a test can still catch a fatal report from begin. If no actor was
    // loaded, spray and items stay null, which the tests assert on first.
    explicit Fountain(const std::string& body) : AimWorld(body, false)
    {
        if (!actor)
            return;
        new eTransform(eString("spout"), actor);
        spray = gadget<eEnergyThrower>();
        items = gadget<eEggsFactory>();
    }
    int burst(float n)
    {
        eFloatMsg m(eString("throwEnergy"), n);
        return spray->vhandler(&m);
    }
};

float degreesOf(float y, float x)
{
    // The result lies between -180 and 180. Callers that pass (v.x, v.y) measure from +y towards
    // +x, not from the x axis.
    return std::atan2(y, x) * 57.2958f;
}
} // namespace

TEST(EnergyThrower, BurstIsCutToTheFreeItems)
{
    struct Case
    {
        float asked;
        int thrown;
    };
    // The amount loses its fraction and is then held between 0 and the free items: 2.9 throws 2,
    // 10 meets a pool of 3 and throws 3, -1 throws none.
    const Case cases[] = {{2.9f, 2}, {0.0f, 0}, {10.0f, 3}, {-1.0f, 0}};
    for (const Case& c : cases)
    {
        // A new world for each case, because thrown items stay used and would lower the next
        // case's free count. The message is answered with 1 even when nothing is thrown.
        Fountain w(fountain(3, "  prop spray.thrower = thr\n"));
        ASSERT_TRUE(w.spray && w.items);
        w.begin();
        EXPECT_EQ(w.burst(c.asked), 1);
        EXPECT_EQ(w.items->getNumUsedEggs(), c.thrown) << c.asked;
    }
}

TEST(EnergyThrower, RingGoesOutEvenlyFromItsBaseAngle)
{
    Fountain w(fountain(4, "  prop spray.thrower = thr\n  prop spray.power = 2.0\n"));
    ASSERT_TRUE(w.spray);
    w.begin();
    // The pattern alone: four items from 30 degrees.
    for (int i = 0; i < 4; ++i)
    {
        float g = 0.0f;
        const ePoint3 v = w.spray->forceOf(i, 4, 30.0f, g);
        // The expected angle is wrapped into the range atan2 gives: item 2 stands at 30 + 180 =
        // 210, and 390 mod 360 - 180 makes it -150.
        EXPECT_NEAR(degreesOf(v.x, v.y), std::fmod(30.0f + 90.0f * float(i) + 180.0f, 360.0f) - 180.0f, 0.01f) << i;
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 12.0f, 1e-4f);
        EXPECT_FLOAT_EQ(v.z, 24.0f);
        EXPECT_FLOAT_EQ(g, 2.5f);
    }
    float g = 0.0f;
    // A single item ignores the base angle and gets a fixed diagonal push, 12 along both x and y,
    // so its flat length is about 17 instead of the ring's 12.
    const ePoint3 one = w.spray->forceOf(0, 1, 30.0f, g);
    EXPECT_TRUE(one.x == 12.0f && one.y == 12.0f && one.z == 24.0f);

    // A burst: every item gets its push, a quarter turn apart, and the
    // damping and spin settings.
    w.burst(4.0f);
    ASSERT_EQ(w.items->getNumUsedEggs(), 4);
    float first = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        Actor* item = w.items->getIthEgg(i);
        eSphereBasedPhysics* ball = static_cast<eSphereBasedPhysics*>(item->findGadget(&eSphereBasedPhysics::_TypeInfo));
        ASSERT_NE(ball, nullptr);
        const float a = degreesOf(ball->velocity.x, ball->velocity.y);
        if (i == 0)
            first = a;
        // The burst picks its own base angle, so only the turn from the first item is checked.
        // Adding 720 keeps fmod's argument positive: from 100 to -80 gives 540, which is 180 for
        // item 2.
        EXPECT_NEAR(std::fmod(a - first + 720.0f, 360.0f), 90.0f * float(i), 0.01f) << i;
        EXPECT_FLOAT_EQ(ball->velocity.z, 24.0f);
        EXPECT_FLOAT_EQ(ball->gravityFactor, 2.5f);
        EXPECT_FLOAT_EQ(ball->dumpFactor, 0.55f);
        EXPECT_FLOAT_EQ(ball->rotationAttenuation, 5.0f);
        // A thrown item no longer inherits its parent's transform; restarting the pool sets the
        // flag again.
        EXPECT_EQ(item->flags & ePivot::SRP_INHERITANCE, 0u);
    }
}

TEST(EnergyThrower, ForwardFanSpreadsTenDegreesEitherSide)
{
    Fountain w(fountain(5, "  prop spray.thrower = thr\n  prop spray.powerUpThrower = true\n"
                           "  prop spray.forwardDirection = true\n  prop spray.gravity = 3.0\n"));
    ASSERT_TRUE(w.spray);
    w.begin();
    float yaw[5];
    for (int i = 0; i < 5; ++i)
    {
        float g = 0.0f;
        const ePoint3 v = w.spray->forceOf(i, 5, 0.0f, g);
        EXPECT_FLOAT_EQ(g, 3.0f);
        const float flat = std::sqrt(v.x * v.x + v.y * v.y);
        const float speed = std::sqrt(flat * flat + v.z * v.z);
        EXPECT_TRUE(speed >= 14.999f && speed <= 20.001f) << speed;
        const float pitch = std::fabs(degreesOf(v.z, flat));
        EXPECT_TRUE(pitch >= 14.99f && pitch <= 20.01f) << pitch;
        yaw[i] = degreesOf(v.x, -v.y); // from straight ahead (-y)
    }
    // The fan may open from either side, so the last item decides the sign. It lies 10 degrees out
    // with at most 3 of scatter, so its yaw can't come near zero.
    const float side = yaw[4] > 0.0f ? 1.0f : -1.0f;
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(std::fabs(yaw[i] - side * 5.0f * float(i - 2)), 3.01f) << i;

    // A pop: a small sideways push and 6 up.
    w.spray->forwardDirection = false;
    // powerUpThrower is still true here, so clearing forwardDirection alone turns the fan into the
    // pop; the ring test sets neither.
    float g = 0.0f;
    const ePoint3 pop = w.spray->forceOf(0, 3, 0.0f, g);
    EXPECT_TRUE(std::fabs(pop.x) <= 1.0f && std::fabs(pop.y) <= 1.0f && pop.z == 6.0f);
}

TEST(EnergyThrower, ConfigurationErrorsAtBegin)
{
    {
        Fountain w(fountain(3, ""));
        ASSERT_TRUE(w.spray);
        EXPECT_EQ(FATAL_TEXT(w.begin()).find("'prop spray.thrower' not specified."), 0u);
    }
    {
        // Declared before its thrower: the thrower has no pool yet.
        Fountain w(fountain(3, "  prop spray.thrower = thr\n", true));
        ASSERT_TRUE(w.spray);
        EXPECT_NE(FATAL_TEXT(w.begin()).find("has no eggs factory"), std::string::npos);
    }
    {
        // The pool and thrower are in order here, so begin gets as far as looking at the items
        // themselves.
        Fountain w(fountain(3, "  prop spray.thrower = thr\n", false, "?actor plainItem { }"));
        ASSERT_TRUE(w.spray);
        EXPECT_EQ(FATAL_TEXT(w.begin()).find("no eSphereBasedPhysics"), 0u);
    }
}

TEST(EnergyThrower, ItemTakenMeanwhileIsSkipped)
{
    Fountain w(fountain(3, "  prop spray.thrower = thr\n"));
    ASSERT_TRUE(w.spray);
    w.begin();
    // The first item, as it is activated, takes another from the pool.
    static eEggsFactory* pool;
    // Assigned apart from the declaration, so that a repeated run in the same process doesn't keep
    // the previous world's pool. It is static because the listener, a plain function pointer,
    // can't capture it.
    pool = w.items;
    eRef<Gadget> thief = new Gadget();
    w.items->getIthEgg(0)->addListener(thief.get(), [](eObject*, eMsg*) {
        pool->getNextEgg();
        return 1;
    }, "activate", nullptr);
    testing::internal::CaptureStdout();
    // Three are free when the burst is counted. Item 0 goes out and its listener takes slot 1, the
    // second throw gets slot 2, and the third finds the pool empty, prints the message and is
    // skipped.
    w.burst(3.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no free egg in factory..."), std::string::npos) << out;
    EXPECT_EQ(w.items->getNumUsedEggs(), 3); // two thrown, one taken
}
