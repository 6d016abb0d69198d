// The photo camera: the frame region a photo samples for the display's
// shape, a photo of a synthetic frame stored in the first empty slot of the
// save image (its bytes the photo's DXT1 bytes), the view cone test against
// the camera actor's box, and a photo taken in the overlay's draw without
// the HUD drawn over the world.
#include "FrontEndWorld.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/Video.h"
#include "platform/gfx/gfx.h"
#include "platform/video/video.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "support/FrameSupport.h"
#include "engine/ui/Ortho2D.h"

#include "engine/collision/ALBox.h"
#include "engine/core/Box.h"
#include "engine/core/TempArea.h"
#include "game/screens/PhotoCamera.h"
#include "game/shell/MemoryCard.h"
#include "game/shell/SaveGame.h"
#include "platform/save/save.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <cstring>

TEST(PhotoRegion, ThePhotosShapeIsCutFromTheFrame)
{
    const struct
    {
        float aspect;
        int size, xOffset, yOffset;
    } cases[] = {{16.0f / 9.0f, 548, 46, 0}, {4.0f / 3.0f, 420, 0, 30}};
    for (const auto& c : cases)
    {
        const ePhotoCamera::Region r = ePhotoCamera::regionFor(640, 480, c.aspect);
        EXPECT_EQ(r.size, c.size) << c.aspect;
        EXPECT_EQ(r.xOffset, c.xOffset) << c.aspect;
        EXPECT_EQ(r.yOffset, c.yOffset) << c.aspect;
    }
}

// Slots 0 and 1 hold photos: the new one goes to slot 2, and the slot's
// bytes are the photo's DXT1 bytes, which decode to the frame's colours
// (red on the left, blue on the right) within the format's error.
TEST(PhotoCamera, APhotoOfTheFrameGoesToTheFirstEmptySlot)
{
    const std::string savedRoot = saveGetRoot();
    eRef<eMemoryCard> savedMC = theMC;
    saveSetRoot(makeTempDir("photo_saves").c_str());
    eRef<eMemoryCardWII> device = new eMemoryCardWII();
    theMC = device.get();
    outputOf([&] { device->init(); });
    theSaveGame.clearPhotos();

    eRef<eBitmap> frame = new eBitmap(640, 480, eBitmap::RGBX8);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            frame->setPixel(x, y, x < 320 ? eColor4ub{220, 30, 20, 255} : eColor4ub{20, 40, 210, 255});
    tempArea_init();
    tempArea_lock("photoCameraTest");
    eRef<eBitmap> photo = ePhotoCamera::takePicture(frame.get(), 4.0f / 3.0f);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->getWidth(), 512);
    EXPECT_EQ(photo->getHeight(), 336);
    EXPECT_EQ(photo->getFormat(), eBitmap::DXT1);
    for (int k : {0, 1})
        ASSERT_TRUE(theSaveGame.savePhoto(k, photo.get()));
    int slot = -1;
    outputOf([&] { slot = ePhotoCamera::storeInFirstEmptySlot(photo.get()); });
    tempArea_unlock("photoCameraTest");
    tempArea_free();
    EXPECT_EQ(slot, 2);
    eBitmap* loaded = theMC->loadPhoto(2); // the caller's reference
    ASSERT_TRUE(loaded);
    eRef<eBitmap> stored = loaded;
    loaded->release();
    ASSERT_EQ(stored->getFormat(), eBitmap::DXT1);
    EXPECT_EQ(std::memcmp(stored->getImage(), photo->getImage(), 86016), 0);
    stored->convertTo(eBitmap::RGBA8);
    const eColor4ub left = stored->getPixel(40, 168, false, false), right = stored->getPixel(470, 168, false, false);
    EXPECT_NEAR(left.r, 220, 8);
    EXPECT_NEAR(left.b, 20, 8);
    EXPECT_NEAR(right.r, 20, 8);
    EXPECT_NEAR(right.b, 210, 8);
    // A full album keeps nothing more.
    for (int k = 3; k < 9; ++k)
        ASSERT_TRUE(theSaveGame.savePhoto(k, photo.get()));
    outputOf([&] { slot = ePhotoCamera::storeInFirstEmptySlot(photo.get()); });
    EXPECT_EQ(slot, -1);

    theSaveGame.clearPhotos();
    theMC = savedMC;
    saveSetRoot(savedRoot.c_str());
}

// The camera at the origin looks along -y; the camera actor's box decides
// how far it sees.
namespace
{
class PhotoCone : public FrontEnd
{
};
} // namespace

TEST_F(PhotoCone, TheViewConeAndTheActorsBox)
{
    ePhotoCamera* camera = open<ePhotoCamera>("actor Photographer {\n  gadget ePhotoCamera camera\n}\n",
                                              {{"ui/none.txt", ""}});
    ASSERT_NE(camera, nullptr);
    eRef<eALBox> box = new eALBox(world->actor, eBox3(ePoint3(-60.0f, -200.0f, -50.0f), ePoint3(60.0f, 0.0f, 32.0f)));
    world->actor->setALBox(box.get());
    eRef<eTransform> eye = new eTransform(eString("eye"), nullptr);
    eRef<eTransform> target = new eTransform(eString("target"), nullptr);
    const float d = 100.0f;
    const float rad = 3.14159265f / 180.0f;
    const struct
    {
        ePoint3 at;
        bool visible;
        const char* what;
    } cases[] = {
        {ePoint3(0.0f, -d, 0.0f), true, "straight ahead, its top on the box's boundary"},
        {ePoint3(0.0f, -d, d * std::tan(16.0f * rad)), false, "16 degrees above"},
        {ePoint3(d * std::tan(19.0f * rad), -d, 0.0f), true, "19 degrees to the side"},
        {ePoint3(d * std::tan(21.0f * rad), -d, 0.0f), false, "21 degrees to the side"},
        {ePoint3(0.0f, d, 0.0f), false, "behind"},
    };
    for (const auto& c : cases)
    {
        target->worldSRP.position = c.at;
        bool seen = false;
        outputOf([&] { seen = camera->isVisibleInCone(eye.get(), target.get()); });
        EXPECT_EQ(seen, c.visible) << c.what;
    }
    // In the cone but beyond the box.
    target->worldSRP.position = ePoint3(0.0f, -300.0f, 0.0f);
    bool seen = true;
    const std::string out = outputOf([&] { seen = camera->isVisibleInCone(eye.get(), target.get()); });
    EXPECT_FALSE(seen);
    EXPECT_NE(out.find("albox is too small"), std::string::npos) << out;
    world->actor->setALBox(nullptr);
}

// The HUD is drawn after the camera's turn: a red HUD over the whole of a
// green world (as the frame's post-process leaves it) is not in the photo,
// while the frame shows it.
namespace
{
// The HUD: its draw paints the whole frame red.
class RedHud : public eNode
{
public:
    int w, h;
    bool drawn = false;
    RedHud(int w_, int h_) : w(w_), h(h_) { flags |= D1 | D2 | HAS_DRAW_PASS | NO_VFC; }
    void innerDraw(eDrawContext*) override
    {
        clearFrame(w, h, {255, 0, 0, 255});
        drawn = true;
    }
};
} // namespace

TEST(PhotoCamera, TheHudDrawnOverTheFrameIsNotInThePhoto)
{
    const std::string savedRoot = saveGetRoot();
    eRef<eMemoryCard> savedMC = theMC;
    saveSetRoot(makeTempDir("photo_hud_saves").c_str());
    eRef<eMemoryCardWII> device = new eMemoryCardWII();
    theMC = device.get();
    outputOf([&] { device->init(); });
    theSaveGame.clearPhotos();

    gfxInit();
    drawInit();
    const int W = gleWindowWidth(), H = gleWindowHeight();
    vidRenderMode mode = vidNtsc480Prog;
    mode.fbWidth = uint16_t(W);
    mode.efbHeight = uint16_t(H);
    DEMOSetRenderMode(&mode);
    beginUnlitFrame(W, H, {0, 200, 0, 255});
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc = new eDrawContext();
    eRef<eOrtho2D> overlay = new eOrtho2D();
    RedHud* hudNode = new RedHud(W, H);
    overlay->attachChild(hudNode, -1);
    overlay->setApplyPostProcess(true);
    eRef<ePhotoCamera> camera = new ePhotoCamera();
    overlay->setPreDrawInterfaceCallback(camera.get());
    tempArea_init();
    camera->shut();
    dc->passMask = eNode::D2;
    outputOf([&] { overlay->innerDraw(dc.get()); });
    overlay->setPreDrawInterfaceCallback(nullptr);
    tempArea_free();

    const gfxColor hud = gfxPeekColor(W / 2, H / 2);
    EXPECT_TRUE(hudNode->drawn);
    EXPECT_EQ(hud.r, 255) << "the HUD is on the frame";
    ASSERT_TRUE(theMC->isPhotoExist(0));
    eBitmap* loaded = theMC->loadPhoto(0);
    ASSERT_TRUE(loaded);
    eRef<eBitmap> photo = loaded;
    loaded->release();
    photo->convertTo(eBitmap::RGBA8);
    for (const auto& at : {std::make_pair(256, 168), std::make_pair(10, 10), std::make_pair(500, 330)})
    {
        const eColor4ub c = photo->getPixel(at.first, at.second, false, false);
        EXPECT_LT(c.r, 16) << at.first << "," << at.second;
        EXPECT_GT(c.g, 100) << at.first << "," << at.second;
    }

    eDrawContext::_Current = previous;
    DEMOSetRenderMode(nullptr);
    theSaveGame.clearPhotos();
    theMC = savedMC;
    saveSetRoot(savedRoot.c_str());
}
