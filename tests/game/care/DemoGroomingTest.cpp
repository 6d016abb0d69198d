// The demo disc's grooming level: the horse dressed from its bank and dirty
// all over; A brushes two spots, A feeds an apple, A starts the stroke (the
// pointer stroking across the screen sends hearts flying into the stroking
// meter), then the hose washes the near flank and the meters are saved.
// References (tests/game/care/data), looked at when they were made:
//   grooming_dirty.png (frame 30): the horse's body under mottled brown
//     dirt, the activities' three icons at the bottom left, the three
//     meters at the lower right all but empty (each need at 80);
//   grooming_brushed.png (frame 135): two brushed streaks across the body
//     show the bay coat through the dirt, the brushing meter full;
//   grooming_hearts.png (frame 230): pink hearts flying from the horse's
//     belly towards the meters under the pointer's strokes, the feeding
//     meter half full after the apple;
//   grooming_washed.png (frame 450): a washed patch on the near flank where
//     the hose's drops landed, the last drops splashing;
//   grooming_reset.png (frame 619, after the reset): the horse dirty again,
//     the brushing and feeding meters as they were saved.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <string>

namespace
{
// A (twice) brushes and feeds, A starts the stroke, and the pointer strokes
// to and fro across the horse for a second and a half, fast enough for good
// hearts, then leaves the screen by its corner (clear of the HOME menu's
// entries, which a pointer kept over one would choose).
std::string groomingPads(const std::string& more = "")
{
    std::string lines = "40 0 press A\n42 0 release A\n140 0 press A\n142 0 release A\n"
                        "170 0 press A\n172 0 release A\n";
    float x = -0.3f, d = 0.016f;
    for (int f = 172; f < 262; ++f)
    {
        char line[48];
        std::snprintf(line, sizeof line, "%d 0 pointer %.3f 0.1\n", f, double(x));
        lines += line;
        x += d;
        if (x > 0.3f || x < -0.3f)
            d = -d;
    }
    // The pointer leaves the screen after the stroke.
    return lines + "262 0 pointer 0.95 0.95\n263 0 pointer off\n" + more;
}
} // namespace

TEST(DemoGrooming, BrushFeedStrokeAndWashTheHorse)
{
    const std::string options = "-savedir='{dir}/save' " + demoPadsOption("demogrooming", groomingPads());
    const std::vector<int> shots = {30, 135, 230, 450};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demogrooming_a", "levels\\grooming", 451, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    size_t at = 0;
    for (const char* line : {"grooming: the horse is dirty", "grooming: brushing", "grooming: two spots brushed",
                             "grooming: an apple eaten", "grooming: stroking", "grooming: washing",
                             "grooming: the water reaches the flank", "grooming: washed", "grooming: saved"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    ASSERT_EQ(runDemo("demogrooming_b", "levels\\grooming", 451, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"grooming_dirty", "grooming_brushed", "grooming_hearts", "grooming_washed"},
                     "tests/game/care/data");
}

// After the washing the horse saves the meters into slot 0; HOME's Reset
// starts the game again, the level loads the save and begins again: the
// horse is dirty again, but the three meters stand where the care left
// them, not at the level's first values.
TEST(DemoGrooming, TheMetersComeBackAfterAReset)
{
    const std::string options =
        "-savedir='{dir}/save' " +
        demoPadsOption("demogrooming_reset", groomingPads("460 0 press HOME\n461 0 release HOME\n"
                                                          "463 0 press DOWN\n464 0 release DOWN\n"
                                                          "466 0 press A\n467 0 release A\n"));
    DemoRun run;
    ASSERT_EQ(runDemo("demogrooming_reset", "levels\\grooming", 620, {450, 619}, options, run), "");
    const std::string log = run.log();
    size_t at = log.find("grooming: saved");
    for (const char* line : {"Reseting...", "eMemoryCard::loadSlotAndDeserialize(0)", "grooming: the saved meters",
                             "Loading level 'levels\\grooming'", "grooming: the horse is dirty"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(countOf(log, "grooming: the saved meters"), 1) << log;
    expectDemoReference(run, 0, "grooming_washed", "tests/game/care/data", "grooming_reset_before_actual");
    expectDemoReference(run, 1, "grooming_reset", "tests/game/care/data", "grooming_reset_after_actual");
}
