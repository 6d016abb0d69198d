// Save games: a whole save of a 16-level game (serialise, checksum, write
// the 819,200-byte image through a synced, read-back temporary file and
// rename it) and a slot load with its validation and deserialisation, in
// milliseconds; the checksum of a full data area in MB/s. The saves go to a
// temporary folder that is removed at the end. A high-score record, which
// writes the whole 819,200-byte high-score file at once and so stalls the
// frame it happens in (ms); the cheat recogniser's update per frame, closed
// and open (ns).
#include "game/shell/Autosaver.h"
#include "game/shell/CheatCode.h"
#include "game/shell/HOF.h"
#include "game/shell/LevelList.h"
#include "game/shell/MemoryCard.h"
#include "game/shell/SaveGame.h"
#include "platform/save/save.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct SaveSetup
{
    std::string folder;
    eRef<eLevelList> list;
    eRef<eMemoryCardWII> device;

    SaveSetup()
    {
        char pattern[] = "/tmp/save_bench_XXXXXX";
        folder = ::mkdtemp(pattern) ? pattern : "save_bench";
        saveSetRoot(folder.c_str());
        list = new eLevelList();
        std::string levels;
        for (int i = 0; i < eLevelList::maxSavedLevels(); ++i)
            levels += "level" + std::to_string(i) + "\n";
        list->parseText("levels.ini", levels.c_str(), unsigned(levels.size()), "level");
        list->newGame();
        for (int i = 0; i < 256; ++i)
            list->setPersistentFloat(i, float(i));
        for (int i = 0; i < list->getCount(); ++i)
            list->getLevel(i)->_store.cellCount = 256;
        device = new eMemoryCardWII();
        device->init();
    }
    ~SaveSetup()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

SaveSetup& setup()
{
    static SaveSetup s;
    return s;
}

void save(SaveSetup& s)
{
    theSaveGame.beginSave();
    s.list->serialize(theSaveGame);
    theSaveGame.endSave();
    s.device->saveFile("0.ZirorIrudu", u"", theSaveGame);
}

void BM_SaveWithSync(benchmark::State& state)
{
    SaveSetup& s = setup();
    for (auto _ : state)
        save(s);
    state.SetBytesProcessed(state.iterations() * int64_t(eSaveGame::TOTAL_SAVE_SIZE));
}
BENCHMARK(BM_SaveWithSync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWithValidation(benchmark::State& state)
{
    SaveSetup& s = setup();
    save(s);
    for (auto _ : state)
    {
        long long length = 0;
        bool ok = s.device->loadFile("0.ZirorIrudu", eSaveGame::TOTAL_SAVE_SIZE, length) &&
                  theSaveGame.beginLoad(length) && s.list->serialize(theSaveGame) && theSaveGame.endLoad();
        if (!ok)
            state.SkipWithError("the saved slot did not load");
    }
}
BENCHMARK(BM_LoadWithValidation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Checksum(benchmark::State& state)
{
    for (int i = 0; i < eSaveGame::DATA_END; ++i)
        theSaveGame.bytes()[i] = (unsigned char)(i * 31);
    unsigned int sum = 0;
    for (auto _ : state)
    {
        sum += theSaveGame.computeChksum(eSaveGame::DATA_END);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(eSaveGame::MAX_DATA_SIZE));
}
BENCHMARK(BM_Checksum);

// Every result beats the last, so each one is recorded and written.
void BM_HighScoreRecordWithItsWrite(benchmark::State& state)
{
    SaveSetup& s = setup();
    theMC = s.device.get();
    const int level = theGame.getCurrentLevel();
    theGame.setCurrentLevel(0);
    eRef<eHOF> hof(new eHOF());
    eRef<ePlayerProfile> player(new ePlayerProfile());
    int points = 0;
    for (auto _ : state)
        hof->saveRecordPoints(player.get(), ++points);
    if (hof->isSaveFailed())
        state.SkipWithError("the high-score file was not written");
    theGame.setCurrentLevel(level);
    theMC = nullptr;
}
BENCHMARK(BM_HighScoreRecordWithItsWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 0 with the entry closed, 1 open with no hold key down (the text
// is dropped each frame, as while a player only walks).
void BM_CheatUpdate(benchmark::State& state)
{
    eCheatCode cheats;
    if (state.range(0))
        cheats.enter(nullptr);
    for (auto _ : state)
    {
        cheats.update();
        benchmark::DoNotOptimize(cheats.getEntered().length());
    }
}
BENCHMARK(BM_CheatUpdate)->Arg(0)->Arg(1);
} // namespace
