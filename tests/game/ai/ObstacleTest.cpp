// Obstacles: built from an actor's fields, inside and side tests, the
// escape point and the line-sphere crossing.
#include "engine/script/support/CompileSupport.h"

#include "game/ai/enemies/Obstacle.h"

#include <gtest/gtest.h>

namespace
{
// A compiled obstacle actor with its radius (field 0) and avoidable flag
// (field 2), standing at the origin facing -y.
struct Rock
{
    CompiledScript c{"actor Rock {\n  float _radius\n  int _obstacle\n  int _avoidable\n}\n"};
    Rock(float radius, bool avoidable)
    {
        c.actor->fields[c.field("_radius")].f = radius;
        c.actor->fields[c.field("_avoidable")].i = avoidable ? 1 : 0;
        c.actor->localSRP = c.actor->worldSRP = eSRP(eCtorIDENTITY);
    }
    eObstacle obstacle() const { return eObstacle(c.actor.get()); }
};
} // namespace

TEST(Obstacle, BuiltFromFieldsAndInsideTest)
{
    Rock zero(0.0f, false);
    const eObstacle o = zero.obstacle();
    EXPECT_EQ(o.radius, 0.0f);
    EXPECT_FALSE(o.avoidable);
    EXPECT_FALSE(o.forced);
    EXPECT_FLOAT_EQ(o.direction.y, -1.0f);
    struct Row
    {
        float radius, distance, margin;
        bool inside;
    };
    // Strict, and one unit stricter than the plain circle; height ignored.
    const Row rows[] = {
        {0.0f, 3.0f, 4.5f, true},  {0.0f, 3.0f, 4.0f, false},  {50.0f, 59.0f, 10.0f, false},
        {50.0f, 58.9f, 10.0f, true}, {50.0f, 0.0f, 0.0f, true}, {50.0f, 100.0f, 0.0f, false},
    };
    for (const Row& r : rows)
    {
        Rock rock(r.radius, true);
        EXPECT_TRUE(rock.obstacle().avoidable);
        EXPECT_EQ(rock.obstacle().pointInside(ePoint3(r.distance, 0.0f, 500.0f), r.margin), r.inside)
            << r.radius << " " << r.distance << " " << r.margin;
    }
    // An actor with no fields at all is a point that blocks nothing.
    eRef<Actor> bare = new Actor();
    EXPECT_EQ(eObstacle(bare.get()).radius, 0.0f);
}

TEST(Obstacle, SidesAndEscape)
{
    Rock rock(50.0f, true);
    eObstacle o = rock.obstacle(); // facing -y
    EXPECT_TRUE(o.checkSide(ePoint3(10.0f, -5.0f, 0.0f), ePoint3(-30.0f, -1.0f, 9.0f)));
    EXPECT_FALSE(o.checkSide(ePoint3(10.0f, -5.0f, 0.0f), ePoint3(0.0f, 5.0f, 0.0f)));
    EXPECT_FALSE(o.checkSide(ePoint3(70.0f, 0.0f, 0.0f), ePoint3(70.0f, 0.0f, 0.0f))) << "on the plane: no side";

    // Avoidable: A = (1, 0, 0) for the facing (0, -1, 0). From on the facing
    // line (dot 0) escapes along -A; p keeps its height.
    float margin = 10.0f;
    ePoint3 out = o.moveOutside(margin, ePoint3(5.0f, 20.0f, 7.0f), ePoint3(0.0f, -80.0f, 0.0f), ePoint3(0.0f), false);
    EXPECT_FLOAT_EQ(out.x, -61.0f);
    EXPECT_FLOAT_EQ(out.y, 20.0f);
    EXPECT_FLOAT_EQ(out.z, 7.0f);
    out = o.moveOutside(margin, ePoint3(5.0f, 20.0f, 7.0f), ePoint3(3.0f, -80.0f, 0.0f), ePoint3(0.0f), true);
    EXPECT_FLOAT_EQ(out.x, 61.0f);
    EXPECT_FALSE(o.pointInside(out, margin));

    // Unavoidable: out along the facing, in front of or behind; from on the
    // plane across the facing escapes along -F, that is behind (+y).
    o.avoidable = false;
    out = o.moveOutside(margin, ePoint3(5.0f, 20.0f, 7.0f), ePoint3(90.0f, 0.0f, 0.0f), ePoint3(0.0f), false);
    EXPECT_FLOAT_EQ(out.x, 5.0f);
    EXPECT_FLOAT_EQ(out.y, 61.0f);
    EXPECT_FLOAT_EQ(out.z, 7.0f);
    out = o.moveOutside(margin, ePoint3(5.0f, 20.0f, 7.0f), ePoint3(0.0f, -90.0f, 0.0f), ePoint3(0.0f), false);
    EXPECT_FLOAT_EQ(out.y, -61.0f);

    // A facing with no horizontal part defines no crossing: p's x and y.
    o.direction = ePoint3(0.0f, 0.0f, 1.0f);
    const ePoint3 foot = o.projectPointOnDiameter(ePoint3(4.0f, 5.0f, 6.0f), o.direction);
    EXPECT_EQ(foot.x, 4.0f);
    EXPECT_EQ(foot.y, 5.0f);
}

TEST(Obstacle, LineSphere)
{
    const ePoint3 c(0.0f, 0.0f, 0.0f);
    float t = -1.0f;
    EXPECT_FALSE(eObstacle::line_sphere(t, ePoint3(5.0f, 0.0f, 0.0f), ePoint3(5.0f, 0.0f, 0.0f), c, 10.0f))
        << "p1 = p2";
    EXPECT_FALSE(eObstacle::line_sphere(t, ePoint3(-20.0f, 10.0f, 0.0f), ePoint3(20.0f, 10.0f, 0.0f), c, 10.0f))
        << "touching";
    EXPECT_EQ(t, -1.0f) << "t untouched";
    EXPECT_TRUE(eObstacle::line_sphere(t, ePoint3(-20.0f, 0.0f, 0.0f), ePoint3(20.0f, 0.0f, 0.0f), c, 10.0f));
    EXPECT_FLOAT_EQ(t, 0.25f);
    // Starting inside, nearer the back wall: the crossing behind p1.
    EXPECT_TRUE(eObstacle::line_sphere(t, ePoint3(-8.0f, 0.0f, 0.0f), ePoint3(12.0f, 0.0f, 0.0f), c, 10.0f));
    EXPECT_FLOAT_EQ(t, -0.1f);
}
