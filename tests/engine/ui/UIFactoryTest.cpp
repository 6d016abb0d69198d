// The pieces screens build in code: the nine-sliced frame, the big and small
// frames with their show and reset effects, the ready-made effects and the
// anchored info texts.
#include "engine/ui/FramePictures.h"
#include "engine/ui/UIScreenWorld.h"

#include "engine/render/Bitmap.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Texture.h"
#include "support/TestSupport.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <string>

namespace
{
// The frame pictures on a disc of their own.
struct UIFactoryTest : ::testing::Test, ScreenDisc
{
    UIFactoryTest() { writeFramePictures(std::string(discGetRoot()) + "/media"); }
};

eRef<eUIArrayArea> screenArea()
{
    eRef<eUIArrayArea> a = new eUIArrayArea();
    a->setMaxSpace(ePoint2(ORTHO_W, ORTHO_H));
    return a;
}

// Plays an effect from its start by steps of frames; the leftover of the
// last step.
float play(eUIEffect* e, float frames)
{
    return e->update(frames);
}
} // namespace

TEST_F(UIFactoryTest, BouncingReachesItsPeaksAtTheQuarters)
{
    eRef<eUIArrayArea> area = screenArea();
    eUIImage* node = new eUIImage();
    area->addCell(node);
    eRef<eUISerialEffect> bounce = eUIFactory::createBouncingEffect(node, eUIFactory::ON_SELECT_BOUNCE_TIME,
                                                                    eUIFactory::ON_SELECT_SMALL_ITEM_RANGE);
    EXPECT_TRUE(node->_ignoreDrawingArea);
    bounce->restart();
    // Seconds to frames: 0.1825 s is 5.475 frames.
    const struct
    {
        float frames;
        float scale;
    } cases[] = {{5.475f, 1.22f}, {5.475f, 1.0f}, {5.475f, 1.0f / 1.22f}, {5.475f, 1.0f}};
    float at = 0.0f;
    for (const auto& c : cases)
    {
        at += c.frames;
        const float leftover = play(bounce.get(), c.frames);
        EXPECT_NEAR(node->getScaleMod().x, c.scale, 1e-4f) << "at frame " << at;
        EXPECT_NEAR(node->getScaleMod().y, c.scale, 1e-4f) << "at frame " << at;
        if (at < 21.8f)
        {
            EXPECT_EQ(leftover, 0.0f) << "at frame " << at;
        }
    }
    EXPECT_NE(play(bounce.get(), 0.1f), 0.0f);
}

TEST_F(UIFactoryTest, FrameSlicesNinePicturesAroundItsContent)
{
    eRef<eUIArrayArea> area = screenArea();
    eUIFactory::eFrame* frame = new eUIFactory::eFrame(area.get(), "ui//frame//", ePoint2(0.25f, 0.5f),
                                                       ePoint2(16.0f, 12.0f), ePoint2(100.0f, 50.0f), true);
    ASSERT_EQ(area->getNumCells(), 1);
    // Placed at a share of the area, reaching its right and bottom edges.
    EXPECT_FLOAT_EQ(frame->getLocalPosition().x, 0.25f * ORTHO_W);
    EXPECT_FLOAT_EQ(frame->getMaxSpace().y, 0.5f * ORTHO_H);
    ASSERT_EQ(frame->getNumCells(), 9);
    // Row first, then column, in the picture names.
    ASSERT_NE(frame->getImage(5)->getBitmap(), nullptr);
    EXPECT_NE(std::string(frame->getImage(5)->getBitmap()->getName().c_str()).find("12.tga"), std::string::npos);
    const struct
    {
        int image;
        ePoint2 size;
    } sizes[] = {{0, {16, 12}}, {1, {100, 12}}, {3, {16, 50}}, {4, {100, 50}}, {5, {16, 50}}, {7, {100, 12}},
                 {8, {16, 12}}};
    for (const auto& s : sizes)
    {
        EXPECT_FLOAT_EQ(frame->getImage(s.image)->getSize().x, s.size.x) << s.image;
        EXPECT_FLOAT_EQ(frame->getImage(s.image)->getSize().y, s.size.y) << s.image;
    }
    // The fill clamps, the pattern tiles.
    ASSERT_NE(frame->getColorMask(), nullptr);
    ASSERT_NE(frame->getPattern(), nullptr);
    EXPECT_EQ(frame->getColorMask()->getMap(0)->getWrapU(), eTexture::CLAMP);
    EXPECT_EQ(frame->getPattern()->getMap(0)->getWrapV(), eTexture::REPEAT);

    // Drawing places the pieces and the fill 0.34375 of a corner inside.
    frame->draw(nullptr, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    const ePoint2 lt = frame->getLeftTop();
    EXPECT_FLOAT_EQ(frame->getImage(8)->getLeftTop().x, lt.x + 116.0f);
    EXPECT_FLOAT_EQ(frame->getImage(8)->getLeftTop().y, lt.y + 62.0f);
    const ePoint4 r = frame->getFillRect();
    EXPECT_FLOAT_EQ(r.x, lt.x + 0.34375f * 16.0f);
    EXPECT_FLOAT_EQ(r.w, lt.y + 0.34375f * 12.0f + 0.65625f * 12.0f * 2.0f + 50.0f);

    // Without a pattern there is only the tinted fill.
    eUIFactory::eFrame* plain = new eUIFactory::eFrame(area.get(), "ui//frame2//", ePoint2(0.0f, 0.0f),
                                                       ePoint2(16.0f, 16.0f), ePoint2(10.0f, 10.0f), false);
    EXPECT_EQ(plain->getPattern(), nullptr);
}

TEST_F(UIFactoryTest, BigFrameUnfoldsAndFlashesUnlessToldNot)
{
    for (bool noFlash : {true, false})
    {
        eRef<eUIArrayArea> area = screenArea();
        eRef<eUIParallelEffect> screenEffect = new eUIParallelEffect();
        eUIFactory::eUIBigFrame* frame =
            new eUIFactory::eUIBigFrame(screenEffect.get(), area.get(), noFlash, ePoint2(0.1f, 0.1f),
                                        ePoint2(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(frame->getMaxSpace().x, 0.5f * ORTHO_W);
        EXPECT_EQ(frame->getForeground() == nullptr, noFlash);
        // The screen's effect hides the frame (and its flash).
        EXPECT_EQ(screenEffect->getNumEffects(), noFlash ? 1 : 2);
        screenEffect->restart();
        screenEffect->update(0.0f);
        EXPECT_EQ(frame->getBlend(), 0.0f);

        eUISerialEffect* show = frame->getShowEffect();
        show->restart();
        // 0.4 s of waiting: still folded away.
        EXPECT_EQ(show->update(12.0f), 0.0f);
        EXPECT_EQ(frame->getBlend(), 0.0f);
        // The unfolding overshoots to 1.1 at 0.75 s while fading in.
        EXPECT_EQ(show->update(10.5f), 0.0f);
        EXPECT_NEAR(frame->getScaleMod().y, 1.1f, 1e-4f);
        EXPECT_NEAR(frame->getBlend(), 0.875f, 1e-4f);
        // Then the 0.3 s wait, and the flash of 0.3 s when there is one.
        EXPECT_EQ(show->update(11.9f), 0.0f);
        EXPECT_NEAR(frame->getScaleMod().y, 1.0f, 1e-4f);
        if (noFlash)
            EXPECT_NEAR(show->update(0.2f), 0.1f, 1e-4f);
        else
        {
            EXPECT_EQ(show->update(4.6f), 0.0f);
            EXPECT_NEAR(frame->getForeground()->getBlend(), 0.5f, 1e-3f);
            EXPECT_NEAR(show->update(4.6f), 0.1f, 1e-3f);
        }
    }
}

TEST_F(UIFactoryTest, SmallFrameSlidesInOrStaysHidden)
{
    eRef<eUIArrayArea> area = screenArea();
    eRef<eUIParallelEffect> screenEffect = new eUIParallelEffect();
    eUIFactory::eUISmallFrameWithText* still = new eUIFactory::eUISmallFrameWithText(
        screenEffect.get(), area.get(), eStringW("Caption"), true, ePoint2(-1.0f, -1.0f), 0.5f, 0);
    // Centred in the area, which takes the frame's size as its need.
    const ePoint2 need = still->getText()->getSpaceNeeded();
    EXPECT_FLOAT_EQ(area->getSpaceNeeded().x, need.x + 32.0f);
    EXPECT_FLOAT_EQ(still->getMaxSpace().y, need.y + 24.0f);
    EXPECT_NEAR(still->getLocalPosition().x, 0.5f * (ORTHO_W - need.x - 32.0f), 1e-3f);
    EXPECT_EQ(still->getShowEffect()->getNumEffects(), 0);
    screenEffect->restart();
    screenEffect->update(0.0f);
    EXPECT_EQ(still->getBlend(), 0.0f);
    EXPECT_EQ(still->getLeftTopModWithoutParent().x, 0.0f);

    // From the right: off screen until shown, then sliding back past 0.
    eRef<eUIParallelEffect> slideEffect = new eUIParallelEffect();
    eUIFactory::eUISmallFrameWithText* sliding = new eUIFactory::eUISmallFrameWithText(
        slideEffect.get(), area.get(), eStringW("In"), false, ePoint2(0.1f, 0.1f), 0.5f, 2);
    slideEffect->restart();
    slideEffect->update(0.0f);
    EXPECT_FLOAT_EQ(sliding->getLeftTopModWithoutParent().x, -1.5f * ORTHO_W);
    eUISerialEffect* show = sliding->getShowEffect();
    show->restart();
    show->update(10.5f);
    EXPECT_NEAR(sliding->getLeftTopModWithoutParent().x, -30.0f, 1e-3f);
    show->update(3.0f);
    EXPECT_NEAR(sliding->getLeftTopModWithoutParent().x, 0.0f, 1e-3f);
}

TEST_F(UIFactoryTest, InfoTextsSitAtTheirAnchors)
{
    eRef<eUIArrayArea> area = screenArea();
    const eStringW text("Press A|to go on");
    const ePoint2 space = area->getMaxSpace();
    eUITextArea* bottom = eUIFactory::addInfo(area.get(), nullptr, text, 1, ePoint2(0.0f, 0.0f), false);
    const ePoint2 r(bottom->getSpaceNeeded().x / space.x, bottom->getSpaceNeeded().y / space.y);
    ASSERT_GT(r.y, 0.0f);
    EXPECT_NEAR(bottom->getLocalPosition().x, (0.5f - 0.5f * r.x) * space.x, 1e-3f);
    EXPECT_NEAR(bottom->getLocalPosition().y, (0.925f - 0.5f * r.y) * space.y, 1e-3f);

    const struct
    {
        int corner;
        ePoint2 pos;
        ePoint2 expected; // shares of the area
    } cases[] = {
        {0, {0, 0}, {0.92f - r.x, 0.905f - r.y}},  {2, {0, 0}, {0.075f, 0.925f - 0.5f * r.y}},
        {3, {0, 0}, {0.075f, 0.075f - 0.5f * r.y}}, {5, {0, 0}, {0.92f - r.x, 0.075f - r.y}},
        // No anchor of its own: corner 0's.
        {7, {0, 0}, {0.92f - r.x, 0.905f - r.y}},  {-1, {0, 0}, {0.92f - r.x, 0.905f - r.y}},
        // An explicit place, shifted as the corner says.
        {4, {0.3f, 0.6f}, {0.3f - 0.5f * r.x, 0.6f - 0.5f * r.y}},
    };
    for (const auto& c : cases)
    {
        eUITextArea* info = eUIFactory::addInfo(area.get(), bottom, text, c.corner, c.pos, false);
        EXPECT_NEAR(info->getLocalPosition().x, c.expected.x * space.x, 1e-2f) << c.corner;
        EXPECT_NEAR(info->getLocalPosition().y, c.expected.y * space.y, 1e-2f) << c.corner;
        EXPECT_EQ(info->_blendMaster, bottom);
    }

    // With a frame: the frame comes first, 11 and 8 units up and left.
    const int before = area->getNumCells();
    eUITextArea* framed = eUIFactory::addInfo(area.get(), nullptr, text, 3, ePoint2(0.0f, 0.0f), true);
    ASSERT_EQ(area->getNumCells(), before + 2);
    eUINode* frame = area->getCell(before);
    EXPECT_NEAR(frame->getLocalPosition().x, framed->getLocalPosition().x - 11.0f, 1e-3f);
    EXPECT_NEAR(frame->getLocalPosition().y, framed->getLocalPosition().y - 8.0f, 1e-3f);
}
