// The subjective view's binoculars frame and per-viewport invisibility, the
// camera shaker that relays an actor's shake to its player's camera, and the
// small node helpers beside them: each through a compiled actor.
#include "CameraWorld.h"

#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "game/camera/Binoculars.h"
#include "game/camera/CameraShaker.h"
#include "platform/disc/disc.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"
#include "support/TestSupport.h"
#include "engine/ui/Ortho2D.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace
{
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// An actor with binoculars (and a follow camera using them) in a scene with
// a 2-D overlay; players lists the actor as player 1 of a two-player game.
struct BinocularsWorld : CameraWorld
{
    // The text in props lands after both gadget declarations and before the line that links cam to
    // bino, so it can set properties of either gadget. The constructor only builds the world.
    // Nothing has begun until start(), or until a test calls begin on the actor itself.
    explicit BinocularsWorld(const std::string& props = "  prop bino.name = \"\"\n", bool overlay = true,
                             bool twoPlayers = false)
        : CameraWorld("actor Rider {\n  gadget eBinoculars bino\n  gadget eFollowCameraCtrl cam\n" + props +
                      "  prop cam.svBinoculars = bino\n}\n")
    {
        // Without an actor the rest of the set-up is skipped, and the pointers below keep their
        // null defaults.
        if (!actor)
            return;
        if (overlay)
        {
            ortho = new eOrtho2D();
            scene->attachChild(ortho, -1);
        }
        floor(ePoint3(0.0f), 3000.0f);
        if (twoPlayers)
        {
            // The other actor is attached first and the tested one second. Counting from 0, that
            // makes the tested actor player 1, the number the split-screen test expects as its
            // ownerViewport.
            other = new Actor();
            other->setName("$0000");
            actor->setName("$0000_2");
            theMPGame.attachPlayer(other.get(), nullptr);
            theMPGame.attachPlayer(actor, nullptr);
        }
        // A visible part of the character.
        actor->attachChild(new eGroup(eString("body"), nullptr), -1);
    }
    // The camera and the follow controller point at each other, so both links are cut before the
    // members go. The null checks cover worlds whose start() never ran. The player list, the
    // split-screen mode and the switch's child index are global and would otherwise carry over
    // into the next test.
    ~BinocularsWorld()
    {
        if (camera)
            camera->setFollowCtrl(nullptr, false, true);
        if (ctrl)
            ctrl->_gameCamera = nullptr;
        theMPGame.detachAllPlayers();
        theMPGame.setMPSplitScreenMode();
        eStaticSwitch::_childIndex = -1;
    }
    // Call this once, before frame() or model(). It begins the world, fetches the two gadgets,
    // then links camera and controller in both directions, which the destructor undoes.
    void start()
    {
        begin();
        bino = target<eBinoculars>();
        ctrl = target<eFollowCameraCtrl>();
        camera = new eGameCamera(eString("$observer"));
        ctrl->_gameCamera = camera.get();
        camera->setFollowCtrl(ctrl, true, false);
    }
    void frame(int n = 1)
    {
        // Each pass is one frame: the observer steps first, then the world, both by 1. The frame
        // counts in the subjective view test are counts of these pairs.
        for (int i = 0; i < n; ++i)
        {
            camera->stepObserver(1.0f, 0.0f);
            step(1, 1.0f);
        }
    }
    // Reads through bino, so it is valid only after start() has found the gadget.
    ePivot* model() const { return bino->model.get(); }

    eOrtho2D* ortho = nullptr;
    eRef<Actor> other;
    eBinoculars* bino = nullptr;
    eFollowCameraCtrl* ctrl = nullptr;
    eRef<eGameCamera> camera;
};
} // namespace

TEST(Binoculars, AnEmptyNameNeedsNoFileAndTheFrameWaitsHiddenInTheOverlay)
{
    BinocularsWorld w;
    w.start();
    ASSERT_TRUE(w.bino && w.model());
    EXPECT_EQ(w.model()->numTracks(), 1);
    EXPECT_EQ(w.model()->getAnimate()->tracks[0]->getName(), "default");
    eNode* sw = w.model()->getParent();
    // The chain checked here runs from the overlay through a static switch to the frame's pivot.
    // The null test comes first, so a missing parent fails the assertion instead of being
    // dereferenced.
    ASSERT_TRUE(sw && sw->instanceOf(&eStaticSwitch::_TypeInfo));
    EXPECT_EQ(sw->getName(), "binoculars - switch");
    EXPECT_EQ(sw->getParent(), w.ortho);
    EXPECT_EQ(w.model()->getName(), "bino");
    // The scene's restart disabled the frame and left the actor shown.
    EXPECT_FALSE(w.model()->isVisible());
    EXPECT_FALSE(w.model()->isEnabled());
    EXPECT_TRUE(w.actor->isVisible());
    // One player: no switch is made.
    EXPECT_EQ(w.bino->invisibilitySwitch, nullptr);

    // A second gadget reuses the overlay's switch; end takes the frame out.
    eBinoculars second;
    second.name = "";
    second.setName("second");
    // This gadget is a local that the actor's script does not know, so the test has to call begin
    // and end itself.
    second.begin(w.actor, nullptr);
    EXPECT_EQ(second.model->getParent(), sw);
    // Still one child under the overlay: the second frame went in beside the first and no second
    // switch was made.
    EXPECT_EQ(static_cast<eGroup*>(w.ortho)->numChildren(), 1);
    second.end(w.actor, nullptr);
    EXPECT_EQ(static_cast<eGroup*>(sw)->numChildren(), 1);
}

TEST(Binoculars, MissingOverlayAndNonPivotModelsStopWithTheirTexts)
{
    {
        // start() is not used here, because the actor's begin is itself the call expected to stop.
        // It runs inside FATAL_TEXT so that its message can be compared.
        BinocularsWorld w("  prop bino.name = \"\"\n", false);
        EXPECT_TRUE(contains(FATAL_TEXT(w.actor->begin()), "eOrtho2D required."));
    }
    // A model file whose root is a plain group.
    const std::string root = makeTempDir("binoculars");
    {
        eRef<eScene> scene = new eScene();
        scene->attachChild(new eGroup(eString("frame"), nullptr), -1);
        eArchive ar;
        ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
        eObject* o = scene.get();
        ar.serializeObject(o);
        ar.saveClose();
        std::string path = eProxy::_Hooks.outputARName(eString("objects/flatframe")).c_str();
        // The archive name is brought to forward slashes and lower case before it becomes a path
        // under the media folder. The cast to unsigned char matters because tolower is undefined
        // for negative char values.
        for (char& c : path)
            c = c == '\\' ? '/' : char(std::tolower((unsigned char)c));
        // This assertion comes before the disc root is changed, so leaving the test early here
        // leaves the root as it was.
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, ar.data(), size_t(ar.length())));
    }
    discSetRoot(root.c_str());
    eFS::shutdown();
    {
        BinocularsWorld w("  prop bino.name = \"flatframe\"\n");
        EXPECT_TRUE(contains(FATAL_TEXT(w.actor->begin()), "flatframe.ar is not an ePivot."));
    }
    // Puts the usual disc folder back for the tests that follow. As with the first change of root,
    // the file system is shut down straight afterwards.
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();
}

TEST(Binoculars, ShowPlaysForwardsHideBackwardsAndEachStopsAtItsEnd)
{
    BinocularsWorld w;
    w.start();
    ePivot* m = w.model();
    // A ten-frame opening.
    m->getAnimate()->tracks[0]->interval = eInterval(0.0f, 10.0f);
    // Played once, the time stays at 10 when it gets there, which the later checks for time and
    // pause rely on.
    m->getAnimate()->tracks[0]->loopType = ANIM_ONCE;
    w.bino->show();
    EXPECT_TRUE(m->isVisible() && m->isEnabled());
    EXPECT_TRUE((m->flags & eNode::UPDATABLE) != 0);
    eAnimate* a = m->getAnimate();
    for (int f = 0; f < 4; ++f)
        a->update(1.0f), w.bino->update(nullptr);
    // The animation and the gadget are updated by hand, one frame a pass, so four passes from 0
    // give 4.
    EXPECT_NEAR(a->newest().time, 4.0f, 1e-5f);
    EXPECT_FALSE(a->isPaused());
    // Closing runs back from where the opening was.
    w.bino->hide();
    a->update(1.0f);
    w.bino->update(nullptr);
    EXPECT_NEAR(a->newest().time, 3.0f, 1e-5f);
    // Shown again before any disable: resumes forwards from 3, not from 0.
    w.bino->show();
    // Seven frames from 3 reach 10 exactly. An opening restarted from 0 would be at 7 and not yet
    // paused.
    for (int f = 0; f < 7; ++f)
        a->update(1.0f), w.bino->update(nullptr);
    EXPECT_NEAR(a->newest().time, 10.0f, 1e-5f);
    EXPECT_TRUE(a->isPaused());

    // restart disables: the next show opens from frame 0.
    w.bino->restart();
    EXPECT_FALSE(m->isVisible() || m->isEnabled());
    // Being hidden is not enough: the frame must also leave the update, and must not be enabled
    // again by a later restart.
    EXPECT_EQ(m->flags & (eNode::UPDATABLE | eNode::ENABLED_ON_RESTART), 0u);
    w.bino->show();
    EXPECT_NEAR(a->newest().time, 0.0f, 1e-5f);
}

TEST(Binoculars, TheOpeningPlaysInTheScenesUpdateUnderAnOverlayTheLoadLeftOut)
{
    // A level's load takes an overlay with nothing to animate out of the
    // update; the frame put under it must still open.
    BinocularsWorld w;
    // Done before start(), so the gadget's begin already meets an overlay that is out of the
    // update.
    w.ortho->setUpdatable(false);
    w.start();
    ePivot* m = w.model();
    m->getAnimate()->tracks[0]->interval = eInterval(0.0f, 10.0f);
    m->getAnimate()->tracks[0]->loopType = ANIM_ONCE;
    w.bino->show();
    // Here the world's step drives the animation, not direct calls as in the test before. This
    // passes only if updates reach the frame through the overlay.
    w.step(4, 1.0f);
    EXPECT_NEAR(m->getAnimate()->newest().time, 4.0f, 1e-3f);
    // With the first four this makes 14 frames, past the end at 10.
    w.step(10, 1.0f);
    EXPECT_TRUE(m->getAnimate()->isPaused());
}

TEST(Binoculars, TheSubjectiveViewShowsTheFrameAndHidesTheActorAndBack)
{
    BinocularsWorld w;
    w.start();
    w.ctrl->_svEnabled = true;
    w.ctrl->_forceSubjectiveView = true;
    w.frame(14);
    EXPECT_FALSE(w.model()->isVisible());
    EXPECT_TRUE(w.actor->isVisible());
    w.frame(2); // past the toggle time of 15
    EXPECT_TRUE(w.model()->isVisible());
    EXPECT_FALSE(w.actor->isVisible());
    // The sign of the rate gives the direction: 1 while opening, -1 while closing.
    EXPECT_EQ(w.model()->getAnimate()->computeRate(), 1.0f);

    w.frame(20);
    w.ctrl->_forceSubjectiveView = false;
    w.frame(11); // below 20: closing
    EXPECT_EQ(w.model()->getAnimate()->computeRate(), -1.0f);
    EXPECT_TRUE(w.model()->isVisible());
    // While the frame is closing the actor stays hidden. It comes back only once the frame has
    // been disabled.
    EXPECT_FALSE(w.actor->isVisible());
    w.frame(20); // down to 0: shown, the frame disabled
    EXPECT_TRUE(w.actor->isVisible());
    EXPECT_FALSE(w.model()->isVisible());
    EXPECT_FALSE(w.model()->isEnabled());
}

TEST(Binoculars, InSplitScreenTheActorIsHiddenOnlyInItsOwnersViewport)
{
    BinocularsWorld w("  prop bino.name = \"\"\n", true, true);
    w.start();
    eInvisibilitySwitch* isw = w.bino->invisibilitySwitch;
    ASSERT_TRUE(isw);
    EXPECT_EQ(isw->getName(), "#isw");
    EXPECT_EQ(isw->ownerViewport, 1);
    EXPECT_EQ(isw->getParent(), w.actor);
    // The actor's children moved into the switch, in order.
    ASSERT_EQ(isw->numChildren(), 1);
    EXPECT_EQ(isw->getIthChild(0)->getName(), "body");

    w.bino->hideActor();
    // The actor's own flag stays set, since clearing it would hide the character in both
    // viewports. Only the switch holding its children is hidden.
    EXPECT_TRUE(w.actor->isVisible());
    theMPGame.setActiveViewport(0);
    struct Case
    {
        int drawn;
        bool expected;
    };
    for (const Case c : {Case{0, true}, Case{1, false}})
    {
        // The index stands for the viewport being drawn. Viewport 0 belongs to the other player
        // and still shows the character, while viewport 1 is the owner's and does not.
        eStaticSwitch::_childIndex = c.drawn;
        EXPECT_EQ(isw->canDraw(), c.expected) << c.drawn;
    }
    // Outside per-viewport drawing the flag alone answers.
    theMPGame.setMPSplitScreenMode();
    // The child index is still 1 from the loop, so the next two checks differ only in whether the
    // actor has been hidden or shown.
    EXPECT_FALSE(isw->canDraw());
    w.bino->showActor();
    EXPECT_TRUE(isw->canDraw());

    w.bino->hideActor();
    w.bino->show();
    // Restart must undo both halves at once: the hidden switch and the shown frame.
    w.bino->restart();
    EXPECT_TRUE(isw->visible);
    EXPECT_FALSE(w.model()->isVisible());
}

TEST(Binoculars, DrawPassOneMovesToPassTwoKeepingOtherPasses)
{
    // Leaves under one group, set bottom up (a group's passes follow its
    // children's).
    eRef<eGroup> root = new eGroup();
    eGroup* a = new eGroup(eString("a"), root.get());
    eGroup* b = new eGroup(eString("b"), root.get());
    eGroup* c = new eGroup(eString("c"), root.get());
    // The three leaves cover the cases: pass 1 beside another pass, pass 2 already set, and no
    // pass at all. The last must stay empty, so the conversion may not add pass 2 to a node that
    // lacked pass 1.
    a->setDrawPassMask(eNode::D1 | eNode::D3);
    b->setDrawPassMask(eNode::D2);
    c->setDrawPassMask(0);
    convertDrawPass1ToDrawPass2(root.get());
    EXPECT_EQ(a->flags & eNode::DRAW_PASSES, unsigned(eNode::D2 | eNode::D3));
    EXPECT_EQ(b->flags & eNode::DRAW_PASSES, unsigned(eNode::D2));
    EXPECT_EQ(c->flags & eNode::DRAW_PASSES, 0u);
    EXPECT_EQ(root->flags & eNode::D1, 0u);
}

// ---------------------------------------------------------------------------
// The camera shaker

namespace
{
struct ShakerWorld : CameraWorld
{
    // Unlike the binoculars world, this one begins in its constructor, so the shaker is ready as
    // soon as the world exists.
    explicit ShakerWorld(const std::string& props = "", bool withCamera = true)
        : CameraWorld("actor Rider {\n  gadget eCameraShaker shaker\n" + props + "}\n")
    {
        if (!actor)
            return;
        begin();
        shaker = target<eCameraShaker>();
        camera = new eGameCamera(eString("$observer"));
        camera->preRestart();
        // A controller object of its own, so that comparing pointers tells the default shake from
        // the shaker's.
        defaultShake = new ePoint3LeafCtrl;
        camera->defaultShakeCtrl = defaultShake.get();
        camera->setActiveShakeCtrl(nullptr);
        // Without withCamera the player gets a null camera, yet the camera object still exists, so
        // a test can check that no shake reached it.
        theMPGame.attachPlayer(actor, withCamera ? camera.get() : nullptr);
    }
    ~ShakerWorld() { theMPGame.detachAllPlayers(); }
    int shake()
    {
        eMsg m{eString("shake")};
        return shaker->vhandler(&m);
    }

    eCameraShaker* shaker = nullptr;
    eRef<eGameCamera> camera;
    eRef<ePoint3LeafCtrl> defaultShake;
};
} // namespace

TEST(CameraShaker, AShakeUsesTheShakersAnimationOnceThenTheDefaultIsBack)
{
    {
        ShakerWorld w;
        ASSERT_TRUE(w.shaker);
        EXPECT_FALSE(w.shaker->shakeCtrl);
        EXPECT_EQ(w.shake(), 1);
        EXPECT_EQ(w.camera->shakeCtrl[0], w.defaultShake.get());
        EXPECT_EQ(w.camera->activeShakeCtrl, w.defaultShake.get());
    }
    // The first world is gone by now, as its block has ended. The disc root is set before the
    // second world is built, because that one names an animation file to load.
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();
    ShakerWorld w("  prop shaker.ctrlName = \"shaking_camera_offset.ar\"\n");
    ASSERT_TRUE(w.shaker->shakeCtrl);
    eFloatMsg strong("shake", 2.0f);
    EXPECT_EQ(w.shaker->vhandler(&strong), 1);
    EXPECT_EQ(w.camera->shakeCtrl[0], w.shaker->shakeCtrl.get());
    // The number carried by the message arrives as the amplitude of the shake.
    EXPECT_EQ(w.camera->shakeAmplitude[0], 2.0f);
    // The camera's own shake afterwards is the default again.
    EXPECT_EQ(w.camera->activeShakeCtrl, w.defaultShake.get());
    eMsg direct{eString("shake")};
    // Sent to the camera itself, past the shaker. Slot 0 still holds the first shake, so this one
    // goes into slot 1.
    w.camera->vhandler(&direct);
    EXPECT_EQ(w.camera->shakeCtrl[1], w.defaultShake.get());
}

TEST(CameraShaker, WithoutAGameCameraTheShakeGoesNowhere)
{
    ShakerWorld w("", false);
    w.shake();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.camera->shakeCtrl[i], nullptr);
}

TEST(CameraShaker, TheSplineNodeIsColouredByChannelAndNeverCulled)
{
    eRef<eScene> scene = new eScene();
    eGroup* mid = new eGroup(eString("mid"), scene.get());
    eGroup* spline = new eGroup(eString("spline"), mid);
    struct Case
    {
        int colour;
        unsigned int word;
    };
    for (const Case c : {Case{0, 0x000000FFu}, Case{1, 0x0000FF00u}, Case{2, 0x00FF0000u}, Case{3, 0x0000FFFFu}})
    {
        // Reset before each call to a value that matches none of the expected words, so a call
        // that left the colour alone would fail.
        spline->overallColor = 0x12345678u;
        eRefMsg m("spline", spline);
        EXPECT_EQ(getSplineFromMsg(&m, c.colour, false), spline);
        EXPECT_EQ(spline->overallColor, c.word) << c.colour;
    }
    // The node between spline and scene needs the huge fixed bound as well, since a culled parent
    // would take the spline with it. The scene at the top keeps its own bound.
    for (eNode* n : {static_cast<eNode*>(spline), static_cast<eNode*>(mid)})
    {
        EXPECT_TRUE(n->isSphBoundStatic());
        EXPECT_EQ(n->sphBound.radius, 1000000.0f);
    }
    EXPECT_FALSE(scene->isSphBoundStatic());
    eRefMsg none("spline", nullptr);
    EXPECT_EQ(getSplineFromMsg(&none, 0, false), nullptr);
}
