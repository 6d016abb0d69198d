// The boundary force field over the square's two triangles: triangle 0 is
// (0,0) (1000,0) (1000,1000), its edges 0 (bottom) and 1 (right) are
// boundaries and edge 2 (the diagonal) leads to triangle 1.
#include "game/ai/NaviFixtures.h"

#include <gtest/gtest.h>

namespace
{
struct Steer
{
    ePoint3 pos, target, targetDir = ePoint3(0.3f, 0.4f, 0.0f), push = ePoint3(0.0f), heading;
    float lookAhead = 100.0f;
    int boundary = -1;
    float mode = -1.0f;
    bool followEdge = false;
    int goalTri = 0;
};

ePoint3 run(eNaviMesh* m, Steer& s)
{
    eNaviInfo cur;
    cur._mesh = m;
    cur._triId = 0;
    eNaviInfo goal;
    goal._mesh = m;
    goal._triId = s.goalTri;
    return m->getForceFieldVector(s.followEdge, s.pos, s.target, s.targetDir, s.push, s.heading, s.lookAhead, cur,
                                  goal, s.boundary, s.mode);
}
} // namespace

TEST_F(NaviWorldTest, ForceFieldSteersOffTheBoundary)
{
    NaviCacheModel model = squareModel(1);
    load(model);
    eNaviMesh* m = mesh(0);
    ASSERT_EQ(m->_tris[0].at[1], 0) << "the right edge is a boundary";
    const int rightRecord = m->_tris[0].ib[1];

    // Nothing ahead and no boundary followed: nothing changes.
    Steer free;
    free.pos = ePoint3(700.0f, 200.0f, 0.0f);
    free.heading = ePoint3(0.0f, 1.0f, 0.0f);
    expectNear(run(m, free), ePoint3(0.0f));
    expectNear(free.heading, ePoint3(0.0f, 1.0f, 0.0f));
    expectNear(free.targetDir, ePoint3(0.3f, 0.4f, 0.0f));
    EXPECT_EQ(free.boundary, -1);

    // Into the right edge, sliding (mode < 0): along the edge, the way the
    // old heading leaned; the pull is off.
    Steer slide;
    slide.pos = ePoint3(900.0f, 200.0f, 0.0f);
    slide.heading = ePoint3(0.8f, -0.6f, 0.0f);
    slide.lookAhead = 150.0f;
    expectNear(run(m, slide), ePoint3(0.0f));
    expectNear(slide.heading, ePoint3(0.0f, -1.0f, 0.0f));
    expectNear(slide.targetDir, ePoint3(0.0f));
    EXPECT_EQ(slide.boundary, rightRecord);

    // The probe ending exactly on the edge counts.
    Steer touch;
    touch.pos = ePoint3(900.0f, 200.0f, 0.0f);
    touch.heading = ePoint3(1.0f, 0.0f, 0.0f);
    run(m, touch);
    EXPECT_EQ(touch.boundary, rightRecord);

    // With mode >= 0 and the target's triangle next door: straight at the
    // target, no boundary followed.
    Steer path = slide;
    path.heading = ePoint3(0.8f, -0.6f, 0.0f);
    path.boundary = -1;
    path.mode = 1.0f;
    path.goalTri = 1;
    path.target = ePoint3(300.0f, 600.0f, 0.0f);
    run(m, path);
    expectNear(path.heading, (path.target - path.pos).normalize());
    EXPECT_EQ(path.boundary, -1);

    // Following a boundary whose line to the target still crosses an edge:
    // the heading stays, the pull is off.
    Steer follow;
    follow.pos = ePoint3(900.0f, 100.0f, 0.0f);
    follow.heading = ePoint3(0.0f, 1.0f, 0.0f);
    follow.boundary = rightRecord;
    follow.target = ePoint3(1200.0f, 100.0f, 0.0f);
    run(m, follow);
    expectNear(follow.heading, ePoint3(0.0f, 1.0f, 0.0f));
    expectNear(follow.targetDir, ePoint3(0.0f));
}

TEST_F(NaviWorldTest, ForceFieldPushes)
{
    NaviCacheModel model = squareModel(1);
    load(model);
    eNaviMesh* m = mesh(0);
    // A push into the right edge with the way back free: reversed and unit.
    Steer back;
    back.pos = ePoint3(950.0f, 500.0f, 0.0f);
    back.push = ePoint3(5.0f, 0.0f, 0.0f);
    back.heading = ePoint3(0.0f, -1.0f, 0.0f);
    run(m, back);
    expectNear(back.push, ePoint3(-1.0f, 0.0f, 0.0f));
    expectNear(back.heading, ePoint3(0.0f, -1.0f, 0.0f));
    // Blocked both ways (the reach 300 + 700 meets the neighbour's left
    // edge behind): everything stops.
    Steer trapped;
    trapped.pos = ePoint3(950.0f, 300.0f, 0.0f);
    trapped.push = ePoint3(1.0f, 0.0f, 0.0f);
    trapped.heading = ePoint3(0.0f, 1.0f, 0.0f);
    trapped.lookAhead = 700.0f;
    run(m, trapped);
    expectNear(trapped.push, ePoint3(0.0f));
    expectNear(trapped.targetDir, ePoint3(0.0f));
    expectNear(trapped.heading, ePoint3(0.0f));
}

// Crossings at the ends of either segment count; parallel and degenerate
// segments never cross.
TEST(ForceField, SegmentCrossings)
{
    struct Row
    {
        ePoint3 a0, a1, b0, b1;
        bool crosses;
    };
    const Row rows[] = {
        {ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(5, -5, 0), ePoint3(5, 5, 0), true},
        {ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(10, -5, 0), ePoint3(10, 5, 0), true},  // at a's end
        {ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(5, 0, 0), ePoint3(5, 5, 0), true},     // at b's end
        {ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(11, -5, 0), ePoint3(11, 5, 0), false},
        {ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(5, 1, 0), ePoint3(5, 5, 0), false},
        {ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(0, 1, 0), ePoint3(10, 1, 0), false},   // parallel
        {ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(5, 0, 0), ePoint3(5.0005f, 0, 0), false}, // degenerate
    };
    for (const Row& r : rows)
    {
        ePoint2 x;
        EXPECT_EQ(eNaviMesh::segment_segment(x, r.a0, r.a1, r.b0, r.b1), r.crosses) << r.b0 << " " << r.b1;
    }
}

// Along a strip of four cells towards +x: a hit on the bottom edge with
// followEdge runs along the edge towards the path's next corner (+x);
// without it the heading points at the corner after the next gate, ahead.
TEST_F(NaviWorldTest, ForceFieldFollowsThePath)
{
    NaviCacheModel model;
    model.tables = 1;
    addCells(model, "naviMeshStrip", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 500.0f);
    load(model);
    eNaviMesh* m = mesh(0);
    // Triangle 0 is (0,0) (500,0) (500,500): its edge 0 is the bottom.
    ASSERT_EQ(m->_tris[0].at[0], 0);
    for (bool along : {true, false})
    {
        Steer s;
        s.pos = ePoint3(300.0f, 60.0f, 0.0f);
        s.heading = ePoint3(-0.6f, -0.8f, 0.0f);
        s.mode = 1.0f;
        s.followEdge = along;
        s.goalTri = 7;
        s.target = ePoint3(1900.0f, 300.0f, 0.0f);
        run(m, s);
        EXPECT_EQ(s.boundary, m->_tris[0].ib[0]) << along;
        if (along)
            expectNear(s.heading, ePoint3(1.0f, 0.0f, 0.0f));
        else
        {
            EXPECT_GT(s.heading.x, 0.5f);
            EXPECT_NEAR(s.heading.length(), 1.0f, 1e-5f);
        }
    }
}
