// Screens shown by a scripted actor: the restart effect's end, effect
// records and queues, lookups and their errors, and the input check with
// the pointer, the pad, key links, locking and menu sounds.
#include "engine/ui/UIScreenWorld.h"

#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UINode.h"

namespace
{
eRef<eUIEffect> emptyEffect()
{
    return eRef<eUIEffect>(new eUIParallelEffect());
}
} // namespace

TEST(UIScreen, RestartEndsAtTheFirstUpdateAndSwallowsAHeldAccept)
{
    ScreenWorld w(kScreenActor, false);
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.begin();
    eUIRoot* s = w.screen();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getRootAsset()->getNumNodes(), 3);
    EXPECT_TRUE(theUIDrawer.isRegistered(s));
    w.step();
    EXPECT_EQ(w.events(), "end:restart/0");
    w.step(3);
    EXPECT_EQ(w.events(), "") << "A held since the screen began";
    ScreenWorld::hold(PAD_ACCEPT, false);
    w.step();
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.events(), "action:accept");
    w.step();
    EXPECT_EQ(w.events(), "");
}

TEST(UIScreen, QueuedEffectsStartOnePerUpdate)
{
    ScreenWorld w(kScreenActor);
    eUIRoot* s = w.screen();
    w.step();
    w.events();
    for (const char* n : {"a", "b", "c"})
    {
        s->addEffect(n, emptyEffect().get(), "", "", false);
        s->playEffectQueued(n, eUIRoot::FORWARD, true);
    }
    std::string seen;
    for (int i = 0; i < 5; ++i)
    {
        w.step();
        seen += "[" + w.events() + "]";
    }
    EXPECT_EQ(seen, "[][end:a/0][end:b/0][end:c/0][]");
}

TEST(UIScreen, EffectsOfOneNameAndTheirEndActions)
{
    ScreenWorld w(kScreenActor);
    eUIRoot* s = w.screen();
    w.step();
    w.events();
    eRef<eUIEffect> first = emptyEffect(), second = emptyEffect();
    s->addEffect("y", first.get(), "yDone", "yBack", false);
    s->addEffect("y", second.get(), "", "", false);
    std::string names;
    for (int i = 0; i < s->getNumEffectInfos(); ++i)
        names += std::string(s->getEffectInfo(i).name.c_str()) + " ";
    EXPECT_EQ(names, "restart y y0 y1 ");
    EXPECT_EQ(s->getEffectInfo(2).effect.get(), first.get());
    EXPECT_EQ(s->getEffectInfo(3).effect.get(), second.get());
    // The end action comes before the end message; backward runs only its
    // own action.
    s->playEffect("y", eUIRoot::FORWARD, true);
    w.step();
    EXPECT_EQ(w.events(), "action:yDone end:y/0");
    s->playEffect("y0", eUIRoot::BACKWARD, true);
    w.step();
    EXPECT_EQ(w.events(), "action:yBack end:y0/1");
    // Records gone, nothing plays on from them.
    s->playEffect("y1", eUIRoot::FORWARD, false);
    s->removeAllEffects();
    EXPECT_EQ(s->getNumPlayedEffects(), 0);
    w.step();
    EXPECT_EQ(w.events(), "");
}

TEST(UIScreen, LookupsAndTheirErrors)
{
    ScreenWorld w(kScreenActor);
    eUIRoot* s = w.screen();
    EXPECT_EQ(s->findNode("options")->getName(), eString("options"));
    EXPECT_EQ(FATAL_TEXT(s->findNode("nope")), "eUINode nope not found");
    EXPECT_EQ(FATAL_TEXT(s->playEffect("nope", 0, true)), "UIEffect nope not found!");
    EXPECT_EQ(s->findAsset("root"), s->getRootAsset());
    // A node that is not a text area keeps its text; no crash.
    testing::internal::CaptureStdout();
    s->setTextField("picture", eStringW(eString("x")));
    s->setTextField("nothing", eStringW(eString("x")));
    testing::internal::GetCapturedStdout();
    // The traversal order follows the layout.
    EXPECT_EQ(s->getObservedNodes().count, 2);
    EXPECT_EQ(s->getCurrentTraversed(), eString("start"));
}

TEST(UIScreen, AMissingLayoutStopsTheBegin)
{
    ScreenWorld w("actor Menu {\n"
                  "  gadget eUIRoot screen\n"
                  "  prop screen.rootAssetFilename = \"ui/none.exui\"\n"
                  "}\n",
                  false);
    testing::internal::CaptureStdout();
    const std::string text = FATAL_TEXT(w.actor->begin());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.rfind("UIAsset 'ui/none.exui' could not be loaded.", 0), 0u) << text;
    EXPECT_NE(text.find("screen"), std::string::npos) << text;
}

TEST(UIScreen, ADisabledScreenDrawsButTakesNoInput)
{
    ScreenWorld w(kScreenActor);
    eUIRoot* s = w.screen();
    w.step();
    w.events();
    s->setEnabled(false);
    ScreenWorld::hold(PAD_ACCEPT, true);
    ScreenWorld::hold(PAD_CANCEL, true);
    w.step(2);
    EXPECT_EQ(w.events(), "");
    EXPECT_EQ(s->getStatusValue(), int(eUIRoot::STATUS_UPDATED));
    EXPECT_FALSE(s->isZombie());
}

TEST(UINavigation, CancelComesBeforeAccept)
{
    ScreenWorld w(kScreenActor);
    w.step();
    w.events();
    ScreenWorld::hold(PAD_ACCEPT, true);
    ScreenWorld::hold(PAD_CANCEL, true);
    w.step();
    EXPECT_EQ(w.events(), "action:cancel action:accept");
}

TEST(UINavigation, PointerSelectionPressAndRelease)
{
    ScreenWorld w(kScreenActor);
    eUIRoot* s = w.screen();
    eUIRoot::_SoundRequests.empty();
    w.step();
    w.events();
    ScreenWorld::point(150.0f, 120.0f); // on "start"
    w.step();
    EXPECT_EQ(w.events(), "action:selStart");
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.events(), "action:accept action:start");
    ScreenWorld::hold(PAD_ACCEPT, false);
    w.step();
    EXPECT_EQ(w.events(), "action:startUp");
    // From one node to the other in one frame: the deselect first, whatever
    // the order of the nodes.
    ScreenWorld::point(150.0f, 220.0f);
    w.step();
    EXPECT_EQ(w.events(), "action:deselStart action:selOptions");
    ScreenWorld::point(150.0f, 120.0f);
    w.step();
    EXPECT_EQ(w.events(), "action:deselOptions action:selStart");
    // Select on hover, accept on the press, on the scene's ambient emitter.
    std::string sounds;
    for (int i = 0; i < eUIRoot::_SoundRequests.count; ++i)
        sounds += eUIRoot::_SoundRequests[i].sample == eUIRoot::SELECT_SAMPLE ? "s" : "a";
    EXPECT_EQ(sounds, "sass");
    EXPECT_TRUE(eUIRoot::_SoundRequests.count > 0 && eUIRoot::_SoundRequests[0].emitter);
    EXPECT_TRUE(s->isUsingCursor());
}

// While the screen unfolds (an effect that blocks input, played forward),
// a press of A finishes the unfolding at once and acts on the unfolded
// screen in the same update; a button held from before finishes nothing,
// and while the screen folds away (played backward) input waits.
TEST(UINavigation, APressWhileTheScreenUnfoldsFinishesItAndActs)
{
    ScreenWorld w(kScreenActor);
    eUIRoot* s = w.screen();
    w.step();
    w.events();
    s->addEffect("show", new eUIBlendEffect(nullptr, s->findNode("start"), 1.0f, 0.0f, 1.0f), "shown", "closed",
                 true);
    ScreenWorld::point(150.0f, 120.0f); // on "start"
    s->playEffect("show", eUIRoot::FORWARD, true);
    w.step(3);
    EXPECT_EQ(w.events(), "");
    EXPECT_EQ(s->getNumPlayedEffects(), 1);
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.events(), "action:shown end:show/0 action:accept action:start action:selStart");
    EXPECT_EQ(s->getNumPlayedEffects(), 0);
    ScreenWorld::hold(PAD_ACCEPT, false);
    w.step();
    w.events();

    // Held from before the unfolding: it runs its time.
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    w.events();
    s->playEffect("show", eUIRoot::FORWARD, true);
    w.step(3);
    EXPECT_EQ(w.events(), "action:startUp action:deselStart");
    EXPECT_EQ(s->getNumPlayedEffects(), 1);
    ScreenWorld::hold(PAD_ACCEPT, false);
    w.step(40);
    w.events();

    // Folding away, a press waits.
    s->playEffect("show", eUIRoot::BACKWARD, false);
    w.step();
    w.events();
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.events(), "");
    EXPECT_EQ(s->getNumPlayedEffects(), 1);
}

TEST(UINavigation, ALockedScreenStillSelects)
{
    ScreenWorld w(kScreenActor);
    eUIRoot* s = w.screen();
    w.step();
    w.events();
    s->setLocked(true);
    ScreenWorld::point(150.0f, 120.0f);
    ScreenWorld::hold(PAD_ACCEPT, true);
    ScreenWorld::hold(PAD_CANCEL, true);
    w.step();
    EXPECT_EQ(w.events(), "action:selStart");
}

TEST(UINavigation, SelectAreaBoundsIncluded)
{
    eRef<eUIButton> b = new eUIButton();
    b->setLocalPosition(ePoint2(100.0f, 100.0f));
    b->setMaxSpace(ePoint2(200.0f, 40.0f));
    b->_selectArea = ePoint2(0.5f, 0.5f);
    // The central half: x 150..250, y 110..130.
    struct Row
    {
        float x, y;
        bool hit;
    } rows[] = {{150.0f, 110.0f, true}, {250.0f, 130.0f, true}, {200.0f, 120.0f, true},
                {149.9f, 120.0f, false}, {250.1f, 120.0f, false}, {200.0f, 109.9f, false},
                {200.0f, 130.1f, false}};
    for (const Row& r : rows)
        EXPECT_EQ(eUIRoot::hitsSelectArea(b.get(), ePoint2(r.x, r.y)), r.hit) << r.x << "," << r.y;
    // A resize effect's scale does not move the hit area.
    b->setScaleMod(ePoint2(2.0f, 2.0f));
    EXPECT_FALSE(eUIRoot::hitsSelectArea(b.get(), ePoint2(260.0f, 120.0f)));
}

TEST(UINavigation, ButtonControlKeyLinksAndTraversal)
{
    theGlobalSettings.controlType = 1;
    ScreenWorld w(kScreenActor);
    eUIRoot* s = w.screen();
    s->addKeyLink(eUIRoot::BUTTON_RIGHT, "next");
    // The traversal order starts on the first node.
    w.step();
    EXPECT_EQ(w.events(), "end:restart/0 action:selStart");
    std::string seen;
    const float xs[] = {0.6f, 0.7f, 0.2f, 0.6f, 0.6f};
    for (float x : xs)
    {
        ScreenWorld::stick(x, 0.0f);
        w.step();
        seen += "[" + w.events() + "]";
    }
    EXPECT_EQ(seen, "[action:next][][][action:next][]");
    ScreenWorld::stick(0.0f, -0.6f); // down the list
    w.step();
    EXPECT_EQ(w.events(), "action:deselStart action:selOptions");
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.events(), "action:accept action:options");
    // Locked: no accept or press, key links go on.
    ScreenWorld::hold(PAD_ACCEPT, false);
    ScreenWorld::stick(0.0f, 0.0f);
    w.step();
    w.events();
    s->setLocked(true);
    ScreenWorld::hold(PAD_ACCEPT, true);
    ScreenWorld::stick(0.6f, 0.0f);
    w.step();
    EXPECT_EQ(w.events(), "action:next");
}

TEST(UINavigation, KeyLinksNeedButtonControl)
{
    ScreenWorld w(kScreenActor);
    w.screen()->addKeyLink(eUIRoot::BUTTON_RIGHT, "next");
    w.step();
    w.events();
    ScreenWorld::stick(0.6f, 0.0f);
    w.step();
    EXPECT_EQ(w.events(), "");
}

// The script side: the events reach "when" handlers, whose calls reach the
// screen.
TEST(UIScreen, ScriptsHearTheScreenAndCallIt)
{
    ScreenWorld w("actor Menu {\n"
                  "  gadget eUIRoot screen\n"
                  "  prop screen.rootAssetFilename = \"ui/screen.exui\"\n"
                  "  prop screen.priority = 3.0\n"
                  "  int _ends\n"
                  "  int _dir\n"
                  "  int _actions\n"
                  "  when screen.endPlayEffect() { _ends = _ends + 1 _dir = screen.getLastDirection() + 10 }\n"
                  "  when screen.action() { _actions = _actions + 1 screen.setEnabled(false) }\n"
                  "}\n");
    eUIRoot* s = w.screen();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->priority, 3.0f);
    w.step();
    EXPECT_EQ(w.compiled->intField("_ends"), 1);
    EXPECT_EQ(w.compiled->intField("_dir"), 10);
    ScreenWorld::hold(PAD_ACCEPT, true);
    w.step();
    EXPECT_EQ(w.compiled->intField("_actions"), 1);
    EXPECT_FALSE(s->isEnabled());
}
