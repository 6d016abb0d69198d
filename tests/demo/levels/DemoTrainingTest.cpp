// The demo disc's training ride ("levels/training", started by its folder):
// an input script starts the riding horse's canter down the course. The
// row of five stars laid along "+training1" before the first obstacle is
// ridden through star by star, each judged at the right speed, so the row
// ends "perfect", then "allCollected"; the arrows on the ground lead to the
// obstacles and are gone once both are jumped; the computer rider beside
// the course passes its checkpoints 1, 2 and 3 in turn and finishes. Two
// runs give the same frames. The references, from the camera behind the
// start:
//   training_stars_frame.png: the row of stars and the train of arrows
//     ahead of the cantering horse, the rival on the left;
//   training_row_frame.png: the last stars about to be taken, the arrows
//     running on to the first obstacle;
//   training_finish_frame.png: the rival at its last checkpoint, the hero
//     gone over the crest, no arrows left on the ground.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Where `lines` stand in order in text (npos for the first one missing).
bool inOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& l : lines)
    {
        at = text.find(l, at);
        if (at == std::string::npos)
            return false;
        at += l.size();
    }
    return true;
}
} // namespace

TEST(DemoTraining, StarsArrowsAndARivalOnTheTrainingCourse)
{
    const std::vector<int> shots = {60, 150, 519};
    const std::string options = "-easy " + demoPadsOption("demotraining", "40 0 press UP\n42 0 release UP\n");
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demotraining_a", "levels\\training", 520, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    EXPECT_EQ(countOf(log, "training: star taken"), 5) << log;
    EXPECT_TRUE(inOrder(log, {"training: arrows on", "training: stars laid", "training: canter",
                              "training: star taken", "training: perfect", "training: allCollected"}))
        << log;
    EXPECT_EQ(countOf(log, "training: notPerfect"), 0) << log;
    EXPECT_TRUE(inOrder(log, {"training: rival passed 1", "training: rival passed 2", "training: rival passed 3",
                              "training: rival finished"}))
        << log;
    EXPECT_EQ(countOf(log, "training: rival finished"), 1) << log;
    ASSERT_EQ(runDemo("demotraining_b", "levels\\training", 520, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"training_stars_frame", "training_row_frame", "training_finish_frame"},
                     "tests/engine/scene/data");
}
