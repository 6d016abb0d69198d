// The demo disc's stable: the horse, dressed from its bank, starts nervous
// (amplitude 20, the panel's most) and its script settles it to 8 and then
// to 0; the calm-down sign shakes less at each step and stops pulsing once
// the amplitude falls below the panel's minimum.
// References (tests/game/care/data), looked at when they were made:
//   stable_nervous.png (frame 30): the horseshoe sign in the top left
//     corner tilted well over by the shaking, faded by its pulse;
//   stable_calm.png (frame 390): the sign upright and steady.
// The foal stands at the right behind the horse under the foal-care
// corner: the big heart at the top right, faint while the foal needs all
// its care. The pointer strokes the foal from frame 40 to 300 at an even
// pace: the arrow shows over the foal and small hearts fly from it up and
// to the left into the big heart.
//   stable_hearts.png (frame 250): the arrow over the foal, hearts along
//     their whole flight from the foal to the big heart, none cut off.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

namespace
{
// The pointer strokes to and fro across the foal, then leaves.
std::string strokingPads()
{
    std::string lines;
    float x = 0.62f, d = 0.016f;
    for (int f = 40; f < 300; ++f)
    {
        char line[48];
        std::snprintf(line, sizeof line, "%d 0 pointer %.3f -0.30\n", f, double(x));
        lines += line;
        x += d;
        if (x > 0.78f || x < 0.60f)
            d = -d;
    }
    return lines + "300 0 pointer off\n";
}
} // namespace

TEST(DemoStable, TheCalmDownSignSettlesWithTheHorseAndTheFoalsHeartsFly)
{
    DemoRun runs[2];
    const std::vector<int> shots = {30, 250, 390};
    const std::string options = "-savedir='{dir}/save' " + demoPadsOption("demostable", strokingPads());
    ASSERT_EQ(runDemo("demostable_a", "levels\\stable", 391, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    size_t at = 0;
    EXPECT_NE(log.find("stable: the first heart reaches the foal's heart"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    for (const char* line : {"stable: the horse is nervous", "stable: calmer", "stable: calm\n"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    ASSERT_EQ(runDemo("demostable_b", "levels\\stable", 391, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1], {"stable_nervous", "stable_hearts", "stable_calm"}, "tests/game/care/data");
}
