// The boids flock: placement from the shared random sequence, the limits
// every step keeps, wrapping, the mate list, the separation of very near
// mates, animation rates, the cases that do nothing, the guarded flight
// term, the box that travels with its actor and the template name check.
#include "game/ai/SensingWorld.h"

#include "game/ai/enemies/Boids.h"
#include "engine/anim/Animate.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A pond actor whose flock gadget has the box and the settings given, with
// n plain actors under it as the flock.
struct Pond : SensingWorld
{
    std::vector<eRef<Actor>> fish;
    eBoids* flock = nullptr;

    // The box is 1000 x 1000 x 200 about the actor unless yDepth narrows
    // it to 0..yDepth in y.
    Pond(int n, const std::string& props, uint32_t seed = 1234u, float yDepth = 0.0f)
        : SensingWorld("  gadget eBoids flock\n"
                       "  prop flock.minX = -500.0\n  prop flock.maxX = 500.0\n" +
                           (yDepth > 0.0f ? "  prop flock.minY = 0.0\n  prop flock.maxY = " + std::to_string(yDepth) + "\n"
                                          : std::string("  prop flock.minY = -500.0\n  prop flock.maxY = 500.0\n")) +
                           "  prop flock.minZ = 0.0\n  prop flock.maxZ = 200.0\n" + props,
                       false)
    {
        for (int i = 0; i < n; ++i)
        {
            fish.push_back(new Actor());
            actor->attachChild(fish.back().get(), -1);
        }
        eRnd::randomSeed = seed;
        begin();
        flock = gadget<eBoids>();
    }
    ePoint3 at(int i) const { return fish[size_t(i)]->getLocalPos(); }
    void put(int i, const ePoint3& p) { fish[size_t(i)]->localSRP.position = p; }
};

float next(uint32_t& seed)
{
    seed = seed * 214013u + 2531011u;
    return float(seed) * 2.3283064365386963e-10f;
}
} // namespace

// Every child actor becomes a boid, placed by three draws in the order z,
// y, x; near a wall in x or y it is put at `separation` from the wall, near
// the floor or the top in z at half height. The same seed, the same flock.
TEST(Boids, PlacementFromTheSeed)
{
    // The box is 60 deep in y: every draw lands within 32 of a wall, so
    // y goes to separation (50) from the low wall and then, being within 32
    // of the high wall too, to 60 - 50 = 10.
    Pond p(5, "  prop flock.separation = 50.0\n  prop flock.boidsScale = 0.5\n", 1234u, 60.0f);
    ASSERT_EQ(p.flock->boids.length(), 5);
    uint32_t seed = 1234u;
    for (int i = 0; i < 5; ++i)
    {
        const float z = next(seed) * 200.0f;
        next(seed);
        float x = -500.0f + next(seed) * 1000.0f;
        x = x < -468.0f ? -450.0f : (x > 468.0f ? 450.0f : x);
        const float wantZ = z < 16.0f || z > 184.0f ? 100.0f : z;
        EXPECT_FLOAT_EQ(p.at(i).x, x) << i;
        EXPECT_FLOAT_EQ(p.at(i).y, 10.0f) << i;
        EXPECT_FLOAT_EQ(p.at(i).z, wantZ) << i;
        EXPECT_FLOAT_EQ(p.fish[size_t(i)]->localSRP.scale, 0.5f);
        EXPECT_EQ(p.fish[size_t(i)]->flags & ePivot::SRP_INHERITANCE, 0u);
        EXPECT_FLOAT_EQ(p.fish[size_t(i)]->initialSRP.position.x, x);
        EXPECT_FLOAT_EQ(p.flock->boids[i].speedFactor, 1.0f);
    }
    Pond again(5, "  prop flock.separation = 50.0\n", 1234u, 60.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(again.at(i).x, p.at(i).x);

    Pond flat(3, "  prop flock.run2D = true\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(flat.at(i).z, 0.0f) << "run2D: the floor of the box";
}

// Steps with the hero among the flock, without wrap: every speed factor
// within its limits and every boid inside the box by 1 after every step;
// the animation rate follows the speed factor plus 0.01 per index.
TEST(Boids, LimitsHoldEveryStep)
{
    Pond p(10, "  prop flock.wrap = false\n  prop flock.velocity = 200.0\n  prop flock.minVelocityFactor = 0.7\n"
               "  prop flock.maxVelocityFactor = 1.6\n  prop flock.animRateFactor = 2.0\n");
    p.makeHero(ePoint3(0.0f, 0.0f, 100.0f));
    eAnimate clock;
    clock.setDelta(1.0f);
    for (int s = 0; s < 60; ++s)
    {
        p.flock->update(&clock);
        for (int i = 0; i < 10; ++i)
        {
            const float f = p.flock->boids[i].speedFactor;
            EXPECT_GE(f, 0.7f);
            EXPECT_LE(f, 1.6f);
            const ePoint3 q = p.at(i);
            EXPECT_TRUE(q.x >= -499.0f && q.x <= 499.0f && q.y >= -499.0f && q.y <= 499.0f && q.z >= 1.0f &&
                        q.z <= 199.0f)
                << "step " << s << " boid " << i << " at " << q;
            EXPECT_NEAR(p.fish[size_t(i)]->getAnimate()->rateTo, 2.0f * f + float(i) / 100.0f, 1e-5f);
        }
    }
}

// With wrap a boid beyond a wall in x or y comes back at the other side
// before it moves; z is never wrapped.
TEST(Boids, WrapsInXAndYOnly)
{
    Pond p(2, "  prop flock.velocity = 1.0\n");
    p.makeHero(ePoint3(5000.0f, 5000.0f, 0.0f));
    p.put(0, ePoint3(520.0f, -510.0f, 400.0f));
    p.put(1, ePoint3(-300.0f, 0.0f, 100.0f));
    eAnimate clock;
    clock.setDelta(1.0f);
    p.flock->update(&clock);
    EXPECT_NEAR(p.at(0).x, -480.0f, 2.0f);
    EXPECT_NEAR(p.at(0).y, 490.0f, 2.0f);
    EXPECT_NEAR(p.at(0).z, 400.0f, 2.0f);
}

// The mates are the first 8 close boids in index order, the boid itself
// left out; far ones are no mates.
TEST(Boids, MatesInIndexOrder)
{
    Pond p(12, "  prop flock.boidsNeighbourhood = 100.0\n");
    for (int i = 0; i < 12; ++i)
        p.put(i, ePoint3(float(i), 0.0f, 50.0f));
    p.put(3, ePoint3(300.0f, 0.0f, 50.0f));
    p.flock->getNearestMate(5);
    const std::vector<int> got(p.flock->mates, p.flock->mates + p.flock->mateCount);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 4, 6, 7, 8, 9}));
    p.flock->getNearestMate(3);
    EXPECT_EQ(p.flock->mateCount, 0);
}

// A mate nearer than 1 pushes with its raw offset, a farther one with the
// offset over the squared distance: against a fixed flight push along +y
// the two give different headings.
TEST(Boids, NearMatePushesWithItsRawOffset)
{
    for (const float gap : {0.5f, 4.0f})
    {
        Pond p(2, "  prop flock.separation = 1.0\n  prop flock.coehesion = 0.0\n  prop flock.alignment = 0.0\n"
                  "  prop flock.dirInterpolation = 1.0\n  prop flock.zDirectionDumper = 1.0\n"
                  "  prop flock.heroInfluence = 50.0\n  prop flock.heroRadius = 1000.0\n");
        p.put(0, ePoint3(gap, 0.0f, 100.0f));
        p.put(1, ePoint3(0.0f, 0.0f, 100.0f));
        p.makeHero(ePoint3(gap, -100.0f, 100.0f)); // flight: (0, 0.5, 0)
        p.flock->step(1.0f);
        const ePoint3 d = p.flock->boids[0].dir;
        // 0.5 apart: the raw 0.5; 4 apart: 4 / 16 = 0.25.
        const float sepX = gap < 1.0f ? gap : 1.0f / gap;
        EXPECT_NEAR(std::atan2(d.x, d.y), std::atan2(sepX, 0.5f), 1e-4f) << gap;
    }
}

// Nothing moves without a hero or with a single boid; a step longer than
// 1.1 counts as 1.1; a boid standing on the hero gets a finite pose.
TEST(Boids, QuietCasesAndGuards)
{
    eAnimate clock;
    clock.setDelta(1.0f);
    {
        Pond p(3, "");
        const ePoint3 before = p.at(0);
        p.flock->update(&clock);
        EXPECT_EQ(p.at(0).x, before.x) << "no hero";
        Pond one(1, "");
        one.makeHero(one.at(0));
        const ePoint3 alone = one.at(0);
        one.flock->update(&clock);
        EXPECT_EQ(one.at(0).y, alone.y) << "a single boid";
    }
    Pond slow(4, "", 77u), fast(4, "", 77u);
    slow.makeHero(ePoint3(0.0f, 0.0f, 100.0f));
    fast.makeHero(ePoint3(0.0f, 0.0f, 100.0f));
    slow.flock->step(1.1f);
    clock.setDelta(5.0f);
    fast.flock->update(&clock);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fast.at(i).x, slow.at(i).x);

    Pond p(2, "  prop flock.wrap = false\n");
    p.makeHero(p.at(0));
    p.put(1, ePoint3(-499.0f, 0.0f, 100.0f));
    for (int s = 0; s < 3; ++s)
        p.flock->step(1.0f);
    for (int i = 0; i < 2; ++i)
    {
        const ePoint3 q = p.at(i);
        const eQuat r = p.fish[size_t(i)]->getLocalRot();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << i;
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.w)) << i;
        EXPECT_TRUE(std::isfinite(p.flock->boids[i].speedFactor));
    }
}

// With a template named, the box follows the gadget's actor and its
// movement is carried into the steering; without one the box stays.
TEST(Boids, BoxTravelsWithItsActor)
{
    Pond p(2, "  prop flock.boidName = \"fish\"\n  prop flock.numBoids = 0\n");
    Pond still(2, "  prop flock.numBoids = 0\n");
    for (Pond* w : {&p, &still})
    {
        w->makeHero(ePoint3(9000.0f, 0.0f, 0.0f));
        w->flock->enter(nullptr);
        SensingWorld::place(w->actor, ePoint3(300.0f, 0.0f, 0.0f));
        w->flock->step(1.0f);
    }
    EXPECT_FLOAT_EQ(p.flock->boxLow.x, -200.0f);
    EXPECT_FLOAT_EQ(p.flock->anchorPos.x, 300.0f);
    EXPECT_FLOAT_EQ(still.flock->boxLow.x, -500.0f);
}

// The template's name becomes script text: a name that could close the
// string or the actor is refused, naming the property.
TEST(Boids, TemplateNameCannotChangeTheScript)
{
    Pond p(0, "");
    EXPECT_EQ(p.flock->meshTemplateSource(eString("fish/fish.mesh")).c_str(),
              std::string("?simulated actor rybeczka { prop misc.mesh = \"fish/fish.mesh\" prop misc.xref = true }"));
    for (const char* bad : {"a\" prop misc.stat = 9 \"", "a}b", "a{", "a\\b", "a\nb"})
    {
        const std::string text = FATAL_TEXT(p.flock->meshTemplateSource(eString(bad)));
        EXPECT_NE(text.find("boidName"), std::string::npos) << bad << ": " << text;
    }
}
