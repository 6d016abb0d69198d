// A level that generates its navigation data while loaded by its folder
// reads the cache the disc builder made for it once it is in the level
// table: "throwing2", put in the place of another level on a copy of the
// disc (the table is full), loads its cache instead of generating, and
// plays on its input script as it does loaded by its folder: the same
// geese reach their spots (and the same one is held at its coop's box) and
// the frames are the same.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A copy of the built disc (its files hard-linked where the file system
// allows) whose level table lists "throwing2" where "flow" stood.
std::string discListingThrowing2()
{
    namespace fs = std::filesystem;
    const std::string dir = makeTempDir("listednavi") + "/disc";
    std::error_code ec;
    fs::copy(binaryDir() + "/disc", dir, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec)
        fs::copy(binaryDir() + "/disc", dir, fs::copy_options::recursive);
    const std::string table = dir + "/media/levels.ini";
    std::stringstream text;
    text << std::ifstream(table).rdbuf();
    std::string levels = text.str();
    const std::string flow = "\nflow [levelParam=8]";
    const size_t at = levels.find(flow);
    if (at == std::string::npos)
        return "";
    levels.replace(at, flow.size(), "\nthrowing2 [levelParam=8]");
    fs::remove(table); // a link to the built disc's table: not written through
    std::ofstream(table, std::ios::binary) << levels;
    return dir;
}
} // namespace

TEST(DemoListedNavi, AListedLevelReadsTheCacheTheBuilderMadeForIt)
{
    const std::string disc = discListingThrowing2();
    ASSERT_NE(disc, "") << "no line of the level \"flow\" in levels.ini";
    const std::string pads = "-pads='" + sourceDir() + "/tests/game/combat/data/throwing2_input.pads'";
    DemoRun folder, listed;
    ASSERT_EQ(runDemo("navifolder", "levels\\throwing2", 520, {320, 500}, pads, folder), "");
    ASSERT_EQ(runDemo("navilisted", "levels\\throwing2", 520, {320, 500}, pads + " -disc='" + disc + "'", listed), "");
    const std::string generated = folder.log(), read = listed.log();
    EXPECT_EQ(countOf(generated, "theNaviWorld_genData:   "), 1) << generated;
    EXPECT_EQ(countOf(read, "theNaviWorld_genData:   "), 0) << read;
    EXPECT_NE(read.find("           - naviMesh   'levels/throwing2'..."), std::string::npos) << read;
    EXPECT_EQ(read.find("corrupt navigation cache"), std::string::npos) << read;
    for (const std::string* log : {&generated, &read})
    {
        EXPECT_EQ(countOf(*log, "throwing2: a goose is on its spot at "), 2) << *log;
        EXPECT_EQ(countOf(*log, "throwing2: a goose is held at its coop's box at "), 1) << *log;
    }
    expectSameShots(folder, listed);
}
