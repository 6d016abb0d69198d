// The jumping ground indicator: the path sampled along the course spline
// and cut at the obstacles (ending where the search stops moving on), the
// train's advance, fades, pause and restart, its move to the next stretch
// when an obstacle is passed, no arrows without a stretch to show, arrows
// that never stand outside the sampled range, and the gadget on a horse.
#include "../physics/ControllerWorld.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Factory.h"
#include "game/riding/JumpingGroundIndicator.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Spline.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HorseWorld.h"

namespace
{
// A straight spline of `length` along `dir` from the origin, parameter
// proportional to the distance (control points at the thirds).
eBezierSplineNode* straightSpline(const char* name, float length, const ePoint3& dir)
{
    eBezierSplineNode* node = new eBezierSplineNode();
    node->setName(eString(name));
    eSpline3D* c = new eSpline3D();
    for (int i = 0; i <= 2; ++i)
    {
        const ePoint3 at = dir * (0.5f * length * float(i));
        const ePoint3 third = dir * (0.5f * length / 3.0f);
        c->addKnot(at, at - third, at + third, eString("k"));
    }
    c->calculateSplineLength();
    node->addSpline(c);
    return node;
}

std::string list(const eArray<int>& a)
{
    std::string s;
    for (int i = 0; i < a.length(); ++i)
        s += (i ? " " : "") + std::to_string(a[i]);
    return s;
}

// A bare indicator with 30 arrows over a 4050-unit course along +x.
struct Train
{
    eRef<eBezierSplineNode> spline = straightSpline("spline", 4050.0f, ePoint3(1.0f, 0.0f, 0.0f));
    eRef<eJumpingGroundIndicator> g = new eJumpingGroundIndicator();
    std::vector<eRef<eTransform>> arrows;
    int difficulty = theGlobalSettings.difficultyLevel;

    explicit Train(std::vector<float> obstacleAt = {1050.0f, 2050.0f})
    {
        std::vector<float> stops;
        for (float d : obstacleAt)
            stops.push_back(d / 4050.0f);
        g->samplePath(spline.get(), stops.data(), int(stops.size()));
        for (int i = 0; i < g->numIndicators; ++i)
        {
            arrows.push_back(new eTransform());
            g->indicators.add(arrows.back().get());
        }
        g->running = true;
    }
    ~Train() { theGlobalSettings.difficultyLevel = difficulty; }
    float x(int i) const { return arrows[size_t(i)]->worldSRP.position.x; }
    float alpha(int i) const { return arrows[size_t(i)]->getAlpha(); }
    int shown() const
    {
        int n = 0;
        for (const eRef<eTransform>& a : arrows)
            n += a->getAlpha() != 0.0f;
        return n;
    }
};
} // namespace

TEST(GroundIndicator, ThePathIsSampledAndCutAtTheObstacles)
{
    Train t;
    // Ten samples before the first obstacle, ten before the second, twenty
    // to the end, the total once more.
    EXPECT_EQ(list(t.g->bounds), "10 20 40 40");
    ASSERT_EQ(t.g->samples.length(), 40);
    const eSRP& s = t.g->samples[0];
    EXPECT_NEAR(s.position.x, 100.0f, 0.05f);
    EXPECT_NEAR(s.position.z, 10.0f, 1e-4f); // offsetZ above the spline
    EXPECT_NEAR(t.g->samples[39].position.x, 4000.0f, 0.05f);
    // The arrow's -y points along the course, its z up.
    const ePoint3 ahead = s.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    const ePoint3 up = s.rotation * ePoint3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(ahead.x, 1.0f, 1e-4f);
    EXPECT_NEAR(up.z, 1.0f, 1e-4f);

    // A search that cannot move on (a spline node without a curve leaves
    // the parameter as it was), or a spacing of zero or less, ends every
    // stretch at once instead of sampling the same point for ever.
    eRef<eBezierSplineNode> dot = new eBezierSplineNode();
    struct Case
    {
        eBezierSplineNode* spline;
        float dist;
    } cases[] = {{dot.get(), 100.0f}, {t.spline.get(), 0.0f}, {t.spline.get(), -50.0f}};
    for (const Case& c : cases)
    {
        eRef<eJumpingGroundIndicator> g = new eJumpingGroundIndicator();
        g->dist = c.dist;
        const float stops[] = {0.25f, 0.5f};
        g->samplePath(c.spline, stops, 2);
        EXPECT_EQ(list(g->bounds), "0 0 0 0") << c.dist;
    }
}

TEST(GroundIndicator, TheTrainAdvancesFadesAndPauses)
{
    Train t;
    theGlobalSettings.difficultyLevel = 0;
    t.g->advance(1.0f, 0, 2);
    // A new stretch: the train starts a train's length before it.
    EXPECT_EQ(t.g->head, -30.0f);
    EXPECT_EQ(t.g->lo, 0);
    EXPECT_EQ(t.g->hi, 20); // ten samples past the obstacle
    EXPECT_EQ(t.shown(), 0);
    for (int f = 0; f < 60; ++f)
        t.g->advance(1.0f, 0, 2);
    // Half a sample (50 units) a frame.
    EXPECT_EQ(t.g->head, 0.0f);
    EXPECT_NEAR(t.x(0), 100.0f, 0.05f);
    EXPECT_NEAR(t.x(20), 2100.0f, 0.05f);
    // The first 18 fade in; past the range the arrows wait out the pause.
    EXPECT_FLOAT_EQ(t.alpha(9), 0.5f);
    EXPECT_FLOAT_EQ(t.alpha(20), 1.0f);
    EXPECT_EQ(t.alpha(21), 0.0f);
    EXPECT_EQ(t.shown(), 20);
    t.g->advance(1.0f, 0, 2);
    EXPECT_NEAR(t.x(0), 100.0f, 0.05f); // arrows stand on whole samples
    EXPECT_FLOAT_EQ(t.alpha(9), 8.5f / 18.0f);

    // The head passing the range's end restarts the train after the pause.
    struct Case
    {
        int difficulty;
        float head;
    } cases[] = {{0, -69.7f}, {1, -699.7f}, {2, -699.7f}};
    for (const Case& c : cases)
    {
        theGlobalSettings.difficultyLevel = c.difficulty;
        t.g->head = 19.8f;
        t.g->advance(1.0f, 0, 2);
        EXPECT_NEAR(t.g->head, c.head, 1e-3f) << c.difficulty;
        EXPECT_EQ(t.shown(), 0) << c.difficulty;
    }
}

TEST(GroundIndicator, ArrowFadesAtBothEnds)
{
    struct Case
    {
        int i, n;
        float head, alpha;
    } cases[] = {
        {0, 30, 0.0f, 0.0f},         {9, 30, 0.0f, 0.5f},   {18, 30, 0.0f, 1.0f},
        {27, 30, 0.0f, 1.0f},        {28, 30, 0.0f, 2.0f / 3.0f}, {29, 30, 0.0f, 1.0f / 3.0f},
        {10, 30, 0.5f, 9.5f / 18.0f},
        // One or two arrows: no fade of zero length.
        {0, 1, 0.0f, 0.0f},          {1, 2, 0.0f, 1.0f / 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(eJumpingGroundIndicator::arrowAlpha(c.i, c.n, c.head), c.alpha) << c.i << " of " << c.n;
}

TEST(GroundIndicator, PassingAnObstacleMovesTheRangeAndAfterTheLastNoneShows)
{
    Train t;
    for (int f = 0; f < 40; ++f)
        t.g->advance(1.0f, 0, 2);
    t.g->advance(1.0f, 1, 2);
    EXPECT_EQ(t.g->lo, 10);
    EXPECT_EQ(t.g->hi, 30);
    EXPECT_EQ(t.g->head, -10.0f);
    for (int f = 0; f < 30; ++f)
        t.g->advance(1.0f, 1, 2);
    // Head at sample 5: arrow 5 is the first on the stretch (sample 10).
    EXPECT_EQ(t.g->head, 5.0f);
    EXPECT_EQ(t.alpha(4), 0.0f);
    EXPECT_NEAR(t.x(5), 1100.0f, 0.05f);
    EXPECT_GT(t.alpha(5), 0.0f);

    t.g->advance(1.0f, 2, 2); // every obstacle jumped
    EXPECT_EQ(t.shown(), 0);
    t.g->advance(1.0f, 1, 2);
    t.g->stop();
    t.g->advance(1.0f, 1, 2);
    EXPECT_EQ(t.shown(), 0);

    // No obstacles, or no spline: nothing to show.
    Train none(std::vector<float>{});
    none.g->advance(1.0f, 0, 0);
    EXPECT_EQ(none.shown(), 0);
    Train bare;
    bare.g->samplePath(nullptr, nullptr, 0);
    EXPECT_TRUE(bare.g->bounds.isEmpty());
    bare.g->advance(1.0f, 0, 2);
    EXPECT_EQ(bare.shown(), 0);
    // An obstacle the path was not sampled with has no stretch.
    Train grown;
    grown.g->advance(1.0f, 2, 3);
    EXPECT_EQ(grown.shown(), 0);
}

TEST(GroundIndicator, ArrowsNeverStandOutsideTheSampledRange)
{
    // The last obstacle near the end: its range reaches past the last
    // sample and is cut there; pauses a script set short or negative wrap
    // arrows past the range again.
    for (int pause : {0, 5, -100})
    {
        Train t({1050.0f, 3950.0f});
        EXPECT_EQ(list(t.g->bounds), "10 39 40 40");
        theGlobalSettings.difficultyLevel = 0;
        t.g->numInactivesEasy = pause;
        for (int f = 0; f < 200; ++f)
        {
            t.g->advance(1.0f, 1, 2);
            ASSERT_EQ(t.g->hi, 39);
            for (int i = 0; i < 30; ++i)
                if (t.alpha(i) != 0.0f)
                {
                    ASSERT_GE(t.x(i), 1100.0f - 0.05f) << pause << " " << f << " " << i;
                    ASSERT_LE(t.x(i), 4000.0f + 0.05f) << pause << " " << f << " " << i;
                }
        }
    }
}

TEST(GroundIndicator, OnTheHorseItBuildsItsArrowsAndFollowsTheCourse)
{
    const std::string source = std::string(kHorse).insert(std::string(kHorse).find("  prop horse"),
                                                            "  gadget eJumpingGroundIndicator arrows\n");
    theFactory.addExternal(eString("Jumping_Ground_Indicator_Arrow"), new eGroup(eString("arrow"), nullptr),
                           &loadFxObjectProxy);
    {
        HorseWorld w("$hero", 40.0f, 0.0f, nullptr, source.c_str());
        ASSERT_TRUE(w.actor);
        w.scene->attachChild(straightSpline("spline", 4050.0f, ePoint3(0.0f, -1.0f, 0.0f)), -1);
        for (float y : {-1050.0f, -2050.0f})
        {
            Actor* a = new Actor();
            a->name = eString("obstacle");
            a->scriptPath = eString("gpobjects\\obstacle_100_200_30\\_scripts\\x.def");
            a->localSRP = a->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, y, 0.0f), 1.0f);
            a->setInitialSRP(a->localSRP);
            w.scene->attachChild(a, -1);
        }
        w.begin();
        eJumpingGroundIndicator* g = w.gadget<eJumpingGroundIndicator>();
        ASSERT_TRUE(g && g->horse);
        EXPECT_EQ(g->horse, w.horse());
        EXPECT_EQ(g->getNumInstances(), 30);
        EXPECT_EQ(g->getInstanceDescription(), eString("Jumping_Ground_Indicator_Arrow"));
        ASSERT_EQ(g->indicators.length(), 30);
        EXPECT_EQ(g->indicators[29]->getName(), eString("eJumpingGroundIndicator.xform[29]"));
        eGroup* root = g->indicators[0]->getParent();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getName(), eString("root of eJumpingGroundIndicator"));
        EXPECT_EQ(root->getParent(), w.scene.get());
        EXPECT_EQ(g->indicators[0]->numChildren(), 1); // its copy of the arrow
        EXPECT_EQ(list(g->bounds), "10 20 40 40");
        // Restarted: rewound and stopped.
        EXPECT_EQ(g->head, -30.0f);
        EXPECT_FALSE(g->running);

        g->start();
        eAnimate clock;
        clock.setDelta(1.0f);
        w.horse()->nextObstacle = 1;
        for (int f = 0; f < 30; ++f)
            g->update(&clock);
        EXPECT_EQ(g->lastObstacle, 1);
        EXPECT_EQ(g->lo, 10);
    }
    theFactory.purge();

    HorseWorld bare("$hero", 40.0f, 0.0f, nullptr, "actor Lone {\n  gadget eJumpingGroundIndicator arrows\n}\n");
    ASSERT_TRUE(bare.actor);
    const std::string text = FATAL_TEXT(bare.actor->begin());
    EXPECT_EQ(text.rfind("Needs eOde_horse...", 0), 0u) << text;
}
