// How an actor draws: its statistics block, its fade by distance and its
// two-sided drawing while translucent.
#include "engine/render/DrawContext.h"
#include "engine/render/ShaderFactory.h"
#include "engine/scene/Observer.h"
#include "engine/script/actor/Actor.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

eWIIShaderFactory* theTestFactory = nullptr;

// A leaf that records what the draw context looked like when it drew.
class DrawProbe : public eNode
{
    E_TYPE(DrawProbe)
public:
    DrawProbe() { flags |= D1 | D2 | HAS_DRAW_PASS | NO_VFC; }
    void innerDraw(eDrawContext* dc) override
    {
        inverted.push_back(dc->invertCullFaceSign);
        opacity = dc->opacity;
        block = dc->getStatBlockIndex();
        highlighted = theTestFactory && theTestFactory->selected;
    }
    bool highlighted = false;
    std::vector<bool> inverted;
    float opacity = 0.0f;
    int block = -1;
};

const unsigned int BASE = eNode::VISIBLE | eNode::ENABLED;

struct ActorDraw : ::testing::Test
{
    ActorDraw()
    {
        dc.opacity = 1.0f;
        dc.observer = eye;
        actor->attachChild(probe, -1);
    }
    ~ActorDraw() override { dc.observer = nullptr; }
    // Draws one frame's two passes with the eye at distance d.
    void frame(float d)
    {
        eye->localSRP.position = ePoint3(d, 0.0f, 0.0f);
        probe->inverted.clear();
        dc.passMask = BASE | eNode::D1;
        actor->outerDraw(&dc);
        opaqueDraws = int(probe->inverted.size());
        dc.passMask = BASE | eNode::D2;
        actor->outerDraw(&dc);
        EXPECT_EQ(dc.passMask, BASE | eNode::D2);
    }
    eDrawContext dc;
    eRef<eObserver> eye = new eObserver(eString("eye"), ePoint3(0.0f), 0.0f, 0.0f);
    eRef<Actor> actor = new Actor();
    DrawProbe* probe = new DrawProbe();
    int opaqueDraws = 0;
};

} // namespace

E_TYPE_IMPL(DrawProbe, eNode, 0xFFFFFFFFu, TYPE_CLASS, nullptr, nullptr, 0)

TEST_F(ActorDraw, FadesOutOverTheBandBeyondItsDegradationDistance)
{
    actor->setDegradationDist(100.0f);
    // Visited in both passes while it may fade.
    EXPECT_EQ(actor->flags & (eNode::D1 | eNode::D2), eNode::D1 | eNode::D2);
    struct Case
    {
        float dist;
        int opaque;                 // draws in the opaque pass
        std::vector<bool> inverted; // both passes, in order
        float alpha;
    } cases[] = {
        {100.0f, 1, {false, false}, 1.0f},       // inside: ordinary drawing, fully opaque
        {300.0f, 0, {true, false}, 0.609375f},  // in the band: back faces, then front faces
        {611.0f, 0, {true, false}, 1.0f / 512}, // at the band's far edge
        {612.0f, 0, {}, 1.0f / 512},            // beyond: nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dist);
        frame(c.dist);
        EXPECT_EQ(opaqueDraws, c.opaque);
        EXPECT_EQ(probe->inverted, c.inverted);
        EXPECT_FLOAT_EQ(actor->getAlpha(), c.alpha);
        if (!c.inverted.empty())
        {
            EXPECT_FLOAT_EQ(probe->opacity, c.alpha);
        }
    }
    // Without degradation the actor follows its children's passes again.
    actor->setNoDegradation();
    frame(5000.0f);
    EXPECT_EQ(probe->inverted, (std::vector<bool>{false, false}));
}

TEST_F(ActorDraw, TwoSidedOnlyWhileTranslucent)
{
    actor->enableTwoSidedAlphaDrawing();
    EXPECT_EQ(actor->getDegradationDist(), -1.0f);
    frame(10.0f);
    EXPECT_EQ(probe->inverted, (std::vector<bool>{false, false}));
    actor->setAlpha(0.5f);
    frame(10.0f);
    // Once, in the transparent pass, back faces first.
    EXPECT_EQ(opaqueDraws, 0);
    EXPECT_EQ(probe->inverted, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(probe->opacity, 0.5f);
    EXPECT_FALSE(dc.invertCullFaceSign);
}

TEST_F(ActorDraw, DrawsIntoItsOwnStatisticsBlockForTheCall)
{
    const int before = dc.getStatBlockIndex();
    actor->lightEnvIndex = 5;
    frame(10.0f);
    EXPECT_EQ(probe->block, 5);
    EXPECT_EQ(dc.getStatBlockIndex(), before);
    // -1 keeps the caller's block.
    dc.selectStatBlock(2);
    actor->lightEnvIndex = -1;
    frame(10.0f);
    EXPECT_EQ(probe->block, 2);
    EXPECT_EQ(dc.getStatBlockIndex(), 2);
}

TEST_F(ActorDraw, SelectedActorsDrawHighlighted)
{
    eRef<eShaderFactory> saved = theShaderFactory;
    theTestFactory = new eWIIShaderFactory();
    theShaderFactory = theTestFactory;
    actor->setSelected(true);
    frame(10.0f);
    EXPECT_TRUE(probe->highlighted);
    EXPECT_FALSE(theTestFactory->selected); // off again after the actor
    actor->setSelected(false);
    frame(10.0f);
    EXPECT_FALSE(probe->highlighted);
    theShaderFactory = saved;
    theTestFactory = nullptr;
}
