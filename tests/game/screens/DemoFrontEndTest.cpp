// The front end on the demo disc, driven by an input script
// (tests/game/screens/data/front_end.pads) over the gallery: title, start
// menu, options with both sliders moved, the load screen and back, the
// save-slot chooser's stands and a new game on the third, then the
// show-jumping course. A second run over
// the same save folder loads the slot the options were saved into and gets
// the volumes back. Two runs of the first script give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* const kFrontEnd = "scripts/demo/frontend.def";
} // namespace

// The references show:
//   front_end_menu_frame.png (frame 140): the start menu open over the
//     gallery: the dusk meadow on the left, the two logos, the framed
//     entries "New game" to "Credits";
//   front_end_options_frame.png (frame 350): the options screen with the
//     sound knob at two thirds and the music knob under a third;
//   front_end_load_frame.png (frame 659): the load screen, the first slot
//     holding the save the options made (its profile name, "Player"), the others empty, the back button;
//   front_end_slot_frame.png (frame 999): the save-slot chooser's stands
//     in front of the gallery: the first holds the rider of the save the
//     options made, the other four are empty posts; the right arrow has
//     moved the arrow and the yellow light to the third stand, which shows
//     no play time ("------") and offers "New game".
TEST(DemoFrontEnd, MenuOptionsSlotsAndANewGame)
{
    const std::vector<int> shots = {140, 350, 659, 999};
    DemoRun first, second;
    const std::string pads = " -pads='" + sourceDir() + "/tests/game/screens/data/front_end.pads'";
    ASSERT_EQ(runDemo("demofrontend", kFrontEnd, 1200, shots, "-savedir='{dir}/saves'" + pads, first), "");
    ASSERT_EQ(runDemo("demofrontend2", kFrontEnd, 1000, shots, "-savedir='{dir}/saves'" + pads, second), "");
    expectDemoFrames(first, second,
                     {"front_end_menu_frame", "front_end_options_frame", "front_end_load_frame", "front_end_slot_frame"},
                     "tests/game/screens/data");
    const std::string log = first.log();
    size_t at = log.find("front end: options\n");
    for (const char* line : {"front end: sound 0.651656\n", "front end: music 0.291795\n", "front end: loadGame\n",
                             "front end: newGame\n", "eUISlotSelection::loadStates(): ", " 1 active slots\n",
                             "front end: slots right\n", "front end: slots right\n", "front end: slots start\n",
                             "front end: new game in slot 2\n", "Loading level 'levels/jumping'"})
    {
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        at = log.find(line, at);
    }
    EXPECT_NE(at, std::string::npos) << log;

    // The options came back with the slot.
    DemoRun again;
    const std::string load = " -pads='" + sourceDir() + "/tests/game/screens/data/front_end_load.pads'";
    ASSERT_EQ(runDemo("demofrontendload", kFrontEnd, 600, {},
                      "-savedir='" + first.dir + "/saves'" + load, again),
              "");
    const std::string loaded = again.log();
    const size_t slot = loaded.find("front end: load slot 0\n");
    ASSERT_NE(slot, std::string::npos) << loaded;
    EXPECT_NE(loaded.find("front end: volumes 0.651656 0.291795\n", slot), std::string::npos) << loaded;
}

// The title shows the loading screen's logo in the console's language: after
// "-sclang=de" the German one (front_end_title_de_frame.png, frame 40: the
// dusk meadow with the German logo in the middle, a yellow band fading to
// lilac in its white rim; the English one is red), which differs from the
// English title.
TEST(DemoFrontEnd, TheTitleShowsTheLogoOfTheConsolesLanguage)
{
    DemoRun german, english;
    ASSERT_EQ(runDemo("demotitlede", kFrontEnd, 41, {40}, "-sclang=de", german), "");
    ASSERT_EQ(runDemo("demotitleen", kFrontEnd, 41, {40}, "-sclang=en", english), "");
    expectDemoReference(german, 0, "front_end_title_de_frame", "tests/game/screens/data");
    ASSERT_EQ(german.frames[0].size(), english.frames[0].size());
    EXPECT_NE(german.frames[0], english.frames[0]);
}
