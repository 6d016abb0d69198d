// Bone marks: sampling a bone after "reset", the ribbon's cross-sections
// between samples, the edge and age fades, and the gadget's limits.

#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/core/Msg.h"
#include "game/fx/Marks.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
struct MarksTest : ::testing::Test
{
    eRef<eScene> scene;
    eScene* previous = nullptr;
    eRef<Actor> actor;
    eTransform* hand = nullptr;
    eRef<State> state;
    std::vector<eRef<eMarks>> made;

    void SetUp() override
    {
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        scene->anim.setDelta(1.0f);
        actor = new Actor();
        actor->setName(eString("swinger"));
        scene->attachChild(actor.get(), -1);
        hand = new eTransform(eString("hand"), actor.get());
        hand->worldSRP = eSRP(eCtorIDENTITY);
    }
    void TearDown() override
    {
        for (eRef<eMarks>& m : made)
            m->end(actor.get(), state.get());
        made.clear();
        eScene::currentScene = previous;
        actor = nullptr;
        scene = nullptr;
    }
    // A mark on the actor with its state properties (ints when the text is a
    // number).
    eMarks* mark(std::initializer_list<std::pair<const char*, const char*>> props)
    {
        eMarks* m = new eMarks();
        made.push_back(m);
        m->setName(eString("mark"));
        actor->gadgets.add(eRef<Gadget>(m));
        state = new State();
        for (const auto& [key, value] : props)
        {
            Property* p = new Property(short(Script::addString(key)));
            p->setGadgetIdx(actor->gadgets.length() - 1);
            if (value[0] >= '0' && value[0] <= '9')
                p->setIntValue(std::atoi(value));
            else
                p->setStringValue(Script::addString(value));
            state->properties.add(eRef<Property>(p));
        }
        return m;
    }
    // One simulation step at scene clock t, the hand at x = 10 t.
    void step(eMarks* m, float t)
    {
        scene->anim.setOuterTime(t);
        hand->worldSRP.position = ePoint3(10.0f * t, 0.0f, 0.0f);
        m->postUpdate();
    }
    void send(eMarks* m, const char* name)
    {
        eMsg msg(name);
        m->vhandler(&msg);
    }
    const eRGBAColor& colour(eMarks* m, int v) { return m->mesh->getGeoSet()->getColorArray()->items[v]; }
    const ePoint3& point(eMarks* m, int v) { return m->mesh->getGeoSet()->getPointArray()->items[v]; }
};
} // namespace

TEST_F(MarksTest, TwentySamplesOfAThirtyFrameMarkDrawSeventySevenSections)
{
    eMarks* m = mark({{"bone1Name", "hand"}, {"numSegments", "20"}, {"textureName", ""}});
    m->begin(actor.get(), state.get());
    EXPECT_EQ(m->mesh->getGeoSet()->numVerts, 160);
    EXPECT_EQ(m->mesh->getParent(), scene->getChild(eString("$markGroup")));
    send(m, "reset");
    for (int t = 0; t < 30; ++t)
        step(m, float(t));
    EXPECT_EQ(m->modifier->samples.count, 20);
    EXPECT_TRUE(m->mesh->isEnabled());
    // Evaluated at the newest sample's time while still sampling.
    scene->anim.setOuterTime(19.0f);
    m->time = 19.0f;
    m->modifier->evalState(m->mesh->getGeoSet());
    const int sections = 4 * 19 + 1;
    // Section j of pair i sits at sample i - 1 + j/4; the last closes on
    // sample 19, and the bone's edge is offset2 = (0, -100, 0) away.
    EXPECT_EQ(point(m, 2 * 5).x, 10.0f * 1.25f);
    EXPECT_EQ(point(m, 2 * (sections - 1)).x, 190.0f);
    EXPECT_EQ(point(m, 2 * (sections - 1) + 1).y, -100.0f);
    EXPECT_GT(colour(m, 2 * (sections - 1)).a, 0);
    // The rest repeats the last edge, transparent.
    for (int v = 2 * sections; v < 160; ++v)
    {
        EXPECT_EQ(colour(m, v).a, 0) << v;
        EXPECT_EQ(point(m, v).x, 190.0f) << v;
    }
    // The oldest end fades in over the first pair.
    EXPECT_EQ(colour(m, 0).a, 0);
    EXPECT_EQ(colour(m, 2).a, 0); // sample 0 is 19 frames old: gone by age
}

TEST_F(MarksTest, TwoSamplesDrawFiveSectionsTheFirstTransparent)
{
    eMarks* m = mark({{"bone1Name", "hand"}, {"textureName", ""}});
    m->blendOffset = 100.0f;
    m->begin(actor.get(), state.get());
    send(m, "reset");
    step(m, 0.0f);
    step(m, 1.0f);
    m->modifier->evalState(m->mesh->getGeoSet());
    const unsigned char expected[5] = {0, 63, 127, 191, 255};
    for (int j = 0; j < 5; ++j)
    {
        EXPECT_EQ(colour(m, 2 * j).a, expected[j]) << j;
        EXPECT_EQ(point(m, 2 * j).x, 10.0f * 0.25f * float(j)) << j;
    }
    EXPECT_EQ(colour(m, 10).a, 0);
}

TEST_F(MarksTest, ASectionIsOpaqueForBlendOffsetAndGoneAfterBlendTime)
{
    eMarks* m = mark({{"bone1Name", "hand"}, {"textureName", ""}});
    m->begin(actor.get(), state.get());
    send(m, "reset");
    for (int t = 0; t < 4; ++t)
        step(m, float(t));
    // Section 4 opens the middle pair: sample 1, taken at clock 1.
    const struct
    {
        float age;
        int alpha;
    } cases[] = {{0.0f, 255}, {2.0f, 255}, {3.0f, 255}, {5.0f, 127}, {7.0f, 0}, {9.0f, 0}};
    for (const auto& c : cases)
    {
        scene->anim.setOuterTime(1.0f + c.age);
        m->modifier->evalState(m->mesh->getGeoSet());
        EXPECT_EQ(colour(m, 8).a, c.alpha) << c.age;
    }
    // Without a fade time a section vanishes once past its offset.
    m->modifier->blendTime = 0.0f;
    scene->anim.setOuterTime(4.5f);
    m->modifier->evalState(m->mesh->getGeoSet());
    EXPECT_EQ(colour(m, 8).a, 0);
}

TEST_F(MarksTest, StopFadesTheNewestEndAndResetStartsAgain)
{
    eMarks* m = mark({{"bone1Name", "hand"}, {"textureName", ""}});
    m->blendOffset = 100.0f;
    m->innerAlpha = 0.5f;
    m->begin(actor.get(), state.get());
    send(m, "reset");
    for (int t = 0; t < 3; ++t)
        step(m, float(t));
    send(m, "stop");
    step(m, 3.0f);
    EXPECT_EQ(m->modifier->samples.count, 3);
    m->modifier->evalState(m->mesh->getGeoSet());
    // Last pair: sections 4..8 fade as 0.75, 0.5, 0.25, 0, 0.
    const int alphas[5] = {191, 127, 63, 0, 0};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(colour(m, 2 * (4 + k)).a, alphas[k]) << k;
    EXPECT_EQ(colour(m, 2 * 4 + 1).a, 95); // the inner edge at half
    send(m, "reset");
    EXPECT_EQ(m->modifier->samples.count, 0);
    m->modifier->evalState(m->mesh->getGeoSet());
    EXPECT_FALSE(m->mesh->isEnabled());
    EXPECT_EQ(colour(m, 0).a, 0);
}

TEST_F(MarksTest, OneSampleLeavesDefinedPoints)
{
    eMarks* m = mark({{"bone1Name", "hand"}, {"textureName", ""}});
    m->begin(actor.get(), state.get());
    send(m, "reset");
    step(m, 2.0f);
    // Garbage in the buffer must be overwritten.
    for (int v = 0; v < 8; ++v)
        m->mesh->getGeoSet()->getPointArray()->items[v] = ePoint3(1e30f);
    m->modifier->evalState(m->mesh->getGeoSet());
    EXPECT_EQ(point(m, 0).x, 20.0f);
    EXPECT_EQ(point(m, 1).y, -100.0f);
    EXPECT_EQ(point(m, 7).x, 20.0f);
    EXPECT_EQ(colour(m, 7).a, 0);
}

TEST_F(MarksTest, BonesMustExistAndCountsStayUsable)
{
    eMarks* m = mark({{"bone1Name", "paw"}, {"textureName", ""}});
    EXPECT_EQ(FATAL_TEXT(m->begin(actor.get(), state.get())).rfind("Cannot find bone 'paw'", 0), 0u);
    eMarks* two = mark({{"bone1Name", "hand"}, {"bone2Name", "tail"}, {"textureName", ""}});
    EXPECT_EQ(FATAL_TEXT(two->begin(actor.get(), state.get())).rfind("Cannot find bone 'tail'", 0), 0u);
    eMarks* none = mark({{"bone1Name", "hand"}, {"numSegments", "0"}, {"textureName", ""}});
    none->begin(actor.get(), state.get());
    EXPECT_EQ(none->mesh->getGeoSet()->numVerts, 8);
    EXPECT_EQ(none->modifier->capacity, 1);
    // Default window: frames 0 to 30 after a reset.
    EXPECT_FALSE(none->isEmitting(1.0f));
    send(none, "reset");
    EXPECT_TRUE(none->isEmitting(1.0f));
    none->time = 30.4f;
    EXPECT_TRUE(none->isEmitting(1.0f));
    none->time = 30.5f;
    EXPECT_FALSE(none->isEmitting(1.0f));
}

TEST_F(MarksTest, TheRibbonOutlivesItsGadget)
{
    eMarks* m = mark({{"bone1Name", "hand"}, {"textureName", ""}});
    m->begin(actor.get(), state.get());
    send(m, "reset");
    step(m, 0.0f);
    step(m, 1.0f);
    eRef<eTriMesh> mesh = m->mesh;
    eRef<eMarkModifier> ribbon = m->modifier;
    m->end(actor.get(), state.get());
    made.clear();
    actor->gadgets.empty();
    // Drawn after the gadget is gone: the newest end fades as if stopped.
    ribbon->evalState(mesh->getGeoSet());
    EXPECT_EQ(ribbon->owner, nullptr);
    EXPECT_EQ(mesh->getGeoSet()->getColorArray()->items[2 * 4].a, 255);
}
