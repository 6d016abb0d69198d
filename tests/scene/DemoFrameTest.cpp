// The game on the demo disc, headless: it boots into the first level of the
// disc's level table, the gallery, whose camera node shows it pixel for pixel
// as in the reference kept beside this test.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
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
    const std::string game = binaryDir() + "/main/game";
    ASSERT_TRUE(std::filesystem::exists(game)) << game;
    const std::string shots = makeTempDir("demoframe");
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + shots +
                            "' -frames=3 > '" + shots + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << shots << "/log.txt";

    int w = 0, h = 0;
    std::vector<unsigned char> got;
    const std::string frame = shots + "/frame_000002.png";
    ASSERT_TRUE(readPng(frame, got, w, h)) << frame;
    const std::string actual = binaryDir() + "/demo_frame_actual.png";
    std::filesystem::copy_file(frame, actual, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(compareRgb(got, w, h, sourceDir() + "/tests/scene/data/demo_frame.png", actual), "");
}

// The level's ball falls onto the ground, stepped by the physics world every
// frame, and comes to rest there; the run is the same as the one above.
TEST(DemoFrame, TheBallFallsAndComesToRest)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string shots = makeTempDir("demoball");
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + shots +
                            "' -frames=80 -shotframes=2,60,79 > '" + shots + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << shots << "/log.txt";
    std::vector<unsigned char> early, rest, last;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(shots + "/frame_000002.png", early, w, h));
    ASSERT_TRUE(readPng(shots + "/frame_000060.png", rest, w, h));
    ASSERT_TRUE(readPng(shots + "/frame_000079.png", last, w, h));
    // Two runs give the same frames: this one's frame 2 is the reference.
    EXPECT_EQ(compareRgb(early, w, h, sourceDir() + "/tests/scene/data/demo_frame.png",
                         binaryDir() + "/demo_ball_actual.png"),
              "");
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
    const std::string game = binaryDir() + "/main/game";
    const std::string shots = makeTempDir("demowalker");
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + shots +
                            "' -frames=61 -shotframes=2,60 > '" + shots + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << shots << "/log.txt";
    std::vector<unsigned char> inside, away;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(shots + "/frame_000002.png", inside, w, h));
    ASSERT_TRUE(readPng(shots + "/frame_000060.png", away, w, h));
    EXPECT_EQ(compareRgb(away, w, h, sourceDir() + "/tests/scene/data/demo_walker_frame.png",
                         binaryDir() + "/demo_walker_actual.png"),
              "");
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
    const std::string game = binaryDir() + "/main/game";
    std::vector<unsigned char> early, late, again;
    int w = 0, h = 0;
    for (int run = 0; run < 2; ++run)
    {
        const std::string shots = makeTempDir(run == 0 ? "demoscripts" : "demoscripts2");
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + shots +
                                "' -frames=91 -shotframes=2,90 > '" + shots + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << shots << "/log.txt";
        if (run == 0)
        {
            ASSERT_TRUE(readPng(shots + "/frame_000002.png", early, w, h));
            ASSERT_TRUE(readPng(shots + "/frame_000090.png", late, w, h));
        }
        else
            ASSERT_TRUE(readPng(shots + "/frame_000090.png", again, w, h));
    }
    EXPECT_EQ(late, again);
    EXPECT_EQ(compareRgb(late, w, h, sourceDir() + "/tests/scene/data/demo_scripts_frame.png",
                         binaryDir() + "/demo_scripts_actual.png"),
              "");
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

// The scripted actors answer the player's remote (tests/scene/data/
// demo_input.pads): the stick pushed far from frame 5 speeds the slow
// spinner up, A at frame 15 rings the bell before the spinner does, and a
// shake at frame 40 makes the looker look round long before its while is
// over. Against a run without input, each actor changes from its moment on
// and nothing else does; two runs give the same frames, and frame 50, where
// all three have answered, is the reference.
TEST(DemoFrame, TheScriptedActorsAnswerThePlayersRemote)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string pads = sourceDir() + "/tests/scene/data/demo_input.pads";
    const int shots[3] = {14, 28, 50};
    std::vector<unsigned char> frames[3][3]; // run (input, input again, none) x shot
    int w = 0, h = 0;
    for (int run = 0; run < 3; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demoinput" : (run == 1 ? "demoinput2" : "demonoinput"));
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir +
                                "' -frames=51 -shotframes=14,28,50" + (run < 2 ? " -pads='" + pads + "'" : "") +
                                " > '" + dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < 3; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%06d.png", shots[k]);
            ASSERT_TRUE(readPng(dir + name, frames[run][k], w, h)) << name;
        }
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(frames[0][k], frames[1][k]) << shots[k];
    EXPECT_EQ(compareRgb(frames[0][2], w, h, sourceDir() + "/tests/scene/data/demo_input_frame.png",
                         binaryDir() + "/demo_input_actual.png"),
              "");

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
    auto changes = [&](int k, int counts[4]) {
        counts[0] = counts[1] = counts[2] = counts[3] = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
                bool changed = false;
                for (int c = 0; c < 3; ++c)
                    changed |= std::abs(frames[0][k][i + size_t(c)] - frames[2][k][i + size_t(c)]) > kBloomHalo;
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
    for (int k = 0; k < 3; ++k)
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
    const std::string game = binaryDir() + "/main/game";
    std::vector<unsigned char> frames[2];
    int w = 0, h = 0;
    for (int k = 0; k < 2; ++k)
    {
        const std::string shots = makeTempDir(k ? "demoshadow" : "demonosv");
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + shots + "' -frames=3" +
                                (k ? "" : " -nosv") + " > '" + shots + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << shots << "/log.txt";
        ASSERT_TRUE(readPng(shots + "/frame_000002.png", frames[k], w, h));
    }
    int shaded = 0, elsewhere = 0, notDarkened = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(frames[0][i + size_t(c)] - frames[1][i + size_t(c)]));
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
                const int lit = frames[0][i + size_t(c)], dark = frames[1][i + size_t(c)];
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
// the sand yard with its four coloured posts, seen from its own camera, and
// the hero at the yard's "zun01" in the middle).
//
// The third run reads the levels' group streams ("-stream"), which the build
// recorded from a load test of the disc: the same frames again.
TEST(DemoFrame, TheLoadTestWalksBothLevelsTheSameWayTwice)
{
    const std::string game = binaryDir() + "/main/game";
    const char* const names[3] = {"/load_000000.png", "/frame_000002.png", "/frame_000090.png"};
    const char* const runs[3] = {"demoloadtest", "demoloadtest2", "demoloadtest_stream"};
    std::vector<unsigned char> frames[3][3];
    int w = 0, h = 0;
    for (int run = 0; run < 3; ++run)
    {
        const std::string shots = makeTempDir(runs[run]);
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + shots +
                                "' -frames=0 -loadtest -dic -loadshots -shotframes=2,90" +
                                (run == 2 ? " -stream" : "") + " > '" + shots + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << shots << "/log.txt";
        const std::string log = readText(shots + "/log.txt");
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
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(readPng(shots + names[k], frames[run][k], w, h)) << names[k];
    }
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(frames[0][k], frames[1][k]) << names[k];
        EXPECT_EQ(frames[0][k], frames[2][k]) << names[k] << " (-stream)";
    }
    EXPECT_EQ(compareRgb(frames[0][0], w, h, sourceDir() + "/tests/scene/data/demo_loading_frame.png",
                         binaryDir() + "/demo_loading_actual.png"),
              "");
    // The gallery's frame 2 is the one the first test checks.
    EXPECT_EQ(compareRgb(frames[0][1], w, h, sourceDir() + "/tests/scene/data/demo_frame.png",
                         binaryDir() + "/demo_loadtest_actual.png"),
              "");
    EXPECT_EQ(compareRgb(frames[0][2], w, h, sourceDir() + "/tests/scene/data/demo_yard_frame.png",
                         binaryDir() + "/demo_yard_actual.png"),
              "");
}
