// The front end on the demo disc, driven by an input script
// (tests/game/screens/data/front_end.pads) over the gallery: title, start
// menu, options with both sliders moved, the load screen and back, the
// save-slot chooser's stands and a new game on the third: the new rider is
// made a boy and a girl again, named on the name keyboard (typed, picked
// with the pointer and the cross pad), dressed on her element screen (a page
// scrolled, a locked jacket tried, another chosen) and at random, and saved
// into the third slot with the volumes the options set. A second run over
// the same save folder shows her slot's summary in the load screen, loads
// it into the hub and gets the volumes back; a third shows the saved rider
// on her stand with her play time, erases the first slot and loads hers
// into the hub. Two runs of the first script give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{
const char* const kFrontEnd = "scripts/demo/frontend.def";

// Every file of a save folder with its bytes.
std::map<std::string, std::string> folderBytes(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
    {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
} // namespace

// The references show:
//   front_end_menu_frame.png (frame 140): the start menu open over the
//     gallery: the dusk meadow on the left, the two logos, the framed
//     entries "New game" to "Credits";
//   front_end_options_frame.png (frame 350): the options screen with the
//     sound knob at two thirds and the music knob under a third;
//   front_end_load_frame.png (frame 659): the load screen, every slot
//     empty (the options saved no game), the back button;
//   front_end_slot_frame.png (frame 999): the save-slot chooser's stands
//     in front of the gallery, five empty posts; the right arrow has
//     moved the arrow and the yellow light to the third stand, which shows
//     no play time ("------") and offers "New game";
//   front_end_boy_frame.png (frame 1060): "Who rides?" with "A boy" just
//     chosen: the rider in front of the gallery is the boy, blond and in
//     blue, not the brown-haired girl in red;
//   front_end_name_frame.png (frame 1200): the name keyboard: "Your name",
//     "Anna Lee" and its caret in the box, the letter keys with the E lit
//     (the cross pad's), Space, Erase and OK, the line naming the keys;
//   front_end_element_frame.png (frame 1480): the new rider (brown hair,
//     red jacket) in front of the gallery, the menu's OK below, and the
//     jacket's element screen: nine previews of the rider's jacket in its
//     colours, the red one framed green as worn, two red stars on the
//     veiled purple and teal (rider level 2), the right arrow;
//   front_end_page_frame.png (frame 1630): the second page: the veiled
//     olive jacket with a graduation cap, the cream one framed green and
//     worn by the rider, the veiled crimson one with a crown; the left
//     arrow;
//   front_end_dressed_frame.png (frame 1750): the rider dressed at random
//     (red hair, a red jacket, a purple top, pale breeches) under the
//     menu's top row, "OK" below.
TEST(DemoFrontEnd, MenuOptionsSlotsAndANewRider)
{
    const std::vector<int> shots = {140, 350, 659, 999, 1060, 1200, 1480, 1630, 1750};
    DemoRun first, second;
    const std::string pads = " -pads='" + sourceDir() + "/tests/game/screens/data/front_end.pads'";
    ASSERT_EQ(runDemo("demofrontend", kFrontEnd, 1870, shots, "-savedir='{dir}/saves'" + pads, first), "");
    ASSERT_EQ(runDemo("demofrontend2", kFrontEnd, 1760, shots, "-savedir='{dir}/saves'" + pads, second), "");
    expectDemoFrames(first, second,
                     {"front_end_menu_frame", "front_end_options_frame", "front_end_load_frame", "front_end_slot_frame",
                      "front_end_boy_frame", "front_end_name_frame", "front_end_element_frame", "front_end_page_frame",
                      "front_end_dressed_frame"},
                     "tests/game/screens/data");
    const std::string log = first.log();
    // The disc's save banner and icon are found and of their sizes.
    EXPECT_EQ(log.find("the save banner stays blank"), std::string::npos) << log;
    EXPECT_EQ(log.find("picture expected"), std::string::npos) << log;
    size_t at = log.find("front end: options\n");
    for (const char* line :
         {"front end: sound 0.651656\n", "front end: music 0.291795\n",
          "theAutosaver.beginAutosave(): SKIPPING --- no slot", "front end: loadGame\n", "front end: newGame\n",
          "eUISlotSelection::loadStates(): ", " 0 active slots\n", "front end: slots right\n",
          "front end: slots right\n", "front end: slots start\n", "front end: new game in slot 2\n",
          "front end: new rider chooseBoy\n", "front end: new rider chooseGirl\n", "front end: new rider next\n",
          "eUINameEntry: the name is 'Anna Lee'\n", "new rider: dressing\n", "new rider: menu body\n", "new rider: menu pressed1\n",
          "new rider: menu okPressed\n", "new rider: menu backTop\n", "new rider: menu random\n",
          "new rider: menu done\n", "BGN: saveGame( 2 / 2.ZirorIrudu )", "new rider: saved in slot 2\n",
          "Loading level 'levels/hub'"})
    {
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        at = log.find(line, at);
    }
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(countOf(log, "BGN: saveGame("), 1) << log;

    // Her slot's summary in the load screen (front_end_summary_frame.png,
    // frame 285: the third slot marked, her name, "Professional", the
    // medals counted 3, 1 and 2), written into her save's header as a
    // career would; a copy of her save in the first slot. Loaded, her
    // game goes to the hub with its volumes, and the hub keeps it: the
    // gallery keeper there loads no save of its own.
    const std::string saves = first.dir + "/saves";
    std::ifstream in(saves + "/3", std::ios::binary);
    std::string save((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(save.size(), 819200u);
    const unsigned char progress[4][4] = {{0x3F, 0x80, 0, 0}, {0x40, 0x40, 0, 0}, {0x3F, 0x80, 0, 0}, {0x40, 0, 0, 0}};
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 4; ++b)
            save[size_t(56 + 4 * k + b)] = char(progress[k][b]);
    writeFile(saves + "/3", save);
    writeFile(saves + "/1", save);
    DemoRun again;
    const std::string load = " -pads='" + sourceDir() + "/tests/game/screens/data/front_end_load.pads'";
    ASSERT_EQ(runDemo("demofrontendload", kFrontEnd, 600, {285}, "-savedir='" + saves + "'" + load, again), "");
    expectDemoReference(again, 0, "front_end_summary_frame", "tests/game/screens/data");
    const std::string loaded = again.log();
    at = loaded.find("front end: slot 2 difficulty 1 medals 3 1 2\n");
    for (const char* line : {"front end: load slot 2\n", "front end: volumes 0.651656 0.291795\n",
                             "Loading level 'levels/hub'", ".launch."})
    {
        ASSERT_NE(at, std::string::npos) << line << "\n" << loaded;
        at = loaded.find(line, at);
    }
    ASSERT_NE(at, std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("loadSlotAndDeserialize(0)", loaded.find("Loading level 'levels/hub'")),
              std::string::npos)
        << loaded;

    // The new rider on her stand (front_end_saved_slot_frame.png, frame
    // 300: the first stand's rider, the third stand's new rider in her
    // random dress under the yellow light, her play time "0:01", "Erase"
    // over her stand and "Load"); after the first slot is erased
    // (front_end_erased_frame.png, frame 440) its stand is an empty post,
    // the light and arrow under it, "------" and "New game"; "Load" on her
    // stand loads her save into the hub.
    DemoRun slots;
    const std::string walk = " -pads='" + sourceDir() + "/tests/game/screens/data/front_end_slots.pads'";
    ASSERT_EQ(runDemo("demofrontendslots", kFrontEnd, 600, {300, 440}, "-savedir='" + saves + "'" + walk, slots),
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

// The options left from the start menu save no game: none is in play
// until the player makes or loads one. Three slots hold saves the game
// wrote (the gallery keeper's coins, in slots 0, 2 and 5); the volumes are
// moved, OK closes the options, and B (the keeper's coin) is pressed at the
// start menu: every slot file keeps its bytes and nothing is written.
TEST(DemoFrontEnd, OptionsFromTheStartMenuLeaveEverySlotAsItWas)
{
    const std::string saves = makeTempDir("frontendkeep");
    DemoRun keeper;
    ASSERT_EQ(runDemo("frontendkeepsave", "", 40, {},
                      "-savedir='" + saves + "' -pads='" + sourceDir() + "/tests/game/shell/data/demo_save.pads'",
                      keeper),
              "");
    for (const char* file : {"3", "6"})
        std::filesystem::copy_file(saves + "/1", saves + "/" + file);
    std::filesystem::remove(saves + "/banner.bin");
    const std::map<std::string, std::string> before = folderBytes(saves);
    ASSERT_EQ(before.size(), 3u);

    DemoRun options;
    ASSERT_EQ(runDemo("frontendkeepoptions", kFrontEnd, 470, {},
                      "-savedir='" + saves + "' -pads='" + sourceDir() +
                          "/tests/game/screens/data/front_end_options_only.pads'",
                      options),
              "");
    const std::string log = options.log();
    ASSERT_NE(log.find("front end: sound "), std::string::npos) << log;
    ASSERT_NE(log.find("theAutosaver.beginAutosave(): SKIPPING --- no slot"), std::string::npos) << log;
    EXPECT_EQ(log.find("BGN: saveGame("), std::string::npos) << log;
    EXPECT_TRUE(folderBytes(saves) == before) << log;
}

// A press given while a screen unfolds is taken: the start menu's "Load
// game" pressed in its opening opens the load screen, whose back button
// pressed in its own opening returns to the start menu.
TEST(DemoFrontEnd, PressesWhileTheScreensUnfoldAreTaken)
{
    DemoRun early;
    ASSERT_EQ(runDemo("frontendearly", kFrontEnd, 200, {},
                      "-pads='" + sourceDir() + "/tests/game/screens/data/front_end_early.pads'", early),
              "");
    const std::string log = early.log();
    size_t at = log.find("front end: loadGame\n");
    ASSERT_NE(at, std::string::npos) << log;
    at = log.find("processAction(back)", at);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("processAction(closed)", at), std::string::npos) << log;
}
