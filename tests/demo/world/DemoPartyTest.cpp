// The party yard: two riders of a split-screen game (the game started with
// two players) with their multiplayer power-up managers, on one remote.
// Player 1 takes the item box (five stones) at 60, player 2 the coin at
// 120 and lets the scorpion loose 20 frames later, which crawls after
// player 1, the nearer, and dies in the lava strip between them; player 2
// takes the shield box at 160 with the 1 button (shield 50); player 1 selects the stones at
// 200, holds A from 246 (the power arrow and a stone in the hand, turned to
// player 2) and throws at its release at 258: the stone comes down on
// player 2, whose shield takes the most of the hit of 40 (26 goes through)
// and wears down to 28; 40 frames after the throw player 1
// calls the local menhir down, which hangs high above the yard under an
// electric arc from player 2's torso and then drops; at 330 player 2 falls
// and its frags go to -1 (the count line lists both players); from 400
// player 1 shows the crosshair and turns its sight with the stick. Two runs give the same
// frames.
//
// The references, seen from in front of the riders (player 1 on the left),
// each with the players' counts panels in the top corners (stones, shield,
// frags): party_items.png (frame 130): both riders at their items, player 1's
// five stones on its panel, player 1's item
// box and the coin gone, the other box in front of player 2, the lava strip
// between them, the menhir standing in front (with the sparks of its arc's
// emitter above the strip); party_lava.png (frame 142): the scorpion at the lava; party_throw.png (frame 270): the
// thrown stone on its way from player 1, turned, to player 2, player 1's
// stones down to 4; party_hit.png (frame 286): the stone gone, player 2's
// shield down to 28; party_menhir_arc.png (frame 316): the
// white arc from player 2 up to the hanging menhir (off the top left);
// party_menhir_landed.png (frame 360): the grey menhir landed on the left;
// party_aim.png (frame 420): player 1's
// barrel turned by the stick under the white crosshair in the middle, and
// player 2's frags at -1.
// After 450: player 1 hides the crosshair and at 480 throws the menhir
// (C), which flies from its hand 400 ahead towards the camera and stays
// where it lands; party_thrown_menhir_arc.png (frame 492): the dark stone
// in the air beside player 1. Its landing (about frame 503) shakes the
// game camera for some thirty frames: party_thrown_menhir_shake.png (frame
// 506): the stone on the ground in front, at the bottom left, and the
// whole yard two pixels right of where it stands before and after;
// party_thrown_menhir_landed.png (frame 520): the same, the view still a
// pixel off; by 540 the view is back in place. At 560 (Z) player 1
// takes the magnet power-up (the red box right of the lava strip) and
// stands there facing right with the magnet on; player 2 stands 300 in
// front of it, before the low wall 350 away: the magnet pulls the medal
// off the floor up to player 1 and takes a coin from player 2 every five
// frames; after the second player 2 steps out of the cone.
// party_magnet.png (frame 570): player 1 left with the medal at its chest,
// player 2 facing it before the wall, the first coin flying past player 1
// over the lava strip; party_magnet_after.png (frame 580): player 2
// stepped towards the camera, out of the cone, both coins in the air
// beyond player 1. The bot (green, with its brain and a follower that keeps
// near player 1 until then) is started at 600: it goes for the nearer of
// the two weapons' power-ups (pink, left), then for its nearest opponent,
// player 1, punches it and takes the goal (the white post at the left
// edge), and its brain says every goal is taken. party_bot_weapon.png
// (frame 650): the bot at the nearer weapon; party_bot_punch.png (frame
// 700): the bot against player 1, the goal gone.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The white goal post at the left edge stands still until the bot takes
// the goal: the column of its left side on row 270 of shot k, or -1.
int postLeftEdge(const DemoRun& run, size_t k)
{
    const unsigned char* row = run.frames[k].data() + size_t(270) * run.w * 3;
    for (int x = 0; x < 80 && x < run.w; ++x)
        if (row[x * 3] > 230 && row[x * 3 + 1] > 230 && row[x * 3 + 2] > 230)
            return x;
    return -1;
}
} // namespace

TEST(DemoParty, PickUpsScorpionSwitchThrowMenhirFragAndAim)
{
    const std::string options = "-np=2 -pads='" + sourceDir() + "/tests/game/combat/data/party_input.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoparty" : "demoparty2", "levels\\party", 900,
                          {130, 142, 270, 286, 316, 360, 420, 492, 506, 520, 540, 570, 580, 650, 700}, options,
                          runs[run]),
                  "");
        const std::string log = runs[run].log();
        // Both riders stand, one for each player.
        EXPECT_EQ(countOf(log, "party: player 1 stands\n"), 1) << log;
        EXPECT_EQ(countOf(log, "party: player 2 stands\n"), 1) << log;
        // The steps come once each, in the script's order.
        const char* const steps[] = {"party: player 1 takes the item box\n", "party: player 2 takes the coin\n",
                                     "party: the scorpion is let loose\n", "party: the scorpion dies in the lava\n",
                                     "party: player 2 takes the shield box\n",
                                     "party: player 1 selects the stones\n",
                                     "party: player 1 takes a stone in the hand\n",
                                     "party: player 1 shows the power arrow\n", "party: player 1 throws\n",
                                     "party: a stone flies\n", "party: a stone hits player 2\n",
                                     "party: player 2's shield takes the hit, down to 28\n",
                                     "party: the menhir rises\n", "party: player 2 falls\n",
                                     "fragCount: [0] [-1] \n", "party: player 2 has frags -1\n", "party: the menhir lands\n",
                                     "party: player 1 aims under the crosshair\n",
                                     "party: player 1 hides the crosshair\n", "party: player 1 throws the menhir\n",
                                     "party: the thrown menhir flies\n", "party: the thrown menhir lands\n",
                                     "party: player 1 takes the magnet\n", "party: player 2 stands in front of player 1\n",
                                     "party: the magnet pulls the medal\n", "party: the bot goes for the nearest weapon\n",
                                     "party: the bot reaches the weapon\n", "party: the bot punches its opponent\n",
                                     "party: allGoalsTaken\n"};
        size_t last = 0;
        for (const char* step : steps)
        {
            EXPECT_EQ(countOf(log, step), 1) << step << log;
            const size_t at = log.find(step);
            ASSERT_NE(at, std::string::npos) << step << log;
            EXPECT_LT(last, at) << step;
            last = at;
        }
        // Two coins, each taken with both messages, then player 2 is out of
        // the magnet's cone.
        EXPECT_EQ(countOf(log, "party: the magnet takes a coin from player 2\n"), 2) << log;
        EXPECT_EQ(countOf(log, "party: player 1's magnet gets a coin\n"), 2) << log;
        EXPECT_EQ(countOf(log, "party: a coin flies\n"), 2) << log;
        EXPECT_EQ(countOf(log, "party: a coin lands\n"), 2) << log;
        EXPECT_EQ(countOf(log, "party: player 2 steps out of the magnet\n"), 1) << log;
        // The stones were picked up, so no egg of the default weapon flies.
        EXPECT_EQ(countOf(log, "party: a egg flies\n"), 0) << log;
        // The bot walks alone, and nothing warns.
        EXPECT_EQ(faultLines(log), "") << log;
    }
    // The menhir's landing shakes the view the level is seen through, and
    // the shake ends where it began (shots 492, 506 and 540).
    const int before = postLeftEdge(runs[0], 7), shaken = postLeftEdge(runs[0], 8), after = postLeftEdge(runs[0], 10);
    ASSERT_GE(before, 0);
    EXPECT_GE(std::abs(shaken - after), 2) << shaken << " " << after;
    EXPECT_EQ(before, after);
    // Shot 540 only shows the camera back in place: no reference of its own.
    for (DemoRun& run : runs)
        run.frames.erase(run.frames.begin() + 10);
    expectDemoFrames(runs[0], runs[1], {"party_items", "party_lava", "party_throw", "party_hit", "party_menhir_arc",
                                         "party_menhir_landed", "party_aim", "party_thrown_menhir_arc",
                                         "party_thrown_menhir_shake", "party_thrown_menhir_landed", "party_magnet", "party_magnet_after",
                                         "party_bot_weapon", "party_bot_punch"},
                     "tests/game/combat/data");
}
