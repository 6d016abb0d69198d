// The demo disc's level drawn through the draw context: a light-mapped
// ground and three boxes of their own materials, seen from a fixed eye. The
// checker box's texture is an image file of the disc that the level names.
// The meshes the level's proxies hold (the scripted bars, the yellow star at
// the front) are drawn where the proxies stand, those of hidden proxies (the
// slot chooser's stands) not.
#include "engine/render/ImageFixtures.h"
#include "engine/render/RenderSupport.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/PostProcess.h"
#include "engine/app/Video.h"
#include "engine/app/RenderToBitmap.h"
#include "engine/core/FS.h"
#include "platform/disc/disc.h"
#include "platform/video/video.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/ReloadTextures.h"
#include "engine/render/ShaderFactory.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <fstream>
#include <iterator>

namespace
{

// The demo disc's level with its textures loaded as the game loads them.
eRef<eScene> loadDemoLevel()
{
    if (!theShaderFactory)
        installShaderFactory();
    std::ifstream in(binaryDir() + "/disc/media/levels/demo.ar", std::ios::binary);
    EXPECT_TRUE(in);
    if (!in)
        return eRef<eScene>();
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eRef<eScene> scene = loadRootAs<eScene>(bytes, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, "demo.ar");
    if (!scene)
        return scene;
    SettingsGuard settings;
    theGlobalSettings.archivedBitmaps = true;
    theGlobalSettings.wiiSim = true;
    theGlobalSettings.ps2Sim = theGlobalSettings.xboxSim = theGlobalSettings.textureLowQuality = false;
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();
    reloadTextures_process(scene.get());
    eFS::shutdown();
    return scene;
}

// The level from a fixed eye on a w x h frame: the opaque pass, then the
// transparent one. With `bloom` the frame is in the game's own format (six
// bits a channel) and the bloom follows the 3-D passes, as the 2-D overlay
// runs it.
void drawDemoLevel(eScene* scene, int w, int h, bool bloom = false)
{
    beginMaterialScene();
    if (bloom)
        gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxSetViewport(0, 0, float(w), float(h), 0, 1);
    gfxSetScissor(0, 0, w, h);
    gfxSetZMode(true, GFX_LEQUAL, true);
    clearFrame(w, h, gfxColor{64, 89, 140, 255});
    gfxMtx44 p;
    gfxMtxPerspective(p, 50.0f, float(w) / float(h), 1.0f, 100.0f);
    gfxSetProjection(p, GFX_PERSPECTIVE);

    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc = beginSceneDrawContext(previous);
    dc->setGlobalAmbient(ePoint4(0.15f, 0.15f, 0.2f, 1.0f));
    dc->modelview.lookAt(ePoint3(3.0f, -13.0f, 7.0f), ePoint3(0.0f, 0.0f, 0.8f), ePoint3(0.0f, 0.0f, 1.0f));
    for (unsigned int pass : {unsigned(DC_PASS_OPAQUE), unsigned(DC_PASS_TRANSPARENT)})
    {
        // As the scene draws its passes: hidden nodes stay out.
        dc->passMask = eNode::VISIBLE | pass;
        scene->outerDraw(dc);
    }
    if (bloom)
        applyPostProcessFX();
    dc->setGlobalAmbient(ePoint4(0, 0, 0, 0));
    endSceneDrawContext(dc, previous);
}

} // namespace

TEST(DemoLevel, TexturedMeshesDrawAsTheReference)
{
    if (!theShaderFactory)
        installShaderFactory();
    std::ifstream in(binaryDir() + "/disc/media/levels/demo.ar", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eRef<eScene> scene = loadRootAs<eScene>(bytes, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, "demo.ar");
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->findNode(eString("gallery")));

    // The level holds the texture's file name only; loading the level's
    // textures reads the file in the form the game reads by default.
    eTriMesh* box = static_cast<eTriMesh*>(findNodeByNameAndType(scene, eString("checkerBox"), &eTriMesh::_TypeInfo));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getMaterial()->getMapBitmap(0)->width, 0);
    scene = loadDemoLevel();
    ASSERT_TRUE(scene);
    box = static_cast<eTriMesh*>(findNodeByNameAndType(scene, eString("checkerBox"), &eTriMesh::_TypeInfo));
    eBitmap* checker = box->getMaterial()->getMapBitmap(0);
    EXPECT_EQ(checker->getName(), eString("textures\\checker.tga"));
    EXPECT_EQ(checker->width, 64);

    drawDemoLevel(scene.get(), 128, 96);
    EXPECT_EQ(compareScene("demo_level", 128, 96), "");
}

// The level in a 320 x 224 window in the frame's own format, with the bloom
// laid over the finished 3-D picture: the lit white walls glow.
TEST(DemoLevel, BloomOverTheLevel)
{
    eRef<eScene> scene = loadDemoLevel();
    ASSERT_TRUE(scene);
    vidRenderMode mode = vidNtsc480Prog;
    mode.fbWidth = 320;
    mode.efbHeight = 224;
    DEMOSetRenderMode(&mode);
    drawDemoLevel(scene.get(), 320, 224, true);
    DEMOSetRenderMode(nullptr);
    EXPECT_EQ(getBloomInfo().bloomWidth, 80);
    EXPECT_EQ(compareScene("demo_level_bloom", 320, 224), "");
}

// The level drawn through a camera into a thumbnail bitmap (the customisation
// screens' pictures), read back from the bitmap's texture memory.
TEST(DemoLevel, DrawnIntoABitmapAsTheReference)
{
    eRef<eScene> scene = loadDemoLevel();
    ASSERT_TRUE(scene);
    beginMaterialScene();
    gfxSetZMode(true, GFX_LEQUAL, true);
    // Clears copy the whole window, as the video set-up leaves them.
    gfxSetDispCopySrc(0, 0, 640, 480);
    gfxSetDispCopyDst(640, 480);
    eRef<eObserver> camera = new eObserver(eString("thumb"), ePoint3(3.0f, -13.0f, 7.0f), 0.0f, 0.0f);
    camera->setDir(ePoint3(0.0f, 0.0f, 0.8f) - ePoint3(3.0f, -13.0f, 7.0f));
    camera->setPersp(50.0f);
    camera->setRange(1.0f, 100.0f);

    eRef<eRenderToBitmapHelper> helper = createRenderToBitmapHelper();
    helper->create(2, 128, 128);
    eDrawContext* previous = nullptr;
    eRef<eDrawContext> dc = beginSceneDrawContext(previous);
    helper->clear(64 / 255.0f, 89 / 255.0f, 140 / 255.0f, 1.0f);
    dc->setGlobalAmbient(ePoint4(0.15f, 0.15f, 0.2f, 1.0f));
    helper->render(dc, scene, camera);
    helper->present(1);
    dc->setGlobalAmbient(ePoint4(0, 0, 0, 0));
    endSceneDrawContext(dc, previous);

    eBitmap* b = helper->getIthBitmap(1);
    b->unload();
    std::vector<unsigned char> rgb;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const eColor4ub c = b->getPixel(x, y, false, false);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    EXPECT_EQ(compareRgb(rgb, 128, 128, sourceDir() + "/tests/engine/render/data/demo_level_bitmap.png",
                         binaryDir() + "/render_actual/demo_level_bitmap.png"),
              "");
}
