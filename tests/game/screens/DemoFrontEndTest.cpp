// The front end on the demo disc, driven by an input script
// (tests/game/screens/data/front_end.pads) over the gallery: title, start
// menu, options with both sliders moved, the load screen and back, the
// save-slot chooser's stands and a new game on the third: the new rider is
// made a boy and a girl again, named, dressed on her element screen (a page
// scrolled, a locked jacket tried, another chosen) and at random, and saved
// into the third slot. A second run over the same save folder loads the
// slot the options were saved into and gets the volumes back; a third shows
// the saved rider on her stand with her play time, erases the first slot
// and loads hers into the hub. Two runs of the first script give the same
// frames.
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
//     no play time ("------") and offers "New game";
//   front_end_element_frame.png (frame 1370): the new rider (brown hair,
//     red jacket) in front of the gallery, the menu's OK below, and the
//     jacket's element screen: nine previews of the rider's jacket in its
//     colours, the red one framed green as worn, two red stars on the
//     veiled purple and teal (rider level 2), the right arrow;
//   front_end_page_frame.png (frame 1520): the second page: the veiled
//     olive jacket with a graduation cap, the cream one framed green and
//     worn by the rider, the veiled crimson one with a crown; the left
//     arrow;
//   front_end_dressed_frame.png (frame 1640): the rider dressed at random
//     (red hair, a red jacket, a purple top, pale breeches) under the
//     menu's top row, "OK" below.
TEST(DemoFrontEnd, MenuOptionsSlotsAndANewRider)
{
    const std::vector<int> shots = {140, 350, 659, 999, 1370, 1520, 1640};
    DemoRun first, second;
    const std::string pads = " -pads='" + sourceDir() + "/tests/game/screens/data/front_end.pads'";
    ASSERT_EQ(runDemo("demofrontend", kFrontEnd, 1760, shots, "-savedir='{dir}/saves'" + pads, first), "");
    ASSERT_EQ(runDemo("demofrontend2", kFrontEnd, 1650, shots, "-savedir='{dir}/saves'" + pads, second), "");
    expectDemoFrames(first, second,
                     {"front_end_menu_frame", "front_end_options_frame", "front_end_load_frame", "front_end_slot_frame",
                      "front_end_element_frame", "front_end_page_frame", "front_end_dressed_frame"},
                     "tests/game/screens/data");
    const std::string log = first.log();
    size_t at = log.find("front end: options\n");
    for (const char* line :
         {"front end: sound 0.651656\n", "front end: music 0.291795\n", "front end: loadGame\n", "front end: newGame\n",
          "eUISlotSelection::loadStates(): ", " 1 active slots\n", "front end: slots right\n",
          "front end: slots right\n", "front end: slots start\n", "front end: new game in slot 2\n",
          "front end: new rider chooseBoy\n", "front end: new rider chooseGirl\n", "front end: new rider next\n",
          "new rider: dressing\n", "new rider: menu body\n", "new rider: menu pressed1\n",
          "new rider: menu okPressed\n", "new rider: menu backTop\n", "new rider: menu random\n",
          "new rider: menu done\n", "new rider: saved in slot 2\n", "Loading level 'levels/hub'"})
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

    // The new rider on her stand (front_end_saved_slot_frame.png, frame
    // 300: the first stand's rider, the third stand's new rider in her
    // random dress under the yellow light, her play time "0:01", "Erase"
    // over her stand and "Load"); after the first slot is erased
    // (front_end_erased_frame.png, frame 440) its stand is an empty post,
    // the light and arrow under it, "------" and "New game"; "Load" on her
    // stand loads her save into the hub.
    DemoRun slots;
    const std::string walk = " -pads='" + sourceDir() + "/tests/game/screens/data/front_end_slots.pads'";
    ASSERT_EQ(runDemo("demofrontendslots", kFrontEnd, 600, {300, 440}, "-savedir='" + first.dir + "/saves'" + walk,
                      slots),
              "");
    expectDemoReference(slots, 0, "front_end_saved_slot_frame", "tests/game/screens/data");
    expectDemoReference(slots, 1, "front_end_erased_frame", "tests/game/screens/data");
    const std::string walked = slots.log();
    at = walked.find("front end: newGame\n");
    for (const char* line : {" 2 active slots\n", "front end: slots right\n", "front end: slots left\n",
                             " 1 active slots\n", "front end: slots yes\n", "eMemoryCard::loadSlotAndDeserialize(2)",
                             "Loading level 'levels/hub'"})
    {
        ASSERT_NE(at, std::string::npos) << line << "\n" << walked;
        at = walked.find(line, at);
    }
    EXPECT_NE(at, std::string::npos) << walked;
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
