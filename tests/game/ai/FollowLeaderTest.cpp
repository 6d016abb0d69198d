// The companion follower: its speed curve, the two places behind the
// leader and which companion takes which, the view cone across the seam
// and the heading line between the pair.
#include "game/ai/follow/FollowLeader.h"

#include <gtest/gtest.h>

#include "engine/script/actor/Actor.h"

#include <cmath>
#include <vector>

namespace
{
bool same(const ePoint3& a, const ePoint3& b)
{
    return (a - b).length() < 1e-4f;
}
} // namespace

TEST(FollowLeader, SpeedFollowsDistance)
{
    eFollowLeader f;
    struct Row
    {
        float normal, d, speed;
    };
    const Row rows[] = {
        {18.0f, 0.0f, 18.0f},   {18.0f, 100.0f, 18.0f + 100.0f * 10.0f / 350.0f},
        {18.0f, 350.0f, 28.0f}, {18.0f, 351.0f, 28.0f},
        {18.0f, 5000.0f, 28.0f}, {18.0f, -1.0f, 0.0f},
    };
    for (const Row& r : rows)
    {
        f.normalSpeed = r.normal;
        EXPECT_NEAR(f.calculateSpeed(r.d), r.speed, 1e-4f) << r.d;
    }
    EXPECT_NEAR(f.calculateSpeed(100.0f), 20.857f, 1e-3f);
    // No pursuit distance: the curve has no slope, no division by zero.
    f.normalSpeed = 18.0f;
    f.pursuitDist = 0.0f;
    EXPECT_EQ(f.calculateSpeed(0.0f), 18.0f);
    EXPECT_EQ(f.calculateSpeed(10.0f), 28.0f);
}

// A leader at the origin facing -y (identity rotation): the places lie 200
// behind it (+y) turned by +-35 degrees; the first place is on the negative
// side of the line from the leader through their middle.
TEST(FollowLeader, PlacesBehindTheLeader)
{
    const ePoint3 lp(100.0f, 100.0f, 0.0f);
    const ePoint3 f2(0.0f, -1.0f, 0.0f);
    ePoint3 a, c;
    eFollowLeader::placesBehind(a, c, lp, f2, 200.0f, 35.0f);
    const float s = 200.0f * std::sin(35.0f * 0.0174533f), k = 200.0f * std::cos(35.0f * 0.0174533f);
    EXPECT_NEAR((a - lp).length(), 200.0f, 1e-3f);
    EXPECT_NEAR((c - lp).length(), 200.0f, 1e-3f);
    EXPECT_NEAR(a.y - lp.y, k, 1e-3f);
    EXPECT_NEAR(c.y - lp.y, k, 1e-3f);
    EXPECT_NEAR(std::fabs(a.x - c.x), 2.0f * s, 1e-3f);
    EXPECT_NEAR(a.x - lp.x, -(c.x - lp.x), 1e-3f);

    ePoint3 first, second;
    eFollowLeader::orderPlaces(first, second, a, c, lp);
    EXPECT_FALSE(same(first, second));
    EXPECT_TRUE((same(first, a) && same(second, c)) || (same(first, c) && same(second, a)));

    // Angle 0: both places on the line through the leader, one place for both.
    eFollowLeader::placesBehind(a, c, lp, f2, 200.0f, 0.0f);
    eFollowLeader::orderPlaces(first, second, a, c, lp);
    EXPECT_TRUE(same(first, second));
    EXPECT_NEAR(first.y, lp.y + 200.0f, 1e-3f);
}

TEST(FollowLeader, InsightAcrossTheSeam)
{
    struct Row
    {
        ePoint3 f, d;
        float a;
        bool in;
    };
    const float r = 0.0174533f;
    const Row rows[] = {
        {ePoint3(1, 0, 0), ePoint3(std::cos(20 * r), std::sin(20 * r), 0), 30.0f, true},
        {ePoint3(1, 0, 0), ePoint3(std::cos(40 * r), std::sin(40 * r), 0), 30.0f, false},
        // Facing 175 degrees, point at -175: 10 apart across the seam.
        {ePoint3(std::cos(175 * r), std::sin(175 * r), 0), ePoint3(std::cos(-175 * r), std::sin(-175 * r), 5), 30.0f,
         true},
        {ePoint3(std::cos(175 * r), std::sin(175 * r), 0), ePoint3(std::cos(-135 * r), std::sin(-135 * r), 0), 30.0f,
         false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(eFollowLeader::insight(row.f, row.d, row.a), row.in) << row.d;
}

TEST(FollowLeader, HeadingLineBetweenThePair)
{
    const ePoint3 o(0.0f, 0.0f, 0.0f);
    // Heading along +y through the origin.
    EXPECT_TRUE(eFollowLeader::lineCrossesSegment(o, ePoint3(0, 1, 0), ePoint3(-50, 100, 0), ePoint3(50, 120, 0)));
    EXPECT_FALSE(eFollowLeader::lineCrossesSegment(o, ePoint3(0, 1, 0), ePoint3(10, 100, 0), ePoint3(50, 120, 0)));
    // Parallel: never crosses; a degenerate direction or pair neither.
    EXPECT_FALSE(eFollowLeader::lineCrossesSegment(o, ePoint3(0, 1, 0), ePoint3(10, 0, 0), ePoint3(10, 50, 0)));
    EXPECT_FALSE(eFollowLeader::lineCrossesSegment(o, ePoint3(0, 0, 1), ePoint3(-50, 100, 0), ePoint3(50, 120, 0)));
    EXPECT_FALSE(eFollowLeader::lineCrossesSegment(o, ePoint3(0, 1, 0), ePoint3(5, 5, 0), ePoint3(5, 5, 0)));
}

namespace
{
// An actor whose first five script fields follow the actor convention.
eRef<Actor> fieldActor(const ePoint3& p, float radius, bool isObstacle, bool avoidable)
{
    eRef<Actor> a = new Actor();
    for (int i = 0; i < 5; ++i)
        a->fields.add(Cell());
    a->fields[0].f = radius;
    a->fields[1].i = isObstacle;
    a->fields[2].i = avoidable;
    a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
    return a;
}
} // namespace

// The scan merges obstacles the follower (radius 20) cannot pass between
// into one circle; an unavoidable member decides its centre; far, high or
// separate obstacles are left out.
TEST(FollowLeader, ObstaclesMergeIntoOneCircle)
{
    struct Ob
    {
        ePoint3 p;
        float r;
        bool avoidable;
    };
    struct Row
    {
        const char* what;
        std::vector<Ob> obs;
        ePoint3 centre;
        float radius;
        bool avoidable;
    };
    const ePoint3 m(65.0f, -100.0f, 0.0f);
    const Row rows[] = {
        {"rims 30 apart, both avoidable: halfway between the far rims",
         {{ePoint3(0, 0, 0), 50, true}, {ePoint3(130, 0, 0), 50, true}}, ePoint3(65, 0, 0), 115.0f, true},
        {"the later member unavoidable: centred on it",
         {{ePoint3(0, 0, 0), 50, true}, {ePoint3(130, 0, 0), 50, false}}, ePoint3(130, 0, 0), 180.0f, false},
        {"the first unavoidable: the centre stays, the circle grows",
         {{ePoint3(0, 0, 0), 50, false}, {ePoint3(130, 0, 0), 50, true}}, ePoint3(0, 0, 0), 180.0f, false},
        {"rims 50 apart: the follower fits, the nearer one is kept",
         {{ePoint3(0, 0, 0), 50, true}, {ePoint3(150, 0, 0), 50, true}}, ePoint3(0, 0, 0), 50.0f, true},
        {"one 200 above is ignored", {{ePoint3(65, 0, 200), 50, true}}, ePoint3(0, 0, 0), 0.0f, true},
        {"one far from follower and path point is ignored", {{ePoint3(600, 0, 0), 50, true}}, ePoint3(0, 0, 0), 0.0f,
         true},
        {"radius 0 is never an obstacle", {{ePoint3(65, -50, 0), 0, true}}, ePoint3(0, 0, 0), 0.0f, true},
    };
    for (const Row& row : rows)
    {
        eRef<Actor> me = fieldActor(m, 20.0f, false, false);
        eFollowLeader f;
        f.actor = me.get();
        f.pathPoint = ePoint3(65.0f, 300.0f, 0.0f);
        std::vector<eRef<Actor>> keep;
        std::vector<eNode*> nodes;
        for (const Ob& o : row.obs)
        {
            keep.push_back(fieldActor(o.p, o.r, true, o.avoidable));
            nodes.push_back(keep.back().get());
        }
        ePoint3 c;
        float r = -1.0f;
        f.scanObstacles(nodes.data(), int(nodes.size()), c, r);
        EXPECT_NEAR(r, row.radius, 1e-3f) << row.what;
        if (row.radius > 0.0f)
        {
            EXPECT_NEAR(c.x, row.centre.x, 1e-3f) << row.what;
            EXPECT_NEAR(c.y, row.centre.y, 1e-3f) << row.what;
            EXPECT_EQ(c.z, m.z) << row.what;
            EXPECT_EQ(f.obstacle.avoidable, row.avoidable) << row.what;
        }
        f.actor = nullptr;
    }
}
