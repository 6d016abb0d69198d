// The level "throwing2" on its input script: the first A has the farmhand
// pick up the sack (the basket's mark shows: it is the target in his aiming
// cone), the second starts the aim, the third throws after the thrower's
// start frame and the sack flies into the basket; the goose coop throws its
// geese from its nests, hands one of them the present box and sends all four
// to their spots, where the thrown ones walk inside the coop's box: two reach
// theirs, and the one whose spot lies beyond the box's east side is held at
// that side; the coop holds all four geese to the end; B sends the horse
// trotting east, and the sphere round its front shoe breaks the two clay pots
// and leaves the plain one whole. Two runs give the same frames.
//
// The references, seen from the north above the yard (east on the left):
// throwing2_carry.png (frame 100): the farmhand (blue) with the sack (orange)
// in his hand, the red mark over the basket, the coop (tan) with its three
// nests and the four yellow spots, the rider (red), the three pots (clay,
// plain, clay) and the horse standing on the right; throwing2_flight.png
// (frame 140): the sack high in flight, the mark gone;
// throwing2_smash.png (frame 320): the sack in the basket, the three thrown
// geese (white) walking to the spots, the horse at the first clay pot, which
// is gone; throwing2_after.png (frame 500): the horse past the pots, only the
// plain pot standing, two geese on the middle spots and the third at the
// coop's east side, north of the spot it was sent to.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct Point
{
    float x, y, z;
};

// The places the lines of the log beginning with `prefix` end with, as the
// scripts print them: "(x, y, z)".
std::vector<Point> placesAfter(const std::string& log, const std::string& prefix)
{
    std::vector<Point> out;
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
    {
        Point p{};
        const size_t open = log.find('(', at);
        if (open != std::string::npos &&
            std::sscanf(log.c_str() + open, "(%f, %f, %f)", &p.x, &p.y, &p.z) == 3)
            out.push_back(p);
    }
    return out;
}

// The coop's box as the level gives it: centred on the coop at (500, -250,
// 0), unturned, 400 by 1200 by 400.
bool insideCoopBox(const Point& p)
{
    return std::fabs(p.x - 500.0f) <= 200.0f + 0.01f && std::fabs(p.y + 250.0f) <= 600.0f + 0.01f &&
           std::fabs(p.z) <= 200.0f + 0.01f;
}
} // namespace

TEST(DemoThrowing2, FarmhandThrowsAndShoeSmashes)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/combat/data/throwing2_input.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demothrowing2" : "demothrowing2b", "levels\\throwing2", 520, {100, 140, 320, 500},
                          options, runs[run]),
                  "");
        const std::string log = runs[run].log();
        const char* const order[] = {"throwing2: A\n",
                                     "throwing2: the sack is in the hand\n",
                                     "throwing2: the farmhand picks up the sack\n",
                                     "throwing2: the basket is aimed at\n",
                                     "throwing2: the farmhand aims\n",
                                     "throwing2: the sack is aimed\n",
                                     "throwing2: the farmhand throws\n",
                                     "throwing2: the sack flies\n",
                                     "throwing2: the basket's mark goes\n",
                                     "throwing2: the sack is away\n",
                                     "throwing2: B\n",
                                     "throwing2: the horse trots\n",
                                     "throwing2: a pot breaks\n"};
        size_t at = 0;
        for (const char* line : order)
        {
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << log;
            at = found;
        }
        EXPECT_EQ(countOf(log, "throwing2: A\n"), 3);
        EXPECT_EQ(countOf(log, "throwing2: the sack flies\n"), 1);
        EXPECT_EQ(countOf(log, "throwing2: a pot breaks\n"), 2) << "the plain pot stays whole";
        // The coop: one goose from a random nest (one player: none is the
        // farthest), then the two other nests; all four geese to their
        // spots; one present box.
        EXPECT_EQ(countOf(log, "throwing2: a goose flies\n"), 3) << log;
        EXPECT_LT(log.find("throwing2: the coop throws\n"), log.find("throwing2: a goose flies\n"));
        EXPECT_EQ(countOf(log, "throwing2: a goose heads for its spot\n"), 4) << log;
        EXPECT_LT(log.find("throwing2: the geese are sent to their spots\n"),
                  log.find("throwing2: a goose heads for its spot\n"));
        EXPECT_EQ(countOf(log, "throwing2: a goose carries the present box\n"), 1) << log;
        // The three geese on the ground walk the navigation mesh to their
        // spots inside the coop's box (the one still in its nest stays
        // there): two reach theirs, the third is held at the box's east
        // side, short of its spot at x 850.
        const std::vector<Point> onSpot = placesAfter(log, "throwing2: a goose is on its spot at ");
        const std::vector<Point> held = placesAfter(log, "throwing2: a goose is held at its coop's box at ");
        ASSERT_EQ(onSpot.size(), 2u) << log;
        ASSERT_EQ(held.size(), 1u) << log;
        EXPECT_LT(log.find("throwing2: a goose heads for its spot\n"), log.find("throwing2: a goose is on its spot"));
        for (const Point& p : onSpot)
            EXPECT_TRUE(insideCoopBox(p)) << p.x << " " << p.y << " " << p.z;
        EXPECT_TRUE(insideCoopBox(held[0])) << held[0].x << " " << held[0].y;
        EXPECT_GT(held[0].x, 690.0f) << "at the east side";
        // At frame 500 the coop still holds all four (its thrower took hold
        // of each), and the three on the ground stand inside its box.
        const std::vector<Point> holds = placesAfter(log, "throwing2: the coop holds Goose ");
        ASSERT_EQ(holds.size(), 4u) << log;
        int onTheGround = 0;
        for (const Point& p : holds)
            if (p.z < 1.0f)
            {
                ++onTheGround;
                EXPECT_TRUE(insideCoopBox(p)) << p.x << " " << p.y << " " << p.z;
            }
        EXPECT_EQ(onTheGround, 3);
    }
    expectDemoFrames(runs[0], runs[1], {"throwing2_carry", "throwing2_flight", "throwing2_smash", "throwing2_after"},
                     "tests/game/combat/data");
}
