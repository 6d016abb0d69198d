// The game's run through its own level changer: every level of the demo
// disc's level list in turn, ten rounds, in the game the executable makes
// (main/Game.cpp). What a level takes while loaded it gives back when the
// next one comes: the engine's tracker and the allocator's bytes in use stay
// where they were before the second round. The leak checker cannot see
// memory that stays reachable, so the figures are compared instead.
#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/System.h"
#include "game/shell/LevelChanger.h"
#include "game/shell/LevelList.h"
#include "main/Game.h"
#include "platform/disc/disc.h"
#include "platform/save/save.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEVEL_CHANGES_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LEVEL_CHANGES_ASAN 1
#endif
#ifdef LEVEL_CHANGES_ASAN
// The sanitizer allocator's figure (its header is not shipped with every
// compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
// The allocator's bytes in use: the sanitizer's allocator in a sanitizer
// build, glibc's otherwise.
long long allocatorInUse()
{
#ifdef LEVEL_CHANGES_ASAN
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return (long long)(m.uordblks + m.hblkhd);
#endif
}

struct Figures
{
    long long tracker = 0;
    long long allocator = 0;
};

Figures measure()
{
    return Figures{eSystem::getUsedMemory(), allocatorInUse()};
}

// The tracker's tags with what each holds, to say where growth went.
std::vector<std::pair<std::string, int>> trackerTags()
{
    std::vector<std::pair<std::string, int>> tags;
    for (int i = 0; i < eMemoryTracker::getNumEntries(); ++i)
        tags.emplace_back(eMemoryTracker::getEntry(i)->name, eMemoryTracker::getEntry(i)->selfBytes);
    return tags;
}

std::string largestGrowth(const std::vector<std::pair<std::string, int>>& before,
                          const std::vector<std::pair<std::string, int>>& after)
{
    std::vector<std::pair<long long, std::string>> grown;
    for (const auto& a : after)
    {
        long long was = 0;
        for (const auto& b : before)
            if (b.first == a.first)
                was = b.second;
        if (a.second - was > 0)
            grown.emplace_back(a.second - was, a.first);
    }
    std::sort(grown.rbegin(), grown.rend());
    std::string text;
    for (size_t i = 0; i < grown.size() && i < 10; ++i)
        text += "  " + grown[i].second + ": +" + std::to_string(grown[i].first) + " bytes\n";
    return text;
}
} // namespace

TEST(LevelChanges, EveryLevelOfTheListTenRoundsGivesItsMemoryBack)
{
    discSetRoot((binaryDir() + "/disc").c_str());
    saveSetRoot(makeTempDir("levelchangesaves").c_str());
    startHostDevices();
    char prog[] = "game";
    char* args[] = {prog, nullptr};
    int argc = 1;
    char** argv = args;
    eApplication* app = engineStartup(argc, argv, &create);
    ASSERT_NE(app, nullptr);
    for (int f = 0; f < 5; ++f)
        ASSERT_TRUE(engineFrame(app));

    const int levels = theGame.currentList().count;
    ASSERT_GE(levels, 2);
    // Each change as the scripts ask for it; the level runs a few frames once
    // it is in.
    // The game starts on its start-up pictures, which hold for seconds of
    // the wall clock (about half a minute in all) before the first change
    // is taken: on a fast machine that is far more than 2,000 frames. The
    // bound ends a change that never comes, on a machine of any load.
    auto change = [&](int index) {
        theLevelChanger.loadLevel(index);
        int frames = 0;
        const auto asked = std::chrono::steady_clock::now();
        while (theLevelChanger.getCurrentLevel() != index + 1 &&
               (frames < 2000 || std::chrono::steady_clock::now() - asked < std::chrono::seconds(600)))
        {
            ASSERT_TRUE(engineFrame(app));
            ++frames;
        }
        ASSERT_EQ(theLevelChanger.getCurrentLevel(), index + 1) << "level " << index << " did not come";
        for (int f = 0; f < 5; ++f)
            ASSERT_TRUE(engineFrame(app));
    };

    Figures before;
    long long allocatorBefore = 0;
    std::vector<std::pair<std::string, int>> tagsBefore;
    for (int round = 1; round <= 10; ++round)
    {
        if (round == 2)
        {
            before = measure();
            tagsBefore = trackerTags();
        }
        for (int i = 0; i < levels; ++i)
        {
            change(i);
            if (HasFatalFailure())
                return;
        }
        // The decoded-texture cache drops an entry some seconds of frames
        // after a map last loaded it, and how many frames the last levels
        // ran depends on how long their loads took: run those seconds out,
        // so that what is counted holds the current level's textures only
        // and not, some rounds, a few megabytes of the level before.
        for (int f = 0; f < 200; ++f)
            ASSERT_TRUE(engineFrame(app));
        const Figures now = measure();
        std::printf("round %2i: tracker %.2f MB, allocator %.2f MB\n", round, double(now.tracker) / 1048576.0,
                    double(now.allocator) / 1048576.0);
        // The allocator's figure takes a step of a few megabytes in one of
        // the first rounds, and in which one varies from run to run (what
        // the audio, loading and picture-writing threads hold at the moment
        // of the count), then stays: its baseline is the highest of rounds
        // 2 to 5, so five more rounds must add nothing.
        if (round >= 2 && round <= 5)
            allocatorBefore = std::max(allocatorBefore, now.allocator);
    }
    const Figures after = measure();
    std::printf("after the tenth round: tracker %+lld bytes against before the second, allocator %+lld bytes "
                "against the highest of rounds 2 to 5\n",
                after.tracker - before.tracker, after.allocator - allocatorBefore);
    // Nine rounds of every level: what stays must not grow with them (a
    // round kept several megabytes when decoded textures of freed levels
    // stayed). Room is left for what lives a frame or two and for caches
    // that hold the last few levels' textures.
    const long long room = 1024 * 1024;
    EXPECT_LE(after.tracker - before.tracker, room) << largestGrowth(tagsBefore, trackerTags());
    EXPECT_LE(after.allocator - allocatorBefore, room);
    engineExit(app);
}
