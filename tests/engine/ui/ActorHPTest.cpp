// The bar over an actor: its quads, its value and its fading.
#include "engine/ui/HudPictures.h"
#include "engine/ui/UIScreenWorld.h"

#include "engine/scene/Billboard.h"
#include "engine/scene/TriMesh.h"
#include "engine/ui/ActorHP.h"
#include "engine/ui/UIGauges.h"

namespace
{
struct BarWorld : ScreenWorld
{
    // The base is told not to begin, because the pictures must be on the disc before begin() runs.
    // With start false the test calls actor->begin() itself and can catch a fatal error from it.
    explicit BarWorld(const std::string& props, bool start = true)
        : ScreenWorld("actor Spinner {\n  gadget eActorHP bar\n" + props + "}\n", false)
    {
        const std::string media = std::string(discGetRoot()) + "/media";
        writeHudPicture(media, "menu/userinterface/auraenergy/pasek-aura", 64, 8);
        writeHudPicture(media, "menu/userinterface/auraenergy/powerbarramka", 64, 8);
        if (start && actor)
            begin();
    }
    eActorHP* bar() const { return gadget<eActorHP>(); }
};
} // namespace

TEST(ActorHP, FadesWithTheCameraDistance)
{
    const struct
    {
        // From the near distance on, alpha is 1 - d / far: at 1500 of 3000 it is 0.5. It therefore
        // drops from 1 straight to 2/3 at 1000, which already counts as past the near distance,
        // and stays at 0 beyond the far one.
        float d, alpha;
    } cases[] = {{0.0f, 1.0f}, {999.0f, 1.0f}, {1000.0f, 2.0f / 3.0f}, {1500.0f, 0.5f},
                 {3000.0f, 0.0f}, {9000.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(eActorHP::fadeAlpha(c.d, 1000.0f, 3000.0f), c.alpha) << c.d;
    // Without a far distance the bar is gone past the near one.
    EXPECT_EQ(eActorHP::fadeAlpha(1200.0f, 1000.0f, 0.0f), 0.0f);
    EXPECT_EQ(eActorHP::fadeAlpha(500.0f, 1000.0f, 0.0f), 1.0f);
}

TEST(ActorHP, BarAndFrameUnderTheActor)
{
    BarWorld w("  prop bar.sizeBar.x = 100.0\n");
    eActorHP* hp = w.bar();
    ASSERT_TRUE(hp);
    eBillboard* b = hp->getBillboard();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getName(), eString("eActorHP billboard - ") + w.actor->getName());
    EXPECT_TRUE(b->fullFacing);
    EXPECT_EQ(hp->getTarget(), static_cast<eTransform*>(w.actor));
    EXPECT_EQ(b->getParent(), static_cast<eGroup*>(w.actor));
    ASSERT_TRUE(hp->getBarMesh() && hp->getFrameMesh());
    EXPECT_EQ(hp->getFrameMesh()->getName(), eString("frame mesh"));
    EXPECT_EQ(hp->getBarMesh()->getName(), eString("bar mesh"));
    eGeoSet* bar = hp->getBarMesh()->getGeoSet();
    eGeoSet* frame = hp->getFrameMesh()->getGeoSet();
    const struct
    {
        // The bar is 100 wide and centred on 0, so its right edge is the value minus 50, with the
        // value held to 0..100: 150 gives 50 and -5 gives -50.
        float value, right;
    } cases[] = {{150.0f, 50.0f}, {-5.0f, -50.0f}, {50.0f, 0.0f}};
    for (const auto& c : cases)
    {
        hp->setValue(c.value);
        // The modifiers are run by hand, so the points can be read without drawing a frame.
        hp->getBarModifier()->evalState(bar);
        hp->getFrameModifier()->evalState(frame);
        EXPECT_FLOAT_EQ(bar->getPointArray()->items[1].x, c.right) << c.value;
        // The texture coordinate shrinks with the edge, so a half bar shows half of the picture
        // instead of squeezing all of it.
        EXPECT_FLOAT_EQ(bar->getTexCoordArray(0)->items[1].x, (c.right + 50.0f) / 100.0f) << c.value;
        // The frame stays whole.
        EXPECT_FLOAT_EQ(frame->getPointArray()->items[1].x, 50.0f);
    }
    // The quads stand up in the billboard's screen-facing x-z plane, centred
    // at the offset: their height (y) turns to z, the billboard's up.
    ASSERT_TRUE(hp->face);
    EXPECT_EQ(hp->getBarMesh()->getParent(), static_cast<eGroup*>(hp->face.get()));
    EXPECT_EQ(hp->getFrameMesh()->getParent(), static_cast<eGroup*>(hp->face.get()));
    EXPECT_EQ(hp->face->getParent(), static_cast<eGroup*>(b));
    const eSRP& face = hp->face->localSRP;
    const struct
    {
        // Items 0 and 3 are opposite corners, top left and bottom right. Heights 188 and 172 put
        // the centre at 180 with a bar 16 high.
        ePoint3 quad, billboard;
    } corners[] = {{frame->getPointArray()->items[0], ePoint3(-50.0f, 0.0f, 188.0f)},
                   {frame->getPointArray()->items[3], ePoint3(50.0f, 0.0f, 172.0f)}};
    for (const auto& c : corners)
    {
        const ePoint3 p = face * c.quad;
        EXPECT_NEAR(p.x, c.billboard.x, 1e-4f);
        EXPECT_NEAR(p.y, c.billboard.y, 1e-4f);
        EXPECT_NEAR(p.z, c.billboard.z, 1e-4f);
    }
    // Hiding and showing switch the same billboard.
    hp->hide();
    EXPECT_FALSE(b->isEnabled());
    hp->show();
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(hp->getBillboard(), b);
    w.step();
    // After a frame the bar is fully opaque, as fadeAlpha answers short of the near distance.
    EXPECT_EQ(hp->getBarMesh()->alpha, 1.0f);
}

TEST(ActorHP, WithoutTexturesThereIsNothingToUpdate)
{
    BarWorld w("  prop bar.filenameBar = \"\"\n  prop bar.filenameFrame = \"\"\n");
    eActorHP* hp = w.bar();
    ASSERT_TRUE(hp);
    EXPECT_FALSE(hp->getBillboard());
    // No billboard exists for these calls to act on. Nothing is expected of them except that they
    // return.
    hp->setValue(30.0f);
    hp->hide();
    hp->show();
    w.step();
}

TEST(ActorHP, AnUnknownBoneStops)
{
    BarWorld w("  prop bar.bone = \"x\"\n", false);
    testing::internal::CaptureStdout();
    // The world was built without beginning, so the missing bone is met here, where the fatal text
    // can be caught.
    const std::string text = FATAL_TEXT(w.actor->begin());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.rfind("Transform 'x' not found.", 0), 0u) << text;
    // The message must also name the gadget, so that a script's author can find the property.
    EXPECT_NE(text.find("bar"), std::string::npos) << text;
}
