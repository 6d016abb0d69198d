// The customisation screens' shared media: skill colours, the preview
// bitmaps' size by platform, and their lifetime with the game application's
// static media.
#include "engine/app/GlobalSettings.h"
#include "engine/app/RenderToBitmap.h"
#include "game/custom/UICustomizatorMedia.h"
#include "game/shell/Gamelet.h"
#include "engine/render/Bitmap.h"

#include <gtest/gtest.h>

namespace
{
struct MediaFixture : testing::Test
{
    // Read when the fixture is built and written back in TearDown, so a test that stops halfway
    // does not leave the other platform's setting to the next one.
    bool savedWii = theGlobalSettings.wiiSim;
    void TearDown() override
    {
        theGlobalSettings.wiiSim = savedWii;
        theUICustomizatorMedia.free();
    }
    // The colours are compared exactly, which works because 0, 0.5 and 1 have exact float values.
    static void expectColor(int skill, float r, float g, float b)
    {
        const ePoint3 c = theUICustomizatorMedia.getColorForSkill(skill);
        EXPECT_EQ(c.x, r) << skill;
        EXPECT_EQ(c.y, g) << skill;
        EXPECT_EQ(c.z, b) << skill;
    }
};

TEST_F(MediaFixture, SkillColoursExistOnlyWhileLoaded)
{
    expectColor(161, 0, 0, 0);
    eDod2Gamelet::_Hooks.loadCustomizatorMedia();
    expectColor(161, 1, 0, 0);
    expectColor(162, 1, 0.5f, 0);
    expectColor(163, 1, 0, 1);
    expectColor(164, 0, 0, 1);
    expectColor(165, 0, 1, 0);
    expectColor(166, 0.5f, 0, 1);
    expectColor(167, 1, 1, 0);
    expectColor(0, 0, 0, 0);
    // The neighbours 160 and 168 show that the table covers 161 to 167 only; any other number
    // gives black.
    expectColor(160, 0, 0, 0);
    expectColor(168, 0, 0, 0);
    // A second load rebuilds the table rather than adding to it.
    eDod2Gamelet::_Hooks.loadCustomizatorMedia();
    expectColor(166, 0.5f, 0, 1);
    eDod2Gamelet::_Hooks.freeCustomizatorMedia();
    expectColor(161, 0, 0, 0);
    expectColor(166, 0, 0, 0);
    EXPECT_EQ(theUICustomizatorMedia.getRenderToBitmapHelper().get(), nullptr);
}

TEST_F(MediaFixture, BitmapSizeIsChosenAtLoad)
{
    EXPECT_EQ(theUICustomizatorMedia.getRenderToBitmapHelper().get(), nullptr);
    for (bool wii : {true, false})
    {
        theGlobalSettings.wiiSim = wii;
        eDod2Gamelet::_Hooks.loadCustomizatorMedia();
        // The setting is turned round after the load, so a size read from it later would be 256
        // where 128 is expected, and the reverse.
        theGlobalSettings.wiiSim = !wii; // waits for the next load
        eRef<eRenderToBitmapHelper> target = theUICustomizatorMedia.getRenderToBitmapHelper();
        ASSERT_NE(target.get(), nullptr);
        const int side = wii ? 128 : 256;
        // 0 and 17 are the first and the last of the 18 bitmaps.
        for (int i : {0, 17})
        {
            EXPECT_EQ(target->getIthBitmap(i)->getWidth(), side);
            EXPECT_EQ(target->getIthBitmap(i)->getHeight(), side);
        }
        EXPECT_EQ(static_cast<eWIIRenderToBitmapHelper*>(target.get())->getBitmapCount(), 18);
    }
}
} // namespace
