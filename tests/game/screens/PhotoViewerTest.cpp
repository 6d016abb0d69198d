// The photo album on a layout of the test's own (nine cells, each its own
// small document with a tilt and a turning effect) over a save image in a
// temporary folder: loading the stored photos, centring one and sending it
// back, the grid's places for the display's shape, and the photo camera's
// slot choice when all nine slots are full.
#include "AlbumLayout.h"
#include "FrontEndWorld.h"

#include "engine/app/Startup.h"
#include "engine/core/TempArea.h"
#include "game/screens/PhotoCamera.h"
#include "game/screens/UIPhotoViewer.h"
#include "game/shell/MemoryCard.h"
#include "game/shell/SaveGame.h"
#include "platform/save/save.h"
#include "engine/render/Bitmap.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_cameraHeard;
int hearCamera(eObject*, eMsg* msg)
{
    const std::string name = msg->name.c_str();
    if (name == "hideUI" || name == "showUI")
        g_cameraHeard.push_back(name);
    return -1;
}

// A photo whose every DXT1 block is one colour (the block's two end colours
// equal, all indexes 0): a recognisable slot content.
eRef<eBitmap> plainPhoto(unsigned char shade)
{
    eRef<eBitmap> photo = new eBitmap(512, 336, eBitmap::DXT1);
    unsigned char* p = photo->getImage();
    for (int i = 0; i < 86016; i += 8)
    {
        p[i] = p[i + 2] = shade;
        p[i + 1] = p[i + 3] = shade;
        std::memset(p + i + 4, 0, 4);
    }
    return photo;
}

class PhotoViewer : public FrontEnd
{
protected:
    std::string savedRoot = saveGetRoot();
    eRef<eMemoryCard> savedMC = theMC;
    eRef<eMemoryCardWII> device;
    std::string album = albumLayout();
    std::vector<std::string> cellTexts;
    eUIPhotoViewer* viewer = nullptr;
    ePhotoCamera* camera = nullptr;

    void SetUp() override
    {
        saveSetRoot(makeTempDir("photo_viewer_saves").c_str());
        device = new eMemoryCardWII();
        theMC = device.get();
        outputOf([&] { device->init(); });
        theSaveGame.clearPhotos();
        for (int k = 0; k < 9; ++k)
            cellTexts.push_back(cellLayout(k));
    }
    void TearDown() override
    {
        FrontEnd::TearDown();
        theSaveGame.clearPhotos();
        theMC = savedMC;
        saveSetRoot(savedRoot.c_str());
    }
    // The album alone, or beside a camera in the same state.
    void openAlbum(bool withCamera)
    {
        std::string source = "actor Album {\n  gadget eUIPhotoViewer album\n"
                             "  prop album.rootAssetFilename = \"ui/album.exui\"\n";
        if (withCamera)
            source += "  gadget ePhotoCamera camera\n";
        source += "}\n";
        const auto& c = cellTexts;
        viewer = open<eUIPhotoViewer>(source, {{"ui/album.exui", album.c_str()},
                                               {"ui/cell0.exui", c[0].c_str()}, {"ui/cell1.exui", c[1].c_str()},
                                               {"ui/cell2.exui", c[2].c_str()}, {"ui/cell3.exui", c[3].c_str()},
                                               {"ui/cell4.exui", c[4].c_str()}, {"ui/cell5.exui", c[5].c_str()},
                                               {"ui/cell6.exui", c[6].c_str()}, {"ui/cell7.exui", c[7].c_str()},
                                               {"ui/cell8.exui", c[8].c_str()}});
        ASSERT_NE(viewer, nullptr);
        if (withCamera)
        {
            camera = world->gadget<ePhotoCamera>();
            ASSERT_NE(camera, nullptr);
            world->actor->addListener(nullptr, hearCamera, nullptr, nullptr);
            g_cameraHeard.clear();
        }
    }
    void act(const char* a)
    {
        outputOf([&] { viewer->processAction(eString(a)); });
    }
    eUINode* frameOf(int k) const
    {
        return static_cast<eUIXrefNode*>(viewer->cellOf(k))->getAsset()->getNode(0);
    }
    eUIArrayArea* child(int i) const
    {
        return static_cast<eUIArrayArea*>(static_cast<eUIArrayArea*>(viewer->getRootAsset()->getNode(0))->getCell(i));
    }
    unsigned char slotByte(int k)
    {
        eBitmap* raw = theMC->loadPhoto(k);
        if (!raw)
            return 0;
        const unsigned char b = raw->getImage()[0];
        raw->release();
        return b;
    }
};
} // namespace

TEST(PhotoViewerHelpers, PowersOfTwoPaddingAndGridSpacing)
{
    const int sizes[][2] = {{0, 1}, {1, 1}, {3, 4}, {300, 512}, {512, 512}, {513, 1024}, {1 << 30, 1 << 30}};
    for (const auto& s : sizes)
        EXPECT_EQ(eUIPhotoViewer::nextPow2(s[0]), s[1]) << s[0];
    EXPECT_EQ(unsigned(eUIPhotoViewer::nextPow2((1 << 30) + 1)), 1u << 31);

    // Rows land at the top left of the padded picture, the rest stays empty.
    eRef<eBitmap> b = new eBitmap(300, 200, eBitmap::RGBA8);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            b->setPixel(x, y, eColor4ub{(unsigned char)x, (unsigned char)y, 7, 255});
    eRef<eBitmap> p = eUIPhotoViewer::convertBitmapToPow2(b.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getWidth(), 512);
    EXPECT_EQ(p->getHeight(), 256);
    EXPECT_EQ(p->getFormat(), eBitmap::RGBA8);
    const eColor4ub corner = p->getPixel(299, 199, false, false), beyond = p->getPixel(300, 10, false, false);
    EXPECT_EQ(corner.r, (unsigned char)299);
    EXPECT_EQ(corner.g, 199);
    EXPECT_EQ(beyond.b, 0);
    EXPECT_FALSE(eUIPhotoViewer::convertBitmapToPow2(nullptr));

    const struct
    {
        float aspect, across;
    } spacing[] = {{4.0f / 3.0f, 170.0f}, {16.0f / 10.0f, 210.0f}, {16.0f / 9.0f, 230.0f}};
    for (const auto& s : spacing)
    {
        EXPECT_EQ(eUIPhotoViewer::spacingFor(s.aspect).x, s.across) << s.aspect;
        EXPECT_EQ(eUIPhotoViewer::spacingFor(s.aspect).y, 125.0f);
    }
}

// Empty slots load nothing; stored ones reach their cells with the crop of
// the setting's texture, the cell actions and an upright turn.
TEST_F(PhotoViewer, StartLoadsTheStoredPhotosIntoTheirCells)
{
    openAlbum(false);
    std::string out = outputOf([&] { viewer->start(); });
    EXPECT_NE(out.find("eUIPhotoViewer::start(): loading photos..."), std::string::npos) << out;
    EXPECT_EQ(out.find("loading photo #"), std::string::npos) << out;
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(viewer->photoOf(k), nullptr);

    for (int k : {0, 4})
        ASSERT_TRUE(theSaveGame.savePhoto(k, plainPhoto(0x40).get()));
    const struct
    {
        const char* platform;
        int textureH;
        float cropBottom;
    } settings[] = {{"wii", 336, 0.0f}, {"pc", 512, 1.0f - 336.0f / 512.0f}};
    for (const auto& s : settings)
    {
        platform(s.platform);
        openAlbum(false);
        out = outputOf([&] { viewer->start(); });
        EXPECT_NE(out.find("\t\tloading photo #'4'..."), std::string::npos) << out;
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(viewer->photoOf(k) != nullptr, k == 0 || k == 4) << s.platform << " slot " << k;
        ASSERT_NE(viewer->photoOf(4), nullptr);
        EXPECT_EQ(viewer->photoOf(4)->getHeight(), s.textureH) << s.platform;
        eUIImage* image = viewer->photoImageOf(4);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->getImage(), nullptr);
        EXPECT_TRUE(image->_uvCrop);
        EXPECT_FLOAT_EQ(image->_crop.y, 0.0f);
        EXPECT_FLOAT_EQ(image->_crop.w, s.cropBottom) << s.platform;
        EXPECT_FLOAT_EQ(image->getSize().x, 128.0f);
        EXPECT_FLOAT_EQ(image->getSize().y, 84.0f);
        EXPECT_EQ(frameOf(4)->_depressedAction, "depressed4");
        EXPECT_EQ(frameOf(4)->_pressedAction, "pressed4");
        // Cell 4 leans right (6 degrees): its turn goes back left.
        eUIAsset* doc = static_cast<eUIXrefNode*>(viewer->cellOf(4))->getAsset();
        EXPECT_EQ(static_cast<eUIRotateEffect*>(doc->getEffect("turn", true))->_endDegrees, -8.0f);
        EXPECT_EQ(viewer->photoImageOf(1)->getImage(), nullptr) << "an empty slot's cell is left alone";
    }
    out = outputOf([&] { viewer->nullBitmaps(); });
    EXPECT_NE(out.find("eUIPhotoViewer::nullBitmaps()"), std::string::npos);
    EXPECT_EQ(viewer->photoOf(4), nullptr);
    EXPECT_EQ(viewer->photoImageOf(4)->getImage(), nullptr);
}

// A press centres a photo (a second press does nothing), "okPressed" sends
// it back and it joins the grid again once its move has played back. At
// 16:9 the grid is spread for the wide screen.
TEST_F(PhotoViewer, APressCentresAPhotoAndOkSendsItBack)
{
    for (int k : {2, 4})
        ASSERT_TRUE(theSaveGame.savePhoto(k, plainPhoto(0x40).get()));
    setAspectRatio(16, 9);
    openAlbum(false);
    outputOf([&] { viewer->start(); });
    step(2);
    EXPECT_EQ(viewer->cellOf(0)->getLocalPosition().x, -230.0f);
    EXPECT_EQ(viewer->cellOf(0)->getLocalPosition().y, -125.0f);
    EXPECT_EQ(viewer->cellOf(8)->getLocalPosition().x, 230.0f);
    eUIEffect* centre0 = viewer->getRootAsset()->getEffect("center0", true);
    eUIMoveEffect* move =
        static_cast<eUIMoveEffect*>(centre0->searchEffectByType(&eUIMoveEffect::_TypeInfo));
    EXPECT_EQ(move->_end.x, 230.0f);
    EXPECT_EQ(move->_end.y, 125.0f);
    setAspectRatio(4, 3);
    step(1);
    EXPECT_EQ(viewer->cellOf(0)->getLocalPosition().x, -170.0f);

    act("depressed4");
    EXPECT_EQ(viewer->centred, 4);
    EXPECT_EQ(viewer->cellOf(4)->getParent(), child(2));
    EXPECT_EQ(viewer->cellOf(4)->_rotationDegrees, 0.0f);
    EXPECT_EQ(frameOf(4)->_selectArea.x, 0.0f);
    act("depressed2");
    EXPECT_EQ(viewer->centred, 4) << "a second press while one is centred";
    EXPECT_EQ(viewer->cellOf(2)->getParent(), child(1));
    act("depressed9");
    act("depressed-1");
    EXPECT_EQ(viewer->centred, 4);

    act("okPressed");
    EXPECT_TRUE(viewer->returning);
    EXPECT_EQ(viewer->cellOf(4)->_rotationDegrees, 6.0f);
    EXPECT_EQ(frameOf(4)->_selectArea.x, 100.0f);
    step(20);
    EXPECT_FALSE(viewer->returning);
    EXPECT_EQ(viewer->centred, -1);
    EXPECT_EQ(child(1)->getCell(4), viewer->cellOf(4));
    EXPECT_EQ(child(2)->getNumCells(), 0);
    // Free again: the next press centres.
    act("depressed2");
    EXPECT_EQ(viewer->centred, 2);
    outputOf([&] { viewer->backUpCentered(); });
    EXPECT_TRUE(viewer->returning);
}

// All nine slots full: the photo waits while the player chooses. "cancel"
// keeps nothing; a press on slot 4 overwrites it; a "shut" during a choice
// is taken after it; a restart during a choice ends it with the HUD back.
TEST_F(PhotoViewer, AFullAlbumAsksForTheSlotToOverwrite)
{
    for (int k = 0; k < 9; ++k)
        ASSERT_TRUE(theSaveGame.savePhoto(k, plainPhoto((unsigned char)(0x10 + k)).get()));
    openAlbum(true);
    eRef<eBitmap> frame = new eBitmap(640, 480, eBitmap::RGBX8);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            frame->setPixel(x, y, eColor4ub{250, 250, 250, 255});
    tempArea_init();
    // The scratch area is held for one capture, as a frame's draw holds it.
    auto capture = [&] {
        tempArea_lock("photoViewerTest");
        outputOf([&] { camera->capture(frame.get(), 4.0f / 3.0f); });
        tempArea_unlock("photoViewerTest");
    };
    auto shoot = [&] {
        camera->shut();
        capture();
    };
    auto bytes = [&] {
        std::string s;
        for (int k = 0; k < 9; ++k)
            s += std::to_string(slotByte(k)) + " ";
        return s;
    };
    const std::string before = bytes();

    // Cancelled.
    shoot();
    EXPECT_TRUE(camera->isPhotoScheduledToSave());
    EXPECT_TRUE(viewer->cameraMode);
    EXPECT_EQ(g_cameraHeard, std::vector<std::string>{"hideUI"});
    EXPECT_NE(viewer->photoOf(8), nullptr) << "the viewer shows the nine photos";
    EXPECT_FLOAT_EQ(child(3)->_scale.x, 0.65f);
    step(1);
    EXPECT_TRUE(camera->isPhotoScheduledToSave());
    EXPECT_EQ(viewer->getSlotNo(), -1);
    act("depressed9");
    EXPECT_EQ(viewer->getSlotNo(), -1) << "no tenth slot";
    act("cancel");
    EXPECT_EQ(viewer->getSlotNo(), -2);
    step(1);
    EXPECT_FALSE(camera->isPhotoScheduledToSave());
    EXPECT_EQ(g_cameraHeard, (std::vector<std::string>{"hideUI", "showUI"}));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(viewer->photoOf(0), nullptr) << "the viewer's photos are released";

    // Slot 4 chosen; a "shut" during the choice waits for it.
    g_cameraHeard.clear();
    shoot();
    shoot();
    EXPECT_TRUE(camera->takePhoto) << "the second photo waits for the choice";
    act("depressed4");
    EXPECT_EQ(viewer->getSlotNo(), 4);
    step(1);
    EXPECT_FALSE(camera->isPhotoScheduledToSave());
    EXPECT_EQ(g_cameraHeard, (std::vector<std::string>{"hideUI", "showUI"}));
    EXPECT_NE(slotByte(4), 0x14);
    eBitmap* raw = theMC->loadPhoto(4);
    ASSERT_NE(raw, nullptr);
    raw->convertTo(eBitmap::RGBA8);
    EXPECT_NEAR(raw->getPixel(100, 100, false, false).r, 250, 8);
    raw->release();
    // The waiting photo is taken now: the album opens again.
    g_cameraHeard.clear();
    capture();
    EXPECT_TRUE(camera->isPhotoScheduledToSave());
    EXPECT_EQ(viewer->getSlotNo(), -1) << "each opening clears the last choice";

    // A restart during the choice: nothing stored, the HUD back.
    const std::string kept = bytes();
    outputOf([&] {
        camera->restart();
        viewer->restart();
    });
    EXPECT_FALSE(camera->isPhotoScheduledToSave());
    EXPECT_EQ(g_cameraHeard, (std::vector<std::string>{"hideUI", "showUI"}));
    EXPECT_EQ(camera->pendingPhoto, nullptr);
    act("depressed1");
    step(1);
    EXPECT_EQ(bytes(), kept);

    tempArea_free();
}
