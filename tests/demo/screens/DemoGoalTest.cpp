// The walking course's goal zone and the cheat entry, run as the game runs
// from the remote script tests/game/shell/data/course_goal.pads: the hero
// walks back into the goal zone behind the start point, which records the
// time taken in the high-score table and so writes the high-score file into
// the run's save folder; then + opens the cheat entry, the cheat spelt with
// B and Z held opens the next level, and the cross-country course is
// shown.
#include "game/shell/HOF.h"
#include "game/shell/SaveGame.h"
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned int be32(const unsigned char* p)
{
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | unsigned(p[3]);
}

// The lines the goal's script writes, in order.
std::vector<std::string> goalLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("goal: ", 0) == 0)
            lines.push_back(line.substr(6));
    return lines;
}
} // namespace

// Frame 180 (course_cheat_frame.png): the cross-country course the cheat
// opened (the level after the walking course in the level list), from the
// camera beside its first fence: the log fence and its white flag, the
// horse behind it and the rival beside it, under the hint naming the keys.
TEST(DemoGoal, TheGoalRecordsTheTimeAndTheCheatOpensTheNextLevel)
{
    const std::string saves = makeTempDir("demogoalsaves");
    DemoRun run;
    ASSERT_EQ(runDemo("demogoal", "levels\\course", 181, {180},
                      "-savedir='" + saves + "' -pads='" + sourceDir() + "/tests/game/shell/data/course_goal.pads'", run),
              "");
    const std::string log = run.log();
    EXPECT_EQ(goalLines(log), (std::vector<std::string>{"timing", "reached", "cheat entry open", "cheatActivated",
                                                        "cheat_openNextLevel"}))
        << log;
    const size_t next = log.find("Loading level 'levels/crosscountry'");
    EXPECT_NE(next, std::string::npos) << log;
    EXPECT_LT(log.find("goal: cheat_openNextLevel"), next);

    // The high-score file: one record, in the course's five (the course is
    // the third level), a time of a second or so under an empty name.
    const std::vector<unsigned char> bytes = readBytes(saves + "/7");
    ASSERT_EQ(bytes.size(), size_t(eSaveGame::TOTAL_SAVE_SIZE));
    eString why;
    ASSERT_TRUE(eSaveGame::checkImage(bytes.data(), (long long)bytes.size(), &why)) << why.c_str();
    const unsigned char* course = bytes.data() + eSaveGame::HEADER_SIZE + 2 * eHOF::LEVEL_SIZE;
    EXPECT_EQ(be32(course), unsigned(HOF_SECONDS));
    const unsigned int bits = be32(course + 4);
    float seconds = 0.0f;
    std::memcpy(&seconds, &bits, 4);
    EXPECT_GT(seconds, 0.2f);
    EXPECT_LT(seconds, 3.0f);
    for (int i = 0; i < eHOF::NICK_LENGTH * 2; ++i)
        EXPECT_EQ(course[8 + i], 0) << i;
    for (int r = 1; r < eHOF::NUM_RECORDS; ++r)
        EXPECT_EQ(be32(course + r * eHOF::RECORD_SIZE), unsigned(HOF_EMPTY)) << r;
    // No other level holds a record.
    for (int level = 0; level < eHOF::NUM_LEVELS; ++level)
    {
        if (level == 2)
            continue;
        EXPECT_EQ(be32(bytes.data() + eSaveGame::HEADER_SIZE + level * eHOF::LEVEL_SIZE), unsigned(HOF_EMPTY))
            << level;
    }

    expectDemoReference(run, 0, "course_cheat_frame", "tests/game/shell/data", "course_cheat_actual");
}
