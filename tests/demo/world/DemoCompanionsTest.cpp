// The companions' park: the hero walks north up the park (up on the cross
// starts it) with its two companions behind it, the groom "$hero-2" on one
// place and the dog "Tikko" on the other. A ditch splits the park's
// walkable ground into two generated meshes joined by jumps: the hero hops
// over it, and each companion walks to the edge of a jump, raises "jump"
// and its script carries it across. Both swim through the pond ("swim",
// then "ceilOverWater" on leaving it); the groom walks round the pile of
// barrels on the path; the dog leaves its place for the bone beside the
// path, then runs into the enemy standing in its way ("hitEnemy"), goes for
// it and bites it, and the bitten enemy hops back; when the whistle post
// whistles the dog runs to the post's marker and raises "destPointReached"
// there. Two runs give the same frames and lines.
//
// The references, seen from behind the hero's start:
//   companions_ditch: the hero (red) past the ditch (the dark strip), the
//     groom (blue) and the dog (brown) leaping over it;
//   companions_pond: the groom swimming at the pond's far side, the dog
//     under the water, the hero past it;
//   companions_barrels: the hero walking north, the groom by the barrels,
//     the dog on the other side;
//   companions_bone: the dog at the bone, the hero and the groom past it;
//   companions_bitten: the enemy (dark red) in the air, hopping west away
//     from the dog;
//   companions_enemy: the hero stopped near the north hedge with the groom
//     beside it, the enemy where it landed with the dog behind it;
//   companions_marker: the dog on the whistle post's yellow marker.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
std::string companionLines(const std::string& log)
{
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("companions: ", 0) == 0)
            out += line + "\n";
    return out;
}
} // namespace

TEST(DemoCompanions, TheCompanionsFollowTheHero)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/ai/data/companions_walk.pads'";
    DemoRun runs[2];
    std::string lines[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "democompanions" : "democompanions2", "levels\\companions", 600,
                          {124, 175, 200, 250, 318, 400, 599}, options, runs[run]),
                  "");
        lines[run] = companionLines(runs[run].log());
    }
    EXPECT_EQ(lines[0], lines[1]);
    // Each once, in this order.
    EXPECT_EQ(lines[0], "companions: the hero walks\n"
                        "companions: the hero jumps the ditch\n"
                        "companions: Tikko jump\n"
                        "companions: groom jump\n"
                        "companions: Tikko lands\n"
                        "companions: groom lands\n"
                        "companions: groom swim\n"
                        "companions: Tikko swim\n"
                        "companions: Tikko notices the bone\n"
                        "companions: Tikko ceilOverWater\n"
                        "companions: groom ceilOverWater\n"
                        "companions: Tikko sniffs the bone\n"
                        "companions: the hero passes the bone\n"
                        "companions: Tikko hitEnemy\n"
                        "companions: the enemy is bitten\n"
                        "companions: the hero stops\n"
                        "companions: the post whistles\n"
                        "companions: Tikko hears the whistle\n"
                        "companions: Tikko destPointReached at the marker\n");
    // Every follower found what it needs (no partner is missing) and the
    // pond's water has its two maps: nothing warns.
    EXPECT_EQ(faultLines(runs[0].log()), "") << runs[0].log();
    expectDemoFrames(runs[0], runs[1], {"companions_ditch", "companions_pond", "companions_barrels", "companions_bone",
                                          "companions_bitten", "companions_enemy", "companions_marker"},
                     "tests/game/ai/data");
}
