// The cross-country course as a new player meets it, played through the
// game on the demo disc with input scripts built below (the pointer from -1
// to 1, x right and y down; 60 frames a second). The first run starts a new
// game as the road test does (the rider "Rosa" in the first slot), chooses
// the first event's cross-country on the hub, and rides it: no take-off is
// asked at the first fence twice, two refusals of 20 penalties each, the
// horse put back both times; then A every few frames takes off at each
// fence, the horse canters on through the finish, and the ride, slowed by
// the refusals past the optimum time of 60 s, also earns time faults. The
// board shows the result, the game is saved into the slot, the hub comes
// back and C on the Nunchuk opens the results table with the ride's row. The
// second run, over the same save folder, loads the slot and finds the same
// row in the results table.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The front end, as the game opens with no level.
const char* const kXcFrontEnd = "scripts/demo/frontend.def";

// Rosa is made in the first slot and opens the hub (newRiderToHub). The
// pointer chooses the first event's cross-country. On the course Up starts
// the canter; the first fence is not taken off at, a refusal, and the horse
// is put back behind it; Up, and a second refusal there; Up again, and A
// every few frames takes off at each fence as the horse reaches it, up to
// the last. Back on the hub C on the Nunchuk opens the results, whose OK
// closes them.
std::string crossCountryFirstRun()
{
    DemoPads p;
    p.newRiderToHub();
    p.click(780, -0.69f, -0.092f);
    p.add(800, "pointer off");
    p.press(920, "UP");
    p.press(1370, "UP");
    p.press(1870, "UP");
    for (int f = 1880; f < 4600; f += 6)
        p.press(f, "A");
    p.add(5050, "nunchuk on");
    p.press(5070, "C");
    p.click(5570, 0.709f, 0.625f);
    return p.text();
}

// Rosa's game loaded from her stand into the hub (loadFirstRiderToHub); C on
// the Nunchuk opens the results.
std::string crossCountrySecondRun()
{
    DemoPads p;
    p.loadFirstRiderToHub();
    p.add(600, "nunchuk on");
    p.press(620, "C");
    return p.text();
}

// The whole "-textbounds" log of a run.
std::string textBoundsLog(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

// The references of the first run (tests/game/career/data):
//   xc_start_frame.png (frame 880): from the camera beside the first fence,
//     looking back across it, the log fence and its white flag, the horse
//     behind it and the rival beside the course by its blue checkpoint
//     flag, under the hint naming the keys, the stopwatch at nought;
//   xc_course_frame.png (frame 2960): the horse before the stone wall down
//     the far side of the hill, the rolling ground and the trees beyond the
//     side posts, the rival beside the course, the stopwatch and the place;
//   xc_board_frame.png (frame 4900): the event's board under "No medal this
//     time.": the time, the fences' 40 penalties, the 2 time faults and the
//     cross-country skill gained, "Saved." at the top left;
// and of the second run:
//   xc_results_frame.png (frame 1100): the results table of the loaded
//     game, its row for the Spring Meeting's cross-country: its time and faults.
TEST(DemoCrossCountry, ANewRiderRidesTheCourseToItsResultAndFindsItSaved)
{
    const std::string saves = makeTempDir("xcsaves");
    const std::string texts = textBoundsPath("xcFirst");
    DemoRun first;
    ASSERT_EQ(runDemo("democrosscountry", kXcFrontEnd, 5700, {880, 2960, 4900},
                      "-savedir='" + saves + "' -textbounds='" + texts + "' " +
                          demoPadsOption("democrosscountrypads", crossCountryFirstRun()),
                      first),
              "");
    const std::string log = first.log();
    EXPECT_EQ(missingStep(log, {"new rider: saved in slot 0\n", "Loading level 'levels/hub'", "hub: contest C1\n",
                                "Loading level 'levels/crosscountry'", "crosscountry: go\n",
                                "crosscountry: refusal 1\n", "crosscountry: back on the course\n",
                                "crosscountry: refusal 2\n", "crosscountry: back on the course\n",
                                "crosscountry: to the finish\n", "crosscountry: through the finish\n",
                                "crosscountry: saved\n", "crosscountry: finished in ", "crosscountry: scoreboard\n",
                                "Loading level 'levels/hub'", "hub: results\n", "hub: results closed\n"}),
              "")
        << log;
    // Six clear jumps after the refusals; the horse never left the course.
    EXPECT_NE(log.find("right jumps 6.000000 penalties 0.000000"), std::string::npos) << log;
    EXPECT_EQ(log.find("crosscountry: off the course"), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "hub: contest C1"), 1) << log;
    // The board's picture was read with the level, not as the ride ended.
    EXPECT_EQ(countOf(log, " in RUNTIME."), 0) << log;

    // 20 for each refusal, and 0.4 a second over the optimum time of 60 s,
    // rounded up to whole faults.
    const size_t finished = log.find("crosscountry: finished in ");
    ASSERT_NE(finished, std::string::npos) << log;
    float seconds = 0.0f, faults = 0.0f, medal = 0.0f;
    ASSERT_EQ(std::sscanf(log.c_str() + finished, "crosscountry: finished in %f s, faults %f, medal %f", &seconds,
                          &faults, &medal),
              3);
    ASSERT_GT(seconds, 60.0f);
    const float timeFaults = std::ceil(0.4f * (seconds - 60.0f));
    EXPECT_GE(timeFaults, 1.0f);
    EXPECT_EQ(faults, 40.0f + timeFaults);
    // Time plus penalties lies past the bronze medal's 72 s.
    EXPECT_EQ(medal, 3.0f);

    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f, {"Championship news"}), "");
    const std::string shown = textBoundsLog(texts);
    for (const char* line : {"\"A refusal: 20 penalties. You ", "\"Through the finish\"", "\"Time faults\"",
                             "\"No medal this time.\""})
        EXPECT_NE(shown.find(line), std::string::npos) << line;
    // A ride that wins no medal raises no skill.
    EXPECT_EQ(shown.find("skill increased"), std::string::npos);
    // The hint names the remote's controls, as the input script plays it.
    EXPECT_NE(log.find("_textToDisplayCross up: canter. Stick: steer. A in front of a fence: jump."), std::string::npos)
        << log;
    EXPECT_EQ(shown.find('#'), std::string::npos);
    std::remove(texts.c_str());
    const char* const firstFrames[] = {"xc_start_frame", "xc_course_frame", "xc_board_frame"};
    for (size_t k = 0; k < 3; ++k)
        expectDemoReference(first, k, firstFrames[k], "tests/game/career/data");

    // The results table's row: the time as kept (down to hundredths) and
    // the penalties, apart (their sum is no number of points).
    char total[48];
    std::snprintf(total, sizeof total, "\"%.2f s, %d faults\"", double(std::floor(seconds * 100.0f) / 100.0f),
                  int(faults));

    // The second run loads what the first one saved.
    const std::string again = textBoundsPath("xcSecond");
    DemoRun second;
    ASSERT_EQ(runDemo("democrosscountry2", kXcFrontEnd, 1101, {1100},
                      "-savedir='" + saves + "' -textbounds='" + again + "' " +
                          demoPadsOption("democrosscountrypads2", crossCountrySecondRun()),
                      second),
              "");
    const std::string loaded = second.log();
    EXPECT_EQ(missingStep(loaded, {"eMemoryCard::loadSlotAndDeserialize(0)", "Loading level 'levels/hub'",
                                   "hub: results\n"}),
              "")
        << loaded;
    EXPECT_EQ(textsOutOfThePicture(again, 14.0f, {"Championship news"}), "");
    EXPECT_NE(textBoundsLog(again).find(total), std::string::npos) << total;
    std::remove(again.c_str());
    expectDemoReference(second, 0, "xc_results_frame", "tests/game/career/data");
}

// Ridden off the course, the horse is put back on it: Up starts the canter
// and the stick turns the horse left for a moment, off across the course,
// past the rival and out beyond the white side posts; there the ride puts
// it back before the first fence, standing, with no penalty. Up canters on
// and A takes off at the fence: the horse stands on the course's ground.
TEST(DemoCrossCountry, AHorseOffTheCourseIsPutBackOnIt)
{
    DemoPads p;
    p.add(0, "nunchuk on");
    p.press(40, "UP");
    p.add(100, "stick -1 0");
    p.add(150, "stick 0 0");
    p.press(800, "UP");
    for (int f = 810; f < 1300; f += 6)
        p.press(f, "A");
    DemoRun run;
    ASSERT_EQ(runDemo("democrosscountryoff", "levels\\crosscountry", 1300, {},
                      demoPadsOption("democrosscountryoffpads", p.text()), run),
              "");
    const std::string log = run.log();
    EXPECT_EQ(missingStep(log, {"crosscountry: go\n", "crosscountry: off the course\n",
                                "crosscountry: back on the course\n", "crosscountry: canter\n",
                                "crosscountry: take-off\n",
                                "landed, good 1.000000 right jumps 1.000000 penalties 0.000000 ;"}),
              "")
        << log;
    EXPECT_EQ(countOf(log, "crosscountry: off the course"), 1) << log;
    EXPECT_EQ(log.find("crosscountry: refusal"), std::string::npos) << log;
}
