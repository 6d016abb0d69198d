#include "engine/core/Box.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"

namespace
{
// A corridor along +y: cells are boxes |x|, |z| <= 5 between two y values;
// portals are squares |x|, |z| <= 2 across the corridor at one y.
struct Corridor
{
    eRef<eScene> scene = new eScene();

    void cell(int index, float y0, float y1, float half = 5.0f)
    {
        while (scene->visSets.count <= index)
            scene->visSets.add(eVisSet());
        ePlaneSet box;
        box.planes.add(ePoint4(1, 0, 0, half));
        box.planes.add(ePoint4(-1, 0, 0, half));
        box.planes.add(ePoint4(0, 0, 1, half));
        box.planes.add(ePoint4(0, 0, -1, half));
        box.planes.add(ePoint4(0, 1, 0, -y0));
        box.planes.add(ePoint4(0, -1, 0, y1));
        scene->visSets[index].localizer.planeSets.add(box);
    }

    // Portal `index` between cells a and b at y.
    ePortal& portal(int index, int a, int b, float y)
    {
        while (scene->portals.count <= index)
            scene->portals.add(ePortal());
        ePortal& p = scene->portals[index];
        p.setA = (signed char)a;
        p.setB = (signed char)b;
        p.corners[0] = ePoint3(-2, y, -2);
        p.corners[1] = ePoint3(2, y, -2);
        p.corners[2] = ePoint3(2, y, 2);
        p.corners[3] = ePoint3(-2, y, 2);
        scene->visSets[a].portalIndices.add((unsigned char)index);
        scene->visSets[b].portalIndices.add((unsigned char)index);
        return p;
    }

    // The sets seen from the eye looking along +y.
    unsigned int seenFrom(const ePoint3& eye, float yaw = 0.0f)
    {
        eDrawContext dc;
        eRef<eObserver> o = new eObserver(eString(), eye, 0.0f, yaw);
        dc.beginFrame(o);
        const unsigned int mask = scene->evalVis(&dc);
        dc.endFrame();
        return mask;
    }
};
} // namespace

TEST(PortalVis, WalkThroughOpenPortalsInFront)
{
    Corridor c;
    c.cell(0, 0, 10);
    c.cell(1, 10, 20);
    c.cell(2, 20, 30);
    c.portal(0, 0, 1, 10);
    c.portal(1, 1, 2, 20);

    EXPECT_EQ(c.seenFrom(ePoint3(0, 2, 0)), 0x7u);
    // Looking away: both portals lie behind the eye; the side planes reject
    // them although the near plane is never tested.
    EXPECT_EQ(c.seenFrom(ePoint3(0, 2, 0), 180.0f), 0x1u);
    // From the middle cell the portal behind is rejected, the one ahead seen.
    EXPECT_EQ(c.seenFrom(ePoint3(0, 12, 0)), 0x6u);

    // A closed portal hides what lies behind it though it fills the view.
    c.scene->portals[0].flags = 0;
    EXPECT_EQ(c.seenFrom(ePoint3(0, 9.5f, 0)), 0x1u);
    c.scene->portals[1].flags = 0;
    EXPECT_EQ(c.seenFrom(ePoint3(0, 25, 0)), 0x4u);

    // Outside every cell: everything.
    EXPECT_EQ(c.seenFrom(ePoint3(0, -50, 0)), 0xFFFFFFFFu);
}

TEST(PortalVis, ExcludedPortalsAreNotCrossedFurtherOnThatPath)
{
    Corridor c;
    c.cell(0, 0, 10);
    c.cell(1, 10, 20);
    c.cell(2, 100, 110); // unreachable
    c.cell(3, 20, 30);
    c.portal(0, 0, 1, 10);
    c.portal(5, 1, 3, 20);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(c.scene->portals[i].setA, -1);

    EXPECT_EQ(c.seenFrom(ePoint3(0, 2, 0)), 0xBu);
    c.scene->portals[0].excludedPortals = 1ull << 5;
    EXPECT_EQ(c.seenFrom(ePoint3(0, 2, 0)), 0x3u);
    // Another path still crosses portal 5.
    EXPECT_EQ(c.seenFrom(ePoint3(0, 12, 0)), 0xAu);
}

TEST(PortalVis, WindowNarrowsAlongThePath)
{
    Corridor c;
    c.cell(0, 0, 10, 50);
    c.cell(1, 10, 20, 50);
    c.cell(2, 20, 30, 50);
    c.portal(0, 0, 1, 10);
    // The second portal stands far to the side: seen from cell 0 it lies
    // beside the first portal's window, though inside the view.
    ePortal& side = c.portal(1, 1, 2, 20);
    for (ePoint3& p : side.corners)
        p.x += 12.0f;
    EXPECT_EQ(c.seenFrom(ePoint3(0, 2, 0)), 0x3u);
    // From cell 1 itself the window is the whole screen.
    EXPECT_EQ(c.seenFrom(ePoint3(10, 12, 0)), 0x6u);
}

TEST(PortalVis, NoSetsOrthographicAndOverlappingCells)
{
    Corridor c;
    EXPECT_EQ(c.seenFrom(ePoint3(0, 0, 0)), 0xFFFFFFFFu);

    c.cell(0, 0, 10);
    c.cell(1, 5, 20); // overlaps cell 0
    c.cell(2, 20, 30);
    c.portal(0, 1, 2, 20);
    // No portal leads out of cell 0, but the eye is in cell 1 too.
    EXPECT_EQ(c.seenFrom(ePoint3(0, 7, 0)), 0x7u);

    eDrawContext dc;
    eRef<eObserver> o = new eObserver(eString(), ePoint3(0, 7, 0), 0, 0);
    o->setOrtho(-10, 10, -10, 10);
    dc.beginFrame(o);
    EXPECT_EQ(c.scene->evalVis(&dc), 0xFFFFFFFFu);
    dc.endFrame();
}

TEST(PortalVis, BadIndicesAndUnmarkableSetsEndTheWalk)
{
    Corridor c;
    c.cell(0, 0, 10);
    for (int i = 1; i < 32; ++i)
        c.cell(i, 1000 + i, 1001 + i);
    // Sets 32 and 33 cannot be marked visited: a loop between them must
    // still end.
    c.cell(32, 10, 20);
    c.cell(33, 20, 30);
    c.portal(0, 0, 32, 10);
    c.portal(1, 32, 33, 20);
    c.portal(2, 33, 32, 20);
    // Portals naming no set or no portal lead nowhere.
    ePortal& stray = c.portal(3, 0, 1, 5);
    stray.setB = 77;
    c.scene->visSets[0].portalIndices.add(200);
    EXPECT_EQ(c.seenFrom(ePoint3(0, 2, 0)), 0x1u);
}

TEST(PortalVis, PointAndSphereMasks)
{
    Corridor c;
    c.cell(0, 0, 10);
    c.cell(1, 20, 30);
    c.cell(2, 40, 50);
    c.cell(3, 5, 15);
    EXPECT_EQ(c.scene->evalPtVisMask(ePoint3(0, 7, 0)), 0x9u);
    EXPECT_EQ(c.scene->evalPtVisMask(ePoint3(0, 17, 0)), 0x0u);
    EXPECT_EQ(c.scene->evalSphVisMask(eSphere(ePoint3(0, 17, 0), 4)), 0xAu);

    // Sets from 32 on add nothing.
    Corridor far;
    for (int i = 0; i <= 40; ++i)
        far.cell(i, i == 40 ? 0.0f : 100.0f, i == 40 ? 10.0f : 110.0f);
    EXPECT_EQ(far.scene->evalPtVisMask(ePoint3(0, 5, 0)), 0x0u);
    EXPECT_EQ(far.scene->evalSphVisMask(eSphere(ePoint3(0, 5, 0), 1)), 0x0u);
}
