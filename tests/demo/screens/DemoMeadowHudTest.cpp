// The demo disc's meadow with the HUD ("levels/meadowhud"), played by the
// input script tests/game/screens/data/meadowhud.pads: ten photos (the
// tenth finds the album full and replaces slot 4; each of the nine says in
// the middle of the screen that it went into the album), the foal's action
// icon, the cross menu and the action button, and the backpack's five
// pages.
// References (tests/game/screens/data), looked at when they were made:
//   meadowhud_photo_taken.png (frame 60): the foal and the stable's door
//     under "Photo taken: it is in your album." in the middle;
//   meadowhud_album_camera.png (frame 148): the album in camera mode over
//     the meadow, the HUD hidden, nine tilted photos of the foal walking
//     towards the stable, the pointer on the middle one;
//   meadowhud_cross_menu.png (frame 215): the foal and the stable's door
//     with their orange icons, the cross menu's up, left and right icons
//     round the action button, the pointer on the right one and its label
//     "Pat" beside the button;
//   meadowhud_tutorial.png (frame 262): the backpack open on its quest page
//     under the tutorial panel, short for the page "backpackTab", with its
//     text;
//   meadowhud_photos.png (frame 330): the backpack's album, slot 4 the
//     newest photo (the foal where it stopped);
//   meadowhud_inventory.png (frame 370): two owned items (red) and one not;
//   meadowhud_quest.png (frame 410): the meadow's map in its ring with the
//     stable, the quest's title and description;
//   meadowhud_skills.png (frame 450): three skills with five, one and three
//     segments lit in their colours;
//   meadowhud_stats.png (frame 490): four, two and five stars, and the
//     fourth row's two stars with the marker lit (it stands at 3).
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::string padsFile(const char* name)
{
    std::ifstream in(sourceDir() + "/tests/game/screens/data/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string saveBytes(const DemoRun& run)
{
    std::ifstream in(run.dir + "/save/1", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void expectInOrder(const std::string& log, std::initializer_list<const char*> lines)
{
    size_t at = 0;
    for (const char* line : lines)
    {
        at = at == std::string::npos ? at : log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
}
} // namespace

TEST(DemoMeadowHud, PhotosIconsCrossMenuAndTheBackpack)
{
    const std::string options = "-savedir='{dir}/save' " + demoPadsOption("meadowhud", padsFile("meadowhud.pads"));
    const std::vector<int> shots = {60, 148, 215, 262, 330, 370, 410, 450, 490};
    const std::string texts = textBoundsPath("meadowHud");
    DemoRun runs[2];
    ASSERT_EQ(runDemo("meadowhud_a", "levels\\meadowhud", 540, shots, options + " -textbounds='" + texts + "'", runs[0]),
              "");
    EXPECT_EQ(textsOutOfThePicture(texts, 14.0f), "");
    std::remove(texts.c_str());
    const std::string log = runs[0].log();
    // The nine that found a free slot are said; the tenth opens the album.
    for (int photo = 1; photo <= 10; ++photo)
        EXPECT_EQ(countOf(log, "hud: photo " + std::to_string(photo) + " in the album\n"), photo < 10 ? 1 : 0)
            << photo << "\n" << log;
    // Nine photos fill the slots; the tenth opens the album, whose slot 4
    // takes it; the HUD hides meanwhile.
    expectInOrder(log, {"hud: the meadow", "hud: photo 9", "hud: photo 10", "loading photo #'8'", "hud: hideUI",
                        "eUIPhotoViewer::nullBitmaps()", "hud: showUI",
                        // The icon under the pointer; A fires the action
                        // button's top action (Feed, priority 5) once.
                        "hud: foalSelected", "hud: feed", "hud: foalPressed",
                        // A on the cross menu's right-hand direction.
                        "hud: pat, the cross menu says onPat", "hud: the backpack", "hud: tutorial backpackTab",
                        "hud: backpack photos", "hud: backpack inventory", "hud: backpack quest",
                        "hud: backpack skills", "hud: backpack stats", "hud: the backpack closed", "hud: saved"});
    EXPECT_EQ(countOf(log, "hud: feed"), 1) << log;
    EXPECT_EQ(countOf(log, "hud: call"), 0) << log;
    EXPECT_EQ(countOf(log, "hud: look"), 0) << log;
    EXPECT_EQ(countOf(log, "hud: hideUI"), 1) << log;
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    ASSERT_EQ(runDemo("meadowhud_b", "levels\\meadowhud", 540, shots, options, runs[1]), "");
    expectDemoFrames(runs[0], runs[1],
                     {"meadowhud_photo_taken", "meadowhud_album_camera", "meadowhud_cross_menu", "meadowhud_tutorial", "meadowhud_photos",
                      "meadowhud_inventory", "meadowhud_quest", "meadowhud_skills", "meadowhud_stats"},
                     "tests/game/screens/data");
    // The save holds the nine photos: the same bytes in both runs.
    const std::string save = saveBytes(runs[0]);
    EXPECT_GT(save.size(), size_t(9 * 86016));
    EXPECT_TRUE(save == saveBytes(runs[1]));
}

// The backpack closed, the game saved with the photos; HOME's Reset starts
// the game again, the level loads the save and begins again, and the album
// shows the same nine photos as before the reset.
TEST(DemoMeadowHud, TheAlbumShowsTheSamePhotosAfterAReset)
{
    const std::string options =
        "-savedir='{dir}/save' " +
        demoPadsOption("meadowhud_reset", padsFile("meadowhud.pads") + padsFile("meadowhud_reset.pads"));
    DemoRun run;
    ASSERT_EQ(runDemo("meadowhud_reset", "levels\\meadowhud", 770, {330, 760}, options, run), "");
    const std::string log = run.log();
    expectInOrder(log, {"hud: saved", "Reseting...", "eMemoryCard::loadSlotAndDeserialize(0)", "hud: the saved game",
                        "Loading level 'levels\\meadowhud'", "hud: the meadow", "hud: the backpack",
                        "loading photo #'8'", "hud: backpack photos"});
    // The tutorial page was seen before the save: it does not come again.
    EXPECT_EQ(countOf(log, "hud: tutorial backpackTab"), 1) << log;
    expectDemoReference(run, 0, "meadowhud_photos", "tests/game/screens/data", "meadowhud_reset_before_actual");
    expectDemoReference(run, 1, "meadowhud_photos", "tests/game/screens/data", "meadowhud_reset_after_actual");
}
