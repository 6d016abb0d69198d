// The game boots on the demo disc as a player sees it: the strap pictures
// (a press after 1.5 s ends all four), the publisher's logo shown whole, the
// maker's logo skipped by a press, then the first level of the table. The
// disc's options file names that level for every other run; this run uses
// a copy of the disc whose options file names none.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the demo disc in dir whose options file names no level, so that
// the game boots through its start-up pictures.
std::filesystem::path discWithoutLevel(const std::string& dir)
{
    const std::filesystem::path disc = dir + "/disc";
    std::filesystem::copy(binaryDir() + "/disc", disc, std::filesystem::copy_options::recursive);
    std::istringstream options(readText((disc / "media/morlakin2.ini").string()));
    std::string kept, line;
    while (std::getline(options, line))
        if (line.rfind("levels/", 0) != 0)
            kept += line + "\n";
    EXPECT_TRUE(writeTestFile((disc / "media/morlakin2.ini").string(), kept));
    return disc;
}

// Boots the game in dir on a copy of the disc without a level, 520 frames,
// with a press in the first strap picture and a press late in the second
// logo, and the options added; the exit status (the log is dir/log.txt).
int bootWithPresses(const std::string& dir, const std::string& options)
{
    const std::filesystem::path disc = discWithoutLevel(dir);
    EXPECT_TRUE(writeTestFile(dir + "/pads.txt", std::string("0 0 connect\n100 0 press A\n110 0 release A\n"
                                                               "460 0 press A\n470 0 release A\n")));
    const std::string cmd = "'" + binaryDir() + "/main/game' -disc='" + disc.string() + "' -pads='" + dir +
                            "/pads.txt' -frames=520 " + options + " > '" + dir + "/log.txt' 2>&1";
    return std::system(cmd.c_str());
}
} // namespace

// Frame 146 (boot_logo_fade.png): the publisher's logo, "Morlakin" over
// "publishing" on a blue gradient, half way through its fade in from white.
TEST(DemoBoot, LogosFadeAPressSkipsTheSecondAndTheFirstLevelLoads)
{
    const std::string game = binaryDir() + "/main/game";
    ASSERT_TRUE(std::filesystem::exists(game)) << game;
    const std::string dir = makeTempDir("demoboot");
    const std::string shots = dir + "/shots";
    ASSERT_EQ(bootWithPresses(dir, "-shots='" + shots + "' -shotframes=146,490"), 0) << "see " << dir << "/log.txt";
    const std::string log = readText(dir + "/log.txt");

    int w = 0, h = 0;
    std::vector<unsigned char> got;
    ASSERT_TRUE(readPng(shots + "/frame_000146.png", got, w, h));
    EXPECT_EQ(compareRgb(got, w, h, sourceDir() + "/tests/game/shell/data/boot_logo_fade.png",
                         binaryDir() + "/boot_logo_fade_actual.png"),
              "");
    // The second logo's press came after its 2.1 s.
    EXPECT_NE(log.find("interruptTimeout=  2.10"), std::string::npos) << log;
    // Then the level: the first of the table, drawn by frame 490, its
    // actors' persistent fields read back from the stores as it starts.
    EXPECT_NE(log.find("Loading level 'levels/gallery'"), std::string::npos) << log;
    EXPECT_NE(log.find("copySaveGameToFields: _currentLevel=0"), std::string::npos) << log;
    std::vector<unsigned char> level;
    ASSERT_TRUE(readPng(shots + "/frame_000490.png", level, w, h));
    const size_t centre = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 3;
    EXPECT_FALSE(level[centre] == 255 && level[centre + 1] == 255 && level[centre + 2] == 255);
    EXPECT_NE(level, got);
}

// Each frame of the start-up pictures is a frame of the main loop: a run
// whose frame count ends inside them shows that many frames after the first
// (blank) one, each counted on its own, and goes no further: no level loads
// after the pictures it cut short.
TEST(DemoBoot, EachStartupPictureFrameIsAFrameOfTheRun)
{
    const std::string game = binaryDir() + "/main/game";
    ASSERT_TRUE(std::filesystem::exists(game)) << game;
    const std::string dir = makeTempDir("bootframes");
    const std::filesystem::path disc = discWithoutLevel(dir);
    const std::string cmd = "'" + game + "' -disc='" + disc.string() + "' -frames=12 -gfxstats='" + dir +
                            "/stats.txt' > '" + dir + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
    std::istringstream stats(readText(dir + "/stats.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(stats, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 13u) << readText(dir + "/stats.txt");
    // The pictures' frames each draw their full-screen quads and no more.
    for (size_t f = 1; f < lines.size(); ++f)
        EXPECT_NE(lines[f].find("frame " + std::to_string(f) + " primitives 2 "), std::string::npos) << lines[f];
    EXPECT_EQ(readText(dir + "/log.txt").find("Loading level"), std::string::npos);
}

// "-dsg" switches the save session off, and a game started from its start-up
// pictures keeps it off: the first level loads and plays, and no actor's
// persistent fields are moved between the actors and the stores.
TEST(DemoBoot, TheSaveSwitchStaysOffForAGameStartedWithoutALevel)
{
    const std::string game = binaryDir() + "/main/game";
    ASSERT_TRUE(std::filesystem::exists(game)) << game;
    const std::string dir = makeTempDir("bootdsg");
    ASSERT_EQ(bootWithPresses(dir, "-dsg"), 0) << "see " << dir << "/log.txt";
    const std::string log = readText(dir + "/log.txt");
    EXPECT_EQ(log.find("not recognized"), std::string::npos) << log;
    EXPECT_NE(log.find("Loading level 'levels/gallery'"), std::string::npos) << log;
    EXPECT_NE(log.find(".launch."), std::string::npos) << log;
    EXPECT_EQ(log.find("copySaveGameToFields"), std::string::npos) << log;
    EXPECT_EQ(log.find("beginSession:"), std::string::npos) << log;
    EXPECT_EQ(log.find("syncSession()/active"), std::string::npos) << log;
}
