// The quizzes in the demo disc's talk level, played by the input script
// tests/game/screens/data/quizzes.pads while the puppets' dialogue plays on:
// two signposts read (the information panel pops up), the notes book opened
// on the two notes, the third signpost, the blue puppet's waiting icon, its
// quiz (two right answers, the third question timed out), and the browser
// with the second quiz locked.
// References (tests/game/screens/data), looked at when they were made:
//   quizzes_info.png (frame 95): "Answers found 2/3" in its band at the top;
//   quizzes_book_curl.png (frame 150): the book opening, its first sheet
//     mid-curl over the spread with the soft shadows along the fold;
//   quizzes_waiting.png (frame 220): the yellow question-mark icon on the
//     blue puppet, the signposts' icons gone;
//   quizzes_clock.png (frame 1340): the third question ("What does a horse
//     eat most of?") with its clock a third full, the first mark green and
//     the second green;
//   quizzes_browser.png (frame 3300): "Horse care" with 20 of /30, "Show
//     jumping" faded (locked).
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(DemoQuizzes, SignpostsQuizBookAndBrowserInTheTalkLevel)
{
    std::ifstream in(sourceDir() + "/tests/game/screens/data/quizzes.pads");
    const std::string pads((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string options = "-savedir='{dir}/save' " + demoPadsOption("quizzes", pads);
    const std::vector<int> shots = {95, 150, 220, 1340, 3300};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("quizzes_a", "levels\\talk", 3340, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    size_t at = 0;
    for (const char* line : {"quiz: a signpost read", "quiz: a signpost read", "quiz: the book opens",
                             "quiz: the book closes", "quiz: a signpost read", "quiz: the puppet's quiz",
                             // Two right answers of ten points; the third
                             // question ran out of time.
                             "quiz: the quiz ends with 20", "quiz: the browser true", "quiz: browser quiz1",
                             "quiz: the browser false"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(countOf(log, "quiz: a signpost read"), 3) << log;
    // The second quiz is locked: pressing it plays nothing.
    EXPECT_EQ(countOf(log, "quiz: the browser plays quiz"), 0) << log;
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    const char* const references[5] = {"quizzes_info", "quizzes_book_curl", "quizzes_waiting", "quizzes_clock",
                                       "quizzes_browser"};
    for (size_t k = 0; k < shots.size(); ++k)
        expectDemoReference(runs[0], k, references[k], "tests/game/screens/data");
    // A second run as far as the clock (the time-out takes most of the first
    // run's frames) gives the same frames.
    ASSERT_EQ(runDemo("quizzes_b", "levels\\talk", 1341, {95, 150, 220, 1340}, options, runs[1]), "");
    ASSERT_EQ(runs[1].frames.size(), size_t(4));
    for (size_t k = 0; k < 4; ++k)
        EXPECT_TRUE(runs[0].frames[k] == runs[1].frames[k]) << references[k];
}
