// The ground, ceiling and wall responses of the character query over small
// worlds: steps, snaps and slides, ceilings, single walls, acute corners and
// corridors narrower than the shape.
#include "HeroWorld.h"

#include <gtest/gtest.h>

namespace {

void expectPoint(const ePoint3& a, const ePoint3& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(HeroResponse, GroundSnapsAndSteps)
{
    struct Case
    {
        const char* what;
        float floor;
        unsigned char snapDown;
        float vz;
        int direction;
        float maxStep;
        float dz; // the response
        int type; // the ground type after it
    } cases[] = {
        {"falling 12 onto the floor, step 20", -12.0f, 1, -5.0f, -1, 20.0f, -12.0f, 0},
        {"falling 12 onto the floor, step 10", -12.0f, 1, -5.0f, -1, 10.0f, 0.0f, -1},
        {"rising over a floor 10 below", -10.0f, 1, 5.0f, 1, 0.0f, -10.0f, 0},
        {"rising, not snapping down (swimming)", -10.0f, 0, 5.0f, 1, 0.0f, 0.0f, 0},
        {"standing, 16 below: airborne", -16.0f, 1, 0.0f, 0, 0.0f, 0.0f, -1},
        {"a floor 20 up is still ground", 20.0f, 1, 0.0f, 0, 0.0f, 20.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        w.floor(c.floor);
        w.run();
        w.query._snapDown = c.snapDown;
        w.query.computeGroundResponse(w.feet, c.vz, c.direction, c.maxStep);
        expectPoint(w.query.getGroundResponse(), ePoint3(0.0f, 0.0f, c.dz));
        EXPECT_EQ(w.query.getGroundType(), c.type);
    }
}

TEST(HeroResponse, SteepSurfaces)
{
    // A 60 degree slope under the feet, 5 below them on the axis.
    const float t = std::tan(60.0f * float(M_PI) / 180.0f);
    auto world = [t](float at) {
        auto w = std::make_unique<HeroWorld>();
        w->mesh({ePoint3(-100, -100, at - 100 * t), ePoint3(100, -100, at + 100 * t), ePoint3(100, 100, at + 100 * t),
                 ePoint3(-100, -100, at - 100 * t), ePoint3(100, 100, at + 100 * t),
                 ePoint3(-100, 100, at - 100 * t)});
        w->run();
        return w;
    };
    auto w = world(-5.0f);
    // Rising: steep ground below the feet is no ground.
    w->query.computeGroundResponse(w->feet, 5.0f, 1, 20.0f);
    EXPECT_EQ(w->query.getGroundType(), -1);
    // Neither rising nor falling: snapped onto it, still steep.
    w->run();
    w->query.computeGroundResponse(w->feet, 0.0f, 0, 20.0f);
    expectPoint(w->query.getGroundResponse(), ePoint3(0.0f, 0.0f, -5.0f));
    EXPECT_EQ(w->query.getGroundType(), -5);
    // Falling from 11 above it: beyond the slide band.
    auto high = world(-11.0f);
    high->query.computeGroundResponse(high->feet, -20.0f, -1, 20.0f);
    expectPoint(high->query.getGroundResponse(), ePoint3(0.0f));
    EXPECT_EQ(high->query.getGroundType(), -1);
    // A surface in the middle zone of the query (40 up), 25 above where the
    // character has moved to: a walkable one is stepped onto, a steep one
    // only marks the type.
    auto middle = world(40.0f);
    const ePoint3 moved = middle->feet + ePoint3(0.0f, 0.0f, 15.0f);
    EXPECT_EQ(middle->query._middleFound, eTavikIA::STEEP);
    middle->query.computeGroundResponse(moved, 0.0f, 0, 20.0f);
    expectPoint(middle->query.getGroundResponse(), ePoint3(0.0f));
    EXPECT_EQ(middle->query.getGroundType(), -5);
    HeroWorld flat;
    flat.floor(40.0f);
    flat.run();
    flat.query.computeGroundResponse(flat.feet + ePoint3(0.0f, 0.0f, 15.0f), 0.0f, 0, 20.0f);
    expectPoint(flat.query.getGroundResponse(), ePoint3(0.0f, 0.0f, 25.0f));
}

TEST(HeroResponse, Ceilings)
{
    struct Case
    {
        const char* what;
        float ceiling;
        float dz;
        int type;
    } cases[] = {
        {"100 above a shape 115 high", 100.0f, -15.0f, 0},
        {"115 above", 115.0f, 0.0f, 0},
        {"120 above: none", 120.0f, 0.0f, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        w.floor(c.ceiling, 0, 200.0f, true);
        w.run();
        w.query.computeCeilResponse(w.feet);
        expectPoint(w.query.getCeilResponse(), ePoint3(0.0f, 0.0f, c.dz));
        EXPECT_EQ(w.query.getCeilType(), c.type);
    }
    // With a height of its own.
    HeroWorld w;
    w.floor(100.0f, 0, 200.0f, true);
    w.run();
    w.query.computeCeilResponse(w.feet, 90.0f);
    expectPoint(w.query.getCeilResponse(), ePoint3(0.0f));
}

TEST(HeroResponse, AcuteCorner)
{
    // Two walls meeting at 40 degrees; the feet on the bisector, 20 from
    // each.
    HeroWorld w;
    const float half = 20.0f * float(M_PI) / 180.0f;
    const float along = 20.0f / std::sin(half);
    const ePoint3 corner(along, 0.0f, 0.0f); // the feet are at the origin, the corner in +x
    const ePoint3 d1(-std::cos(half), std::sin(half), 0.0f), d2(-std::cos(half), -std::sin(half), 0.0f);
    w.wall(corner, corner + d1 * 200.0f);
    w.wall(corner + d2 * 200.0f, corner);
    w.run();
    w.query.computeWallResponse(w.feet, ePoint3(0.0f));
    ASSERT_TRUE(w.query.isAcuteEdgesSet());
    const ePoint3 r = w.query.getResponse();
    EXPECT_NEAR(r.length(), 1.0f, 1e-4f);
    // Along the bisector, away from the corner.
    // Along the bisector (the clipped pieces of the two walls differ in
    // length a little), away from the corner.
    EXPECT_NEAR(r.x, -1.0f, 0.01f);
    EXPECT_FALSE(w.query.isLocked());
}

TEST(HeroResponse, CorridorNarrowerThanTheShape)
{
    // Walls 22 to either side: 44 apart, narrower than the shape's 60. The
    // two pushes oppose each other: an acute pair, never a push through a
    // wall.
    HeroWorld w;
    w.wall(ePoint3(22.0f, -100.0f, 0.0f), ePoint3(22.0f, 100.0f, 0.0f));
    w.wall(ePoint3(-22.0f, 100.0f, 0.0f), ePoint3(-22.0f, -100.0f, 0.0f));
    w.run();
    w.query.computeWallResponse(w.feet, ePoint3(5.0f, 0.0f, 0.0f));
    EXPECT_TRUE(w.query.isAcuteEdgesSet());
    EXPECT_FALSE(w.query.isLocked());
    const ePoint3 r = w.query.getResponse();
    // No push across; the two walls' directions cancel along it.
    EXPECT_NEAR(r.x, 0.0f, 1e-3f);
    EXPECT_LE(r.norm(), 1.0f + 1e-4f);
}

TEST(HeroResponse, LockAndReset)
{
    // After an acute corner, a wall straight against the escape direction
    // locks the character, or (in the first pass) resets the response and
    // keeps only the edges in front of it.
    for (bool resetAllowed : {false, true})
    {
        SCOPED_TRACE(resetAllowed ? "first pass: reset" : "later pass: lock");
        eTavikIA q;
        q.setPosition(ePoint3(0.0f));
        q.beginIsect();
        q.closeIsect(0);
        auto edgeAt = [](float x, float y0, float y1) {
            eEdge e;
            e.a = ePoint3(x, y0, 0.0f);
            e.b = ePoint3(x, y1, 0.0f);
            e.flags = eEdge::IN_USE | eEdge::LOWER_CONE;
            e.edgeR = 30.0f;
            return e;
        };
        eTavikIA::_sortedEdge[0] = edgeAt(10.0f, -50.0f, 50.0f); // ahead
        eTavikIA::_sortedEdge[1] = edgeAt(40.0f, -50.0f, 50.0f); // behind it
        q._edgeCount = 2;
        q._acuteEdges = 1;
        q._response = ePoint3(1.0f, 0.0f, 0.0f);
        q._lockResetEnabled = resetAllowed;
        q.computeResponse();
        EXPECT_EQ(q.getResponse().norm(), 0.0f);
        if (resetAllowed)
        {
            EXPECT_FALSE(q.isAcuteEdgesSet());
            EXPECT_EQ(q._lockEdge, 0);
            EXPECT_TRUE(eTavikIA::_sortedEdge[0].inUse());
            EXPECT_FALSE(eTavikIA::_sortedEdge[1].inUse());
        }
        else
        {
            EXPECT_TRUE(q.isLocked());
            EXPECT_TRUE(q._lockedLowerCone);
        }
    }
}

TEST(HeroResponse, OneEdgeByTable)
{
    // An edge across y at x = d from the centre, the centre already moved.
    struct Case
    {
        const char* what;
        float d;
        float along; // where the edge's segment lies along y
        float push;
    } cases[] = {
        {"inside, 10 away: 20", 10.0f, 0.0f, 20.0f},
        {"touching: none", 30.0f, 0.0f, 0.0f},
        {"an end 10 beside the centre line", 10.0f, 60.0f, 30.0f * std::sqrt(1.0f - 100.0f / 900.0f) - 10.0f},
        {"both ends out of reach", 10.0f, 200.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eTavikIA q;
        q.setPosition(ePoint3(0.0f));
        eEdge e;
        e.a = ePoint3(c.d, c.along - 50.0f, 0.0f);
        e.b = ePoint3(c.d, c.along + 50.0f, 0.0f);
        e.flags = eEdge::IN_USE | eEdge::CYLINDER;
        e.edgeR = 30.0f;
        e.computeProjection(ePoint3(0.0f));
        const ePoint3 v = q.computeOneEdgeResponse(e);
        EXPECT_NEAR(v.length(), c.push, 1e-3f);
        if (c.push > 0.0f)
        {
            EXPECT_LT(v.x, 0.0f);
        }
    }
}
