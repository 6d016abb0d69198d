// Nickname labels over actors and the console colour gadget.
#include "engine/ui/UIScreenWorld.h"

#include "engine/render/TextField.h"
#include "engine/scene/Transform.h"
#include "engine/ui/NicknameGadgets.h"

#include <cmath>

TEST(Nickname, SizeFallsWithTheCameraDistance)
{
    const struct
    {
        // Up to 3000 the label keeps its full size, then it shrinks as 3000 / d: 6000 gives 0.5
        // and 15000 gives 0.2. At 16000 it is gone altogether instead of shrinking on.
        float d, s;
    } cases[] = {{0.0f, 1.0f}, {2000.0f, 1.0f}, {3000.0f, 1.0f}, {6000.0f, 0.5f}, {15000.0f, 0.2f}, {16000.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(eDisplayNickname::distanceScale(c.d), c.s) << c.d;
}

TEST(Nickname, LabelFollowsItsActorUntilHidden)
{
    ScreenWorld w("actor Rider {\n"
                  "  gadget eDisplayNickname nick\n"
                  "  prop nick.height = 50.0\n"
                  "  default state Main { enter { nick.setNickName(\"Rosalind\") } }\n"
                  "}\n");
    eDisplayNickname* n = w.gadget<eDisplayNickname>();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->height, 50.0f);
    // The script sets only the height, so this is the scale the gadget starts with.
    EXPECT_EQ(n->scale, 0.4f);
    // The name is given when the script enters its state, so a frame is run before it is read.
    w.step();
    EXPECT_EQ(n->getNickName(), eString("Rosalind"));
    ASSERT_TRUE(n->getAnchor());
    EXPECT_EQ(n->getTextField()->letterCount, 8);
    EXPECT_TRUE(n->isShown());
    // Placed on screen at full size (no camera: distance 0).
    EXPECT_FLOAT_EQ(n->getAnchor()->getLocalScl(), 0.75f);
    const ePoint3 placed = n->getAnchor()->getLocalPos();
    EXPECT_TRUE(std::isfinite(placed.x) && std::isfinite(placed.y));
    n->showNickName(false);
    EXPECT_FALSE(n->getAnchor()->isEnabled());
    // A position set by hand serves as a mark: if a hidden label were still placed by the step,
    // the -1 would be overwritten.
    n->getAnchor()->setPos(ePoint3(-1.0f, -1.0f, 0.0f));
    w.step();
    EXPECT_EQ(n->getAnchor()->getLocalPos().x, -1.0f);
    n->restart();
    EXPECT_TRUE(n->getAnchor()->isEnabled());
    // A name from the network longer than the label is cut to it.
    n->setNickName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The 26 letters are cut to the first 20, in the stored name as well as in the text field.
    EXPECT_EQ(n->getNickName(), eString("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(n->getTextField()->letterCount, 20);
}

TEST(TextColor, OnlyKnownColoursReachTheConsole)
{
    eRef<eTextColor> c = new eTextColor();
    testing::internal::CaptureStdout();
    // One capture spans all four calls, the negative number included, and none of them may print.
    c->setColor(12);
    c->setColor(-1);
    c->setColor(3);
    c->restart();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
