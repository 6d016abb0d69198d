// Sparks on oscillating curves: the carriers begin makes, the pool of curve
// instances "attachTo" cycles through, the timing of the flight, the blend
// towards the target and the curve itself.
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "game/fx/Lisajoux.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"
#include "support/TestSupport.h"

#include "game/fx/GadgetWorld.h"

#include <gmock/gmock.h>

#include <cmath>

using ::testing::HasSubstr;

namespace
{

// The flights start from spot, which hangs under bell, and head for the actor far off on x, so a
// blended position shows clearly which end it leans to. Tests set numCurves, timeBase and
// timeScale before begin.
struct Sparks : GadgetWorld
{
    eRef<eLisajoux> gadget = new eLisajoux();
    eRef<Actor> bell = new Actor();
    eRef<eTransform> spot = new eTransform();

    Sparks()
    {
        // theFactory outlives the fixture, and one test alone builds four of them, so only the
        // first registers the emitter.
        static bool added = false;
        if (!added)
        {
            added = true;
            theFactory.addExternal(eString("fx/lisajoux_test.ar"), new ePointEmiter(), &loadArchive);
        }
        gadget->setName(eString("sparks"));
        gadget->particleName = "fx/lisajoux_test.ar";
        place(actor.get(), ePoint3(500.0f, 0.0f, 0.0f));
        place(bell.get(), ePoint3(0.0f, 100.0f, 0.0f));
        scene->attachChild(bell.get(), -1);
        bell->attachChild(spot.get(), -1);
        spot->localSRP.position = ePoint3(10.0f, 20.0f, 30.0f);
        // Written by hand to agree with the tree: bell at (0, 100, 0) plus the local (10, 20, 30).
        // Expected positions below rest on this value, so both lines must change together.
        spot->worldSRP.position = ePoint3(10.0f, 120.0f, 30.0f);
    }
    // The destructor's body runs before the members are released, so end still has gadget and
    // actor. It also runs after a begin that failed, as with the empty pool.
    ~Sparks() { gadget->end(actor.get(), nullptr); }

    void begin()
    {
        gadget->begin(actor.get(), nullptr);
        gadget->restart();
        gadget->setTarget(actor.get());
    }
    eLisajouxInstace* instance(int i) { return gadget->instances[i].get(); }
    bool enabled(int i) { return instance(i)->transforms[0]->isEnabled() && instance(i)->transforms[1]->isEnabled(); }
};

} // namespace

TEST(Lisajoux, BeginMakesOffCarriersHoldingTheEffectInTheScenesGroup)
{
    Sparks w;
    w.begin();
    eNode* group = w.scene->getChild(eString("lisajoux: hero / sparks"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group, w.gadget->group.get());
    ASSERT_EQ(w.gadget->instances.count, 3);
    EXPECT_EQ(w.gadget->group->numChildren(), 6);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(w.instance(i)->transforms.count, 2);
        for (eRef<eTransform>& c : w.instance(i)->transforms)
        {
            EXPECT_EQ(c->getName(), eString("Lisajous"));
            EXPECT_NE(eLisajoux::emiterOf(c.get()), nullptr);
            EXPECT_POINT_EQ(c->localSRP.position, ePoint3(500.0f, 0.0f, 0.0f));
            EXPECT_FALSE(c->isEnabled());
        }
        EXPECT_EQ(w.instance(i)->weight, 0.0f);
    }
    // Every carrier has a copy of its own.
    EXPECT_NE(eLisajoux::emiterOf(w.instance(0)->transforms[0].get()),
              eLisajoux::emiterOf(w.instance(0)->transforms[1].get()));
}

TEST(Lisajoux, EmittersFinishAfterAQuarterOfTheFlightAndCarriersGoOffAtItsEnd)
{
    Sparks w;
    w.begin();
    eRef<eRefMsg> attach = new eRefMsg(eString("attachTo"), w.spot.get());
    EXPECT_EQ(w.gadget->vhandler(attach.get()), 1);
    EXPECT_TRUE(w.enabled(0));
    EXPECT_POINT_EQ(w.instance(0)->transforms[0]->localSRP.position, ePoint3(10.0f, 120.0f, 30.0f));
    // Half-frame sub-steps with the default time scale of 4.
    for (int i = 0; i < 24; ++i)
        w.step(0.5f);
    // Each step adds 0.5 * 4 = 2 to the curve time: 24 steps give 48, still short of 50, a quarter
    // of the flight's 200. The next step reaches 50 exactly, which already counts.
    EXPECT_FALSE(w.instance(0)->finishing); // 12 frames
    w.step(0.5f);
    EXPECT_TRUE(w.instance(0)->finishing); // 12.5 frames
    const ePoint3 frozen = w.instance(0)->transforms[1]->localSRP.position;
    for (int i = 25; i < 100; ++i)
        w.step(0.5f);
    EXPECT_TRUE(w.enabled(0)); // 50 frames: the curve time is exactly 200
    EXPECT_POINT_EQ(w.instance(0)->transforms[1]->localSRP.position, frozen);
    // The 101st step brings 202. The carriers are still on at exactly 200 and go off only past it,
    // with the weight back at 0.
    w.step(0.5f);
    EXPECT_FALSE(w.instance(0)->transforms[0]->isEnabled());
    EXPECT_FALSE(w.instance(0)->transforms[1]->isEnabled());
    EXPECT_EQ(w.instance(0)->weight, 0.0f);
}

TEST(Lisajoux, AttachesCycleThroughTheInstances)
{
    Sparks w;
    w.begin();
    eRef<eTransform> other = new eTransform();
    GadgetWorld::place(other.get(), ePoint3(-40.0f, 0.0f, 0.0f));
    w.scene->attachChild(other.get(), -1);
    for (int i = 0; i < 3; ++i)
        w.gadget->attachTo(w.spot.get());
    w.step();
    EXPECT_GT(w.instance(0)->time, 0.0f);
    // Three attaches have used instances 0, 1 and 2 and brought next back to 0, so this fourth
    // takes over instance 0 in mid-flight: new anchor, time from zero, carriers moved at once.
    // Instance 1 must keep its own anchor.
    w.gadget->attachTo(other.get());
    EXPECT_EQ(w.gadget->next, 1);
    EXPECT_EQ(w.instance(0)->anchor.get(), other.get());
    EXPECT_EQ(w.instance(0)->time, 0.0f);
    EXPECT_POINT_EQ(w.instance(0)->transforms[0]->localSRP.position, ePoint3(-40.0f, 0.0f, 0.0f));
    EXPECT_EQ(w.instance(1)->anchor.get(), w.spot.get());

    // A restart switches everything off and starts again from the first.
    w.gadget->restart();
    EXPECT_EQ(w.gadget->next, 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(w.instance(i)->transforms[0]->isEnabled());
        EXPECT_EQ(w.instance(i)->transforms[0]->flags & eNode::ENABLED_ON_RESTART, 0u);
        EXPECT_EQ(w.instance(i)->weight, 0.0f);
    }
}

TEST(Lisajoux, BlendCurvesMoveCarriersFromTheCurveToTheTarget)
{
    struct Case
    {
        int timeBase;
        float share; // of the way at p = 0.5
    };
    // At scale 25 one frame gives curve time 25, half of the 50 at which p is 1. The shares are p
    // = 0.5, p * p = 0.25 and sin(p * pi / 2) = 0.707; 7 is none of the three modes and blends
    // linearly.
    const Case cases[] = {{eLisajoux::TIME_LINEAR, 0.5f},
                          {eLisajoux::TIME_SQUARE, 0.25f},
                          {eLisajoux::TIME_SINF, std::sin(3.14159265f / 4.0f)},
                          {7, 0.5f}};
    for (const Case& c : cases)
    {
        Sparks w;
        w.gadget->timeBase = c.timeBase;
        w.gadget->timeScale = 25.0f; // one frame: p = 0.5
        w.begin();
        w.gadget->attachTo(w.spot.get());
        w.step();
        const ePoint3 anchor(10.0f, 120.0f, 30.0f);
        const ePoint3 goal(500.0f, 0.0f, 30.0f); // the target, 30 units up
        for (int k = 0; k < 2; ++k)
        {
            const ePoint3 l = w.gadget->lisajouxFunction(25.0f, float(k), w.instance(0)->phase);
            const ePoint3 curve = anchor + ePoint3(48.0f * l.x, 48.0f * l.y, 32.0f + 48.0f * l.z);
            // With share 0.25 and l.x = 0, x covers a quarter of the 490 from 10 to 500 and ends
            // at 132.5.
            const ePoint3 want = curve + (goal - curve) * c.share;
            const ePoint3 got = w.instance(0)->transforms[k]->localSRP.position;
            EXPECT_NEAR(got.x, want.x, 1e-3f) << c.timeBase;
            EXPECT_NEAR(got.y, want.y, 1e-3f) << c.timeBase;
            EXPECT_NEAR(got.z, want.z, 1e-3f) << c.timeBase;
        }
    }
}

TEST(Lisajoux, GoUpAndTheLeaderReplaceTheTarget)
{
    Sparks w;
    w.gadget->timeScale = 50.0f; // one frame: p = 1, at the goal
    w.begin();
    w.gadget->setTarget(nullptr);

    // Neither target nor leader: nothing moves, the curve time stands.
    eNode* keptLeader = theMPGame.leader;
    theMPGame.leader = nullptr;
    w.gadget->attachTo(w.spot.get());
    w.step();
    EXPECT_EQ(w.instance(0)->time, 0.0f);
    EXPECT_POINT_EQ(w.instance(0)->transforms[0]->localSRP.position, ePoint3(10.0f, 120.0f, 30.0f));

    // The flight that stood still now runs: one step takes p to 1, where the curve has no share
    // left, and the carrier lands on bell at (0, 100, 0) plus the default 30 in z.
    theMPGame.leader = w.bell.get();
    w.step();
    EXPECT_POINT_EQ(w.instance(0)->transforms[0]->localSRP.position, ePoint3(0.0f, 100.0f, 30.0f));

    // With goUp set, the leader no longer counts although it is still there: the goal is the
    // anchor (10, 120, 30) raised by 200. This second attach took instance 1.
    w.gadget->goUp = 200.0f;
    w.gadget->attachTo(w.spot.get());
    w.step();
    EXPECT_POINT_EQ(w.instance(1)->transforms[1]->localSRP.position, ePoint3(10.0f, 120.0f, 230.0f));
    theMPGame.leader = keptLeader;
}

// The tight tolerance tells close constants apart: sin(90 radians) is 0.894 where degrees would
// give 1, and a carrier shift built on 3.14 would give 0.49977 for index 2 instead of 0.5. A bare
// gadget without begin is enough.
TEST(Lisajoux, TheCurveKeepsItsTunedForm)
{
    eRef<eLisajoux> l = new eLisajoux();
    // The phase goes into x in degrees: sin(90 radians), not sin(90 deg).
    EXPECT_NEAR(l->lisajouxFunction(0.0f, 0.0f, 90.0f).x, std::sin(90.0f), 1e-6f);
    EXPECT_NEAR(l->lisajouxFunction(0.0f, 0.0f, 90.0f).y, 0.0f, 1e-6f);
    // 3.14 rather than pi: z at t = 200 is sin(3.14), not 0.
    EXPECT_NEAR(l->lisajouxFunction(200.0f, 0.0f, 0.0f).z, 0.00159265f, 1e-6f);
    // The carrier index shifts z by pi/12 per carrier.
    EXPECT_NEAR(l->lisajouxFunction(0.0f, 2.0f, 0.0f).z, 0.5f, 1e-6f);
}

TEST(Lisajoux, AnEmptyPoolIsAGadgetError)
{
    Sparks w;
    w.gadget->numCurves = 0;
    EXPECT_THAT(FATAL_TEXT(w.begin()), HasSubstr("numCurves is 0; at least one curve is needed"));
}
