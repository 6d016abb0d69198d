// The demo disc's dialogs level ("levels/dialogs": the gallery under a hero
// that shows the code-built screens) played under button control on
// tests/engine/ui/data/dialogs_input.pads: the info box opens with its question, a
// line and three options; the stick steps to the third option and A chooses
// it; the box fades out, the credits roll from the English language table
// and A cuts them short. The hero script writes the option it heard and the
// end of the credits to the console. Two runs give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The references show the gallery from its camera with:
//   dialogs_box_frame.png (frame 60): the blue striped dialog frame with a
//     cream rounded border in the lower middle, "Where shall we ride
//     today?" at its top over the separator line, the options "To the
//     yard", "Round the course" and "Show me the credits" in white (the
//     first one selected, at its plain size); "A: choose" small in the
//     bottom right corner;
//   dialogs_option_frame.png (frame 95): the same box with the third
//     option, "Show me the credits", selected and grown;
//   dialogs_credits_frame.png (frame 450): the box gone, the credits
//     rolling up the middle: the title "The Riding Gallery", the subtitle
//     "Programming" and "The engine team" below it;
//   dialogs_done_frame.png (frame 520): the credits cut short by A at frame
//     480 and faded out: the gallery alone.
TEST(DemoDialogs, TheBoxsThirdOptionThenTheCreditsOnThePad)
{
    const std::string options = "-usebuttons -pads='" + sourceDir() + "/tests/engine/ui/data/dialogs_input.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demodialogs" : "demodialogs2", "levels\\dialogs", 521, {60, 95, 450, 520},
                          options, runs[run]),
                  "");
        // The script heard the third option, then the end of the credits.
        const std::string text = runs[run].log();
        const size_t option = text.find("dialogs: option 2\n");
        const size_t finished = text.find("dialogs: credits finished\n");
        ASSERT_NE(option, std::string::npos) << text;
        ASSERT_NE(finished, std::string::npos) << text;
        EXPECT_LT(option, finished);
        EXPECT_EQ(text.find("dialogs: option", option + 1), std::string::npos) << text;
    }
    expectDemoFrames(runs[0], runs[1],
                     {"dialogs_box_frame", "dialogs_option_frame", "dialogs_credits_frame", "dialogs_done_frame"},
                     "tests/engine/ui/data");
}
