// Morph targets: the pair a block controller names, the idle pulse's timing
// on the scene clock, once per drawn frame, and the array mix.
#include "engine/anim/BlockIndexCtrl.h"
#include "engine/anim/MorpherMod.h"
#include "engine/core/Cloner.h"
#include "engine/core/Random.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"

namespace
{
int gFrame = 0;
int testFrame()
{
    return gFrame;
}

e3fXArray* filled(int n, float v)
{
    e3fXArray* a = new e3fXArray(n);
    for (int i = 0; i < n; ++i)
        a->items[i] = ePoint3(v, v + float(i), -v);
    return a;
}

eMorpherTarget* target(float v, int n = 4)
{
    eMorpherTarget* t = new eMorpherTarget();
    t->points = filled(n, v);
    t->normals = filled(n, v * 10.0f);
    return t;
}

// A mesh's geo set of four points and normals.
eGeoSet* geoSet()
{
    eGeoSet* g = new eGeoSet();
    g->pointArray = filled(4, -1.0f);
    g->normalArray = filled(4, -1.0f);
    return g;
}

class MorphTest : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = eMorpherMod::_FrameNumber;
        eMorpherMod::_FrameNumber = &testFrame;
        gFrame = 0;
        previousScene = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        clock = scene->getAnimate();
        clock->restartOuterAnim();
        clock->setDelta(1.0f);
        m = new eMorpherMod();
        m->targets.add(eRef<eMorpherTarget>(target(0.0f)));
        m->targets.add(eRef<eMorpherTarget>(target(1.0f)));
        g = geoSet();
    }
    void TearDown() override
    {
        eMorpherMod::_FrameNumber = saved;
        eScene::currentScene = previousScene;
    }

    // One drawn frame after one frame of scene time.
    void frame()
    {
        ++gFrame;
        clock->setOuterTime(clock->getOuterTime() + 1.0f);
        m->evalState(g);
    }

    int (*saved)() = nullptr;
    eScene* previousScene = nullptr;
    eRef<eScene> scene;
    eAnimate* clock = nullptr;
    eRef<eMorpherMod> m;
    eRef<eGeoSet> g;
};
} // namespace

TEST_F(MorphTest, IdlePulseTiming)
{
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(m->idleClock, 60.0f);
    EXPECT_EQ(g->pointArray->items[0].x, 0.0f); // e = 0: blend 0, target 0 exactly

    // Drawing twice in one frame adds the step once; a scene clock that
    // stands still adds nothing.
    m->evalState(g);
    EXPECT_EQ(m->idleClock, 60.0f);
    ++gFrame;
    m->evalState(g);
    EXPECT_EQ(m->idleClock, 60.0f);

    clock->setDelta(0.5f);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(m->idleClock, 62.5f);
    EXPECT_FLOAT_EQ(g->pointArray->items[0].x, 1.0f); // 2.5 frames in: blend 1, target 1
    EXPECT_FLOAT_EQ(g->normalArray->items[2].x, 10.0f);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(m->idleClock, 65.0f);
    EXPECT_NEAR(g->pointArray->items[0].x, 0.0f, 1e-6f); // 5 frames in: back to 0

    // Past the pulse a new wait of 30 to 60 frames is drawn from the
    // engine's generator.
    const uint32_t seed = eRnd::randomSeed;
    frame();
    EXPECT_EQ(m->idleClock, 0.0f);
    const uint32_t next = seed * 214013u + 2531011u;
    EXPECT_EQ(eRnd::randomSeed, next);
    EXPECT_FLOAT_EQ(m->idleWait, 30.0f + 30.0f * float(double(next) / 4294967296.0));
    EXPECT_GE(m->idleWait, 30.0f);
    EXPECT_LE(m->idleWait, 60.0f);
}

TEST_F(MorphTest, BlockControllerChoosesThePair)
{
    m->targets.add(eRef<eMorpherTarget>(target(2.0f)));
    eRef<ePivot> owner = new ePivot(eString("face"), nullptr);
    owner->getAnimate()->tracks.add(eRef<eTrack>(new eTrack(eString("talk"), 0.0f, 40.0f, ANIM_ONCE)));
    eMultiBlockIndexCtrl* b = new eMultiBlockIndexCtrl();
    b->owner = owner;
    eBlockIndexCtrl* talk = new eBlockIndexCtrl();
    talk->addBlock(1, 0.0f, 10.0f);
    talk->addBlock(2, 20.0f, 30.0f);
    b->trackCtrls.add(eRef<eBlockIndexCtrl>(talk));
    m->blockCtrl = b;
    m->idleClock = 40.0f;

    owner->getAnimate()->play(0, 0.0f, 12.5f, 0.0f);
    m->evalState(g);
    EXPECT_EQ(m->idleClock, 0.0f);
    EXPECT_FLOAT_EQ(g->pointArray->items[1].y, 1.0f + 0.25f * (2.0f - 1.0f) + 1.0f);

    // A pair beyond the targets leaves the mesh alone.
    talk->blocks[1].targetID = 9;
    owner->getAnimate()->play(0, 0.0f, 25.0f, 0.0f);
    const ePoint3 before = g->pointArray->items[1];
    m->evalState(g);
    EXPECT_EQ(g->pointArray->items[1].y, before.y);

    // Without an answer and without a current scene nothing is written.
    m->blockCtrl = nullptr;
    eScene::currentScene = nullptr;
    g->pointArray->items[0].x = 77.0f;
    m->evalState(g);
    EXPECT_EQ(g->pointArray->items[0].x, 77.0f);
}

TEST_F(MorphTest, MixesOnlyTheElementsAllArraysHave)
{
    eRef<e3fXArray> dst = filled(4, 9.0f);
    eRef<e3fXArray> a = filled(4, 0.0f);
    eRef<e3fXArray> b = filled(2, 2.0f); // a short target from a file
    lerp3fXArray(dst, a, b, 0.5f);
    EXPECT_EQ(dst->items[1].x, 1.0f);
    EXPECT_EQ(dst->items[3].x, 9.0f);
    lerp3fXArray(dst, b, a, 0.0f);
    EXPECT_EQ(dst->items[1].x, 2.0f);
    EXPECT_EQ(dst->items[2].x, 9.0f);

    // A geo set whose point array is a target's own gets a copy to write.
    eMorpherTarget* t0 = m->targets[0];
    g->pointArray = t0->points;
    m->targets[1]->points->items[0].x = 5.0f;
    m->blockCtrl = nullptr;
    m->idleClock = 62.5f;
    m->lastSceneTime = -5.0f;
    m->evalState(g);
    EXPECT_EQ(t0->points->items[0].x, 0.0f);
    EXPECT_NE(g->pointArray.get(), t0->points.get());

    // Expanding through indices, once for an array two targets share.
    m->targets[1]->points = t0->points;
    eRef<eIndexArray> idx = new eIndexArray(3);
    idx->items[0] = 3;
    idx->items[1] = 3;
    idx->items[2] = 400; // past the array
    m->deindex(idx);
    ASSERT_EQ(t0->points->count, 3);
    EXPECT_EQ(t0->points->items[1].y, 3.0f);
    EXPECT_EQ(t0->points->items[2].y, 0.0f);
}

TEST(MorpherTarget, EqualityAndClone)
{
    eRef<eMorpherTarget> a = target(1.0f), b = target(1.0f);
    EXPECT_TRUE(a->equals(b));
    b->points->items[2].z += 0.00001f;
    EXPECT_FALSE(a->equals(b));
    eRef<eMorpherTarget> shortOne = target(1.0f, 3);
    EXPECT_FALSE(a->equals(shortOne));

    eRef<eMorpherMod> m = new eMorpherMod();
    m->targets.add(a);
    m->blockCtrl = new eMultiBlockIndexCtrl();
    m->idleClock = 12.0f;
    eCloner cloner;
    eRef<eMorpherMod> c = static_cast<eMorpherMod*>(m->clone(cloner));
    EXPECT_EQ(c->targets[0].get(), a.get());
    EXPECT_FALSE(c->blockCtrl);
    EXPECT_EQ(c->idleWait, 0.0f);
    EXPECT_EQ(c->idleClock, 0.0f);
    EXPECT_EQ(c->lastFrame, -1);
}
