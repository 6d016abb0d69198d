// The demo disc's stable: the horse, dressed from its bank, starts nervous
// (amplitude 20, the panel's most) and its script settles it to 8 and then
// to 0; the calm-down sign shakes less at each step and stops pulsing once
// the amplitude falls below the panel's minimum.
// References (tests/game/care/data), looked at when they were made:
//   stable_nervous.png (frame 30): the horseshoe sign in the top left
//     corner tilted well over by the shaking, faded by its pulse;
//   stable_calm.png (frame 390): the sign upright and steady.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

TEST(DemoStable, TheCalmDownSignSettlesWithTheHorse)
{
    DemoRun runs[2];
    const std::vector<int> shots = {30, 390};
    ASSERT_EQ(runDemo("demostable_a", "levels\\stable", 391, shots, "-savedir='{dir}/save'", runs[0]), "");
    const std::string log = runs[0].log();
    size_t at = 0;
    for (const char* line : {"stable: the horse is nervous", "stable: calmer", "stable: calm\n"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    ASSERT_EQ(runDemo("demostable_b", "levels\\stable", 391, shots, "-savedir='{dir}/save'", runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"stable_nervous", "stable_calm"}, "tests/game/care/data");
}
