// Image lists over the whole screen (eEFullScreenIFL) and on a mesh's
// material (eIflWrapper), with lists and frames written to a disc of the
// test's own.
#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/MiscINI.h"
#include "engine/core/FS.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Platform.h"
#include "game/fx/FullScreenIFL.h"
#include "game/fx/IflWrapper.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageList.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/ReloadTextures.h"
#include "engine/render/Ortho.h"
#include "engine/render/Texture.h"
#include "engine/script/support/CompileSupport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "support/DiscRoot.h"
#include "support/ImageFiles.h"
#include "support/TestSupport.h"
#include "engine/ui/UIManager.h"

#include <string>
#include <vector>

namespace
{

int g_rects = 0;
float g_lastAlpha = 0.0f;
void countRects(int, int, const float (*)[3], const float (*)[2], const gfxColor* rgba)
{
    ++g_rects;
    g_lastAlpha = rgba[0].a / 255.0f;
}

struct ImageListFX : ::testing::Test
{
    RestoreDiscRoot restoreRoot;
    std::string root;
    bool archived = theGlobalSettings.archivedBitmaps, wii = theGlobalSettings.wiiSim;
    eDrawContext* previousDc = eDrawContext::_Current;
    eScene* previousScene = eScene::current();
    eRef<eDrawContext> dc = new eDrawContext();
    eRef<eScene> scene = new eScene();
    eImmediateTrace savedTrace = nullptr;
    eAnimate clock;

    void SetUp() override
    {
        root = makeTempDir("iflfx");
        makeFolders(root + "/media/fx");
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        theMiscINI.free();
        theGlobalSettings.archivedBitmaps = false; // the frames are image files
        theGlobalSettings.wiiSim = true;
        for (const char* n : {"a", "b", "c", "d"})
        {
            const Bytes b = tgaTrueColour(testPicture(4, 4), 32, 8, 0);
            ASSERT_TRUE(writeTestFile(root + "/media/fx/" + n + ".tga", b.data(), b.size()));
        }
        ASSERT_TRUE(writeTestFile(root + "/media/fx/four.ifl", std::string("a.tga\nb.tga\nc.tga\nd.tga\n")));
        eDrawContext::_Current = dc.get();
        scene->setAsCurrent();
        clock.setDelta(1.0f);
        g_rects = 0;
        savedTrace = setImmediateTrace(&countRects);
    }
    void TearDown() override
    {
        setImmediateTrace(savedTrace);
        eDrawContext::_Current = previousDc;
        eScene::currentScene = previousScene;
        theGlobalSettings.archivedBitmaps = archived;
        theGlobalSettings.wiiSim = wii;
        eFS::shutdown();
        theMiscINI.free();
    }

    // The list's image drawn at the draw context's time t; -1 for none.
    int frameDrawnAt(eEFullScreenIFL* g, float t)
    {
        dc->texAnimTime = t;
        dc->currentMaterial = nullptr;
        const int before = g_rects;
        g->draw(dc.get());
        if (g_rects == before)
            return -1;
        for (int i = 0; i < g->ifl->materials.count; ++i)
            if (g->ifl->materials[i].get() == dc->currentMaterial)
                return i;
        return -2;
    }
};

} // namespace

TEST_F(ImageListFX, FullScreenListPlaysAtItsSpeedAndFades)
{
    theUIManager.begin(nullptr, nullptr);
    eRef<eEFullScreenIFL> g = new eEFullScreenIFL();
    g->iflName = "fx/four.ifl";
    g->speed = 0.5f;
    g->begin(nullptr, nullptr);
    g->restart();
    ASSERT_EQ(g->ifl->materials.count, 4);
    EXPECT_EQ(g->ifl->materials[0]->getTranspMode(), eMaterial::TM_ADDITIVE);
    EXPECT_EQ(g->ifl->materials[0]->getMap(0)->getWrapU(), eTexture::CLAMP);
    eGroup* common = theUIManager.getUIGroup(nullptr, true);
    ASSERT_EQ(common->numChildren(), 1);
    EXPECT_EQ(common->getIthChild(0)->getName(), eString("iflFullScreenEffect"));

    // Stopped at fade 0: nothing shows.
    EXPECT_EQ(frameDrawnAt(g.get(), 0.0f), -1);
    g->start();
    g->update(&clock); // 0.03
    EXPECT_EQ(frameDrawnAt(g.get(), 0.0f), -1);
    g->update(&clock); // 0.06
    EXPECT_NEAR(g->fade, 0.06f, 1e-6f);

    // Speed 0.5: each image for two frames; 2.0: every second one skipped.
    std::vector<int> shown;
    for (int t = 0; t < 8; ++t)
        shown.push_back(frameDrawnAt(g.get(), float(t)));
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
    g->speed = 2.0f;
    shown.clear();
    for (int t = 0; t < 4; ++t)
        shown.push_back(frameDrawnAt(g.get(), float(t)));
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 0, 2}));
    EXPECT_NEAR(g_lastAlpha, 0.06f, 0.005f);

    // Started and stopped within a few frames: the fade goes back from where
    // it got to, and the picture is gone at 0.05 or less, before 0.
    for (int i = 0; i < 3; ++i)
        g->update(&clock);
    EXPECT_NEAR(g->fade, 0.15f, 1e-5f);
    g->stop();
    g->update(&clock);
    EXPECT_NEAR(g->fade, 0.05f, 1e-5f);
    EXPECT_EQ(frameDrawnAt(g.get(), 0.0f), -1);
    g->update(&clock);
    EXPECT_EQ(g->fade, 0.0f);
    // Fully in after about 33 frames, capped at 1.
    g->start();
    for (int i = 0; i < 40; ++i)
        g->update(&clock);
    EXPECT_EQ(g->fade, 1.0f);

    // Begun again, the one proxy stays the only one; at end it leaves the
    // group, and the list is released (nothing draws from it).
    g->end(nullptr, nullptr);
    g->begin(nullptr, nullptr);
    EXPECT_EQ(common->numChildren(), 1);
    g->end(nullptr, nullptr);
    EXPECT_EQ(common->numChildren(), 0);
    EXPECT_EQ(frameDrawnAt(g.get(), 0.0f), -1);
    g->begin(nullptr, nullptr);
    eRef<eNode> proxy = common->getIthChild(0);
    g = nullptr; // destroyed while begun: the proxy leaves the group and forgets it
    EXPECT_EQ(common->numChildren(), 0);
    EXPECT_EQ(static_cast<eDrawProxy*>(proxy.get())->target, nullptr);
    theUIManager.end(nullptr, nullptr);
}

TEST_F(ImageListFX, MeshListFollowsItsClockAndAnswersScripts)
{
    eRef<Actor> actor = new Actor();
    actor->setName(eString("waterfall"));
    scene->attachChild(actor.get(), -1);
    eRef<eBitmap> listBitmap = new eBitmap();
    listBitmap->setName(eString("fx/four.ifl"));
    eTexture* tex = new eTexture(listBitmap.get());
    tex->setWrapU(eTexture::CLAMP);
    eMaterial* m = new eMaterial(tex);
    m->setTranspMode(eMaterial::TM_BLEND);
    m->flags |= eMaterial::ALPHA_TEST;
    eTriMesh* mesh = new eTriMesh(eString("Water_01"), actor.get(), m, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    new eTriMesh(eString("plain"), actor.get(), nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));

    eRef<eIflWrapper> w = new eIflWrapper();
    w->nameBegining = "water";
    w->useLocalSearch = true;
    w->useLocalTime = true;
    w->begin(actor.get(), nullptr);
    ASSERT_EQ(w->getLength(), 4);
    eMaterial* first = w->ifl.materials[0].get();
    EXPECT_EQ(mesh->getMaterial(), first);
    // The material's look is kept: blend, alpha test, clamped u, repeated v.
    EXPECT_EQ(first->getTranspMode(), eMaterial::TM_BLEND);
    EXPECT_TRUE(first->flags & eMaterial::ALPHA_TEST);
    EXPECT_EQ(first->getMap(0)->getWrapU(), eTexture::CLAMP);
    EXPECT_EQ(first->getMap(0)->getWrapV(), eTexture::REPEAT);

    // Its own time: five frames on, image 1.
    for (int i = 0; i < 5; ++i)
        w->update(&clock);
    EXPECT_EQ(mesh->getMaterial(), w->ifl.materials[1].get());
    EXPECT_EQ(w->getCurrentFrame(), 1);
    w->restartTime();
    EXPECT_EQ(w->getCurrentFrame(), 0);

    // The scene's clock: the mesh follows it, getCurrentFrame its own time,
    // which stays where the restart left it.
    w->useLocalTime = false;
    scene->getAnimate()->setOuterTime(6.0f);
    w->update(&clock);
    w->update(&clock);
    EXPECT_EQ(mesh->getMaterial(), w->ifl.materials[2].get());
    EXPECT_EQ(w->getCurrentFrame(), 0);

    // The search in the whole scene finds meshes outside the actor.
    eMaterial* lavaLook = new eMaterial(new eTexture(listBitmap.get()));
    eTriMesh* lava = new eTriMesh(eString("lava"), scene.get(), lavaLook, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    eRef<eIflWrapper> whole = new eIflWrapper();
    whole->nameBegining = "LAVA";
    whole->begin(actor.get(), nullptr);
    EXPECT_EQ(whole->mesh, lava);
    EXPECT_EQ(lava->getMaterial(), whole->ifl.materials[0].get());

    // An empty list (nothing loads without a draw context) answers 0.
    eDrawContext::_Current = nullptr;
    eRef<eIflWrapper> empty = new eIflWrapper();
    empty->nameBegining = "lava";
    empty->begin(actor.get(), nullptr);
    EXPECT_EQ(empty->getLength(), 0);
    EXPECT_EQ(empty->getCurrentFrame(), 0);
    empty->update(&clock);
    eDrawContext::_Current = dc.get();

    // The two fatal cases.
    eRef<eIflWrapper> bad = new eIflWrapper();
    bad->setName("ifl");
    bad->useLocalSearch = true; // the lava lies outside the actor
    bad->nameBegining = "lava";
    std::string text = FATAL_TEXT(bad->begin(actor.get(), nullptr));
    EXPECT_NE(text.find("triMesh 'lava*' not found"), std::string::npos) << text;
    bad->nameBegining = "plain";
    text = FATAL_TEXT(bad->begin(actor.get(), nullptr));
    EXPECT_NE(text.find("needs .ifl material at '"), std::string::npos) << text;
    EXPECT_NE(text.find("plain'."), std::string::npos) << text;
}

// Scripts see the two gadgets' tables: properties set, methods called.
TEST_F(ImageListFX, ScriptsSetTheListsAndCallTheirMethods)
{
    theUIManager.begin(nullptr, nullptr);
    ScriptActorWorld world;
    ASSERT_TRUE(world.compileActor("actor Tester {\n"
                                   "    gadget eIflWrapper water\n"
                                   "    prop water.nameBegining = \"water\"\n"
                                   "    gadget eEFullScreenIFL flash\n"
                                   "    prop flash.iflName = \"fx/four.ifl\"\n"
                                   "    prop flash.speed = 0.5\n"
                                   "    int _length\n"
                                   "    int _frame\n"
                                   "    default state Idle {\n"
                                   "        enter {\n"
                                   "            _length = water.getLength()\n"
                                   "            flash.start()\n"
                                   "        }\n"
                                   "        while (true) {\n"
                                   "            _frame = water.getCurrentFrame()\n"
                                   "            yield\n"
                                   "        }\n"
                                   "    }\n"
                                   "}\n"));
    eRef<eBitmap> listBitmap = new eBitmap();
    listBitmap->setName(eString("fx/four.ifl"));
    eTriMesh* mesh = new eTriMesh(eString("water"), world.actor, new eMaterial(new eTexture(listBitmap.get())),
                                  eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    world.begin();
    world.step(6, 1.0f / 30.0f);
    eIflWrapper* water = world.gadget<eIflWrapper>();
    eEFullScreenIFL* flash = world.gadget<eEFullScreenIFL>();
    ASSERT_TRUE(water && flash);
    // The script defaults: the search below the actor, its own time.
    EXPECT_TRUE(water->useLocalSearch);
    EXPECT_TRUE(water->useLocalTime);
    EXPECT_EQ(water->mesh, mesh);
    EXPECT_EQ(world.compiled->intField("_length"), 4);
    EXPECT_EQ(world.compiled->intField("_frame"), water->getCurrentFrame());
    EXPECT_GT(water->localTime, 0.0f);
    EXPECT_EQ(flash->speed, 0.5f);
    EXPECT_TRUE(flash->running);
    EXPECT_GT(flash->fade, 0.0f);
    world.actor->end();
    world.begun = false;
    theUIManager.end(nullptr, nullptr);
}

// A particle set names its image list; the texture reload pass after a
// level load is what loads it, so its particles cycle the list's pictures.
TEST_F(ImageListFX, TheTextureReloadLoadsAParticleSetsList)
{
    ePointEmiter* emiter = new ePointEmiter();
    scene->attachChild(emiter, -1);
    eParticleSet* set = new eParticleSet();
    emiter->attachChild(set, -1);
    set->iflName = "fx/four.ifl";
    ASSERT_FALSE(set->ifl);
    reloadTextures_process(scene.get());
    ASSERT_TRUE(set->ifl);
    EXPECT_EQ(set->ifl->materials.count, 4);
    eRef<eIfl> loaded = set->ifl;
    reloadTextures_process(scene.get()); // loaded once
    EXPECT_EQ(set->ifl.get(), loaded.get());
}

// With the emitter debug key ('?') the point and sphere emitters draw their
// box markers: six faces each, black for the point, faint white for the
// sphere; without it nothing.
TEST_F(ImageListFX, EmittersDrawTheirMarkersUnderTheDebugKey)
{
    eRef<ePointEmiter> point = new ePointEmiter();
    eRef<eSphereEmiter> sphere = new eSphereEmiter();
    dc->beginFrame(nullptr);
    point->innerDebugDraw(dc.get());
    sphere->innerDebugDraw(dc.get());
    EXPECT_EQ(g_rects, 0);
    esetKeyToggleCount(63, 1);
    point->innerDebugDraw(dc.get());
    EXPECT_EQ(g_rects, 6);
    sphere->innerDebugDraw(dc.get());
    EXPECT_EQ(g_rects, 12);
    EXPECT_NEAR(g_lastAlpha, 0.1f, 0.01f);
    esetKeyToggleCount(63, 0);
    dc->endFrame();
}
