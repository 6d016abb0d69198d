// The game on the demo disc, headless: it boots into the first level of the
// disc's level table, the gallery, whose camera node shows it pixel for pixel
// as in the reference kept beside this test.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The bloom the UI overlay runs over the level's picture spreads each
// change of the picture into a faint halo around it, at most this many
// levels of a channel.
const int kBloomHalo = 10;
// What the bloom adds back over a shadowed pixel, at most.
const int kShadowBloom = 32;

const char* const kData = "tests/engine/scene/data";
} // namespace

// Frame 2 (demo_frame.png): the gallery from its camera, above and in front
// of the three boxes on the grass, with the hero of the level's hero script
// (the red-jacketed figure between the brick box and the striped box) at the
// start point "zun01", the ball above the ground, the puppets, the scripted
// bars, the looker, the walker's flag, the lantern and the yellow star
// beside the orange bell, all under the bloom that the UI overlay runs over
// the level's picture.
TEST(DemoFrame, TheGameDrawsTheLevelThroughItsCamera)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demoframe", "", 3, {2}, "", run), "");
    expectDemoReference(run, 0, "demo_frame", kData);
}

// The level's ball falls onto the ground, stepped by the physics world every
// frame, and comes to rest there; the run is the same as the one above.
TEST(DemoFrame, TheBallFallsAndComesToRest)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demoball", "", 80, {2, 60, 79}, "", run), "");
    const std::vector<unsigned char>&early = run.frames[0], &rest = run.frames[1], &last = run.frames[2];
    const int w = run.w, h = run.h;
    // Two runs give the same frames: this one's frame 2 is the reference.
    expectDemoReference(run, 0, "demo_frame", kData, "demo_ball_actual");
    EXPECT_NE(early, rest); // it fell
    // and lies still; only the grey box on its track, at the right of the
    // gallery, the two waving puppets in front, the hero in front of the
    // boxes, the walker on its path, the two scripted bars at the front and
    // the looker at the front left still move.
    int moved = 0, puppetsMoved = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
            const bool onTrack = (x >= 370 && x < 470 && y >= 180 && y < 300) || (x >= 325 && x < 395 && y >= 215 && y < 325);
            const bool puppet = (x >= 120 && x < 220 && y >= 185 && y < 320) || (x >= 370 && x < 470 && y >= 300 && y < 350);
            const bool onPath = x >= 260 && x < 352 && y >= 240 && y < 300; // frames 60 to 79
            // The bell's box holds the star its ring takes, and the star's glow.
            const bool scripted = (x >= 100 && x < 215 && y >= 250 && y < 325) || (x >= 230 && x < 350 && y >= 280 && y < 372);
            const bool looker = x >= 40 && x < 120 && y >= 225 && y < 345;
            if (rest[i] != last[i] || rest[i + 1] != last[i + 1] || rest[i + 2] != last[i + 2])
            {
                moved += !onTrack && !puppet && !onPath && !scripted && !looker;
                puppetsMoved += puppet;
            }
        }
    EXPECT_EQ(moved, 0);
    EXPECT_GT(puppetsMoved, 0);
}

// The walker follows its path round the front of the gallery; while it is in
// the zone at the path's east end the zone's enter actions show the flag
// there, and its leave actions hide it again. Frame 60 (demo_walker_frame.png)
// is the last with the star beside the bell, which the bell's first ring
// takes away.
TEST(DemoFrame, TheWalkerFollowsItsPathAndTheZoneRaisesTheFlag)
{
    DemoRun run;
    ASSERT_EQ(runDemo("demowalker", "", 61, {2, 60}, "", run), "");
    const std::vector<unsigned char>&inside = run.frames[0], &away = run.frames[1];
    const int w = run.w;
    expectDemoReference(run, 1, "demo_walker_frame", kData, "demo_walker_actual");
    // The flag's yellow cloth.
    auto yellow = [w](const std::vector<unsigned char>& rgb, int x, int y) {
        const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
        return rgb[i] > 100 && rgb[i + 1] > 80 && rgb[i + 2] < 40;
    };
    EXPECT_TRUE(yellow(inside, 500, 272));
    EXPECT_FALSE(yellow(away, 500, 272));
}

// The scripted actors at the front of the gallery: the cyan spinner turns
// slowly, after a second fast, and then rings the orange bell, which swings
// a sixth of a turn and stops. Frames 2 and 90 show both bars moved; a second
// run gives the same frames, and frame 90 is the reference.
TEST(DemoFrame, TheScriptedActorsTurnAsTheirScriptsSay)
{
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demoscripts", "", 91, {2, 90}, "", runs[0]), "");
    ASSERT_EQ(runDemo("demoscripts2", "", 91, {2, 90}, "", runs[1]), "");
    expectSameShots(runs[0], runs[1]);
    expectDemoReference(runs[0], 1, "demo_scripts_frame", kData, "demo_scripts_actual");
    const std::vector<unsigned char>&early = runs[0].frames[0], &late = runs[0].frames[1];
    const int w = runs[0].w;
    auto cyan = [w](const std::vector<unsigned char>& rgb, int x, int y) {
        const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
        return rgb[i] < 40 && rgb[i + 1] > 130 && rgb[i + 2] > 180;
    };
    auto orange = [w](const std::vector<unsigned char>& rgb, int x, int y) {
        const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
        // The bloom lifts the bar's green a little.
        return rgb[i] > 200 && rgb[i + 1] > 110 && rgb[i + 1] < 190 && rgb[i + 2] < 40;
    };
    // Where each bar lies at the start and where it has turned to.
    EXPECT_TRUE(cyan(early, 190, 286) && cyan(early, 140, 280));
    EXPECT_FALSE(cyan(late, 190, 286) || cyan(late, 140, 280));
    EXPECT_TRUE(cyan(late, 165, 292));
    EXPECT_TRUE(orange(early, 310, 318) && orange(early, 265, 313));
    EXPECT_FALSE(orange(late, 310, 318) || orange(late, 265, 313));
    EXPECT_TRUE(orange(late, 290, 330) && orange(late, 280, 305));
}

// The scripted actors answer the player's remote (tests/engine/scene/data/
// demo_input.pads): the stick pushed far from frame 5 speeds the slow
// spinner up, A at frame 15 rings the bell before the spinner does, and a
// shake at frame 40 makes the looker look round long before its while is
// over. Against a run without input, each actor changes from its moment on
// and nothing else does; two runs give the same frames, and frame 50, where
// all three have answered, is the reference.
TEST(DemoFrame, TheScriptedActorsAnswerThePlayersRemote)
{
    const std::string pads = "-pads='" + sourceDir() + "/tests/engine/scene/data/demo_input.pads'";
    const std::vector<int> shots = {14, 28, 50};
    DemoRun input, again, none;
    ASSERT_EQ(runDemo("demoinput", "", 51, shots, pads, input), "");
    ASSERT_EQ(runDemo("demoinput2", "", 51, shots, pads, again), "");
    ASSERT_EQ(runDemo("demonoinput", "", 51, shots, "", none), "");
    expectSameShots(input, again);
    expectDemoReference(input, 2, "demo_input_frame", kData, "demo_input_actual");
    const int w = input.w, h = input.h;

    // Where each actor stands on the screen.
    struct Box
    {
        int x0, x1, y0, y1;
    };
    // The bell's box holds the star below it, which the bell's ring takes,
    // and the glow the bloom leaves around the star.
    const Box spinner{110, 205, 255, 325}, bell{235, 350, 285, 372}, looker{40, 110, 235, 340};
    const Box* boxes[3] = {&spinner, &bell, &looker};
    // Changed pixels by actor, and outside all of them. The bloom spreads a
    // faint halo of each change around it (a few levels of a channel): a
    // pixel counts as changed beyond that.
    auto changes = [&](size_t k, int counts[4]) {
        counts[0] = counts[1] = counts[2] = counts[3] = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
                bool changed = false;
                for (int c = 0; c < 3; ++c)
                    changed |= std::abs(input.frames[k][i + size_t(c)] - none.frames[k][i + size_t(c)]) > kBloomHalo;
                if (!changed)
                    continue;
                int where = 3;
                for (int b = 0; b < 3; ++b)
                    if (x >= boxes[b]->x0 && x < boxes[b]->x1 && y >= boxes[b]->y0 && y < boxes[b]->y1)
                        where = b;
                ++counts[where];
            }
    };
    const bool expected[3][3] = {{true, false, false}, {true, true, false}, {true, true, true}};
    for (size_t k = 0; k < 3; ++k)
    {
        int counts[4];
        changes(k, counts);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(counts[b] > 100, expected[k][b]) << "frame " << shots[k] << ", actor " << b << ": " << counts[b];
        EXPECT_EQ(counts[3], 0) << "frame " << shots[k];
    }
}

// The ball's shadow: "-nosv" draws no shadow volumes, and the frames with and
// without them differ only on the ground just below the falling ball, where
// every changed pixel is darker, about seven eighths of its colour (the
// bloom over the picture adds back up to kShadowBloom levels; elsewhere it
// carries only its faint halo of the change).
TEST(DemoFrame, TheBallCastsItsShadowOnTheGround)
{
    DemoRun runs[2]; // without shadow volumes, with them
    ASSERT_EQ(runDemo("demonosv", "", 3, {2}, "-nosv", runs[0]), "");
    ASSERT_EQ(runDemo("demoshadow", "", 3, {2}, "", runs[1]), "");
    const std::vector<unsigned char>&plain = runs[0].frames[0], &shadowed = runs[1].frames[0];
    const int w = runs[0].w, h = runs[0].h;
    int shaded = 0, elsewhere = 0, notDarkened = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(plain[i + size_t(c)] - shadowed[i + size_t(c)]));
            if (most == 0)
                continue;
            // The ball is at about (250, 250) and 20 pixels across.
            if (x < 220 || x >= 280 || y < 260 || y >= 300)
            {
                elsewhere += most > kBloomHalo;
                continue;
            }
            ++shaded;
            for (int c = 0; c < 3; ++c)
            {
                const int lit = plain[i + size_t(c)], dark = shadowed[i + size_t(c)];
                if (dark > lit || std::abs(dark - lit * 7 / 8) > kShadowBloom)
                    ++notDarkened;
            }
        }
    EXPECT_GT(shaded, 300);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(notDarkened, 0);
}

// "-loadtest" loads every level of the table in turn, 50 frames each, and
// ends the program. Two runs write the same frames, the loading thread's side
// frames ("-loadshots") included. The references: the first loading-screen
// frame (demo_loading_frame.png: the dark blue backdrop, the logo at the top
// and the spinner at the bottom right; the level's picture and the caption
// are still fading in) and frame 90 in the second level (demo_yard_frame.png:
// the sand yard with its four coloured posts, seen from its own camera, the
// hero at the yard's "zun01" in the middle, the fence with its shut gate, the
// trough behind it and the hen waiting in the south-west).
//
// The third run reads the levels' group streams ("-stream"), which the build
// recorded from a load test of the disc: the same frames again.
TEST(DemoFrame, TheLoadTestWalksBothLevelsTheSameWayTwice)
{
    const char* const tags[3] = {"demoloadtest", "demoloadtest2", "demoloadtest_stream"};
    DemoRun runs[3];
    for (int run = 0; run < 3; ++run)
    {
        ASSERT_EQ(runDemo(tags[run], "", 0, {2, 90}, run == 2 ? "-loadtest -dic -loadshots -stream" : "-loadtest -dic -loadshots",
                          runs[run]),
                  "");
        // The loading screen's first side frame, after the level's two shots.
        ASSERT_EQ(addDemoShot(runs[run], "load_000000.png"), "");
        const std::string log = runs[run].log();
        const size_t gallery = log.find("Loading level 'levels/gallery'...");
        const size_t yard = log.find("Loading level 'levels/yard'...");
        EXPECT_NE(gallery, std::string::npos);
        EXPECT_NE(yard, std::string::npos);
        EXPECT_LT(gallery, yard);
        // Each level plays the hero its misc.ini names.
        const std::string hero = "- character  'characters\\horseRiding\\DemoHero'...";
        EXPECT_LT(log.find(hero, gallery), yard) << log;
        EXPECT_NE(log.find(hero, yard), std::string::npos) << log;
        // "-dic": the live objects after each load; the test's frame-time
        // summary as it leaves each level.
        EXPECT_LT(log.find("               Actor: instanceCount=", gallery), yard) << log;
        EXPECT_NE(log.find("               Actor: instanceCount=", yard), std::string::npos) << log;
        EXPECT_LT(log.find("FPSINFO:                 levels/gallery: load:", gallery), yard) << log;
    }
    expectSameShots(runs[0], runs[1]);
    {
        SCOPED_TRACE("-stream");
        expectSameShots(runs[0], runs[2]);
    }
    expectDemoReference(runs[0], 2, "demo_loading_frame", kData, "demo_loading_actual");
    // The gallery's frame 2 is the one the first test checks.
    expectDemoReference(runs[0], 0, "demo_frame", kData, "demo_loadtest_actual");
    expectDemoReference(runs[0], 1, "demo_yard_frame", kData, "demo_yard_actual");
}
