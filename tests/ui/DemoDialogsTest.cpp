// The demo disc's dialogs level ("levels/dialogs": the gallery under a hero
// that shows the code-built screens) played under button control on
// tests/ui/data/dialogs_input.pads: the info box opens with its question, a
// line and three options; the stick steps to the third option and A chooses
// it; the box fades out, the credits roll from the English language table
// and A cuts them short. The hero script writes the option it heard and the
// end of the credits to the console. Two runs give the same frames.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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
    const std::string game = binaryDir() + "/main/game";
    const std::string pads = sourceDir() + "/tests/ui/data/dialogs_input.pads";
    const int shots[4] = {60, 95, 450, 520};
    const char* const references[4] = {"dialogs_box_frame", "dialogs_option_frame", "dialogs_credits_frame",
                                       "dialogs_done_frame"};
    std::vector<unsigned char> frames[2][4];
    int w = 0, h = 0;
    for (int run = 0; run < 2; ++run)
    {
        const std::string dir = makeTempDir(run == 0 ? "demodialogs" : "demodialogs2");
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + dir +
                                "' -frames=521 -shotframes=60,95,450,520 -usebuttons -pads='" + pads +
                                "' 'levels\\dialogs' > '" + dir + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
        for (int k = 0; k < 4; ++k)
        {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%06d.png", shots[k]);
            ASSERT_TRUE(readPng(dir + name, frames[run][k], w, h)) << name;
        }
        // The script heard the third option, then the end of the credits.
        std::ifstream in(dir + "/log.txt");
        std::stringstream log;
        log << in.rdbuf();
        const std::string text = log.str();
        const size_t option = text.find("dialogs: option 2\n");
        const size_t finished = text.find("dialogs: credits finished\n");
        ASSERT_NE(option, std::string::npos) << text;
        ASSERT_NE(finished, std::string::npos) << text;
        EXPECT_LT(option, finished);
        EXPECT_EQ(text.find("dialogs: option", option + 1), std::string::npos) << text;
    }
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(frames[0][k], frames[1][k]) << shots[k];
        EXPECT_EQ(compareRgb(frames[0][k], w, h, sourceDir() + "/tests/ui/data/" + references[k] + ".png",
                             binaryDir() + "/" + references[k] + "_actual.png"),
                  "")
            << shots[k];
    }
}
