// The demo disc's stable. When it first begins, the crossbreeding menu
// stages the foal and a second horse (the foal takes coat, leg pattern, eyes
// and tail from the player's chestnut horse, head pattern, mane and coat
// pattern from the second); the pointer presses "next" twice and then OK,
// which saves the game and begins the stable again with its foal in the
// bred look. There the horse, dressed from its bank, starts nervous
// (amplitude 20, the panel's most) and its script settles it to 8 and then
// to 0, the calm-down sign shaking less at each step and no longer pulsing
// below the panel's minimum; the pointer strokes the horse, and the
// rider's hand behind it follows the stroke along the horse's back; then
// the pointer strokes the foal until its big heart is full.
// References (tests/game/care/data), looked at when they were made:
//   stable_breeding.png (frame 240): the menu's stall panel with "next" (a
//     blue plate with an arrow) and OK (a green plate with a tick) at the
//     bottom left; at the bottom right the staged foal, small, chestnut
//     with white socks, and nearer the second horse, golden; the stable
//     behind them.
//   stable_nervous.png (frame 300): the horseshoe sign in the top left
//     corner tilted by the shaking; the rider's head and blue coat above
//     the horse's back, her hand on the back near the neck; the bred foal
//     at the right, chestnut with white socks, under the faint big heart.
//   stable_hand.png (frame 415): the pointer at mid-height, the hand a
//     third of the way from the neck along the back, the sign calmer.
//   stable_hearts.png (frame 1030): small hearts along their flight from
//     the foal up and to the left into the big heart, which is red about
//     half way up from its tip; the yellow arrow over the foal.
//   stable_calm.png (frame 1590): the sign upright and steady, the big
//     heart full, the arrow over the foal where the pointer left it.
#include "support/DemoRun.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

namespace
{
// The menu: "next" twice, then OK.
const char* const kBreeding = "170 0 pointer -0.66 0.42\n175 0 press A\n177 0 release A\n"
                              "200 0 press A\n202 0 release A\n"
                              "245 0 pointer -0.67 0.76\n250 0 press A\n252 0 release A\n255 0 pointer off\n";
} // namespace

TEST(DemoStable, TheFoalIsBredAndCaredForWhileTheHorseSettlesUnderTheHand)
{
    DemoRun runs[2];
    const std::vector<int> shots = {240, 300, 415, 1030, 1590};
    // stable.pads: the menu as kBreeding presses it; after the stable begins
    // again (frame 272) the pointer strokes the horse from the bottom of the
    // screen to the top, then to and fro across the foal.
    const std::string options = "-savedir='{dir}/save' -pads='" + sourceDir() + "/tests/game/care/data/stable.pads'";
    ASSERT_EQ(runDemo("demostable_a", "levels\\stable", 1591, shots, options, runs[0]), "");
    const std::string log = runs[0].log();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "stable: next"), 2) << log;
    size_t at = 0;
    for (const char* line :
         {"stable: the crossbreeding menu", "stable: the foal is kept", "stable: saved", "stable: the horse is nervous",
          "stable: the foal is bred", "stable: calmer", "stable: calm\n",
          "stable: the first heart reaches the foal's heart", "stable: the foal's heart is half full",
          "stable: the foal's heart is full"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    ASSERT_EQ(runDemo("demostable_b", "levels\\stable", 1591, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1],
                     {"stable_breeding", "stable_nervous", "stable_hand", "stable_hearts", "stable_calm"},
                     "tests/game/care/data");
}

// OK saves the bred foal into slot 0 of the run's save folder; HOME's Reset
// then starts the game again, the stable loads that save and begins once
// more, its foal in the bred look: in the frame as long after that
// beginning as stable_nervous.png is after the first, the foal is that
// picture's foal again, not the bank's first look (a bay without socks).
// The rest of the frame differs: the reset put the pointer, and so the
// rider's hand, elsewhere, and the sign's shaking draws other numbers.
TEST(DemoStable, TheBredFoalComesBackAfterAReset)
{
    const std::string options =
        "-savedir='{dir}/save' " +
        demoPadsOption("demostable_reset", std::string(kBreeding) + "300 0 press HOME\n301 0 release HOME\n"
                                                                     "303 0 press DOWN\n304 0 release DOWN\n"
                                                                     "306 0 press A\n307 0 release A\n");
    DemoRun run;
    ASSERT_EQ(runDemo("demostable_reset", "levels\\stable", 353, {352}, options, run), "");
    const std::string log = run.log();
    size_t at = log.find("stable: the foal is kept");
    for (const char* line :
         {"END: saveGame( 0 )", "stable: saved", "Reseting...", "eMemoryCard::loadSlotAndDeserialize(0)",
          "stable: the saved foal", "Loading level 'levels\\stable'", "stable: the foal is bred"})
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(countOf(log, "BGN: saveGame("), 1) << log;
    std::vector<uint8_t> reference;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(sourceDir() + "/tests/game/care/data/stable_nervous.png", reference, w, h));
    ASSERT_TRUE(w == run.w && h == run.h);
    int differing = 0;
    for (int y = 165; y < 225; ++y) // the foal at the right
        for (int x = 525; x < 615; ++x)
            for (int c = 0; c < 3; ++c)
                differing += reference[size_t(3 * (y * w + x) + c)] != run.frames[0][size_t(3 * (y * w + x) + c)];
    EXPECT_EQ(differing, 0);
}
