/*
 * Tests eTrash, which holds one list of shapes for the frame and one that outlasts it, beside its
 * mode and lock bit masks. The tests drive start(), the step that begins a frame, and read the
 * results from the public fields. CountedShape counts its living instances, so a list that gives
 * up the last reference to a shape shows as a lower count.
 */
#include "engine/core/DebugShapes.h"

#include "support/TestSupport.h"

namespace
{
struct CountedShape : eTrashShape
{
    static int live;
    CountedShape() { ++live; }
    ~CountedShape() override { --live; }
};
int CountedShape::live = 0;
} // namespace

TEST(DebugShapes, ModesFollowTheConsoleShiftAndActiveFollowsTheFrameStart)
{
    eTrash t;
    t.start();
    EXPECT_FALSE(t.active);
    EXPECT_EQ(t.modes, 0u);

    // Counts 32..63 shift everything out; 64 wraps to bit 0.
    for (int n : {32, 40, 63})
        t.enableMode(n);
    EXPECT_EQ(t.modes, 0u);
    EXPECT_FALSE(t.active);

    t.enableMode(3);
    // start() derives active from modes, so it has to run after enableMode(3) has set 1 << 3 = 8.
    t.start();
    EXPECT_EQ(t.modes, 8u);
    EXPECT_TRUE(t.active);
    EXPECT_TRUE(t.isModeEnabled(3));
    EXPECT_FALSE(t.isModeEnabled(0));
    t.enableMode(64);
    EXPECT_EQ(t.modes, 9u);
}

TEST(DebugShapes, EmptyDropsTheFramesShapesAndClearDropsBoth)
{
    eTrash t;
    t.empty(); // nothing to drop
    t.clear();
    t.shapes.add(eRef<eTrashShape>(new CountedShape));
    t.keptShapes.add(eRef<eTrashShape>(new CountedShape));
    EXPECT_EQ(CountedShape::live, 2);

    // start() drops shapes but not keptShapes, so one of the two objects lives on until clear().
    t.start();
    EXPECT_EQ(CountedShape::live, 1);
    EXPECT_EQ(t.shapes.length(), 0);
    t.clear();
    EXPECT_EQ(CountedShape::live, 0);

    t.lockAll();
    EXPECT_EQ(t.lockMask, 0xFFFFFFFFu);
    t.unlockAll();
    EXPECT_EQ(t.lockMask, 0u);
}

TEST(DebugShapes, ShapeBaseIsAbstract)
{
    const eTypeInfo* t = eTypeInfo::getTypeInfoByName("eTrashShape");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->UID, 0x87654321u);
    EXPECT_EQ(t->factory(), nullptr);
}
