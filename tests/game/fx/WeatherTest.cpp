// Weather fields: the flake records and sprite slots built from each kind's
// parameters, the closed-form placement around the camera (wrap, camera
// plane, groups that leave flakes out), the fade on "hideSystem" and
// "showSystem", the low-detail option and what a clone becomes.
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Random.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/fx/Snow.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

int offer(const char* option)
{
    eRef<eString2> v = new eString2(eString(option));
    eRefMsg msg("parseOption", v.get());
    return eSnow::handler(nullptr, &msg);
}

int send(eSnow* s, const char* name)
{
    eMsg msg(name);
    return s->vhandler(&msg);
}

// Every flake well below the top of its fall (rising bubbles too): all lie
// below a camera looking straight down, so each processed flake is drawn.
void flattenFlakes(eSnow* s)
{
    for (int i = 0; i < s->flakes.count; ++i)
        s->flakes[i] = ePoint4(0.3f + 0.004f * float(i), 0.6f, -2.0f, 0.25f);
}

const ePoint3 kDown(0.0f, 0.0f, -1.0f);

} // namespace

TEST(Weather, KindsBuildTheirFlakesAndProcessOnlyWholeGroups)
{
    struct Case
    {
        eRef<eSnow> field;
        int flakes, processed;
    };
    Case cases[] = {{new eSnow(), 500, 500},          {new eForrestFlakes(), 100, 80}, {new eBubbleFlakes(), 100, 80},
                    {new eLavaFlakes(), 400, 400},    {new ePlanktonFlakes(), 100, 80}};
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.field->getType()->getName());
        c.field->create(false);
        EXPECT_EQ(c.field->flakes.count, c.flakes);
        EXPECT_EQ(c.field->getTotalCount(), 4 * c.flakes);
        EXPECT_EQ(c.field->getName(), eString("Snow"));
        flattenFlakes(c.field.get());
        c.field->prepareAt(ePoint3(100.0f, -50.0f, 300.0f), kDown, 0.0f);
        EXPECT_EQ(c.field->liveCount, 4 * c.processed);
    }
}

TEST(Weather, FlakesWrapAroundTheCameraAndSkipTheCameraPlane)
{
    eRef<eSnow> s = new eSnow();
    s->flakeCount = 4;
    s->batchSize = 16; // one sway group of four flakes
    s->create(false);
    // x = 0.5 sits on the plane through the camera facing +x; 0.25 behind it.
    const float xs[4] = {0.5f, 0.75f, 0.25f, 0.6f};
    for (int i = 0; i < 4; ++i)
        s->flakes[i] = ePoint4(xs[i], 0.5f, 0.0f, 0.0f);
    s->prepareAt(ePoint3(0.0f), ePoint3(1.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_EQ(s->liveCount, 8);
    // Flake 1: X = 0.5 of the half-width 2000, the snow sway at time 0 is
    // (0, 80, 0), the field 256 below the camera.
    EXPECT_NEAR(s->positions[0].x, 1000.0f, 1e-3f);
    EXPECT_NEAR(s->positions[0].y, 80.0f, 1e-3f);
    EXPECT_NEAR(s->positions[0].z, -256.0f, 1e-3f);
    EXPECT_NEAR(s->positions[1].x, 1000.0f + 200.0f, 1e-3f); // the first corner offset
    EXPECT_NEAR(s->positions[4].x, 400.0f, 1e-2f);

    // Cameras one wrap apart, on either side of zero, see the same field
    // around them.
    eRef<eSnow> f = new eSnow();
    f->create(false);
    auto relative = [&](float x, float y) {
        f->prepareAt(ePoint3(x, y, 0.0f), kDown, 17.0f);
        std::vector<float> out;
        for (int i = 0; i < f->liveCount; ++i)
            for (float v : {f->positions[i].x - x, f->positions[i].y - y, f->positions[i].z})
                out.push_back(v);
        return out;
    };
    const std::vector<float> negative = relative(-2600.0f, -3300.0f);
    const std::vector<float> positive = relative(1400.0f, 700.0f);
    ASSERT_FALSE(negative.empty());
    ASSERT_EQ(negative.size(), positive.size());
    for (size_t i = 0; i < negative.size(); ++i)
        ASSERT_NEAR(negative[i], positive[i], 0.05f) << i;
}

TEST(Weather, LowDetailHalvesEveryLaterCreate)
{
    offer("-lqa"); // another option is not taken
    EXPECT_FALSE(eSnow::_ParticleLowDetail);
    EXPECT_EQ(offer("-lqae"), 1);
    EXPECT_TRUE(eSnow::_ParticleLowDetail);
    eRef<eSnow> s = new eSnow();
    s->create(false);
    EXPECT_EQ(s->flakeCount, 250);
    flattenFlakes(s.get());
    s->prepareAt(ePoint3(0.0f), kDown, 0.0f);
    EXPECT_EQ(s->liveCount, 1000); // ten groups of 25
    s->create(false);
    EXPECT_EQ(s->flakeCount, 125);
    EXPECT_EQ(s->flakes.count, 125);
    eSnow::_ParticleLowDetail = false;
}

TEST(Weather, HideAndShowFadeWithoutAJump)
{
    eRef<eSnow> s = new eSnow();
    s->create(false);
    EXPECT_EQ(send(s.get(), "hideSystem"), 1);
    s->fadeStep(1.0f);
    EXPECT_FLOAT_EQ(s->alpha, 0.9f);
    EXPECT_EQ(send(s.get(), "showSystem"), 1);
    s->fadeStep(1.0f);
    EXPECT_FLOAT_EQ(s->alpha, 0.92f); // back up at the slower rate, from where it was
    EXPECT_TRUE(s->isEnabled());

    send(s.get(), "hideSystem");
    for (int i = 0; i < 12; ++i)
        s->fadeStep(1.0f);
    EXPECT_EQ(s->alpha, 0.0f);
    EXPECT_FALSE(s->isEnabled()); // faded out: the node switched itself off
    // A faded field draws no visible sprite.
    flattenFlakes(s.get());
    s->prepareAt(ePoint3(0.0f), kDown, 0.0f);
    for (int i = 0; i < s->liveCount; ++i)
        ASSERT_EQ(s->colors[i].w, 0.0f);
    send(s.get(), "showSystem");
    EXPECT_TRUE(s->isEnabled());
    s->fadeStep(2.0f);
    EXPECT_FLOAT_EQ(s->alpha, 0.04f);
}

TEST(Weather, ACloneOfAnyKindIsPlainSnow)
{
    eRef<eForrestFlakes> forest = new eForrestFlakes();
    forest->create(false);
    eCloner cloner;
    eObject* raw = cloner.cloneObject(forest.get());
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->getType(), &eSnow::_TypeInfo);
    eRef<eSnow> s(static_cast<eSnow*>(raw));
    EXPECT_EQ(s->flakeCount, 500);
    EXPECT_EQ(s->flakes.count, 500);
    EXPECT_EQ(s->fieldSize, 2000.0f);
    EXPECT_EQ(s->getName(), eString("Snow"));
    EXPECT_EQ(s->colors[7].x, 1.0f);
    EXPECT_EQ(s->colors[7].y, 1.0f);
    EXPECT_EQ(s->colors[7].z, 1.0f);
}

TEST(Weather, KindColoursAndSizesFollowTheirSlots)
{
    eRef<eLavaFlakes> lava = new eLavaFlakes();
    eRnd::randomSeed = 18;
    lava->create(false);
    const int N = lava->getTotalCount();
    for (int s : {0, N / 2, N - 1})
    {
        EXPECT_FLOAT_EQ(lava->positions[s].w, 1.0f + 2.0f * float(s) / float(N));
        EXPECT_GE(lava->colors[s].x, 0.4f);
        EXPECT_LE(lava->colors[s].y, 0.4f);
        EXPECT_LE(lava->colors[s].z, 0.3f);
    }
    eRef<ePlanktonFlakes> plankton = new ePlanktonFlakes();
    plankton->create(false);
    EXPECT_EQ(plankton->colors[3].w, 1.0f);
    EXPECT_FLOAT_EQ(plankton->positions[0].w, 3.5f);
}

TEST(Weather, ASavedFieldLoadsWithItsKindsDefaults)
{
    eRef<ePlanktonFlakes> field = new ePlanktonFlakes();
    field->fieldSize = 77.0f;
    field->create(false);
    const int before = field->flakes.count;
    eArchive out;
    out.saveBegin(eScene::AR_VERSION_CURRENT, false);
    eObject* root = field.get();
    out.serializeObject(root);
    out.saveClose();
    EXPECT_EQ(field->flakes.count, before); // saving rebuilds nothing

    eArchive in;
    eObject* loaded = in.loadFromMemory(out.data(), size_t(out.length()), eScene::AR_VERSION_MINIMAL,
                                        eScene::AR_VERSION_CURRENT, "plankton.ar");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->getType(), &ePlanktonFlakes::_TypeInfo);
    eRef<ePlanktonFlakes> back(static_cast<ePlanktonFlakes*>(loaded));
    EXPECT_EQ(back->fieldSize, 1000.0f);
    EXPECT_EQ(back->flakes.count, 100);
    EXPECT_EQ(back->getTotalCount(), 400);
    EXPECT_EQ(back->colors[0].w, 1.0f);
}
