// The demo disc's dressing level: the rider and the horse dressed from the
// disc's banks at launch, then, on A, in the blue jacket and the chestnut
// coat of their banks' records, and on B in random choices of their banks;
// each dressing is saved, and the saved looks come back after a reset.
// References (tests/game/custom/data), looked at when they were made:
//   dressing_start.png (frame 30): the rider of "My_Avatar" in a red jacket,
//     a yellow top, brown shorts and dark boots beside the bay horse of
//     "My_Horse" with its dark mane and tail;
//   dressing_a.png (frame 70): the rider blond in a blue jacket and a teal
//     polo; the horse chestnut with a flaxen mane and tail, a white blaze
//     and white socks cut into stripes by their mask;
//   dressing_b.png (frame 110), after B's random draws: the rider
//     red-haired in a crimson jacket, a purple sweater, white breeches and
//     brown boots; the horse bay with a white blaze, a dark mane and a
//     flaxen tail.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

TEST(DemoDressing, ADressesTheRiderAndTheHorseAnewAndBAtRandom)
{
    const std::string options =
        demoPadsOption("demodressing", "40 0 press A\n42 0 release A\n80 0 press B\n82 0 release B\n");
    const std::vector<int> shots = {30, 70, 110};
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demodressing_a", "levels\\dressing", 111, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    EXPECT_NE(log.find(" LOAD CUSTOMISATION BANK characters\\Rivuz\\_customization\\bank_low.car"), std::string::npos)
        << log;
    // The level's load reports the customisations of its launch.
    EXPECT_NE(log.find("INFO: eCustomisationController.dumpProcessingTime(): 2 customizations"), std::string::npos)
        << log;
    EXPECT_EQ(countOf(log, "dressing: Rider_Blue"), 1) << log;
    EXPECT_EQ(countOf(log, "dressing: Horse_Chestnut"), 1) << log;
    EXPECT_EQ(countOf(log, "dressing: random"), 2) << log;
    ASSERT_EQ(runDemo("demodressing_b", "levels\\dressing", 111, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"dressing_start", "dressing_a", "dressing_b"}, "tests/game/custom/data");
}

// A dresses both in their records and the rider saves both looks into slot 0
// of the run's save folder; HOME's Reset then starts the game again, where
// the level loads the save and begins again in the saved looks: the frame
// after the reset is dressing_a.png again, not the bank's first looks.
TEST(DemoDressing, TheSavedLooksComeBackAfterAReset)
{
    const std::string options =
        "-savedir='{dir}/save' " +
        demoPadsOption("demodressing_reset", "40 0 press A\n42 0 release A\n80 0 press HOME\n81 0 release HOME\n"
                                             "83 0 press DOWN\n84 0 release DOWN\n86 0 press A\n87 0 release A\n");
    DemoRun run;
    ASSERT_EQ(runDemo("demodressing_reset", "levels\\dressing", 220, {70, 219}, options, run), "");
    const std::string log = run.log();
    size_t at = log.find("dressing: Horse_Chestnut");
    for (const char* line : {"END: saveGame( 0 )", "dressing: saved", "Reseting...",
                             "eMemoryCard::loadSlotAndDeserialize(0)", "dressing: the saved looks",
                             "Loading level 'levels\\dressing'"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(countOf(log, "BGN: saveGame("), 1) << log;
    EXPECT_EQ(countOf(log, "dressing: the saved looks"), 1) << log;
    expectDemoReference(run, 0, "dressing_a", "tests/game/custom/data", "dressing_reset_before_actual");
    expectDemoReference(run, 1, "dressing_a", "tests/game/custom/data", "dressing_reset_after_actual");
}
