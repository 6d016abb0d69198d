// Rain: the drop and splash pools and their free stacks, the spawn rules
// (visibility gate, a drop without a splash when the splashes run out), the
// ageing pass that swaps finished entries out, the ground tilt, the sound
// volume glide and what a clone becomes.
#include "engine/core/Cloner.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/Rain.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct RainPools : ::testing::Test
{
    eRef<eRain> rain = new eRain();

    void SetUp() override
    {
        rain->create(false);
        eTransform* drop = new eTransform();
        drop->attachChild(new eGroup(), -1);
        eTransform* splash = new eTransform();
        splash->attachChild(new ePointEmiter(), -1);
        rain->buildPools(drop, splash);
        rain->rainGroup = new eEnvironment(eString("Rain group"));
    }
    void spawn() { rain->spawnAt(ePoint3(5.0f, 6.0f, 7.0f), ePoint3(0.0f, 0.0f, 1.0f)); }
    float age(int slot) { return rain->dropTimes[rain->activeDrops[slot]]; }
};

} // namespace

TEST_F(RainPools, HoldSixtyOneDropsAndElevenSplashes)
{
    ASSERT_EQ(rain->drops.length(), 61);
    ASSERT_EQ(rain->splashes.length(), 11);
    EXPECT_EQ(rain->freeDrops.length(), 61);
    for (int i = 0; i < 61; ++i)
        ASSERT_EQ(rain->drops[i]->getLocalScl(), 0.0f);
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(eRain::splashEmiter(rain->splashes[i].get()));

    for (int i = 0; i < 12; ++i)
        spawn();
    EXPECT_EQ(rain->activeDrops.length(), 12);
    EXPECT_EQ(rain->activeSplashes.length(), 11); // the 12th hit shows its drop alone
    EXPECT_TRUE(rain->freeSplashes.isEmpty());
    // Last in, first out: the prototype (the last index) goes first.
    EXPECT_EQ(rain->activeDrops[0], 60);
    eTransform* d = rain->drops[60].get();
    EXPECT_EQ(d->getLocalPos().z, 17.0f);
    EXPECT_EQ(d->getLocalScl(), 1.0f);
    EXPECT_EQ(d->getParent(), rain->rainGroup.get());
    EXPECT_EQ(rain->rainGroup->numChildren(), 23);
}

TEST_F(RainPools, NoDropOnceTheFieldFadesToNinetyFivePercent)
{
    rain->alpha = 0.95f;
    spawn();
    EXPECT_TRUE(rain->activeDrops.isEmpty());
    rain->alpha = 0.951f;
    spawn();
    EXPECT_EQ(rain->activeDrops.length(), 1);
}

TEST_F(RainPools, FinishedDropsSwapOutWithoutSkipsOrDoubleSteps)
{
    spawn();
    rain->stepPools(10.0f);
    spawn();
    spawn();
    // The first drop reaches 15.5: its fade factor is negative but it lives.
    rain->stepPools(5.5f);
    ASSERT_EQ(rain->activeDrops.length(), 3);
    EXPECT_FLOAT_EQ(age(0), 15.5f);
    EXPECT_LT(rain->drops[rain->activeDrops[0]]->alpha, 0.0f);
    const int last = rain->activeDrops[2];
    rain->stepPools(1.0f);
    // The first is released; the last takes its slot and is stepped once.
    ASSERT_EQ(rain->activeDrops.length(), 2);
    EXPECT_EQ(rain->activeDrops[0], last);
    EXPECT_FLOAT_EQ(age(0), 6.5f);
    EXPECT_FLOAT_EQ(age(1), 6.5f);
    EXPECT_FLOAT_EQ(rain->drops[last]->getLocalScl(), 0.25f + 6.5f / 15.0f);
    EXPECT_FLOAT_EQ(rain->drops[rain->activeDrops[1]]->getLocalScl(), 0.25f + 6.5f / 15.0f + 0.01f);
    EXPECT_EQ(rain->freeDrops.length(), 59);
    // Splashes end after 15 frames and stay attached.
    EXPECT_EQ(rain->activeSplashes.length(), 2);
    rain->stepPools(9.0f);
    EXPECT_TRUE(rain->activeSplashes.isEmpty());
    EXPECT_EQ(rain->freeSplashes.length(), 11);
}

TEST(Rain, GroundTiltFlipsADownwardNormal)
{
    const eQuat flat = eGroundTilt(ePoint3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(flat.w, 1.0f, 1e-6f);
    const ePoint3 n = ePoint3(0.3f, -0.2f, 0.9f).normalize();
    const eQuat up = eGroundTilt(n);
    const eQuat down = eGroundTilt(ePoint3(-n.x, -n.y, -n.z));
    EXPECT_EQ(up.x, down.x);
    EXPECT_EQ(up.y, down.y);
    EXPECT_EQ(up.w, down.w);
    // The tilted z axis leans the way the ground does.
    const ePoint3 z = up * ePoint3(0.0f, 0.0f, 1.0f);
    EXPECT_GT(z.x * n.x + z.y * n.y + z.z * n.z, 0.99f);
}

TEST(Rain, SoundVolumeGlidesTowardTheFieldsVisibility)
{
    eRef<eRainSoundCallback> cb = new eRainSoundCallback();
    EXPECT_TRUE(cb->update(nullptr, nullptr, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(cb->volume, 0.1f);
    cb->volume = 1.0f;
    cb->targetVolume = 0.0f; // the field was hidden
    for (float expected : {0.9f, 0.81f, 0.729f})
    {
        cb->update(nullptr, nullptr, 1.0f, 0.0f);
        EXPECT_FLOAT_EQ(cb->volume, expected);
    }
    cb->volume = 0.0f;
    cb->update(nullptr, nullptr, 1.0f, 0.0f);
    EXPECT_EQ(cb->volume, 0.0f); // equal: left as it is
}

TEST(Rain, ACloneIsRainWithEmptyPools)
{
    eRef<eRain> rain = new eRain();
    rain->fieldSize = 5.0f;
    rain->create(false);
    rain->buildPools(new eTransform(), nullptr);
    eCloner cloner;
    eObject* raw = cloner.cloneObject(rain.get());
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->getType(), &eRain::_TypeInfo);
    eRef<eRain> r(static_cast<eRain*>(raw));
    EXPECT_EQ(r->fieldSize, 1300.0f);
    EXPECT_EQ(r->batchSize, 200);
    EXPECT_EQ(r->flakes.count, 500);
    EXPECT_TRUE(r->drops.isEmpty());
    EXPECT_FALSE(r->soundStarted);
    EXPECT_EQ(r->rotations[3].z, 0.0f);
    EXPECT_EQ(r->rotations[3].w, 1.0f);
    EXPECT_GE(r->colors[3].x, 0.8f);
    EXPECT_EQ(r->colors[3].w, 1.0f);
}
