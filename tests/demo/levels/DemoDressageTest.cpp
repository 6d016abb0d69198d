// The demo disc's dressage arena ("levels/dressage"), started by its folder
// and ridden as a player rides it, the remote moved as the window's gesture
// keys move it (T flicks its tip up, V swings it left and so on). Up walks
// on (the first star is taken at the walk: off the pace, and the line asks
// for the trot), Up again trots; the judge's figures come one after another:
// the up arrow is answered with a flick up and the left arrow with a swing
// to the left, both performed; the down arrow gets a flick up, which leaves
// it waiting until its time runs out; the right arrow is answered with a
// swing to the right; the last up arrow is left alone. A canter takes two
// stars too fast, Down trots again. At F the horse halts: 3 figures and 17
// stars at the trot make 70 points, a gold medal against the target of 70,
// saved into the slot, on the event's board; then the game goes to the hub.
// Each verdict sounds, and a wrong movement makes none.
// The references:
//   dressage_arena_frame.png (frame 30): the arena from behind A before the
//     start: the sand in its white boards, the letters round it, the figure
//     chalked on the sand with its stars along it, the horse at A, the hint
//     naming the keys and the test's 90 s on the clock;
//   dressage_slow_frame.png (frame 240): behind the horse at the walk, the
//     up arrow performed under its green ring, the figures' hint naming
//     the remote's flicks and swings (the run plays the remote; a window
//     names T, G, V and B), and "Too slow" in the line at the top;
//   dressage_failed_frame.png (frame 1095): the down arrow under the red
//     cross of a figure out of time, on the turn at C;
//   dressage_fast_frame.png (frame 1450): at the canter, "Too fast" in the
//     line;
//   dressage_board_frame.png (frame 2450): the event's board over the
//     arena: 70 points, 3 figures, the grade A+, the dressage skill and the
//     tailcoat won, under the gold medal's hint and "Saved.".
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(DemoDressage, TheTestIsRiddenToItsPointsAndTheBoard)
{
    // The figures come from frame 181 (two seconds after the walk on), one
    // every 360 frames; each is answered 40 frames after it appears.
    DemoPads pads;
    pads.add(0, "acc 0 -1 0");
    pads.press(60, "UP");
    pads.press(320, "UP");
    pads.press(1400, "UP");
    pads.press(1560, "DOWN");
    pads.gestureKey(221, 'T');
    pads.gestureKey(581, 'V');
    pads.gestureKey(941, 'T');
    pads.gestureKey(1301, 'B');
    const std::string saves = makeTempDir("dressagesaves");
    const std::string texts = textBoundsPath("dressageArena");
    DemoRun run;
    ASSERT_EQ(runDemo("demodressage", "levels\\dressage", 2650, {30, 240, 1095, 1450, 2450},
                      demoPadsOption("demodressage", pads.text()) + " -savedir='" + saves + "' -wav='{dir}/out.wav'" +
                          " -textbounds='" + texts + "'",
                      run),
              "");
    // The arena's texts and the hub's stay inside the picture (the hub's
    // news scrolls in sideways).
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f, {"Championship news"}), "");
    // The hints name the remote's controls, as the input script plays it:
    // the line at the top as drawn, the hint panel's as it is written.
    const std::string log = run.log();
    {
        std::ifstream in(texts);
        const std::string drawn((std::istreambuf_iterator<char>(in)), {});
        for (const char* hint : {"\"Too slow: Cross up to trot\"", "\"Too fast: Cross down to trot\""})
            EXPECT_NE(drawn.find(hint), std::string::npos) << hint;
        EXPECT_EQ(drawn.find("#"), std::string::npos);
        for (const char* hint :
             {"_textToDisplayCross up: walk on, again: trot.",
              "_textToDisplayFigures: Flick up, Flick down: flick the remote up, down; Swing left, Swing right: swing"})
            EXPECT_NE(log.find(hint), std::string::npos) << hint << "\n" << log;
    }
    std::remove(texts.c_str());
    EXPECT_EQ(missingStep(log, {"dressage: at A\n",
                                "dressage: walk\n",
                                "dressage: the figures begin\n",
                                "dressage: star off the pace\n",
                                "dressage: faster\n",
                                "dressage: figure performed, 1\n",
                                "dressage: trot\n",
                                "dressage: figure performed, 2\n",
                                "dressage: figure performed, 3\n",
                                "dressage: canter\n",
                                "dressage: slower\n",
                                "dressage: trot\n",
                                "dressage: all the stars taken\n",
                                "dressage: the figure ridden\n",
                                "dressage: saved\n",
                                "dressage: finished, figures performed 3\n",
                                "dressage: stars at the trot 17\n",
                                "dressage: points 70\n",
                                "dressage: medal 0\n",
                                "dressage: scoreboard\n",
                                "Loading level 'levels/hub'"}),
              "")
        << log;
    EXPECT_EQ(countOf(log, "dressage: figure performed"), 3) << log;
    EXPECT_EQ(countOf(log, "dressage: star off the pace"), 3) << log;
    EXPECT_EQ(countOf(log, "dressage: star at the trot"), 17) << log;
    // The stars lie along the whole figure: none is left at its end.
    EXPECT_EQ(log.find("DEADLOCK"), std::string::npos) << log;

    // Sixty frames a second: the performed up arrow, left arrow and right
    // arrow and the down arrow out of time sound in their tenths; nothing
    // sounds while the down arrow waits, the flick up it got included.
    const std::vector<int> peaks = wavPeaksPerTenth(run.dir + "/out.wav");
    ASSERT_GE(peaks.size(), 220u);
    for (size_t tenth : {37u, 97u, 181u, 217u})
        EXPECT_GT(peaks[tenth], 3000) << "no verdict heard at tenth " << tenth;
    for (size_t tenth = 152; tenth < 180; ++tenth)
        EXPECT_LT(peaks[tenth], 300) << "a sound at tenth " << tenth;

    const char* const references[] = {"dressage_arena_frame", "dressage_slow_frame", "dressage_failed_frame",
                                      "dressage_fast_frame", "dressage_board_frame"};
    for (size_t k = 0; k < 5; ++k)
        expectDemoReference(run, k, references[k], "tests/engine/scene/data");
}
