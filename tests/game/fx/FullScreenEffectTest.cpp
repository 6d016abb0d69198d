// The full-screen effect gadget: an effect scene of the factory's cache shown
// in the UI group, played from the start, blended out and hidden.
#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "game/fx/FullScreenEffect.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"
#include "engine/ui/UIManager.h"

#include <string>
#include <vector>

namespace
{

int send(eObject* to, eMsg* m)
{
    eRef<eMsg> hold(m);
    return to->vhandler(m);
}

struct FullScreenEffectTest : ::testing::Test
{
    eScene* previousScene = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<Actor> actor = new Actor();
    eRef<eFullScreenEffect> g = new eFullScreenEffect();
    eAnimate clock;

    void SetUp() override
    {
        scene->setAsCurrent();
        actor->setName(eString("rider"));
        scene->attachChild(actor.get(), -1);
        theUIManager.begin(nullptr, nullptr);
        // The effect: a pivot with a one-sided mesh, in the cache under
        // the name the gadget asks for.
        static bool cached = false;
        if (!cached)
        {
            cached = true;
            ePivot* flash = new ePivot(eString("flash"), nullptr);
            new eTriMesh(eString("ring"), flash, new eMaterial(), eBox3(ePoint3(0.0f), ePoint3(1.0f)));
            theFactory.addExternal("fxtest/flash.ar", flash, &loadFxObjectProxy);
            theFactory.addExternal("fxtest/group.ar", new eGroup(eString("plain"), nullptr), &loadFxObjectProxy);
            theFactory.addExternal("fxtest/none.ar", nullptr, &loadFxObjectProxy); // loads nothing
        }
        g->setName("fse");
        g->effectName = "fxtest/flash";
        g->scale = 2.0f;
        clock.setDelta(1.0f);
    }
    void TearDown() override
    {
        g->end(actor.get(), nullptr);
        theUIManager.end(nullptr, nullptr);
        eScene::currentScene = previousScene;
    }

    // The effect's opacity after each update, -1 once hidden.
    std::vector<float> fadeOut(int updates)
    {
        std::vector<float> out;
        for (int i = 0; i < updates; ++i)
        {
            g->update(&clock);
            out.push_back(g->effect->isVisible() ? g->effect->getAlpha() : -1.0f);
        }
        return out;
    }
};

// Visible at 1 - k / n for k = 0..n, hidden on the next update.
std::vector<float> expectedFade(int n)
{
    std::vector<float> out;
    for (int k = 0; k <= n; ++k)
        out.push_back(1.0f - float(k) / float(n));
    out.push_back(-1.0f);
    return out;
}

} // namespace

TEST_F(FullScreenEffectTest, ShowsInTheMiddleAndBlendsOut)
{
    g->begin(actor.get(), nullptr);
    g->restart();
    ePivot* e = g->effect.get();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getName(), eString("eFullScreenEffect: fxtest/flashrider"));
    EXPECT_EQ(e->getParent(), theUIManager.getUIGroup(actor.get(), false));
    EXPECT_TRUE(static_cast<eTriMesh*>(e->getChild(eString("ring")))->getMaterial()->flags & eMaterial::TWO_SIDED);
    EXPECT_FALSE(e->isVisible());
    EXPECT_FALSE(e->isEnabled());

    EXPECT_EQ(send(g.get(), new eMsg("showEffect")), 1);
    EXPECT_TRUE(e->isVisible() && e->isEnabled() && (e->flags & eNode::UPDATABLE));
    EXPECT_EQ(e->getLocalPos().x, 0.5f * ORTHO_W);
    EXPECT_EQ(e->getLocalPos().y, 0.5f * ORTHO_H);
    EXPECT_EQ(e->getLocalScl(), 2.0f);
    EXPECT_EQ(e->getAlpha(), 1.0f);

    // Nothing moves before a blend starts.
    EXPECT_EQ(fadeOut(3), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // A value that is no float: the length of the restart, 15 frames.
    send(g.get(), new eMsg("blendEffect"));
    std::vector<float> got = fadeOut(17);
    std::vector<float> want = expectedFade(15);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << i;
    EXPECT_EQ(g->blending, 0.0f);
    EXPECT_EQ(e->flags & (eNode::ENABLED | eNode::ENABLED_ON_RESTART | eNode::UPDATABLE), 0u);

    // 30 frames, and the length stays for the next non-float blend.
    send(g.get(), new eMsg("showEffect"));
    send(g.get(), new eRefMsg("blendEffect", new eFloat(30.0f)));
    got = fadeOut(32);
    want = expectedFade(30);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << i;
    send(g.get(), new eMsg("showEffect"));
    send(g.get(), new eMsg("blendEffect"));
    EXPECT_EQ(g->blendDuration, 30.0f);

    // A length of 0 hides at once.
    send(g.get(), new eMsg("showEffect"));
    send(g.get(), new eFloatMsg("blendEffect", 0.0f));
    EXPECT_EQ(fadeOut(1), std::vector<float>{-1.0f});

    // "hideEffect" is taken and hides.
    send(g.get(), new eMsg("showEffect"));
    EXPECT_EQ(send(g.get(), new eMsg("hideEffect")), 1);
    EXPECT_FALSE(e->isVisible());

    // At end the effect leaves the group.
    eGroup* group = e->getParent();
    g->end(actor.get(), nullptr);
    EXPECT_EQ(g->effect.get(), nullptr);
    EXPECT_EQ(group->numChildren(), 0);
}

TEST_F(FullScreenEffectTest, BlendsStandStillDuringReplaysAndOwnControllers)
{
    g->begin(actor.get(), nullptr);
    g->restart();
    ePivot* e = g->effect.get();
    send(g.get(), new eMsg("showEffect"));
    send(g.get(), new eMsg("blendEffect"));

    auto saved = eFullScreenEffect::_IsReplay;
    eFullScreenEffect::_IsReplay = [] { return true; };
    EXPECT_EQ(fadeOut(5), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
    eFullScreenEffect::_IsReplay = saved;
    EXPECT_EQ(g->blendElapsed, 0.0f);

    // The node's own controller drives its opacity: the blend waits, and
    // runs from its start once the controller is gone.
    eRef<eFloatLeafCtrl> own = new eFloatLeafCtrl();
    e->setVisCtrl(own.get());
    e->setAlpha(0.5f);
    EXPECT_EQ(fadeOut(3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    e->setVisCtrl(nullptr);
    std::vector<float> got = fadeOut(2);
    EXPECT_NEAR(got[0], 1.0f, 1e-6f);
    EXPECT_NEAR(got[1], 1.0f - 1.0f / 15.0f, 1e-6f);

    // Showing again plays the animation from time 0 at full opacity.
    e->getAnimate()->update(7.0f);
    EXPECT_EQ(e->getAnimate()->newest().time, 7.0f);
    send(g.get(), new eMsg("showEffect"));
    EXPECT_EQ(e->getAnimate()->newest().time, 0.0f);
    EXPECT_EQ(g->blending, 0.0f);
    EXPECT_EQ(e->getAlpha(), 1.0f);
    e->getAnimate()->update(3.0f);
    send(g.get(), new eMsg("showEffect"));
    EXPECT_EQ(e->getAnimate()->newest().time, 0.0f);
}

TEST_F(FullScreenEffectTest, BeginErrors)
{
    g->effectName = "fxtest/group";
    std::string text = FATAL_TEXT(g->begin(actor.get(), nullptr));
    EXPECT_NE(text.find("fxtest/group.ar is not an ePivot."), std::string::npos) << text;
    g->effectName = "fxtest/none";
    text = FATAL_TEXT(g->begin(actor.get(), nullptr));
    EXPECT_NE(text.find("no target."), std::string::npos) << text;

    // With a multi-player viewport active, an actor without a UI group.
    theUIManager.end(nullptr, nullptr);
    const int viewport = theMPGame.activeViewport;
    theMPGame.setActiveViewport(0);
    text = FATAL_TEXT(g->begin(actor.get(), nullptr));
    theMPGame.setActiveViewport(viewport);
    EXPECT_NE(text.find("Cannot find uiGadget->getEnviroment() in actor rider"), std::string::npos) << text;
    // Without a viewport no check is made: the effect loads unattached.
    g->effectName = "fxtest/flash";
    g->begin(actor.get(), nullptr);
    EXPECT_EQ(g->effect->getParent(), nullptr);
    theUIManager.begin(nullptr, nullptr);
}
