// A championship in the game's level list for the career's tests: the
// trainings, the career's numbered contests, the championship contests and
// the hub's eighth event, each with its kind and target, in a fixed order
// (at most 80 levels, one record each). The level list's table, current
// level, floats and named buffers are the test's and are given back after
// it, as are the high-score record's unlocks and the meta game.
#pragma once

#include "engine/core/Random.h"
#include "game/career/MetaGame.h"
#include "game/career/ResultsManager.h"
#include "game/shell/HOF.h"
#include "game/shell/LevelList.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// What fn prints (its traces and warnings); with CAREER_VERBOSE set it
// goes to the terminal instead, where a fatal report can be read.
template <class F>
std::string outputOf(F fn)
{
    if (std::getenv("CAREER_VERBOSE"))
    {
        fn();
        return "";
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    const std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
}

// Kinds and targets: jumping and cross-country 60 s, dressage 70 points;
// "contest" 1 on the championship's and the hub's contests.
std::string championshipTable()
{
    std::string t;
    auto add = [&t](const std::string& name, const char* props) { t += name + " " + props + "\n"; };
    const char* jumping = "[type=\"jumping\"][successTimeSeconds=60]";
    const char* dressage = "[type=\"dressage\"][successTimeSeconds=70]";
    const char* cross = "[type=\"crossCountry\"][successTimeSeconds=60]";
    add("hub", "");
    for (int n = 1; n <= 10; ++n)
        add("gp_t" + std::to_string(n), jumping);
    for (int n = 1; n <= 7; ++n)
    {
        add("gp_j" + std::to_string(n), jumping);
        add("gp_d" + std::to_string(n), dressage);
        add("gp_c" + std::to_string(n), cross);
    }
    for (int n = 1; n <= 7; ++n)
    {
        add("j" + std::to_string(n), (std::string(jumping) + "[contest=1]").c_str());
        add("d" + std::to_string(n), (std::string(dressage) + "[contest=1]").c_str());
        add("c" + std::to_string(n), (std::string(cross) + "[contest=1]").c_str());
    }
    // Names are found ignoring case: "gp_J1" is "gp_j1" and "C1" is "c1";
    // only the eighth event has levels of its own.
    add("gp_J8", (std::string(jumping) + "[contest=1]").c_str());
    add("gp_D8", (std::string(dressage) + "[contest=1]").c_str());
    add("C8", (std::string(cross) + "[contest=1]").c_str());
    add("capital", "[type=\"Jumping\"][successTimeSeconds=60]");
    add("plain", jumping);
    return t;
}

class CareerWorld : public testing::Test
{
protected:
    eArray<eRef<eLevelDesc>> savedSp = theGame.spLevels, savedMp = theGame.mpLevels;
    int savedCurrent = theGame.getCurrentLevel();
    bool savedMode = theGame.isMPMode();
    ePersistentBuffers* savedBuffers = new ePersistentBuffers(theGame.buffers);
    float savedFloats[eLevelList::NUM_PERSISTENT_FLOATS];
    float savedProgress[eLevelList::NUM_PROGRESS_FIELDS];
    uint32_t savedSeed = eRnd::randomSeed;
    eHOF::Level* savedHof = new eHOF::Level[eHOF::NUM_LEVELS];
    bool savedUnlockAll = eMetaGame::_CanUnlockAll;
    eRef<eResultsManager> results{new eResultsManager()};

    void SetUp() override
    {
        std::memcpy(savedFloats, theGame.persistentFloats, sizeof savedFloats);
        std::memcpy(savedProgress, theGame.gameProgress, sizeof savedProgress);
        for (int i = 0; i < eHOF::NUM_LEVELS; ++i)
            savedHof[i] = theHOF._levels[i];
        theHOF.clear();
        table(championshipTable());
        std::memset(theGame.persistentFloats, 0, sizeof theGame.persistentFloats);
        theGame.buffers.clear();
        theGame.setMPMode(false);
        outputOf([&] { results->initPersistentData(); });
    }
    void TearDown() override
    {
        theGame.spLevels = savedSp;
        theGame.mpLevels = savedMp;
        theGame.setCurrentLevel(savedCurrent);
        theGame.setMPMode(savedMode);
        theGame.buffers = *savedBuffers;
        delete savedBuffers;
        std::memcpy(theGame.persistentFloats, savedFloats, sizeof savedFloats);
        std::memcpy(theGame.gameProgress, savedProgress, sizeof savedProgress);
        for (int i = 0; i < eHOF::NUM_LEVELS; ++i)
            theHOF._levels[i] = savedHof[i];
        delete[] savedHof;
        eRnd::randomSeed = savedSeed;
        eMetaGame::_CanUnlockAll = savedUnlockAll;
    }
    static void table(const std::string& text)
    {
        theGame.spLevels.empty();
        theGame.mpLevels.empty();
        theGame.parseText("levels.ini", text.c_str(), unsigned(text.size()), "levels");
    }
    static int at(const char* name)
    {
        const int i = theGame.find(name);
        EXPECT_GE(i, 0) << name;
        theGame.setCurrentLevel(i);
        return i;
    }
    eResultsManager::Record& record(const char* name) { return results->records[theGame.find(name)]; }
    // A result as the judging would store it.
    void give(const char* name, int medal, bool success = true)
    {
        eResultsManager::Record& r = record(name);
        r.time = 50.0f;
        r.score = 0;
        r.total = 50.0f;
        r.medal = medal;
        r.success = success;
    }
    static void stage(float s) { theGame.setPersistentFloat(eResultsManager::CAREER_STAGE_FLOAT, s); }
};
} // namespace
