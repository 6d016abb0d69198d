// View switching: the installer's rebuilding of an actor's tree (by prefix,
// or ghost copies) and the switch's choice of child per viewport.
#include "engine/app/GlobalSettings.h"
#include "game/fx/ParticleGeometry.h"
#include "game/camera/Camera.h"
#include "platform/gfx/gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/TevRegisters.h"
#include "engine/render/Texture.h"
#include "support/DiscRoot.h"
#include "support/FrameSupport.h"
#include "engine/ui/Ortho2D.h"
#include "engine/app/MiscINI.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "game/fx/ViewSwitch.h"
#include "game/shell/LevelList.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/support/CompileSupport.h"
#include "engine/script/actor/Actor.h"
#include "support/ImageFiles.h"
#include "support/TestSupport.h"

#include <cmath>
#include <string>

namespace
{

struct Probe : eNode
{
    int draws = 0;
    void innerDraw(eDrawContext*) override { ++draws; }
};

eTriMesh* mesh(const char* name, eGroup* parent, eMaterial* m = nullptr)
{
    return new eTriMesh(eString(name), parent, m, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
}

// "name(child,child...)" of a group, one level deep.
std::string children(eGroup* g)
{
    std::string s = g->getName().c_str();
    s += "(";
    for (int i = 0; i < g->numChildren(); ++i)
        s += std::string(i ? "," : "") + g->getIthChild(i)->getName().c_str();
    return s + ")";
}

eGroup* child(eGroup* g, int i)
{
    return static_cast<eGroup*>(g->getIthChild(i));
}

struct ViewSwitchTest : ::testing::Test
{
    RestoreDiscRoot restoreRoot;
    eScene* previousScene = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<eInstallViewSwitch> g = new eInstallViewSwitch();

    void SetUp() override
    {
        scene->setAsCurrent();
        g->prefix1 = "p1_";
        g->prefix2 = "p2_";
    }
    void TearDown() override
    {
        theGame.setMPMode(false);
        eStaticSwitch::_childIndex = -1;
        eScene::currentScene = previousScene;
    }
    Actor* actor(const char* name)
    {
        Actor* a = new Actor();
        a->setName(eString(name));
        scene->attachChild(a, -1);
        return a;
    }
};

} // namespace

TEST_F(ViewSwitchTest, PrefixedMeshesAreSortedIntoTheTwoViews)
{
    Actor* rider = actor("rider2");
    eGroup* body = new eGroup(eString("body"), rider);
    mesh("p1_saddle", body);
    mesh("other", body);
    mesh("p2_saddle", body);
    mesh("+shadow", body);
    mesh("p2_p1_both", body); // the first prefix wins only at the start
    g->begin(rider, nullptr);

    EXPECT_EQ(children(body), "body(eViewSwitch,other,+shadow)");
    eGroup* sw = child(body, 0);
    ASSERT_TRUE(sw->instanceOf(&eViewSwitch::_TypeInfo));
    EXPECT_EQ(static_cast<eViewSwitch*>(sw)->viewportIndex, 1); // the name ends in '2'
    EXPECT_EQ(children(child(sw, 0)), "g1(p1_saddle)");
    EXPECT_EQ(children(child(sw, 1)), "g2(p2_saddle,p2_p1_both)");
    // With prefixed meshes anywhere, nothing is ghosted.
    EXPECT_EQ(body->numChildren(), 3);

    // Installing again leaves the switch and its subtree as they are.
    eInstallViewSwitch again;
    again.prefix1 = "p1_";
    again.prefix2 = "p2_";
    eGroup* inner = new eGroup(eString("inner"), child(sw, 0));
    mesh("p1_hidden", inner);
    again.install(rider, 1);
    EXPECT_EQ(children(inner), "inner(p1_hidden)");
}

TEST_F(ViewSwitchTest, EachViewportDrawsItsVersion)
{
    eRef<eViewSwitch> sw = new eViewSwitch();
    eGroup* g1 = new eGroup(eString("g1"), sw.get());
    eGroup* g2 = new eGroup(eString("g2"), sw.get());
    Probe* own = new Probe();
    Probe* others = new Probe();
    g1->attachChild(own, -1);
    g2->attachChild(others, -1);
    sw->setViewportIndex(1);
    eDrawContext dc;
    dc.passMask = 0;
    dc.cullState = CULL_INSIDE;

    // Outside a multi-player game child 0, whatever the viewport.
    for (int viewport : {-1, 0, 1})
    {
        eStaticSwitch::_childIndex = viewport;
        sw->innerDraw(&dc);
    }
    EXPECT_EQ(own->draws, 3);
    EXPECT_EQ(others->draws, 0);

    // In one: "g1" in the viewport of avatar 1, "g2" in the others.
    theGame.setMPMode(true);
    struct Case
    {
        int viewport, own, others;
    } cases[] = {{1, 4, 0}, {0, 4, 1}, {2, 4, 2}};
    for (const Case& c : cases)
    {
        eStaticSwitch::_childIndex = c.viewport;
        sw->innerDraw(&dc);
        EXPECT_EQ(own->draws, c.own) << c.viewport;
        EXPECT_EQ(others->draws, c.others) << c.viewport;
    }
    // A child without the pass's bits is not drawn; a missing one neither.
    dc.passMask = eNode::D1;
    g2->flags &= ~eNode::D1;
    sw->innerDraw(&dc);
    EXPECT_EQ(others->draws, 2);
    eRef<eViewSwitch> bare = new eViewSwitch();
    bare->innerDraw(&dc);
}

TEST_F(ViewSwitchTest, WithoutPrefixesTheOtherViewsSeeGhosts)
{
    // The ghost texture on a disc of the test's own.
    const std::string root = makeTempDir("viewswitch");
    makeFolders(root + "/media");
    discSetRoot(root.c_str());
    initLoadingSema();
    eFS::shutdown();
    theMiscINI.free();
    const bool archived = theGlobalSettings.archivedBitmaps;
    theGlobalSettings.archivedBitmaps = false;
    const Bytes tga = tgaTrueColour(testPicture(4, 4), 32, 8, 0);
    ASSERT_TRUE(writeTestFile(root + "/media/ghost.tga", tga.data(), tga.size()));
    g->defaultGhostTextureName = "ghost.tga";

    Actor* horse = actor("horse");
    eGroup* body = new eGroup(eString("body"), horse);
    eRef<eMaterial> coatLook = new eMaterial();
    eTriMesh* coat = mesh("coat", body, coatLook.get());
    mesh("+shadow_low", body);
    mesh("+smycz_shadow", body);
    eTransform* neck = new eTransform(eString("neck"), body);
    eTriMesh* mane = mesh("mane", neck);
    eGroup* shadows = new eGroup(eString("shadows"), body);
    mesh("+shadow_high", shadows);

    eDrawContext dc; // materials upload through the current draw context
    eDrawContext* saved = eDrawContext::_Current;
    eDrawContext::_Current = &dc;
    g->begin(horse, nullptr);
    eDrawContext::_Current = saved;

    EXPECT_EQ(children(body), "body(eViewSwitch,+shadow_low,+smycz_shadow,neck,shadows)");
    eGroup* sw = child(body, 0);
    EXPECT_EQ(static_cast<eViewSwitch*>(sw)->viewportIndex, 0);
    EXPECT_EQ(children(child(sw, 0)), "g1(coat)");
    EXPECT_EQ(children(child(sw, 1)), "g2(coat)");
    eTriMesh* ghost = static_cast<eTriMesh*>(child(sw, 1)->getIthChild(0));
    EXPECT_NE(ghost, coat);
    EXPECT_EQ(coat->getMaterial(), coatLook.get());
    eMaterial* ghostLook = ghost->getMaterial();
    ASSERT_NE(ghostLook, nullptr);
    EXPECT_EQ(ghostLook->getTranspMode(), eMaterial::TM_BLEND);
    EXPECT_EQ(ghostLook->getMapBitmap(0)->getName(), eString("ghost.tga"));
    // Groups below are ghosted too, with the same material; shadow meshes
    // alone make no switch.
    EXPECT_EQ(children(neck), "neck(eViewSwitch)");
    eGroup* neckSwitch = child(neck, 0);
    EXPECT_EQ(child(neckSwitch, 0)->getIthChild(0), mane);
    EXPECT_EQ(static_cast<eTriMesh*>(child(neckSwitch, 1)->getIthChild(0))->getMaterial(), ghostLook);
    EXPECT_EQ(children(shadows), "shadows(+shadow_high)");

    theGlobalSettings.archivedBitmaps = archived;
    eFS::shutdown();
    theMiscINI.free();
}

// Declared in a script, the installer rebuilds its actor when it begins.
TEST_F(ViewSwitchTest, AScriptActorIsRebuiltWhenItBegins)
{
    ScriptActorWorld world;
    ASSERT_TRUE(world.compileActor("actor Tester {\n"
                                   "    gadget eInstallViewSwitch views\n"
                                   "    prop views.prefix1 = \"mine_\"\n"
                                   "    prop views.prefix2 = \"theirs_\"\n"
                                   "}\n"));
    eGroup* body = new eGroup(eString("body"), world.actor);
    mesh("mine_flag", body);
    mesh("theirs_flag", body);
    world.begin();
    EXPECT_EQ(children(body), "body(eViewSwitch)");
    eGroup* sw = child(body, 0);
    EXPECT_EQ(static_cast<eViewSwitch*>(sw)->viewportIndex, 0); // "tester"
    EXPECT_EQ(children(child(sw, 0)), "g1(mine_flag)");
    EXPECT_EQ(children(child(sw, 1)), "g2(theirs_flag)");
}

// A frame of a multi-player game split in two: the same scene drawn through
// the left viewport for avatar 1 and through the right one for avatar 0. The
// switch belongs to avatar 1, so the left half shows its own version, "g1",
// and the right half the others' version, "g2".
//
// The reference (data/viewswitch_frame.png, 192 x 96 on a dark grey clear):
// in the left half a ring of blue-white stars, in the right half a ring of
// red puffs; both halves show the same yellow star in their middle, drawn
// outside the switch.
TEST_F(ViewSwitchTest, TwoViewportsEachDrawTheirVersion)
{
    const int W = 192, H = 96;
    auto spot = [](bool star) {
        eBitmap* b = new eBitmap(16, 16, eBitmap::RGBA8);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
                const float d = std::sqrt(dx * dx + dy * dy);
                float a = std::fmax(0.0f, 1.0f - d / 8.0f);
                if (star)
                    a = std::fmax(a * a, (std::fabs(dx) < 1.0f || std::fabs(dy) < 1.0f) ? 1.0f - d / 8.0f : 0.0f);
                const unsigned char v = (unsigned char)(255.0f * std::fmax(0.0f, a));
                b->setPixel(x, y, star ? eColor4ub{v, v, v, 255} : eColor4ub{255, 255, 255, v});
            }
        eTexture* t = new eTexture(b);
        t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
        eMaterial* m = new eMaterial(t);
        m->setTranspMode(star ? eMaterial::TM_ADDITIVE : eMaterial::TM_BLEND);
        return m;
    };
    // n particles on a ring round the overlay's middle (radius 0 for one).
    auto ring = [&](int n, float radius, float half, bool star, const ePoint4& colour) {
        eParticleGeometry* g = new eParticleGeometry();
        g->flags |= eNode::NO_VFC;
        g->setMaterial(spot(star));
        g->setTotalCount(n);
        g->liveCount = n;
        for (int i = 0; i < n; ++i)
        {
            const float a = 6.2831853f * float(i) / float(n);
            g->positions[i] = ePoint4(0.5f * ORTHO_W + radius * std::cos(a), 0.5f * ORTHO_H + radius * std::sin(a),
                                      0.0f, half);
            g->rotations[i] = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
            g->colors[i] = colour;
        }
        return g;
    };
    eRef<eOrtho2D> overlay = new eOrtho2D();
    eViewSwitch* sw = new eViewSwitch();
    sw->setViewportIndex(1);
    overlay->attachChild(sw, -1);
    eGroup* g1 = new eGroup(eString("g1"), sw);
    eGroup* g2 = new eGroup(eString("g2"), sw);
    // Particles have no bound: their groups skip the frustum test as they do.
    for (eNode* n : {static_cast<eNode*>(sw), static_cast<eNode*>(g1), static_cast<eNode*>(g2)})
        n->flags |= eNode::NO_VFC;
    ring(8, 120.0f, 40.0f, true, ePoint4(0.5f, 0.7f, 1.0f, 1.0f))->attachTo(g1, -1);
    ring(8, 120.0f, 45.0f, false, ePoint4(1.0f, 0.2f, 0.15f, 1.0f))->attachTo(g2, -1);
    ring(1, 0.0f, 60.0f, true, ePoint4(1.0f, 0.9f, 0.2f, 1.0f))->attachTo(overlay.get(), -1);

    if (!theShaderFactory)
        installShaderFactory();
    theGame.setMPMode(true);
    gfxInit();
    drawInit();
    setOrthoFrame(W, H);
    clearFrame(W, H, gfxColor{40, 40, 44, 255});
    ets_setOpacity(1.0f, nullptr);
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc = new eDrawContext();
    eRef<eCamera> camera = new eCamera();
    dc->beginFrame(camera.get());
    // The game draws each viewport with the switch index of its avatar.
    const struct
    {
        int avatar, left;
    } viewports[2] = {{1, 0}, {0, W / 2}};
    for (const auto& v : viewports)
    {
        eStaticSwitch::_childIndex = v.avatar;
        gfxSetViewport(float(v.left), 0.0f, float(W / 2), float(H), 0.0f, 1.0f);
        gfxSetScissor(uint32_t(v.left), 0, uint32_t(W / 2), uint32_t(H));
        for (unsigned int pass : {unsigned(DC_PASS_OPAQUE), unsigned(DC_PASS_TRANSPARENT)})
        {
            dc->passMask = pass;
            overlay->outerDraw(dc);
        }
    }
    dc->endFrame();
    dc = nullptr;
    eDrawContext::_Current = previous;

    EXPECT_EQ(compareRgb(grabRgb(W, H), W, H, sourceDir() + "/tests/game/fx/data/viewswitch_frame.png",
                         binaryDir() + "/fx_actual/viewswitch_frame.png"),
              "");
}
